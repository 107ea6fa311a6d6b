#!/usr/bin/env bash
# Whole-process CPU of the tool on the virtual kit at 1 000 reports a second, under a virtual X
# server (Xvfb, 1600 x 1000): key values with the main window open, then the waveform window with
# all 16 channels ticked. Prints key=value lines in percent of one core.
#
# Usage: bench/cpu_under_x.sh [build dir, default build] [seconds per figure, default 20]
# Needs the Debian packages xvfb and xdotool (xdotool answers the connection box and clicks the
# buttons as a user would).
set -euo pipefail
build=${1:-build}
seconds=${2:-20}
display=:${QUOR_X_DISPLAY:-97}

Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xserver=$!
tool=
cleanup() {
  [ -n "$tool" ] && kill "$tool" 2>/dev/null || true
  kill "$xserver" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
unset QT_QPA_PLATFORM
sleep 1

"$build/quor-touch-tool" --virtual-kit --rate 1000 >/dev/null 2>&1 &
tool=$!

# The connection outcome comes in a modal box before the main window: press its OK button.
box=$(xdotool search --sync --onlyvisible --name '^Quor Touch Tool$' | head -1)
xdotool windowfocus --sync "$box" key Return
main=$(xdotool search --sync --onlyvisible --name 'Quor Touch Tool V2.0' | head -1)

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$tool/stat"; }
measure() {  # name
  sleep 3
  local a b
  a=$(cpu_ticks)
  sleep "$seconds"
  b=$(cpu_ticks)
  awk -v a="$a" -v b="$b" -v t="$ticks" -v s="$seconds" -v n="$1" \
    'BEGIN { printf "%s=%.1f\n", n, (b - a) / t / s * 100 }'
}

measure x_process_core_pct_keys_1000

# "查看实时值" (Button3) stands 150 pixels left of the window's right edge, 59 from its top.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" $((WIDTH - 150 + 50)) $((59 + 18)) click 1
waves=$(xdotool search --sync --onlyvisible --name 'Quor Touch实时波形' | head -1)
eval "$(xdotool getwindowgeometry --shell "$waves")"
# The channel boxes: 24 pixels into the 105-pixel panel on the right, at their design tops.
for top in 58 82 108 134 159 184 209 236 261 286 312 339 364 391 416 441; do
  xdotool mousemove --window "$waves" $((WIDTH - 105 + 24 + 7)) $((top + 8)) click 1
done
measure x_process_core_pct_wave16_1000
