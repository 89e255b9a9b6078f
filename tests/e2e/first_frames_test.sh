#!/usr/bin/env bash
# A set's first frames, which nothing has measured yet, leave the player
# answering as its later frames do. While the built-in set is drawn at
# 1280x720 on the software renderer, a later start that names it again is
# answered within 500 ms beyond what Wine takes to start a program (the
# median of five); and a minute with a single-pass set of 2,500 sin terms a
# pixel, whose frames take seconds here, its first frame among them, never
# leaves the player 500 ms without a look at its messages, and later starts
# that name it again three seconds apart are all answered. Nor does the
# first frame of a set whose program the renderer compiles only when it
# first draws it.
source "$(dirname "$0")/lib.sh"
play_without_gpu_budget

now_ms() { date +%s%3N; }
median() { sort -n | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'; }

# A later start is a Wine process of its own, and the frames keep every core
# busy: what Wine takes to start one is measured just before each, with a
# start that finds the player and asks it nothing (--resume).
OVERHEAD=0
TOOK=0
time_later_start() {
    local started
    started=$(now_ms)
    later_start --resume
    OVERHEAD=$(($(now_ms) - started))
    started=$(now_ms)
    later_start "$@"
    TOOK=$(($(now_ms) - started))
}

start_player
check "the built-in set is drawn in bands" "wait_for_log '^bands: ' 200"
beyond=()
answered=0
for round in $(seq 1 5); do
    time_later_start
    echo "later start $round back to the built-in set: $TOOK ms (a start asking nothing: $OVERHEAD ms)"
    beyond+=($((TOOK - OVERHEAD)))
    [[ $(cat later.exit) == 0 ]] && answered=$((answered + 1))
done
middle=$(printf '%s\n' "${beyond[@]}" | median)
check "five later starts naming the built-in set are answered" "((answered == 5))"
check "within 500 ms beyond Wine's start, the median of five ($middle ms)" "((middle < 500))"
stop_player

# A text no renderer has seen yet, so its first frame is a first one
# everywhere: a number of this run's own is one of its constants.
cat >dear.glsl <<GLSL
// 2,500 sin terms a pixel, each on the one before.
void mainImage(out vec4 o, in vec2 p) {
    vec2 q = p / iResolution.xy;
    float v = q.x + 0.$RANDOM$RANDOM;
    for (int i = 0; i < 2500; ++i) {
        float k = float(i);
        v = sin(v * 1.3 + q.y * (1.0 + mod(k, 23.0)) + iTime * 0.1 + k);
    }
    o = vec4(0.5 + 0.5 * v, 0.5 + 0.5 * q.x, 0.5, 1.0);
}
GLSL
rm -f "$E2E_LOG"
started=$(now_ms)
start_player "$PWD/dear.glsl"
check "the dear set's first frame comes within the minute" \
    "wait_for_log '^first frame presented: .*dear\\.glsl$' 60"
first_frame_after=$(($(now_ms) - started))
answered=0
slowest=0
for round in $(seq 1 4); do
    sleep 3
    time_later_start "$PWD/dear.glsl"
    [[ $(cat later.exit) == 0 ]] && answered=$((answered + 1))
    ((TOOK - OVERHEAD > slowest)) && slowest=$((TOOK - OVERHEAD))
done
check "four later starts that name it again, 3 s apart, are answered (the slowest $slowest ms beyond Wine's start)" \
    "((answered == 4))"
while (($(now_ms) - started < 60000)); do sleep 1; done
stop_player
longest=$(logged | sed -n 's/^longest without messages: \([0-9]*\) ms$/\1/p')
check "the player never went 500 ms without a look at its messages (${longest:-?} ms)" \
    "[[ -n '$longest' ]] && ((longest < 500))"
echo "first frame after $first_frame_after ms"
logged | grep -E '^(bands|build|first frame presented): ' | sed 's/ in [0-9]* ms / in N ms /' | sort | uniq -c

# Sin terms written out, 800 of them: a renderer that compiles a
# program at its first draw (llvmpipe does) takes seconds for that, and the
# player has it done where the set compiles, not on its loop.
{
    echo 'void mainImage(out vec4 o, in vec2 p) {'
    echo '    vec2 q = p / iResolution.xy;'
    echo "    float v = q.x + 0.$RANDOM$RANDOM;"
    for term in $(seq 1 800); do
        echo "    v += sin(q.x * $((term % 37 + 1)).$((term % 10)) + q.y * $((term % 23 + 1)).$((term % 7)) + iTime + $term.0);"
    done
    echo '    o = vec4(0.5 + 0.5 * sin(v), 0.5 + 0.5 * q.x, 0.5, 1.0);'
    echo '}'
} >long.glsl
rm -f "$E2E_LOG"
start_player "$PWD/long.glsl"
check "a set of 800 terms written out shows its first frame" "wait_for_log '^first frame presented: .*long\\.glsl$' 120"
stop_player
longest=$(logged | sed -n 's/^longest without messages: \([0-9]*\) ms$/\1/p')
check "the player never went 500 ms without a look at its messages meanwhile (${longest:-?} ms)" \
    "[[ -n '$longest' ]] && ((longest < 500))"
logged | grep -E '^(build|first frame presented): ' | sed 's/ in [0-9]* ms / in N ms /'
finish
