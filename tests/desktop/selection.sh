#!/usr/bin/env bash
# One window a session, reached over a private session bus: --selection starts a window or hands
# the selection to the running one, a second start shows the first window, the bus interface
# translates and shows, an empty primary selection is not replaced by the clipboard, a second
# start's --service serves the running window's session, and without a bus the window and
# --selection work alone.
# usage: selection.sh <scripted_http_server> <port>
if [ -z "${QUORVANE_SESSION_BUS:-}" ]; then
    QUORVANE_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
start_test_service "$1" "$2" 1500 '<textarea name="after" id="after">译文</textarea>'
start_window_manager

windows() { xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | wc -l; }
requests() { [ -f "$REQUESTS" ] && wc -l <"$REQUESTS" || echo 0; }
# Makes `text` the primary selection, owned by an xclip that the test ends.
select_text() {
    printf '%s' "$1" | xclip -quiet -selection primary &
    end_at_exit $!
    wait_until 5 sh -c "[ \"\$(xclip -o -selection primary)\" = '$1' ]" ||
        fail "xclip did not take the primary selection"
}
output_box() { import -window root -crop 770x60+$((X + 10))+$((Y + 316)) +repage "$1"; }
status_box() { import -window root -crop 433x17+$((X + 240))+$((Y + 104)) +repage "$1"; }
# Waits until the box that `grab` pictures differs from the picture `before`.
wait_for_change() {
    local grab=$1 before=$2 try
    for try in $(seq 100); do
        "$grab" "$SCRATCH/now.png"
        differs "$before" "$SCRATCH/now.png" && return
        sleep 0.1
    done
    return 1
}
# Waits for request number `n` and checks that it carried `text` from Japanese to Chinese; then
# waits for its answer on the status line, so that the next request finds the window idle.
expect_translated() {
    local n=$1 text=$2 line
    wait_until 10 sh -c "[ \$(wc -l <'$REQUESTS') -ge $n ]" || fail "request $n did not come"
    line=$(sed -n "${n}p" "$REQUESTS")
    [ "$line" = "GET /world/jiantizi/?before=$(query_value "$text")&wb_lp=JACH&big5=no HTTP/1.1" ] ||
        fail "request $n was '$line'"
    status_box "$SCRATCH/busy.png"
    wait_for_change status_box "$SCRATCH/busy.png" || fail "request $n got no answer on the status line"
}

# --selection with no window: one comes up with the selection translated.
select_text 'こんにちは'
start_quorvane --selection
window_origin
output_box "$SCRATCH/empty.png"
expect_translated 1 'こんにちは'
wait_for_change output_box "$SCRATCH/empty.png" || fail "the output box shows no translation"
[ "$(windows)" -eq 1 ] || fail "$(windows) windows after --selection"

# --selection with the window minimised: still one window, restored and active, the new
# selection translated.
xdotool windowminimize --sync "$WIN"
wait_until 5 sh -c "xprop -id $WIN _NET_WM_STATE | grep -q HIDDEN" || fail "the window did not minimise"
select_text 'さようなら'
timeout 10 "$QUORVANE" --selection || fail "a second --selection did not end with 0"
expect_translated 2 'さようなら'
wait_until 5 sh -c "! xprop -id $WIN _NET_WM_STATE | grep -q HIDDEN" || fail "the window stayed minimised"
wait_until 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $WIN ]" || fail "the window is not active"
[ "$(windows)" -eq 1 ] || fail "$(windows) windows after a second --selection"

# A plain second start shows the first window and ends with 0.
timeout 10 "$QUORVANE" || fail "a second start did not end with 0"
[ "$(windows)" -eq 1 ] || fail "$(windows) windows after a second start"

# The bus interface: a given text, show, and org.freedesktop.Application.
call() { gdbus call --session --dest com.example.quorvane --object-path /com/example/quorvane --method "$@"; }
call com.example.quorvane.Translate 'ありがとう' >/dev/null || fail "Translate was refused"
expect_translated 3 'ありがとう'
xdotool windowminimize --sync "$WIN"
call com.example.quorvane.Show >/dev/null || fail "Show was refused"
wait_until 5 sh -c "! xprop -id $WIN _NET_WM_STATE | grep -q HIDDEN" || fail "Show did not restore the window"
xdotool windowminimize --sync "$WIN"
call org.freedesktop.Application.Activate '{}' >/dev/null || fail "Activate was refused"
wait_until 5 sh -c "! xprop -id $WIN _NET_WM_STATE | grep -q HIDDEN" || fail "Activate did not restore the window"
call org.freedesktop.Application.ActivateAction 'services' '[]' '{}' >/dev/null ||
    fail "the services action was refused"
