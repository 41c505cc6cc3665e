#!/usr/bin/env bash
# Start-up of Quorvane against two floors, on an X server with openbox and a session bus: a bare
# frameless Qt window, and the same showing one line of the window's CJK text in its font. Time
# from process start to the first painted frame, the main thread's CPU time by then, and peak
# memory, five runs each, medians; their ratios; and the time a second start takes to hand its
# request to the running window.
# usage: xvfb-run -a -s '-screen 0 1280x800x24' bench/startup.sh <quorvane> <bench_bare_window>
# (RUNS=N for other than five runs; the probe bench_first_frame, which starts each program and
# watches one pixel of its window, is looked for beside bench_bare_window)
set -euo pipefail
runs=${RUNS:-5}
first_frame=$(dirname "$2")/bench_first_frame
painted="212,236,254"  # gradient row 20 of the skin, and the bare window's fill

eval "$(dbus-launch --sh-syntax)"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm "$DBUS_SESSION_BUS_PID" 2>/dev/null || true' EXIT
sleep 1

# Prints "<milliseconds to first frame> <peak resident KiB> <main thread's CPU ms by then>" for one
# start of a program.
measure() { "$first_frame" "$painted" "$@"; }

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# Sets <name>_frame, <name>_memory and <name>_cpu to the medians, and prints them.
report() {
    local name=$1 samples
    shift
    samples=$(for _ in $(seq "$runs"); do measure "$@"; done)
    printf -v "${name}_frame" %s "$(cut -d' ' -f1 <<<"$samples" | median)"
    printf -v "${name}_memory" %s "$(cut -d' ' -f2 <<<"$samples" | median)"
    printf -v "${name}_cpu" %s "$(cut -d' ' -f3 <<<"$samples" | median)"
    local frame=${name}_frame memory=${name}_memory cpu=${name}_cpu
    echo "$name: first frame ${!frame} ms, peak memory ${!memory} KiB," \
        "main thread's CPU by the first frame ${!cpu} ms" \
        "(runs: $(cut -d' ' -f1 <<<"$samples" | tr '\n' ' '))"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The milliseconds that a second start takes to hand its request to the running window and end.
hand_over() {
    local start
    start=$(date +%s%N)
    "$1" >/dev/null 2>&1
    echo $((($(date +%s%N) - start) / 1000000))
}

report quorvane "$1"
report cjk_floor "$2" --cjk
report bare_window "$2"
echo "first frame: $(ratio "$quorvane_frame" "$cjk_floor_frame")x the CJK floor," \
    "$(ratio "$quorvane_frame" "$bare_window_frame")x the bare window"
echo "main thread's CPU: $(ratio "$quorvane_cpu" "$cjk_floor_cpu")x the CJK floor," \
    "$(ratio "$quorvane_cpu" "$bare_window_cpu")x the bare window"
echo "peak memory: $(ratio "$quorvane_memory" "$cjk_floor_memory")x the CJK floor," \
    "$(ratio "$quorvane_memory" "$bare_window_memory")x the bare window"

"$1" >/dev/null 2>&1 &
window=$!
until xdotool search --onlyvisible --name '^Quorvane$' >/dev/null 2>&1; do sleep 0.01; done
handovers=$(for _ in $(seq "$runs"); do hand_over "$1"; done)
kill "$window"
wait "$window" 2>/dev/null || true
echo "bus hand-over: $(median <<<"$handovers") ms (runs: $(tr '\n' ' ' <<<"$handovers"))"
