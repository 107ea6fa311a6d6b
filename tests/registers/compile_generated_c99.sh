#!/usr/bin/env bash
# The compilable program file of every chip code, made by the built program, compiles as C99
# with warnings as errors once the seven pin operations are defined, and stops at an #error
# naming the first one missing otherwise.
# Usage: compile_generated_c99.sh PROGRAM C-COMPILER
set -uo pipefail
program=$1
cc=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
pins=(-DQUOR_SDA_INPUT='(void)0' -DQUOR_SDA_OUTPUT='(void)0' -DQUOR_SDA_HIGH='(void)0'
      -DQUOR_SDA_LOW='(void)0' -DQUOR_SCL_HIGH='(void)0' -DQUOR_SCL_LOW='(void)0'
      -DREAD_SDA_STATUS=0)
passed=0
failed=0
check() {
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

compiles() {
    local model=$1
    env -u DISPLAY -u QT_QPA_PLATFORM "$program" generate --model "$model" --compilable \
        --output "$scratch/$model.c" || { echo "FAIL $model: generate"; return 1; }
    if ! "$cc" -std=c99 -Wall -Wextra -pedantic -Werror "${pins[@]}" -c "$scratch/$model.c" \
        -o "$scratch/$model.o"; then
        echo "FAIL $model: does not compile"
        return 1
    fi
    echo "ok   $model compiles"
}

stops_at_missing() {
    local missing=$1 defined=()
    for d in "${pins[@]}"; do [[ $d == -D$missing=* ]] || defined+=("$d"); done
    if "$cc" -std=c99 -Wall -Werror "${defined[@]}" -c "$scratch/QuorK3A.c" -o "$scratch/x.o" \
        2>"$scratch/err"; then
        echo "FAIL without $missing: compiled"
        return 1
    fi
    if [ "$(grep -c 'error' "$scratch/err")" -lt 1 ] || ! grep -q "#error \"$missing is not defined" "$scratch/err" ||
        grep -v "$missing" "$scratch/err" | grep -q 'error:'; then
        echo "FAIL without $missing: not one #error naming it"
        cat "$scratch/err"
        return 1
    fi
    echo "ok   without $missing: stops at its #error"
}

for model in QuorK3A QuorK3B QuorR5A QuorR5B QuorK4A QuorK4B; do check compiles "$model"; done
check stops_at_missing QUOR_SDA_HIGH
check stops_at_missing READ_SDA_STATUS
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
