#!/usr/bin/env bash
# A set's own settings as a person uses them: a set that paints its colour
# setting shows the default, a hand edit of the settings file changes the
# picture within 2 s without building the set again, the value outlives a
# restart, and a malformed directive is named while the set plays on. Then
# on two monitors, both playing the same set show the same value.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/monitor_bench.sh"

SETTINGS=$(settings_file)
mkdir -p "$(dirname "$SETTINGS")"
trap 'cleanup; rm -f "$SETTINGS"' EXIT
printf '[player]\r\ngpu_budget=0\r\n' >"$SETTINGS"

cat >tinted.glsl <<'GLSL'
#pragma parameter color tint 0.2 0.4 0.8 "Tint"
#pragma parameter vec2 offset 0 0
void mainImage(out vec4 o, in vec2 p) { o = vec4(tint, 1.0); }
GLSL
TINTED=$(win_path "$PWD/tinted.glsl")

shows() { screenshot now.png && near "$(pixel_colour now.png 100 100)" "$1" 3; }

# The settings as the player left them, with the set's section after them,
# written as an editor writes UTF-8.
edit_tint() {
    { settings_text | grep -v '^tint=' | grep -v "^\[set "; printf '[set %s]\ntint=%s\n' "$TINTED" "$1"; } >edited.ini
    mv edited.ini "$SETTINGS"
}

# Milliseconds until a look first sees CONDITION hold, counted to the end
# of that look (a screenshot takes a while), ten looks a second.
ms_until() {
    local condition=$1 start now
    start=$(date +%s%N)
    while :; do
        eval "$condition" && { echo $((($(date +%s%N) - start) / 1000000)); return; }
        now=$(date +%s%N)
        (((now - start) / 1000000 >= 10000)) && { echo 10000; return; }
        sleep 0.1
    done
}

start_player "$PWD/tinted.glsl"
check "a set that paints its colour setting plays" "wait_for_log '^first frame presented: .*tinted.glsl$'"
check "its setting shows in the log" \
    "logged | grep -qxF 'parameter: Main color tint = 0.2 0.4 0.8 \"Tint\"'"
check "the malformed directive is named and left out" \
    "logged | grep -qxF 'parameter: Main: its type is none of float, int, bool, color; left out: #pragma parameter vec2 offset 0 0'"
check "the default shows" "eventually 'shows 51,102,204' 10"

builds=$(count_logged '^---------- build shader part')
edit_tint "1 0 0"
took=$(ms_until "shows 255,0,0")
check "a hand edit changes the picture within 2 s (${took} ms)" "(( took <= 2000 ))"
check "it says what changed" "logged | grep -qE '^parameter: .*tinted.glsl: tint = 1 0 0$'"
check "and builds nothing" "(( \$(count_logged '^---------- build shader part') == builds ))"

stop_player
start_player "$PWD/tinted.glsl"
check "after a restart" "wait_for_log '^first frame presented: .*tinted.glsl$'"
check "the edited value is still applied" "eventually 'shows 255,0,0' 10"
stop_player

# Two monitors, each playing the set at its own size.
start_monitor_bench || { fail "the Xorg bench starts"; finish; }
trap 'cleanup; stop_monitor_bench; rm -f "$SETTINGS"' EXIT
rm -f "$E2E_LOG"
start_player "$PWD/tinted.glsl"
check "on two monitors the set plays" "wait_for_log '^first frame presented:'"
bench_shows() { screenshot_bench bench.png && near "$(pixel_at_screen_point bench.png "$1" "$2")" "$3" 3; }
check "the primary shows the edited value" "eventually 'bench_shows 640 360 255,0,0' 10"
check "and so does the second monitor" "eventually 'bench_shows -512 84 255,0,0' 10"
edit_tint "0 1 0"
check "an edit changes both" "eventually 'bench_shows 640 360 0,255,0 && bench_shows -512 84 0,255,0' 10"
check "said once for the set, not once per monitor" \
    "(( \$(count_logged '^parameter: .*tinted.glsl: tint = 0 1 0$') == 1 ))"
stop_player
finish
