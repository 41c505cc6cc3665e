#!/usr/bin/env bash
# Runs a Qt Test program of the Windows build under Wine on an X server of its own, for a suite
# whose windows must come up, take the focus and the keyboard's input. Wine's desktop belongs to
# its server and keeps the display it started with, so the prefix's server is ended before the
# suite, whose first program starts it again on this display, and after it, once the display is
# gone. The suite runs alone (RUN_SERIAL): ending the server ends every program of the prefix.
set -uo pipefail
here=$(dirname "$0")
wineserver -k 2>/dev/null
xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24 -nolisten tcp" \
    bash "$here/run-test.sh" "$@"
status=$?
wineserver -k 2>/dev/null
exit "$status"
