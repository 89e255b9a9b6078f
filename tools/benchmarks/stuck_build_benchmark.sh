#!/usr/bin/env bash
# What a pass text whose compile never ends costs the player under Wine, and
# what checking a new text costs a normal set: threads, resident memory and
# CPU (of the player and every process it started) while paused from the
# tray after four saves of such a text and after 100 s of a playlist that
# holds one, and the time from a save to the first frame of a small set.
# scripts/bench runs it; figures, not verdicts.
e2e=$(cd "$(dirname "$0")/../../tests/e2e" && pwd)
source "$e2e/lib.sh"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_ms() { date +%s%3N; }
settings=$(settings_file)
trap 'cleanup; rm -f "$settings"' EXIT
mkdir -p "$(dirname "$settings")"

# Each line names a new value made from the one before: Wine 8's compiler
# never finishes so deep an expression.
long_chain() {
    printf 'void mainImage(out vec4 o, in vec2 p) {\n    float v0 = 0.1 + 0.001 * iTime;\n'
    seq 1 5000 | awk '{ printf "    float v%d = v%d * 0.5 + 0.25;\n", $1, $1 - 1 }'
    printf '    o = vec4(v5000, 0.0, 1.0 - v5000, 1.0);\n}\n'
}
paint() { printf 'void mainImage(out vec4 o, in vec2 p) { o = vec4(%s, 1.0); }\n' "$2" >"$1"; }

# The player's Linux process and every process whose command line names the
# player's program (the ones it started, under Wine children of wineserver
# rather than of the player).
player_processes() {
    local pid
    pid=$(player_linux_pid) || return 1
    echo "$pid"
    pgrep -f -- "--compile-check" 2>/dev/null | while read -r pid; do
        tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF "$(basename "$LUMENFOLD_EXE")" && echo "$pid"
    done
}
total_ticks() {
    local pid sum=0 ticks
    for pid in "$@"; do
        ticks=$(cpu_ticks "$pid")
        sum=$((sum + ${ticks:-0}))
    done
    echo "$sum"
}
# "threads T, RSS R MB, virtual V MB, CPU C % over 10 s" of the player (and
# "+ N started" when others run).
figures() {
    local pid others before after started ended cpu
    pid=$(player_linux_pid) || { echo "no player"; return; }
    mapfile -t others < <(player_processes | tail -n +2)
    before=$(total_ticks "$pid" "${others[@]}")
    started=$(date +%s%N)
    sleep 10
    mapfile -t others < <(player_processes | tail -n +2)
    after=$(total_ticks "$pid" "${others[@]}")
    ended=$(date +%s%N)
    cpu=$(awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v ns=$((ended - started)) \
        'BEGIN { printf "%d", ticks / hz / (ns / 1e9) * 100 + 0.5 }')
    awk -v cpu="$cpu" -v others="${#others[@]}" '
        /^Threads:/ { threads = $2 } /^VmRSS:/ { rss = $2 } /^VmSize:/ { size = $2 }
        END { printf "threads %d, RSS %.1f MB, virtual %.0f MB, CPU %d %% over 10 s%s\n",
              threads, rss / 1024, size / 1024, cpu, (others > 0 ? " (with " others " processes it started)" : "") }' \
        "/proc/$pid/status"
}
rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$(player_linux_pid)/status"; }
pause_from_tray() {
    probe command 1001 >/dev/null
    wait_for_log '^paused: by user$' 10 >/dev/null
    sleep 2
}
# A build of the long text that has ended, one way or another.
long_builds_over() {
    count_logged '^build: .*long[\\/]scene\.glsl (has not compiled after|did not compile|is a text whose compile did not)'
}

