#!/usr/bin/env bash
# Where the comparison window opens on this test's screen: beside the window where it fits (on a
# wide screen, to the left of a window at the screen's right edge too), else over the window below
# its hotspots; in both, wholly on the screen, its frame included.
# usage: comparison_place.sh <scripted_http_server> <port> beside|over
source "$(dirname "$0")/lib.sh"
expected=$3
start_test_service "$1" "$2" 0 \
    '<html><body><textarea name="after" id="after">你好，世界</textarea></body></html>'
gap=8

start_window_manager
start_quorvane
window_origin
read -r screen_width screen_height < <(xdotool getdisplaygeometry)

# frame_of WINDOW: its left, top, right and bottom edges on the screen, its frame included (right
# and bottom just outside it). xwininfo gives the window's place on the screen (xdotool's counts
# the frame twice).
frame_of() {
    local x y width height left right top bottom
    read -r x y width height < <(xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /Width/ { w = $2 } /Height/ { h = $2 } END { print x, y, w, h }')
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS |
        sed -n 's/.*= //p' | tr -d ',')
    left=${left:-0} right=${right:-0} top=${top:-0} bottom=${bottom:-0}
    echo "$((x - left)) $((y - top)) $((x + width + right)) $((y + height + bottom))"
}

# Compares the input box's text, by the keyboard, and sets COMPARISON to its window once framed.
compare() {
    click_on input
    xdotool type --delay 50 'neko'
    xdotool key --clearmodifiers ctrl+shift+Return
    COMPARISON=$(timeout 10 xdotool search --sync --onlyvisible --name '^对比翻译' | head -n 1) ||
        fail "Ctrl+Shift+Return did not open the comparison window"
    wait_until 5 sh -c "xprop -id $COMPARISON _NET_FRAME_EXTENTS | grep -q '='" ||
        fail "openbox did not frame the comparison window"
    sleep 0.5
}

# Checks the comparison window's place against the window's, `place` being beside or over.
expect_place() {
    local place=$1 shot=$ARTIFACTS/$TEST_NAME-${screen_width}x$screen_height-$2.png
    local main comparison
    read -ra main < <(frame_of "$WIN")
    read -ra comparison < <(frame_of "$COMPARISON")
    screenshot "$shot"
    local where="window ${main[*]}, comparison ${comparison[*]}"
    where+=", screen ${screen_width}x$screen_height ($shot)"
    [ "${comparison[0]}" -ge 0 ] && [ "${comparison[1]}" -ge 0 ] &&
        [ "${comparison[2]}" -le "$screen_width" ] && [ "${comparison[3]}" -le "$screen_height" ] ||
        fail "the comparison window is not wholly on the screen: $where"
    local width=$((comparison[2] - comparison[0]))
    local fits=false
    if [ $((screen_width - main[2])) -ge $((gap + width)) ] ||
        [ "${main[0]}" -ge $((gap + width)) ]; then
        fits=true
    fi
    case $place in
    beside)
        $fits || fail "the test's screen leaves no room beside the window: $where"
        [ "${comparison[0]}" -ge "${main[2]}" ] || [ "${comparison[2]}" -le "${main[0]}" ] ||
            fail "the comparison window covers the window though it fits beside it: $where"
        ;;
    over)
        ! $fits || fail "the test's screen has room beside the window: $where"
        # The window's hotspots and status line, its top 128 rows, stay uncovered.
        [ "${comparison[1]}" -ge $((main[1] + 128)) ] ||
            fail "the comparison window covers the window's hotspots: $where"
        ;;
    esac
    echo "$2: $where"
}

compare
expect_place "$expected" first
if [ "$expected" = beside ]; then
    [ "$(frame_of "$COMPARISON" | cut -d' ' -f1)" -gt "$(frame_of "$WIN" | cut -d' ' -f1)" ] ||
        fail "the comparison window is not right of the window, where there is room"
    # The window at the screen's right edge: the comparison goes left of it.
    xdotool key --clearmodifiers Escape
    wait_until 5 sh -c "! xdotool search --onlyvisible --name '^对比翻译' >/dev/null" ||
        fail "Escape did not close the comparison window"
    xdotool windowmove "$WIN" $((screen_width - 800)) 100
    sleep 0.5
    window_origin
    compare
    expect_place beside "window at the right edge"
    [ "$(frame_of "$COMPARISON" | cut -d' ' -f3)" -le "$(frame_of "$WIN" | cut -d' ' -f1)" ] ||
        fail "the comparison window is not left of the window at the screen's right edge"
fi
echo "comparison place: ok"
