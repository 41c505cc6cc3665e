#!/usr/bin/env bash
# Runs `command...` beside a PulseAudio server of its own, whose one device writes what it plays,
# 16-bit mono at 22,050 Hz in real time, silence included, to the file that QUORVANE_HEARD names.
# Wine's programs reach the server too, through Wine's PulseAudio driver.
set -euo pipefail
scratch=$(mktemp -d)
pids=()
cleanup() {
    [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkfifo "$scratch/device"
cat "$scratch/device" >"$scratch/heard.raw" &
pids+=($!)
mkdir -p "$scratch/home"
# HOME for the cookie it writes; no session bus for it to look for.
HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/home DBUS_SESSION_BUS_ADDRESS= \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
    -L "module-native-protocol-unix socket=$scratch/sound auth-anonymous=1" \
    -L "module-pipe-sink file=$scratch/device format=s16le rate=22050 channels=1 use_system_clock_for_timing=yes" \
    >"$scratch/pulseaudio.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -S "$scratch/sound" ] && break
    sleep 0.1
done
[ -S "$scratch/sound" ] || { cat "$scratch/pulseaudio.log" >&2; echo "the sound server did not start" >&2; exit 1; }
export PULSE_SERVER=unix:$scratch/sound QUORVANE_HEARD=$scratch/heard.raw
status=0
"$@" || status=$?
exit "$status"
