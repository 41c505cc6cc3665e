#!/usr/bin/env bash
# Reading aloud on a sound server: the window starts without the sound libraries; its speaker
# reads a Japanese sentence full of kanji, and so does the terminal's --speak a Chinese one, each
# heard on the server's device for as long as such a sentence takes (spelling the characters one
# by one as letters takes far longer).
source "$(dirname "$0")/lib.sh"

start_sound_server
start_window_manager
start_quorvane
window_origin

grep -q libQt6Multimedia "/proc/$APP_PID/maps" &&
    fail "the window loaded the sound libraries before anything was read aloud"

# Heard for between `low` and `high` seconds after `offset`, once the device is silent again.
expect_heard() {
    local offset=$1 low=$2 high=$3 what=$4 seconds
    heard_sound() { [ "$(heard_seconds_since "$offset")" != 0 ]; }
    wait_until 20 heard_sound || fail "$what: nothing was heard"
    # Heard whole once two seconds more of the device's output add nothing.
    local before=-1
    seconds=$(heard_seconds_since "$offset")
    while [ "$seconds" != "$before" ]; do
        before=$seconds
        sleep 2
        seconds=$(heard_seconds_since "$offset")
    done
    awk -v s="$seconds" -v low="$low" -v high="$high" 'BEGIN { exit !(s >= low && s <= high) }' ||
        fail "$what: heard for $seconds s, expected $low to $high s"
    echo "$what: heard for $seconds s"
}

sentence='今日は駅前の図書館で日本語の新聞を読みました。'
printf '%s' "$sentence" | xclip -quiet -selection clipboard &
end_at_exit $!
click_on input
sleep 0.3
xdotool key ctrl+v
sleep 0.5
offset=$(heard_bytes)
click_on read_input
expect_heard "$offset" 2 8 "the input box's speaker"
grep -q libQt6Multimedia "/proc/$APP_PID/maps" ||
    fail "the sound was heard, but not through the window's speaker module"

offset=$(heard_bytes)
"$QUORVANE" --speak --ch2ja '我去银行取钱。' ||
    fail "--speak exited with status $?"
expect_heard "$offset" 0.8 5 "--speak"
echo "read aloud: ok"