# Nothing an earlier run left in Mesa's cache may stand in for a compile.
export MESA_SHADER_CACHE_DISABLE=true
printf '[player]\r\ngpu_budget=0\r\n' >"$settings"
echo "== four saves of a text whose compile never ends, over a playing set (320x180)"
mkdir -p long
paint long/scene.glsl 1.0,0.0,0.0
start_player "$PWD/long/scene.glsl"
wait_for_log '^first frame presented:' 120 >/dev/null
shrink_player >/dev/null
sleep 3
echo "  before:          $(figures)"
long_chain >long/text
started=$(now_ms)
for save in 1 2 3 4; do
    cp long/text long/scene.tmp
    mv long/scene.tmp long/scene.glsl
    eventually "(( \$(count_logged '^pass set changed on disk: ') >= $save ))" 20 >/dev/null
    sleep 5
done
eventually "(( \$(long_builds_over) >= 4 ))" 150 >/dev/null
echo "  four saves over after $((($(now_ms) - started) / 1000)) s: $(long_builds_over) builds ended"
echo "  playing:         $(figures)"
pause_from_tray
echo "  paused:          $(figures)"
stop_player >/dev/null

echo "== a playlist of three sets, the middle one that text, playlist_seconds=3, for 100 s (320x180)"
printf '[player]\r\ngpu_budget=0\r\nplaylist_seconds=3\r\nplaylist_order=name\r\n' >"$settings"
mkdir -p list
paint list/a.glsl 1.0,0.0,0.0
cp long/text list/b.glsl
paint list/c.glsl 0.0,0.0,1.0
rm -f "$E2E_LOG"
start_player "$PWD/list"
wait_for_log '^next: ' 120 >/dev/null
shrink_player >/dev/null
started_rss=$(rss_mb)
started=$(now_ms)
sleep $((100 - ($(now_ms) - started) / 1000))
echo "  RSS $started_rss MB at the first turn, $(rss_mb) MB 100 s later; $(count_logged '^next: ') turns"
pause_from_tray
echo "  paused:          $(figures)"
stop_player >/dev/null

# small_set_saves LABEL: ten saves of texts not seen before, then ten that
# alternate between two texts.
small_set_saves() {
    printf '[player]\r\ngpu_budget=0\r\n' >"$settings"
    mkdir -p small
    paint small/small.glsl 0.0,0.5,0.0
    rm -f "$E2E_LOG"
    start_player "$PWD/small/small.glsl"
    wait_for_log '^first frame presented:' 120 >/dev/null
    shrink_player >/dev/null
    local main_name round
    main_name=$(logged | sed -n 's/^first frame presented: //p' | head -1)
    save_to_frame() {
        local before written tries
        before=$(logged | grep -cxF "first frame presented: $main_name")
        paint small/small.tmp "$1"
        mv small/small.tmp small/small.glsl
        written=$(now_ms)
        for tries in $(seq 1 6000); do
            (($(logged | grep -cxF "first frame presented: $main_name") > before)) && break
            sleep 0.005
        done
        echo $(($(now_ms) - written))
    }
    for round in 0 1 2 3 4 5 6 7 8 9; do save_to_frame "0.0,0.$round$RANDOM,0.0"; done >new.ms
    echo "  $1, new texts: median $(median <new.ms) ms of 10 ($(sort -n new.ms | tr '\n' ' ')ms)"
    for round in 0 1 2 3 4 5 6 7 8 9; do save_to_frame "0.0,0.$((round % 2))$$,0.0"; done >known.ms
    echo "  $1, two texts in turn: median $(median <known.ms) ms of 10 ($(sort -n known.ms | tr '\n' ' ')ms)"
    logged | sed -n 's/^build: .* checked in \([0-9]*\) ms.*/\1/p' >checked.ms
    [[ -s checked.ms ]] && echo "  $1, checks: median $(median <checked.ms) ms of $(wc -l <checked.ms)"
    logged | sed -n 's/^build: .* compiled in \([0-9]*\) ms.*/\1/p' >compiled.ms
    echo "  $1, compiles in the player: median $(median <compiled.ms) ms of $(wc -l <compiled.ms)"
    stop_player >/dev/null
}

echo "== a small set saved, each save to its first frame (320x180)"
small_set_saves "Mesa's shader cache off"
unset MESA_SHADER_CACHE_DISABLE
small_set_saves "Mesa's shader cache on"
