#!/usr/bin/env bash
# A pass text of 5,000 dependent lines saved over the playing set is checked
# in a process of the player's own before the player compiles it, with
# Mesa's shader cache off so that nothing of an earlier run hides the
# compile: while it is checked the player still shows the set it played and
# answers at once, and then the long set plays. Wine 8's compiler never
# finishes so deep an expression: then the check is ended after 30 s and
# nothing of it is left running, a later start that waited for the same
# text hears that it was not installed, and neither a save of the same text
# nor a later start naming the set unchanged compiles it again. A playlist
# that holds such a text waits for its check without piling turns up, then
# skips the set for good.
source "$(dirname "$0")/lib.sh"
export MESA_SHADER_CACHE_DISABLE=true
SETTINGS=$(settings_file)
mkdir -p "$(dirname "$SETTINGS")"
printf '[player]\r\ngpu_budget=0\r\nplaylist_seconds=3\r\nplaylist_order=name\r\ntransition_seconds=0\r\n' >"$SETTINGS"
trap 'cleanup; rm -f "$SETTINGS"' EXIT

mkdir -p sets
set_main="$PWD/sets/scene.glsl"
shows() { screenshot now.png && [[ $(pixel_colour now.png 100 100) == "$1" ]]; }
# The chain settles at 0.5: red and blue each half.
shows_halves() {
    screenshot now.png && pixel_colour now.png 100 100 |
        awk -F, '{ exit !($1 >= 126 && $1 <= 129 && $2 == 0 && $3 >= 126 && $3 <= 129) }'
}
now_ms() { date +%s%3N; }
# Each line names a new value made from the one before: the compiler
# nests them into one expression 5,000 deep.
long_chain() {
    printf 'void mainImage(out vec4 o, in vec2 p) {\n    float v0 = %s + 0.001 * iTime;\n' "${1:-0.1}"
    seq 1 5000 | awk '{ printf "    float v%d = v%d * 0.5 + 0.25;\n", $1, $1 - 1 }'
    printf '    o = vec4(v5000, 0.0, 1.0 - v5000, 1.0);\n}\n'
}
threads() { awk '/^Threads:/ { print $2 }' "/proc/$(player_linux_pid)/status"; }
# Check processes of this player's program (Wine names a program it started
# by its Windows path): each is the player's own, started hidden.
check_processes() {
    local pid program
    program=$(basename "$LUMENFOLD_EXE")
    for pid in $(pgrep -f -- '--compile-check'); do
        tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | tr '\\' '/' |
            grep -qF "$(dirname "${LUMENFOLD_EXE#/}")/$program" && echo "$pid"
    done
}
no_check_process() { [[ -z $(check_processes) ]]; }

printf 'void mainImage(out vec4 o, in vec2 p) { o = vec4(1.0, 0.0, 0.0, 1.0); }\n' >"$set_main"
start_player "$set_main"
check "the short set plays" "eventually 'shows 255,0,0' 60"
threads_before=$(threads)

long_chain >sets/long.tmp
cp sets/long.tmp deep.glsl
mv sets/long.tmp "$set_main"
check "the long text's save is seen" "wait_for_log '^pass set changed on disk: $set_main$' 10"
# The same text under another name, asked for while the save's is checked:
# its answer comes once the check ended, however long that takes.
rm -f later.exit
later_start "$PWD/deep.glsl" &
built() { (($(count_logged "^first frame presented: $set_main$") >= 2)); }
# NOTE: Wine 8's compile of so deep an expression loops in access
# violations and never ends; a check that does not end is ended after 30 s.
left_behind() { logged | grep -q "^build: $set_main has not compiled after 30 s; "; }

# Looks at the player while the check runs: each round trip through its
# loop and each picture.
slowest=0 looks=0 red_looks=0 checks_seen=0
deadline=$(($(now_ms) + 120000))
while ! built && ! left_behind && (($(now_ms) < deadline)); do
    started=$(now_ms)
    sync_player || break
    took=$(($(now_ms) - started))
    ((took > slowest)) && slowest=$took
    looks=$((looks + 1))
    shows 255,0,0 && red_looks=$((red_looks + 1))
    no_check_process || checks_seen=$((checks_seen + 1))
done
echo "$looks looks while it built, $red_looks showing the short set, $checks_seen seeing a check process;" \
    "the slowest answer took $slowest ms"
check "the player answered while it built, each time within 2 s" "((looks >= 3 && slowest < 2000))"
check "and showed the set it played until the build ended" "((red_looks >= looks - 1))"
check "the text was compiled in a process of the player's own first" "((checks_seen >= 1))"
if built; then
    check "then the long set plays" "eventually shows_halves 60"
    wait
else
    check "or the check is ended after 30 s, said once, and the short set plays on" \
        "logged | grep -q '^build: $set_main has not compiled after 30 s; its compile was ended, and the set is not built again until one of its files changes$' && sync_player && shows 255,0,0"
    check "the later start that waited for the same text hears that it was not installed (exit 1)" \
        "eventually '[[ -f later.exit ]]' 30 && [[ \$(cat later.exit) == 1 ]]"
    check "and says so" "grep -q 'could not install .*deep.glsl' later.lines"
    check "the player said why: the text's compile did not end before" \
        "logged | grep -q '^build: .*deep.glsl is a text whose compile did not end before; it is not compiled again$'"
    check "no check process is left" "eventually no_check_process 5"

    probe command 1001 >/dev/null
    check "paused from the tray" "wait_for_log '^paused: by user$' 10"
    sleep 1
    cpu=$(cpu_percent_over 5)
    threads_now=$(threads)
    check "paused, the player takes under 5 % of a core ($cpu %), and nothing it started runs" \
        "[[ -n '$cpu' ]] && ((cpu < 5)) && no_check_process"
    check "and runs no more threads than before the save ($threads_now, $threads_before before)" \
        "((threads_now <= threads_before))"
    probe command 1001 >/dev/null
    check "and plays again" "wait_for_log '^resumed$' 10"

    cp "$set_main" sets/again.tmp
    mv sets/again.tmp "$set_main"
    check "a save of the same text is seen" "eventually '((\$(count_logged \"^pass set changed on disk: $set_main\$\") == 2))' 10"
    check "and not compiled again, at once" \
        "wait_for_log '^build: $set_main is a text whose compile did not end before; it is not compiled again$' 10"
    check "and no check process runs for it" "no_check_process"

    started=$(now_ms)
    later_start "$PWD/deep.glsl"
    took=$(($(now_ms) - started))
    check "a later start naming the set given up on, unchanged, exits with 1 at once (in $took ms)" \
        "[[ \$(cat later.exit) == 1 ]] && ((took < 15000))"
    check "for the player does not build it again" \
        "logged | grep -q '^build: .*deep.glsl has not changed since its compile did not end; it is not built$'"
    check "and its threads stay as many ($(threads), $threads_before before)" "(($(threads) <= threads_before))"
fi

if ! built; then
    mkdir -p list
    printf 'void mainImage(out vec4 o, in vec2 p) { o = vec4(0.0, 0.0, 1.0, 1.0); }\n' >list/a.glsl
    long_chain 0.2 >list/b.glsl
    printf 'void mainImage(out vec4 o, in vec2 p) { o = vec4(1.0, 1.0, 0.0, 1.0); }\n' >list/c.glsl
    later_start "$PWD/list"
    check "a playlist whose middle set never compiles starts" \
        "[[ \$(cat later.exit) == 0 ]] && wait_for_log '^next: .*list[\\/]a\\.glsl$' 30"
    check "its turn waits for the check, which is ended after 30 s" \
        "wait_for_log '^build: .*list[\\/]b\\.glsl has not compiled after 30 s; its compile was ended' 60"
    while_checked=$(logged | sed -n '/^next: .*list.a\.glsl$/,/^build: .*list.b\.glsl has not compiled/p' |
        grep -c '^load shader:')
    check "meanwhile no other turn began ($while_checked sets read)" "((while_checked <= 1))"
    check "the turns go on without it" "wait_for_log '^next: .*list[\\/]c\\.glsl$' 15"
    check "and the next round skips it at once, unread" \
        "wait_for_log '^build: .*list[\\/]b\\.glsl has not changed since its compile did not end; it is not built$' 20"
    check "with no more threads than before ($(threads), $threads_before before)" "(($(threads) <= threads_before))"
    check "and no check process" "no_check_process"
fi

printf 'void mainImage(out vec4 o, in vec2 p) { o = vec4(0.0, 1.0, 0.0, 1.0); }\n' >green.glsl
later_start "$PWD/green.glsl"
check "a set asked for after it builds and plays" "[[ \$(cat later.exit) == 0 ]] && eventually 'shows 0,255,0' 30"

stop_player
check "the loop never went 2 s without its messages" \
    "logged | grep -E '^longest without messages: ' | awk '{ exit !(\$4 < 2000) }'"
finish
