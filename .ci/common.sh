# What .ci/run and .ci/debian13 share, sourced by both after `set -euo pipefail`: parts that
# say how long they took, long commands that a TERM, INT or HUP stops together with all they
# started, the system setting that the test of links in shared folders needs, and its undoing.
# The script's own EXIT trap begins with ci_cleanup_begin and ends with ci_restore_symlinks.

ci_timings=
ci_part=            # the part that runs, and when it began
ci_part_start=
ci_running=         # the session of the command ci_run waits for, while it waits
ci_symlinks_was=    # fs.protected_symlinks as it was, where this script changed it

# Runs the rest of the line as one part, and notes how long it took.
part() {
    ci_part=$1
    ci_part_start=$SECONDS
    shift
    echo "=== $ci_release: $ci_part"
    "$@"
    ci_timings+="\n  $ci_part: $((SECONDS - ci_part_start)) s"
    ci_part=
}

# How long each part took, and how long the one that failed or was stopped ran.
ci_report_timings() {
    printf '%b' "$ci_timings"
    [ -z "$ci_part" ] || printf '\n  %s: ended after %s s, unfinished' "$ci_part" \
        $((SECONDS - ci_part_start))
    echo
}

# Runs the command "$@" in a session of its own and waits for it. A signal that stops this
# script is then taken at once (bash takes it only after a command it runs in the foreground
# has ended), and the session names every process the command started, wherever they are in
# the process tree, for ci_stop_running to end. Its standard input is /dev/null.
ci_run() {
    local status=0
    setsid "$@" &
    ci_running=$!
    wait "$ci_running" || status=$?
    ci_running=
    return "$status"
}

# The processes of the session $2 (`ci_pids session SID`), or of the user whose id is $2
# (`ci_pids user UID`), zombies left out, read from /proc: a bare system lacks procps.
ci_pids() {
    local dir line fields key real= effective= rest
    for dir in /proc/[0-9]*; do
        { read -r line <"$dir/stat"; } 2>/dev/null || continue
        # What follows the command's name: state, parent, process group, session, ...
        fields=(${line##*) })
        [ "${fields[0]:-Z}" != Z ] || continue
        if [ "$1" = session ]; then
            [ "${fields[3]:-}" = "$2" ] || continue
        else
            while read -r key real effective rest; do
                [ "$key" != Uid: ] || break
            done 2>/dev/null <"$dir/status" || continue
            [ "$real" = "$2" ] || [ "$effective" = "$2" ] || continue
        fi
        echo "${dir#/proc/}"
    done
}

# Ends the command that ci_run waits for, if any, and every process of its session: TERM to
# each, then, to those still there after two minutes (in which .ci/debian13, say, removes its
# root), KILL.
ci_stop_running() {
    local sid=$ci_running waited=0 pids
    [ -n "$sid" ] || return 0
    ci_running=
    # Its first process, even before it has made the session.
    kill -TERM "$sid" 2>/dev/null
    while pids=$(ci_pids session "$sid") && [ -n "$pids" ]; do
        case $waited in
        0) kill -TERM $pids 2>/dev/null ;;
        120) echo "processes of session $sid still run after TERM: KILL" >&2
             kill -KILL $pids 2>/dev/null ;;
        180) echo "processes of session $sid outlive KILL: $pids" >&2
             break ;;
        esac
        sleep 1
        waited=$((waited + 1))
    done
    wait "$sid" 2>/dev/null
}

# A TERM, INT or HUP stops the running command with all it started, and the script, whose
# EXIT trap then cleans up.
ci_stop() {
    set +e
    trap '' TERM INT HUP
    echo "$ci_release: stopped by SIG$1" >&2
    ci_stop_running
    exit $((128 + $(kill -l "$1")))
}
trap 'ci_stop TERM' TERM
trap 'ci_stop INT' INT
trap 'ci_stop HUP' HUP

# The start of an EXIT trap: no signal cuts the cleanup short, and nothing it would outlive
# still runs.
ci_cleanup_begin() {
    set +e
    trap '' TERM INT HUP
    ci_stop_running
}

# Debian's own default, which a bare machine may lack: links in shared folders (/tmp) are
# followed only as their owner allows, so that the test of that runs as root (in the Debian 13
# root as well, which shares this kernel). Where it cannot be turned on (a container without
# the right to change it), that test skips, and the part fails on the skip.
ci_protect_symlinks() {
    local was
    was=$(cat /proc/sys/fs/protected_symlinks)
    [ "$was" != 1 ] || return 0
    ci_symlinks_was=$was
    if ! echo 1 2>/dev/null >/proc/sys/fs/protected_symlinks; then
        ci_symlinks_was=
        echo "fs.protected_symlinks could not be turned on: the test that a save follows no" \
            "link the system refuses to follow skips, and fails its part" >&2
    fi
}

# Puts fs.protected_symlinks back as it was, where this script changed it.
ci_restore_symlinks() {
    [ -n "$ci_symlinks_was" ] || return 0
    if echo "$ci_symlinks_was" >/proc/sys/fs/protected_symlinks; then
        ci_symlinks_was=
    else
        echo "fs.protected_symlinks could not be put back to $ci_symlinks_was" >&2
        return 1
    fi
}
