# Helpers for the Library's end-to-end tests, after lib.sh: the library
# folder and the kept pictures of the test's own, sets that paint a colour,
# and what the window and the player show.
# shellcheck shell=bash

# The commands a click on the window's buttons sends (library/library_ids.h).
SET_AS_WALLPAPER=210
PASTE=219
# The image of a set that does not build (library/library_tiles_win32.cpp).
BROKEN_IMAGE=1

library_probe() { wine "$LUMENFOLD_LIBRARY_PROBE" "$@" 2>/dev/null | tr -d '\r'; }

# A folder the user knows, in Linux form: windows_folder %USERPROFILE%.
windows_folder() { winepath -u "$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r')" 2>/dev/null; }

# LIBRARY (Documents\Lumenfold, LIBRARY_AS_WINDOWS_SAYS in the player's
# form) and PICTURES (the kept pictures), empty: the Library opens cold.
prepare_library_folder() {
    LIBRARY_AS_WINDOWS_SAYS="$(wine cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')\Documents\Lumenfold"
    LIBRARY="$(windows_folder %USERPROFILE%)/Documents/Lumenfold"
    PICTURES="$(windows_folder %LOCALAPPDATA%)/Lumenfold/pictures"
    rm -rf "$LIBRARY" "$PICTURES"
    mkdir -p "$LIBRARY"
}

# colour_set NAME "r, g, b": a set of its own folder that paints one colour.
colour_set() {
    mkdir -p "$LIBRARY/$1"
    printf 'void mainImage(out vec4 o, in vec2 p) { o = vec4(%s, 1.0); }\n' "$2" >"$LIBRARY/$1/$1.glsl.new"
    mv "$LIBRARY/$1/$1.glsl.new" "$LIBRARY/$1/$1.glsl"
}

library_x_window() { xwininfo -root -tree -display "$DISPLAY" | awk '/"Lumenfold Library"/ { print $1; exit }'; }

# How many Library windows the screen shows.
library_windows() { xwininfo -root -tree -display "$DISPLAY" | grep -c '"Lumenfold Library"'; }

# A picture of the Library's window, as the screen shows it.
library_screenshot() {
    local id
    id=$(library_x_window)
    [[ -n $id ]] && import -display "$DISPLAY" -window "$id" "$1" 2>/dev/null
}

# tile_shows NAME "r,g,b": the middle of NAME's tile has that colour.
tile_shows() {
    local name=$1 wanted=$2 x y width height left top
    read -r x y width height < <(library_probe tiles | awk -v name="$name" '$5 == name { sub(/^tile=/, "", $1); print $1, $2, $3, $4; exit }')
    [[ -n $x ]] || return 1
    library_screenshot library.png || return 1
    read -r left top < <(xwininfo -display "$DISPLAY" -id "$(library_x_window)" |
        awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
    near "$(pixel_colour library.png $((x + width / 2 - left)) $((y + height / 2 - top)) | tee tile.seen)" "$wanted" 3
}

# The top-level player's picture, at the corner the Library leaves free.
player_shows() { screenshot player.png 320x180 && near "$(pixel_colour player.png 10 10)" "$1" 3; }

# A value of a set's own section: set_setting "C:\\...\\x.glsl" NAME. The
# path goes through the environment: awk would read its backslashes.
set_setting() {
    settings_text | SECTION="[set $1]" NAME=$2 awk '
        /^\[/ { inside = ($0 == ENVIRON["SECTION"]); next }
        inside && index($0, ENVIRON["NAME"] "=") == 1 { print substr($0, length(ENVIRON["NAME"]) + 2); exit }'
}