expect_services_dialog "the services action"
timeout 10 "$QUORVANE" --services || fail "--services did not end with 0"
expect_services_dialog "--services"
[ "$(windows)" -eq 1 ] || fail "$(windows) windows after --services"
call org.freedesktop.Application.ActivateAction 'no-such-action' '[]' '{}' >/dev/null 2>&1 &&
    fail "an unknown action was accepted"
/usr/bin/python3 - <<'PY' || fail "a text over the bound was not refused"
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
try:
    bus.call_sync("com.example.quorvane", "/com/example/quorvane", "com.example.quorvane",
                  "Translate", GLib.Variant("(s)", ("a" * (1024 * 1024 + 1),)), None,
                  Gio.DBusCallFlags.NONE, 10000, None)
except GLib.Error as error:
    raise SystemExit(0 if "LimitsExceeded" in error.message else error.message)
raise SystemExit("accepted")
PY
[ "$(requests)" -eq 3 ] || fail "a refused call sent a request"

# An empty primary selection with text on the clipboard: X11 has a primary selection, so nothing
# is selected: the window keeps its boxes, says so in its status line and sends nothing.
pkill -x xclip || true
wait_until 5 sh -c '[ -z "$(xclip -o -selection primary 2>/dev/null)" ]' || fail "the primary selection stayed"
printf '%s' '剪贴板' | xclip -quiet -selection clipboard &
end_at_exit $!
boxes=785x440+$((X + 8))+$((Y + 128))
status=433x17+$((X + 240))+$((Y + 104))
screenshot "$SCRATCH/before-empty.png"
call org.freedesktop.Application.ActivateAction 'translate-selection' '[]' '{}' >/dev/null ||
    fail "the action was refused"
status_changed() {
    screenshot "$SCRATCH/after-empty.png"
    ! cmp -s <(convert "$SCRATCH/before-empty.png" -crop "$status" +repage rgb:-) \
        <(convert "$SCRATCH/after-empty.png" -crop "$status" +repage rgb:-)
}
wait_until 5 status_changed || fail "the status line did not say that nothing is selected"
# The input box's caret may blink between the two pictures: a few pixels, where an emptied or
# flashing box changes hundreds.
convert "$SCRATCH/before-empty.png" -crop "$boxes" +repage "$SCRATCH/before-boxes.png"
convert "$SCRATCH/after-empty.png" -crop "$boxes" +repage "$SCRATCH/after-boxes.png"
changed=$(compare -metric AE "$SCRATCH/before-boxes.png" "$SCRATCH/after-boxes.png" null: 2>&1 || true)
[ "${changed%%.*}" -lt 60 ] || fail "the boxes changed with nothing selected ($changed pixels)"
sleep 0.5
[ "$(requests)" -eq 3 ] || fail "the clipboard was sent in place of the empty primary selection"

# A second start with --service: the running window translates through that chain for the rest
# of its session, says so in its status line, and saves nothing.
status_box "$SCRATCH/before-handover.png"
timeout 10 "$QUORVANE" --service "google=http://127.0.0.1:$2" || fail "--service did not end with 0"
[ "$(windows)" -eq 1 ] || fail "$(windows) windows after a second start with --service"
wait_for_change status_box "$SCRATCH/before-handover.png" ||
    fail "the status line did not say which services the window now uses"
call com.example.quorvane.Translate 'ねこ' >/dev/null || fail "Translate was refused"
wait_until 10 sh -c "[ \$(wc -l <'$REQUESTS') -ge 4 ]" || fail "no request after the hand-over"
line=$(sed -n 4p "$REQUESTS")
[[ "$line" == "GET /translate_a/"* ]] || fail "the window kept its services: '$line'"
[ ! -e "$XDG_CONFIG_HOME/quorvane/quorvane.conf" ] || fail "the chain of one start was saved"

# Without a session bus: the window starts within its bound and translates the selection.
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=""
select_text 'ねこ'
sent=$(requests)
DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent start_quorvane --selection
[ "$WINDOW_MS" -lt 3000 ] || fail "without a bus the window took $WINDOW_MS ms"
window_origin
expect_translated $((sent + 1)) 'ねこ'
click_on close
expect_exit 0
echo "selection: ok (window without a bus after $WINDOW_MS ms)"
