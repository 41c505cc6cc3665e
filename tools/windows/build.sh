#!/usr/bin/env bash
# Builds Quorvane for 64-bit Windows on Debian and runs its tests under Wine, in one command: the
# cross toolchain and libraries (tools/windows/build-deps.sh, kept in its cache), then the windows
# preset's configuration and build, the zip and the installer (build/windows/dist), and the tests,
# the installed package's among them.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
bash tools/windows/build-deps.sh
cmake --preset windows
nice -n 19 cmake --build --preset windows -j"${QUORVANE_WINDOWS_JOBS:-2}"
bash tools/windows/package.sh build/windows
ctest --preset windows
