#!/usr/bin/env bash
# Runs a Qt Test program of the Windows build under Wine; CMake's emulator for its tests. Wine
# hands back none of the program's standard output, so the results go to a file, shown after.
set -uo pipefail
program=$1
shift
results=$(mktemp --suffix=.txt)
trap 'rm -f "$results"' EXIT
# A Wine server of its own, apart from the test's output: one that a test's wine started would
# hold that output open, and ctest would wait on it after the test had ended.
wineserver --persistent=10 </dev/null >/dev/null 2>&1
# Wine keeps the host's QT_ variables from its programs and hands them WINEQT_ ones under their
# own names: the suite's platform and scale reach it so.
for name in $(compgen -e); do
    [[ $name == QT_* ]] && export "WINE$name=${!name}"
done
wine "$program" -o "Z:$results,txt" "$@"
status=$?
cat "$results"
exit "$status"
