#!/usr/bin/env bash
# A screen area translated as a user does it, over a private session bus: a window of the test's
# own shows known text, `quorvane --screen-area` freezes the screen, the test drags over the text,
# and its text reaches the input box and the loopback service. Esc and a right click cancel;
# the bus call and the desktop action freeze the screen as --screen-area does.
# usage: screen_area.sh <scripted_http_server> <port>
if [ -z "${QUORVANE_SESSION_BUS:-}" ]; then
    QUORVANE_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
start_test_service "$1" "$2" 0 '<textarea name="after" id="after">我喜欢猫</textarea>'
start_window_manager

requests() { [ -f "$REQUESTS" ] && wc -l <"$REQUESTS" || echo 0; }
overlay() { xdotool search --onlyvisible --name '^Quorvane 截图翻译$' 2>/dev/null | head -n 1; }
# Waits until the frozen screen is up and painted: its shade over the text window's white.
expect_overlay() {
    wait_until 10 sh -c "xdotool search --onlyvisible --name '^Quorvane 截图翻译\$' >/dev/null" ||
        fail "$1 did not freeze the screen"
    local try
    for try in $(seq 100); do
        [ "$(pixel_now $((left + 2)) $((top + 2)))" != "255,255,255" ] && return
        sleep 0.05
    done
    fail "$1 froze the screen but did not paint it"
}
expect_no_overlay() {
    wait_until 5 sh -c "! xdotool search --onlyvisible --name '^Quorvane 截图翻译\$' >/dev/null" ||
        fail "$1 left the screen frozen"
}

# The known text, drawn in the installed CJK font, in a window at the bottom left, where the
# Quorvane window does not come.
text='猫が好きです'
font=$(fc-match -f '%{file}' 'WenQuanYi Micro Hei')
convert -background white -fill black -font "$font" -pointsize 32 label:"$text" \
    -bordercolor white -border 24 "$SCRATCH/text.png"
display -title 'known text' -geometry +0-0 "$SCRATCH/text.png" &
end_at_exit $!
# A search fails with BadWindow when one of the windows that `display` makes and drops while it
# starts goes during the search: it is asked again.
wait_until 10 sh -c "[ -n \"\$(xdotool search --onlyvisible --name '^known text\$' 2>/dev/null)\" ]" ||
    fail "the text window did not appear"
shown=$(xdotool search --onlyvisible --name '^known text$' 2>/dev/null | head -n 1)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$shown")"
left=$X top=$Y right=$((X + WIDTH - 4)) bottom=$((Y + HEIGHT - 4))

# --screen-area with no window: the screen freezes before the window comes up.
"$QUORVANE" --screen-area >>"$ARTIFACTS/$TEST_NAME-quorvane.log" 2>&1 &
APP_PID=$!
expect_overlay "--screen-area"
[ -z "$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null)" ] ||
    fail "the window came up over the screen before the area was chosen"
screenshot "$ARTIFACTS/screen-area-frozen.png"
xdotool mousemove $((left + 4)) $((top + 4)) mousedown 1
sleep 0.1
xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2))
sleep 0.1
xdotool mousemove "$right" "$bottom"
sleep 0.2
screenshot "$ARTIFACTS/screen-area-dragging.png"
xdotool mouseup 1
expect_no_overlay "a drag"
wait_until 20 sh -c "[ -s '$REQUESTS' ]" || fail "the area's text reached no service"
line=$(head -n 1 "$REQUESTS")
[ "$line" = "GET /world/jiantizi/?before=$(query_value "$text")&wb_lp=JACH&big5=no HTTP/1.1" ] ||
    fail "the service got '$line'"
WIN=$(timeout 10 xdotool search --sync --onlyvisible --name '^Quorvane$' | head -n 1) ||
    fail "the window did not come up with the text"
sleep 0.5
screenshot "$ARTIFACTS/screen-area-translated.png"

# Cancelled by Esc, and by a right click: nothing changes, no request goes out.
call() { gdbus call --session --dest com.example.quorvane --object-path /com/example/quorvane --method "$@"; }
call com.example.quorvane.TranslateScreenArea >/dev/null || fail "TranslateScreenArea was refused"
expect_overlay "the bus call"
xdotool windowactivate --sync "$(overlay)" key --clearmodifiers Escape
expect_no_overlay "Esc"
call org.freedesktop.Application.ActivateAction 'translate-screen-area' '[]' '{}' >/dev/null ||
    fail "the translate-screen-area action was refused"
expect_overlay "the desktop action"
xdotool mousemove 600 20 click 3
expect_no_overlay "a right click"
sleep 0.5
[ "$(requests)" -eq 1 ] || fail "a cancelled area sent a request"
echo "screen area: ok"
