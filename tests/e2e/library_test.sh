#!/usr/bin/env bash
# The Library on a top-level player: --library opens it within 2 s with a
# tile per set; each tile shows its set's own colour, rendered once and kept;
# Set as wallpaper plays the selected set; a setting's slider changes the
# player's picture without a build; Ctrl+V brings a text in or says why
# not; a broken set is marked; a set saved gets a new picture; closing it
# leaves the player playing, and opening it again renders nothing; the
# player stays answering throughout.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/library_lib.sh"

play_without_gpu_budget
prepare_library_folder
trap 'cleanup; rm -f "$E2E_SETTINGS"; rm -rf "$LIBRARY" "$PICTURES"' EXIT

colour_set red "1.0, 0.0, 0.0"
colour_set green "0.0, 1.0, 0.0"
colour_set blue "0.0, 0.0, 1.0"
colour_set yellow "1.0, 1.0, 0.0"
mkdir -p "$LIBRARY/tinted"
cat >"$LIBRARY/tinted/tinted.glsl" <<'GLSL'
#pragma parameter float level 0.5 0.0 1.0 "Level"
void mainImage(out vec4 o, in vec2 p) { o = vec4(level, level, 0.0, 1.0); }
GLSL
mkdir -p "$LIBRARY/broken"
printf 'void mainImage(out vec4 o, in vec2 p) { o = vec4(1.0) + not_declared; }\n' >"$LIBRARY/broken/broken.glsl"
PLAIN=$(plain_pass_set)
# The built-in set, the six of the library folder and the one the player plays.
SETS=8

start_player "$PLAIN"
probe wait >/dev/null
shrink_player
wait_for_log '^first frame presented' 60 || fail "the player plays"

started=$(date +%s%N)
later_start --library
check "a later start with --library is taken at once" "[[ \$(cat later.exit) == 0 ]]"
check "the Library's window comes within 2 s" "library_probe wait 2000 | grep -qv 'library=0'"
opened_ms=$((($(date +%s%N) - started) / 1000000))
echo "the Library came after $opened_ms ms"
check "it shows a tile for each of the $SETS sets" "[[ \$(library_probe items | head -1) == count=$SETS ]]"
check "the set that plays is marked" "library_probe items | grep -q ' plain — plays now$'"

check "every picture comes, each rendered once" "wait_for_log '^library: [0-9]+ pictures in [0-9]+ ms' 120"
made_stretch=$(logged | sed -n "s/^library: the player's longest stretch without messages meanwhile: \([0-9]*\) ms$/\1/p" | head -1)
echo "while the pictures were made, the player's longest stretch without messages: $made_stretch ms"
# NOTE: on two cores drawn by llvmpipe the player alone, with no Library,
# goes 130 to 175 ms without its messages now and then; a picture rendered
# on the loop's thread would cost it 250 ms to 20 s.
check "while they were made the player went at most 250 ms without its messages" \
    "[[ -n '$made_stretch' ]] && (( made_stretch <= 250 ))"
for colour in "red 255,0,0" "green 0,255,0" "blue 0,0,255" "yellow 255,255,0"; do
    read -r name rgb <<<"$colour"
    check "the $name tile shows its own colour" "tile_shows $name $rgb"
done
check "the tinted tile shows its default" "tile_shows tinted 127,127,0"
check "the broken set's tile is marked" "library_probe items | grep -q '^item=$BROKEN_IMAGE 0 broken$'"
check "with its first compiler error in the log" "logged | grep -q 'library: .*broken.glsl does not build: Main: .*not_declared'"

library_probe select green >/dev/null
library_probe command "$SET_AS_WALLPAPER" >/dev/null
check "Set as wallpaper plays the selected set" "eventually 'player_shows 0,255,0' 30"

library_probe select tinted >/dev/null
check "the preview plays the selected set" "wait_for_log 'library: preview of .*tinted.glsl at [0-9]+x[0-9]+, its centre 12[6-9],12[6-9],0' 30"
library_probe command "$SET_AS_WALLPAPER" >/dev/null
eventually 'player_shows 127,127,0' 30 || fail "the tinted set plays"
builds=$(count_logged '^load shader:')
check "moving its slider is taken" "[[ \$(library_probe slider 0 1000) == moved=1 ]]"
check "and changes the player's picture" "eventually 'player_shows 255,255,0' 30"
check "without building the set again" "[[ \$(count_logged '^load shader:') == $builds ]]"
check "the value is kept in the set's section" "[[ \$(set_setting '$LIBRARY_AS_WINDOWS_SAYS\\tinted\\tinted.glsl' level) == 1 ]]"

tiles=$(library_probe items | head -1)
library_probe clipboard '// Pasted violet\nvoid mainImage(out vec4 o, in vec2 p) { o = vec4(0.5, 0.0, 1.0, 1.0); }' >/dev/null
library_probe command "$PASTE" >/dev/null
check "Ctrl+V writes a single-pass text as a set of its own" "[[ -f '$LIBRARY/Pasted violet/Pasted violet.glsl' ]]"
check "and adds its tile" "eventually '[[ \$(library_probe items | head -1) == count=$((${tiles#count=} + 1)) ]]' 10"
library_probe clipboard 'shopping list: milk, bread' >/dev/null
library_probe command "$PASTE" >/dev/null
check "a text that is no shader is said in one line" \
    "library_probe status | grep -q '^status=Nothing was written: the text is neither a shader export nor GLSL with mainImage.$'"
check "and writes nothing" "[[ \$(find '$LIBRARY' -mindepth 1 -maxdepth 1 | wc -l) == 7 ]]"

rendered=$(count_logged "^library: rendered .*blue.glsl")
colour_set blue "0.0, 1.0, 1.0"
check "a set saved on disk gets a new picture" "eventually 'tile_shows blue 0,255,255' 30"
check "rendered once more" "[[ \$(count_logged '^library: rendered .*blue.glsl') == $((rendered + 1)) ]]"

check "closing the window lets it go" "[[ \$(library_probe close) == closed=1 ]]"
check "and the player plays on" "[[ ! -f player.exit ]] && sync_player && player_shows 255,255,0"
wait_for_log '^library: closed$' 10 || fail "the Library says it closed"
pictures_said=$(count_logged '^library: [0-9]+ pictures in ')
later_start --library
library_probe wait 2000 >/dev/null || fail "the Library opens again"
check "opened again, every picture is the kept one" \
    "eventually '(( \$(count_logged \"^library: [0-9]+ pictures in \") > $pictures_said ))' 30 &&
     logged | grep -E '^library: [0-9]+ pictures in ' | tail -1 | grep -qE ': 0 rendered, [0-9]+ kept, 0 given up$'"
check "the window is one: a second request brings it to the front" \
    "later_start --library && sync_player && [[ \$(library_windows) == 1 ]]"

stop_player
echo "over the whole run: $(logged | grep '^longest without messages: ' | tail -1)"
finish
