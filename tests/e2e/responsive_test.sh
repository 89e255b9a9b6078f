#!/usr/bin/env bash
# While the built-in wallpaper's software-rendered frames take seconds at
# 1280x720, the player still answers: its dear passes are drawn in bands with
# a look at the messages between them, and a frame gives way to what came.
# Each of ten later starts with a small set arrives while the built-in set is
# drawn in bands and is answered, the set installed, within 500 ms; a double
# click on the tray icon ends the loop within a second.
source "$(dirname "$0")/lib.sh"
play_without_gpu_budget

small=$(plain_pass_set)
# Said as the built-in set's dearest pass, its first, is first drawn in
# bands after an install: the small set's own, if any, do not count.
bands_logged() { count_logged '^bands: BufferA '; }
now_ms() { date +%s%3N; }

start_player
check "the built-in set is drawn in bands" "wait_for_log '^bands: BufferA ' 200"
banding_at=$(bands_logged)

# A later start is a Wine process of its own, and the built-in set's bands
# keep every core busy: what Wine takes to start one is measured just before
# each, with a start that finds the player and asks it nothing (--resume).
slowest=0
answered=0
for round in $(seq 1 10); do
    started=$(now_ms)
    later_start --resume
    overhead=$(($(now_ms) - started))
    started=$(now_ms)
    later_start "$small"
    took=$(($(now_ms) - started))
    echo "later start $round: $took ms (a start asking nothing: $overhead ms)"
    ((took - overhead > slowest)) && slowest=$((took - overhead))
    [[ $(cat later.exit) == 0 ]] && ((took - overhead < 500)) && answered=$((answered + 1))
    # Back to the built-in set, untimed, until it is drawn in bands again.
    later_start
    eventually "(( \$(bands_logged) > banding_at ))" 120 || break
    banding_at=$(bands_logged)
done
check "ten later starts are answered and installed within 500 ms each beyond Wine's start (slowest $slowest ms)" \
    "((answered == 10))"
check "each was installed" "(( \$(count_logged '^load shader:.*plain.glsl$') == 10 ))"
check "a banded pass is said once as it starts" \
    "(( \$(count_logged '^bands: BufferA in [0-9]+ bands$') == 11 ))"

# The loop's last word comes as it ends, before the icon and the GL go,
# which under Wine takes seconds whatever the frames cost.
loop_ended() { logged | grep -qE '^longest without messages: [0-9]+ ms$'; }
probe tray-click double >/dev/null
clicked=$(now_ms)
for _ in $(seq 1 500); do loop_ended && break; sleep 0.01; done
ended_after=$(($(now_ms) - clicked))
check "a double click ends the loop within a second ($ended_after ms), saying how long it went without messages" \
    "loop_ended && ((ended_after < 1000))"
check "and the player" "wait_for_player_exit 30 && [[ \$(player_exit_code) == 0 ]]"
logged | grep -E '^(longest without messages|bands): ' | sort | uniq -c
finish
