#!/usr/bin/env bash
# The built program, run the way a shell runs it, with no display at all: --version, --help,
# a bad command line, `generate` and the file commands answer without one, with their exit
# codes, in the language the settings and the system ask for.
# Usage: command_line_runs.sh PROGRAM GOLDEN_DIR
set -uo pipefail
program=$1
golden=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
checks=0

# A run that hangs ends after a minute with exit 124, which no check expects.
bare() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 "$program" "$@"; }

expect() {  # expect NAME CODE STDOUT-PATTERN STDERR-LINES -- ARGS...
    local name=$1 code=$2 pattern=$3 lines=$4
    shift 5
    bare "$@" >"$scratch/out" 2>"$scratch/err"
    local got=$?
    checks=$((checks + 1))
    local errLines
    errLines=$(wc -l <"$scratch/err")
    if [ "$got" -ne "$code" ] ||
        { [ -n "$pattern" ] && ! grep -q -- "$pattern" "$scratch/out" "$scratch/err"; } ||
        [ "$errLines" -ne "$lines" ]; then
        echo "FAIL $name: exit $got (want $code), $errLines stderr lines (want $lines)"
        cat "$scratch/out" "$scratch/err"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

expect version 0 '^quor-touch-tool 2.0$' 0 -- --version
expect help 0 'generate' 0 -- --help
expect "bad rate" 2 'abc' 1 -- --rate abc
expect "zero rate" 2 '--rate' 1 -- --rate 0
expect "unknown option" 2 '--frobnicate' 1 -- --virtual-kit --frobnicate
expect "unknown model" 2 'QuorX9' 1 -- --virtual-kit QuorX9
# A board file the virtual kit cannot use ends the run before any window.
printf '{"keys": {"K00": {"idle": 6}}' >"$scratch/broken.json"
expect "board without the virtual kit" 2 '--virtual-kit' 1 -- --virtual-board "$scratch/broken.json"
expect "unreadable board" 2 'none.json: No such file' 1 -- --virtual-kit --virtual-board "$scratch/none.json"
expect "malformed board" 2 'broken.json: not JSON: syntax error at line 1, column 30' 1 -- --virtual-kit --virtual-board "$scratch/broken.json"
expect "generate unknown model" 2 'QuorX9' 1 -- generate --model QuorX9 --output "$scratch/x.c"
expect "generate missing project" 1 'none.txt' 1 -- generate --project "$scratch/none.txt" --output "$scratch/x.c"
expect "generate K3A" 0 '' 0 -- generate --model QuorK3A --output "$scratch/k3a.c"
checks=$((checks + 1))
if ! cmp -s "$scratch/k3a.c" "$golden/QuorK3A.c"; then
    echo "FAIL generate K3A: differs from the golden file"
    failures=$((failures + 1))
fi
expect "generate from its own file" 0 '' 0 -- generate --project "$scratch/k3a.c" --output "$scratch/again.c"
# The board check: learnt and passed on the virtual kit; on the real HID layer with no kit
# plugged in (none is, where tests run) one line and exit 3, without waiting.
expect "check learns" 0 'limits of 8 keys' 0 -- check --project "$scratch/k3a.c" --learn "$scratch/limits.json" --seconds 0.3 --virtual-kit --lang en
expect "check passes" 0 '^PASS: 32 checks on 8 keys$' 0 -- check --project "$scratch/k3a.c" --limits "$scratch/limits.json" --seconds 0.3 --virtual-kit
expect "check no kit" 3 'QK-NONE' 1 -- check --project "$scratch/k3a.c" --limits "$scratch/limits.json" --serial QK-NONE
checks=$((checks + 1))
if ! cmp -s "$scratch/k3a.c" "$scratch/again.c"; then
    echo "FAIL generate from its own file: differs"
    failures=$((failures + 1))
fi

# A pipe without a writer and an endless device are refused at once, not waited on or read for
# ever.
mkfifo "$scratch/pipe.txt"
expect "generate from a pipe" 1 'pipe.txt' 1 -- generate --project "$scratch/pipe.txt" --output "$scratch/x.c"
expect "generate from /dev/zero" 1 '/dev/zero' 1 -- generate --project /dev/zero --output "$scratch/x.c"
# A K3A project (array lines behind "@") with the model chosen first gives a K3A driver of its values.
printf '//QuorK3A Touch chip\r\nK0Sensing=09H\r\n@VuveZaruzArrySensing[8]={0x09,0x08,0x07,0x06,0x05,0x04,0x03,0x02};\r\n' >"$scratch/k3a.txt"
expect "generate from a K3A project" 0 '' 0 -- generate --model QuorK3A --project "$scratch/k3a.txt" --output "$scratch/k3a-project.c"
checks=$((checks + 1))
if ! grep -q 'QuorTK3AArrySensing\[8\]={0x09,0x08,0x07,0x06,0x05,0x04,0x03,0x02};' "$scratch/k3a-project.c"; then
    echo "FAIL generate from a K3A project: thresholds not in the file"
    failures=$((failures + 1))
fi

# The language of the messages: a subcommand's --lang for that run, else the kept language, else
# English on an English system and Chinese on any other. Settings live in a scratch home.
home="$scratch/home"
conf="$home/.config/quor-touch-tool/quor-touch-tool.conf"
mkdir -p "$(dirname "$conf")"
speaks() {  # speaks NAME LANG STDOUT+STDERR-PATTERN -- ARGS...
    local name=$1 lang=$2 pattern=$3
    shift 4
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LC_ALL -u LC_MESSAGES \
        -u XDG_CONFIG_HOME HOME="$home" LANG="$lang" timeout 60 "$program" "$@" \
        >"$scratch/out" 2>"$scratch/err"
    checks=$((checks + 1))
    if ! grep -q -- "$pattern" "$scratch/out" "$scratch/err"; then
        echo "FAIL $name: no \"$pattern\" with LANG=$lang"
        cat "$scratch/out" "$scratch/err"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}
speaks "help on an English system" en_US.UTF-8 'Commands:' -- --help
speaks "generate on an English system" en_US.UTF-8 'unknown option --bogus' -- generate --bogus
speaks "generate help on an English system" en_GB.UTF-8 'Usage:' -- generate --help
speaks "analyze help on an English system" en_US.UTF-8 'Usage:' -- analyze --help
speaks "generate on a C locale" C '未知选项 --bogus' -- generate --bogus
speaks "generate --lang zh" en_US.UTF-8 '未知选项 --bogus' -- generate --lang zh --bogus
speaks "generate --lang en" C 'unknown option --bogus' -- generate --lang=en --bogus
speaks "a subcommand's --lang is not kept" C '未知选项 --bogus' -- generate --bogus
# The file commands' errors, in Chinese with nothing kept on a C locale, and in English with the
# subcommand's --lang en: the exit code, nothing on stdout and the message in that language.
tells() {  # tells NAME CODE CHINESE-PATTERN ENGLISH-PATTERN -- COMMAND ARGS...
    local name=$1 code=$2 chinese=$3 english=$4
    shift 5
    local command=$1
    shift
    local lang pattern got
    for lang in zh en; do
        local words=("$command" "$@")
        pattern=$chinese
        if [ "$lang" = en ]; then
            words=("$command" --lang en "$@")
            pattern=$english
        fi
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LC_ALL -u LC_MESSAGES \
            -u XDG_CONFIG_HOME HOME="$home" LANG=C timeout 60 "$program" "${words[@]}" \
            >"$scratch/out" 2>"$scratch/err"
        got=$?
        checks=$((checks + 1))
        if [ "$got" -ne "$code" ] || [ -s "$scratch/out" ] || ! grep -q -- "$pattern" "$scratch/err"; then
            echo "FAIL $name ($lang): exit $got (want $code), want \"$pattern\""
            cat "$scratch/out" "$scratch/err"
            failures=$((failures + 1))
        else
            echo "ok   $name ($lang)"
        fi
    done
}
data=003B0000570000$(printf '1%.0s' $(seq 64))$(printf '0%.0s' $(seq 52))
printf '%s\r\n' "$data" "$data" "$data" "$data" "$data" "$data" >"$scratch/rec.txt"
rec="$scratch/rec.txt"
printf '//a project line\r\n%s\r\n' "$data" >"$scratch/mixed.txt"
tells "analyze bad range" 2 '\-\-idle 需要一个范围 A:B' '\-\-idle needs a range A:B' -- analyze "$rec" --idle 1-4 --touch 5:6
tells "analyze empty range" 2 '4:3 为空' 'range 4:3 is empty' -- analyze "$rec" --idle 4:3 --touch 5:6
tells "analyze range outside the file" 2 '文件只有 6 个样本' 'which has 6 samples' -- analyze "$rec" --idle 1:4 --touch 5:7
tells "analyze missing file" 1 '无法打开 ".*none.txt"' 'cannot open ".*none.txt"' -- analyze "$scratch/none.txt" --idle 1:4 --touch 5:6
tells "analyze bad --min-snr" 2 '不小于 0 的数' 'a number of 0 or more' -- analyze "$rec" --idle 1:4 --touch 5:6 --min-snr x
tells "analyze unexpected argument" 2 '多余的参数 extra' 'unexpected argument extra' -- analyze "$rec" extra --idle 1:4 --touch 5:6
tells "analyze missing arguments" 2 '需要 FILE、--idle 和 --touch' 'FILE, --idle and --touch are required' -- analyze "$rec" --idle 1:4
tells "analyze usage" 2 '^用法： quor-touch-tool analyze' '^Usage: quor-touch-tool analyze' -- analyze "$rec"
tells "tune missing recording" 1 '无法打开 ".*none.csv"' 'cannot open ".*none.csv"' -- tune "$scratch/none.csv"
tells "tune not a recording" 1 '不是键值记录文件' 'is not a key-value recording' -- tune "$rec"
tells "tune bad --idle" 2 '\-\-idle 需要一个以秒计的时段' '\-\-idle needs a span A:B in seconds' -- tune "$rec" --idle 3:1
tells "export-csv missing input" 1 '无法打开 ".*none.txt"' 'cannot open ".*none.txt"' -- export-csv "$scratch/none.txt" -
tells "export-csv skipped lines" 0 '已跳过 1 行' 'skipped 1 line' -- export-csv "$scratch/mixed.txt" "$scratch/out.csv"
printf '[General]\nlanguage=en\n' >"$conf"
speaks "generate in the kept language" C 'unknown option --bogus' -- generate --bogus
speaks "export-csv help in the kept language" C 'Usage:' -- export-csv -h

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
