#!/usr/bin/env bash
# A playlist of sets that take a while to compile, as real shaders do (a
# chain of dependent lines, with Mesa's shader cache off so that every turn
# compiles anew): each turn comes `playlist_seconds` plus the fade after the
# one before, however long the builds take; shuffled, with a broken set
# among them, no set comes twice in a row and no two turns come at once.
source "$(dirname "$0")/lib.sh"
export MESA_SHADER_CACHE_DISABLE=true

SETTINGS=$(settings_file)
TAIL_PID= STAMP_PID=
stop_turn_clock() {
    [[ -n $TAIL_PID ]] && kill "$TAIL_PID" 2>/dev/null
    [[ -n $STAMP_PID ]] && kill "$STAMP_PID" 2>/dev/null
    TAIL_PID= STAMP_PID=
}
trap 'cleanup; stop_turn_clock; rm -f "$SETTINGS"' EXIT
write_settings() {
    mkdir -p "$(dirname "$SETTINGS")"
    printf '[player]\r\n' >"$SETTINGS.new"
    local line
    for line in "$@"; do printf '%s\r\n' "$line" >>"$SETTINGS.new"; done
    mv "$SETTINGS.new" "$SETTINGS"
}

# About 300 ms of compile each on llvmpipe under Wine: fourteen functions,
# each a chain of lines that name a value made from the one before (one
# chain of some thousand lines would be too deep for Wine's compile to
# end). No frame runs them, so frames stay quick at full size.
mkdir -p sets
slow_set() {
    local chain
    {
        for chain in $(seq 1 14); do
            printf 'float chain%d(float v0) {\n' "$chain"
            seq 1 200 | awk -v k="$chain" '{ printf "    float v%d = v%d * 0.5 + 0.25%d;\n", $1, $1 - 1, k }'
            printf '    return v200;\n}\n'
        done
        printf 'void mainImage(out vec4 o, in vec2 p) {\n    float v = 0.5;\n    if (iFrame < 0) v = 0.0'
        for chain in $(seq 1 14); do printf ' + chain%d(iTime)' "$chain"; done
        printf ';\n    o = vec4(vec3(%s) * 2.0 * v, 1.0);\n}\n' "$2"
    } >"sets/$1.glsl"
}
slow_set blue 0.0,0.0,1.0
slow_set green 0.0,1.0,0.0
slow_set red 1.0,0.0,0.0

# Stamps each "next:" line with the wall clock in ms as the player writes
# it, into turns.timed: "MS NAME".
stamp_turns() {
    local line name
    while IFS= read -r line; do
        line=${line%$'\r'}
        [[ $line == next:* ]] || continue
        name=${line##*[\\/]}
        echo "$((${EPOCHREALTIME/./} / 1000)) ${name%.glsl}" >>turns.timed
    done
}
start_turn_clock() {
    rm -f turns.fifo turns.timed
    touch turns.timed "$E2E_LOG"
    mkfifo turns.fifo
    stamp_turns <turns.fifo &
    STAMP_PID=$!
    tail -n +1 -F "$E2E_LOG" >turns.fifo 2>/dev/null &
    TAIL_PID=$!
}
turns_timed() { wc -l <turns.timed; }
turns_reach() { eventually "(( \$(turns_timed) >= $1 ))" "$2"; }
# The seconds between turns, one line each.
gaps() { awk 'NR > 1 { printf "%.2f\n", ($1 - last) / 1000 } { last = $1 }' turns.timed; }
# Every gap within 15 % of SECONDS, the first within 15 % of FIRST: the
# playlist's first set comes in without a fade. A set shows early by as
# much as its build was quicker than the slowest of the last three, and
# these builds take 300 to 900 ms on a loaded bench.
gaps_within() {
    gaps | awk -v want="$1" -v first="${2:-$1}" '
        { expected = NR == 1 ? first : want; if ($1 < expected * 0.85 || $1 > expected * 1.15) bad = 1 }
        END { exit bad }'
}
# The player's compile times in ms of the slow sets, one line each.
compile_times() {
    logged | sed -n 's/^build: .*[\\/]\(blue\|green\|red\)\.glsl compiled in \([0-9]*\) ms on the build thread$/\2/p'
}
median_compile_ms() { compile_times | sort -n | awk '{ ms[NR] = $1 } END { print NR ? ms[int((NR + 1) / 2)] : 0 }'; }

# Name order, cuts: a turn every 5 s.
write_settings playlist_seconds=5 playlist_order=name transition_seconds=0
start_turn_clock
start_player "$PWD/sets"
check "the folder plays as a playlist of three sets" "wait_for_log '^playlist: .*[\\/]sets, 3 sets$' 60"
check "ten turns are taken" "turns_reach 10 150"
echo "turns: $(awk '{ print $2 }' turns.timed | tr '\n' ' ')"
echo "gaps: $(gaps | tr '\n' ' ')"
echo "compiles (ms): $(compile_times | tr '\n' ' ')"
compile_ms=$(median_compile_ms)
check "the sets take a while to compile (median $compile_ms ms)" "((compile_ms >= 150))"
check "every turn comes 5 s after the one before, within 15 %" "gaps_within 5"
check "in name order" "[[ \$(awk '{ printf \"%s \", \$2 }' turns.timed) == 'blue green red blue green red blue green red blue '* ]]"
stop_player
stop_turn_clock

# Shuffled, fading for 2 s, a broken set among them: a turn every 3 s plus
# the fade.
printf 'void mainImage(out vec4 o, in vec2 p) { o = vec4(1.0) }\n' >sets/broken.glsl
rm -f "$E2E_LOG"
write_settings playlist_seconds=3 playlist_order=shuffle transition_seconds=2
start_turn_clock
start_player "$PWD/sets"
check "shuffled: the folder of four sets plays" "wait_for_log '^playlist: .*[\\/]sets, 4 sets$' 60"
check "shuffled: ten turns are taken" "turns_reach 10 150"
read -ra played <<<"$(awk '{ print $2 }' turns.timed | tr '\n' ' ')"
echo "turns: ${played[*]}"
echo "gaps: $(gaps | tr '\n' ' ')"
echo "compiles (ms): $(compile_times | tr '\n' ' ')"
failed=$(count_logged '^load_shader failed:.*[\\/]broken\.glsl$')
check "the broken set was tried in every round and skipped ($failed times)" "((failed >= 3))"
check "every turn comes 5 s after the one before, the first 3 s, within 15 %" "gaps_within 5 3"
check "never the same set twice in a row" "! printf '%s\n' \${played[@]} | uniq -d | grep -q ."
check "every round plays each set that builds" \
    "[[ \$(printf '%s\n' \${played[@]:0:9} | sort | uniq -c | awk '{ print \$1 }' | sort -u) == 3 ]]"
stop_player
stop_turn_clock
finish
