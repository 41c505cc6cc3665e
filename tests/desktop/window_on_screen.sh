#!/usr/bin/env bash
# The window as a user sees it: see-through top corners, its frame, gradient and status line;
# the 服务 and 历史 hotspots where their labels are, and the input's selection kept across 历史.
source "$(dirname "$0")/lib.sh"

start_window_manager
start_quorvane
window_origin
shot="$ARTIFACTS/window.png"
screenshot "$shot"

desktop=$(pixel "$shot" 2 2)
for corner in "0 0" "1 0" "0 1" "798 0" "799 0" "799 1"; do
    set -- $corner
    expect_pixel "$shot" $((X + $1)) $((Y + $2)) "$desktop" "see-through corner"
done
expect_pixel "$shot" $((X + 1)) $((Y + 1)) "37,102,157" "rounded corner pixel"
expect_pixel "$shot" $((X + 0)) $((Y + 575)) "37,102,157" "square bottom corner"
expect_pixel "$shot" $((X + 400)) $((Y + 20)) "212,236,254" "gradient row 20"
expect_pixel "$shot" $((X + 400)) $((Y + 60)) "195,227,252" "gradient row 60"
expect_pixel "$shot" $((X + 660)) $((Y + 112)) "184,219,250" "status line ground"
expect_pixel "$shot" $((X + 760)) $((Y + 112)) "184,219,250" "check box ground"
# Whether window `id` offers to be maximized, as the window manager says.
offers_maximize() {
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MAXIMIZE
}

# The 服务 label is drawn left of 帮助, and a click on it opens the services dialog. It and the
# window, each of a fixed size, offer no maximizing, which could not make them larger.
click_on services
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^翻译服务' | head -n 1) ||
    fail "a click on 服务 did not open the services dialog"
! offers_maximize "$WIN" || fail "the window offers to be maximized"
! offers_maximize "$dialog" || fail "the services dialog offers to be maximized"
expect_services_dialog "a click on 服务"
# 历史, drawn beside 对比, opens the history window, which Escape closes; it grows. The input box,
# active again, holds the selection it had: a copy takes the selected part, not the whole text.
click_on input
sleep 0.3
xdotool type --delay 50 "abcdef"
xdotool key shift+Left shift+Left shift+Left
click_on history
history=$(timeout 10 xdotool search --sync --onlyvisible --name '^翻译历史' | head -n 1) ||
    fail "a click on 历史 did not open the history window"
offers_maximize "$history" || fail "the history window does not offer to be maximized"
xdotool windowactivate --sync "$history" key --clearmodifiers Escape
wait_until 5 sh -c "! xdotool search --onlyvisible --name '^翻译历史' >/dev/null" ||
    fail "Escape did not close the history window"
wait_until 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $WIN ]" ||
    fail "the window did not become active again"
xdotool key ctrl+c
wait_until 5 sh -c '[ "$(xclip -o -selection clipboard)" = def ]' ||
    fail "the input's selection after 历史 is '$(xclip -o -selection clipboard)', not 'def'"
echo "window on screen: ok"
