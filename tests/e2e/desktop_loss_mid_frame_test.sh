#!/usr/bin/env bash
# The desktop's loss is answered in the middle of a frame. While the built-in
# set's software-rendered frames take seconds at 1280x720, the shell's
# process ends the way Explorer's does when it crashes: within 200 ms of its
# program manager going, the player has said so and put up the hidden
# stand-in that a later start finds, and it still answers.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fake_shell.sh"
play_without_gpu_budget
trap 'cleanup; fake_shell stop; rm -f "$E2E_SETTINGS"' EXIT

start_fake_shell classic
start_player
check "the built-in set is attached to the classic desktop" "wait_for_log '^SetWindowPos:' 120"
check "and drawn in bands" "wait_for_log '^bands: ' 200"
check "a frame is under way: the set has drawn a first frame and goes on" \
    "wait_for_log '^first frame presented: ' 200 && sync_player"

# The probe is up and watching before the shell's process ends; it times
# the program manager's going against the stand-in's coming inside Wine.
rm -f loss.out
wine "$LUMENFOLD_PROBE" desktop-loss 20000 >loss.out 2>/dev/null &
WATCH_PID=$!
check "the probe watches the program manager and the player in it" \
    "eventually 'grep -q \"^watching=\" loss.out' 60 && grep -q '^watching=1' loss.out"
kill_fake_shell
wait "$WATCH_PID"
answered_ms=$(tr -d '\r' <loss.out | sed -n 's/^answered_ms=//p')
check "the loss is answered within 200 ms (${answered_ms:-never} ms)" \
    "[[ -n '$answered_ms' ]] && ((answered_ms < 200))"
check "the log says so once" "wait_for_log '^desktop lost$' 5 && [[ \$(count_logged '^desktop lost$') == 1 ]]"
later_start --resume
check "the player answers a later start" "[[ \$(cat later.exit) == 0 ]]"
stop_player
logged | grep -E '^(longest without messages|bands): ' | sort | uniq -c
finish
