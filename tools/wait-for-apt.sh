# Sourced by install-deps.sh: waits, bounded, while another package manager (an update in the
# background, apt in another terminal) holds one of apt's locks. apt-get's own
# DPkg::Lock::Timeout covers dpkg's locks only, and says so once a second; `apt-get update` does
# not wait for the lists' lock at all.

# The locks that apt-get takes: dpkg's, the package lists' and the downloaded packages'.
apt_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
    /var/cache/apt/archives/lock)

# apt_lock_holder: "LOCK PID COMMAND" of a process that holds one of apt's locks, or nothing. apt
# and dpkg lock with fcntl(2), which lslocks lists (`flock` would not see them).
apt_lock_holder() {
    ${sudo:-} lslocks --noheadings --raw --output PATH,PID,COMMAND 2>/dev/null |
        awk -v locks="${apt_locks[*]}" '
            BEGIN { split(locks, names, " "); for (i in names) apt[names[i]] }
            $1 in apt { print; exit }'
}

# wait_for_apt_locks SECONDS: returns once no other process holds apt's locks, having said in one
# line that it waits; fails after SECONDS.
wait_for_apt_locks() {
    local bound=$1 deadline=$((SECONDS + $1)) holder lock pid command said=false
    while holder=$(apt_lock_holder) && [ -n "$holder" ]; do
        read -r lock pid command <<<"$holder"
        if ! $said; then
            echo "Waiting up to $bound s for $command (process $pid) to release $lock..."
            said=true
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "$command (process $pid) still holds $lock after $bound s; run this again once it is done." >&2
            return 1
        fi
        sleep 1
    done
}
