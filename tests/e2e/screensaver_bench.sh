# Helpers for the screensaver's tests: lumenfold.scr runs from the test's
# folder, where it writes its logs, with a choice of its own in the
# settings; xdotool moves the mouse and presses keys through the X server,
# and Wine hands them on as Windows does.
# shellcheck shell=bash

SCR="$E2E_DIR/lumenfold.scr"
SCR_LOG="$E2E_DIR/lumenfold-screensaver.log"
PREVIEW_LOG="$E2E_DIR/lumenfold-screensaver-preview.log"
SCR_PID=
cp "$LUMENFOLD_SCR" "$SCR"

# NOTE: Wine waits up to two seconds for a window manager to withdraw a
# full-screen window it hides or destroys; the bench's X server has none,
# and Windows has no such wait. Left to Wine alone, as a window without a
# manager, the screensaver's window goes at once.
wine reg add 'HKCU\Software\Wine\AppDefaults\lumenfold.scr\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

# The settings: no GPU budget (llvmpipe would move the scale a test reads),
# what the screensaver plays, and the player's own set.
write_settings() {
    local play=$1 wallpaper=${2:-} layout=${3:-each} file
    file=$(settings_file)
    mkdir -p "$(dirname "$file")"
    printf '[player]\r\ngpu_budget=0\r\nmonitors=%s\r\n[pass_sets]\r\nall=%s\r\n[screensaver]\r\nplay=%s\r\n' \
        "$layout" "$wallpaper" "$play" >"$file"
}

# A one-colour set: colour_set NAME R G B (0 to 255) prints its path.
colour_set() {
    printf 'void mainImage(out vec4 c, in vec2 p) { c = vec4(%s.0, %s.0, %s.0, 255.0) / 255.0; }\n' "$2" "$3" "$4" \
        >"$1.glsl"
    echo "$PWD/$1.glsl"
}

# Starts lumenfold.scr with the arguments; its exit code lands in scr.exit,
# the time it was started (ms) in SCR_STARTED.
SCR_RUNS=0
start_screensaver() {
    rm -f scr.exit
    # Each run's log is kept for a look afterwards.
    [[ -f $SCR_LOG ]] && mv "$SCR_LOG" "${SCR_LOG%.log}.$SCR_RUNS.log"
    SCR_RUNS=$((SCR_RUNS + 1))
    SCR_STARTED=$(date +%s%3N)
    (
        wine "$SCR" "$@" >scr.out 2>scr.err
        echo $? >scr.exit
    ) &
    SCR_PID=$!
}

screensaver_logged() { [[ -f $SCR_LOG ]] && tr -d '\r' <"$SCR_LOG"; }
screensaver_says() { screensaver_logged | grep -qE "$1"; }
screensaver_runs() { [[ ! -f scr.exit ]]; }
screensaver_exit_code() { cat scr.exit 2>/dev/null || echo none; }

# Milliseconds until the screensaver's process ended, from now, for at most
# SECONDS seconds (SECONDS * 1000 when it did not).
ms_until_screensaver_ends() {
    local seconds=$1 from
    from=$(date +%s%3N)
    while [[ ! -f scr.exit ]]; do
        (($(date +%s%3N) - from >= seconds * 1000)) && { echo $((seconds * 1000)); return; }
        sleep 0.02
    done
    echo $(($(date +%s%3N) - from))
}

stop_screensaver() {
    if [[ -n $SCR_PID && ! -f scr.exit ]]; then
        wine taskkill /f /im lumenfold.scr >/dev/null 2>&1
        wait "$SCR_PID" 2>/dev/null
    fi
    SCR_PID=
}

# True when every listed point "X,Y" of the image shows "r,g,b".
image_shows() {
    local file=$1 colour=$2 point
    shift 2
    for point in "$@"; do
        near "$(pixel_colour "$file" "${point%,*}" "${point#*,}")" "$colour" || return 1
    done
}

# NOTE: Wine 8 cannot show a GL window that is the child of another
# process's window, as the preview is of the test's: it draws into an X
# window of its own, nameless and without a class, kept off the screen
# below a 1x1 parent. The preview's picture is read from there.
# preview_picture FILE [SIZE]: that picture (320x180 without a size).
preview_picture() {
    local size=${2:-320x180} id
    id=$(xwininfo -root -tree -display "$DISPLAY" |
        awk -v size="${size}+0+0" '$1 ~ /^0x/ && $0 ~ /\(has no name\): \(\)/ && $(NF - 1) == size { print $1; exit }')
    [[ -n $id ]] && xwd -id "$id" -silent -display "$DISPLAY" | convert xwd:- "$1"
}
