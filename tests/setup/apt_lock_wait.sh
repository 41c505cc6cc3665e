#!/usr/bin/env bash
# install-deps.sh waits while another process holds dpkg's lock, says so in one line, and goes on
# once the lock is free; the wait gives up after its bound. The lock is dpkg's own, held as apt
# holds it (fcntl), for a few seconds; where it cannot be held (not root, a package manager at
# work), the test is skipped (77). Nothing is installed.
# usage: apt_lock_wait.sh <tools folder>
set -euo pipefail
lock=/var/lib/dpkg/lock-frontend
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "holding dpkg's lock needs root"
command -v lslocks >/dev/null || skip "no lslocks"
source "$1/wait-for-apt.sh"
scratch=$(mktemp -d)
holder=""
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$scratch"' EXIT

# hold SECONDS: dpkg's lock, held by a background process (pid in $holder) for SECONDS.
hold() {
    rm -f "$scratch/held"
    python3 -c '
import fcntl, sys, time
with open(sys.argv[1], "a") as lock:
    try:
        fcntl.lockf(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        sys.exit(77)
    open(sys.argv[3], "w").close()
    time.sleep(float(sys.argv[2]))
' "$lock" "$1" "$scratch/held" &
    holder=$!
    until [ -e "$scratch/held" ]; do
        kill -0 "$holder" 2>/dev/null || skip "another process holds $lock"
        sleep 0.1
    done
}

# Held for a few seconds while install-deps.sh has packages to install: one line says so, and
# apt-get runs once the lock is free. apt-get and dpkg-query are stand-ins, to which nothing is
# installed and which install nothing.
hold 3
stand_ins=$scratch/bin
mkdir "$stand_ins"
printf '#!/bin/sh\nkill -0 %s 2>/dev/null && echo "apt-get $* ran while the lock was held" >>%s\necho "$*" >>%s\n' \
    "$holder" "$scratch/early" "$scratch/apt-get" >"$stand_ins/apt-get"
printf '#!/bin/sh\nexit 1\n' >"$stand_ins/dpkg-query"
chmod +x "$stand_ins/apt-get" "$stand_ins/dpkg-query"
PATH="$stand_ins:$PATH" bash "$1/install-deps.sh" >"$scratch/out" ||
    fail "install-deps.sh failed: $(cat "$scratch/out")"
[ ! -e "$scratch/early" ] || fail "$(cat "$scratch/early")"
grep -q ' update$' "$scratch/apt-get" && grep -q ' install ' "$scratch/apt-get" ||
    fail "apt-get ran as: $(cat "$scratch/apt-get")"
[ "$(grep -c Waiting "$scratch/out")" -eq 1 ] || fail "said: $(cat "$scratch/out")"
grep -q "Waiting .* (process $holder) .*$lock" "$scratch/out" || fail "says: $(cat "$scratch/out")"
wait "$holder"

# Held longer than the bound: it gives up, saying why, while the lock is still held.
hold 60
if wait_for_apt_locks 2 >"$scratch/out" 2>"$scratch/errors"; then
    fail "did not give up"
fi
kill -0 "$holder" 2>/dev/null || fail "gave up only once the lock was free"
grep -q "still holds $lock" "$scratch/errors" || fail "gave up saying: $(cat "$scratch/errors")"

# Free: no wait and nothing said.
kill "$holder"
wait "$holder" || true
holder=""
wait_for_apt_locks 0 >"$scratch/out" || fail "waited for a free lock"
[ ! -s "$scratch/out" ] || fail "said: $(cat "$scratch/out")"
echo "apt lock wait: ok"
