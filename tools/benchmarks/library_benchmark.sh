#!/usr/bin/env bash
# What the Library costs under Wine, with 5 and with 200 sets of one colour
# each in the library folder: the time from --library to its window and to
# the last tile's picture, cold (no kept pictures) and warm (all kept); the
# time per rendered picture; the player's resident memory before the
# window opened, with it open and every picture in, and after it closed.
# scripts/bench runs it; figures, not verdicts.
e2e=$(cd "$(dirname "$0")/../../tests/e2e" && pwd)
source "$e2e/lib.sh"
source "$e2e/library_lib.sh"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_ms() { date +%s%3N; }
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$(player_linux_pid)/status" 2>/dev/null; }

play_without_gpu_budget
prepare_library_folder
trap 'cleanup; rm -f "$E2E_SETTINGS"; rm -rf "$LIBRARY" "$PICTURES"' EXIT

# One opening: "window W ms, pictures P ms (the log's line)".
open_once() {
    local started said window_ms
    said=$(count_logged '^library: [0-9]+ pictures in ')
    started=$(now_ms)
    later_start --library
    library_probe wait 60000 >/dev/null
    window_ms=$(($(now_ms) - started))
    eventually "(( \$(count_logged '^library: [0-9]+ pictures in ') > $said ))" 900 >/dev/null
    echo "window $window_ms ms, pictures $(($(now_ms) - started)) ms ($(logged | grep -E '^library: [0-9]+ pictures in ' | tail -1 | sed 's/^library: //'))"
}

start_player "$(plain_pass_set)"
probe wait >/dev/null
shrink_player
wait_for_log '^first frame presented' 60 >/dev/null
made=0
for count in 5 200; do
    rm -rf "$PICTURES"
    while ((made < count)); do
        made=$((made + 1))
        colour_set "set$made" "$((made % 7)).0 / 7.0, 0.5, 1.0 - $((made % 5)).0 / 5.0"
    done
    echo "== the Library with $count sets of the library folder"
    before=$(rss_mb)
    rendered_before=$(count_logged '^library: rendered ')
    echo "  cold: $(open_once)"
    open=$(rss_mb)
    logged | grep -E '^library: rendered ' | tail -n +$((rendered_before + 1)) |
        sed -n 's/.* in \([0-9]*\) ms$/\1/p' | median | xargs printf '  per rendered picture (median): %s ms\n'
    library_probe close >/dev/null
    wait_for_log '^library: closed$' 10 >/dev/null
    closed=$(rss_mb)
    echo "  warm: $(open_once)"
    library_probe close >/dev/null
    echo "  player RSS: $before MB before, $open MB open with every picture, $closed MB after it closed"
done
stop_player >/dev/null
echo "  over the whole run, the player's $(logged | grep '^longest without messages' | tail -1)"
