#!/usr/bin/env bash
# lumenfold.scr on two monitors at their own origins (a 1024 x 768 monitor
# left of and 300 px above the 1280 x 720 primary): one window over both,
# each monitor playing its own set at its own size, as the wallpaper plays
# them; with the primary alone playing, the other is covered too; the
# player behind rests on both and plays again after it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/monitor_bench.sh"
source "$(dirname "$0")/screensaver_bench.sh"

start_monitor_bench || { fail "the Xorg bench starts"; finish; }
trap 'stop_screensaver; cleanup; stop_monitor_bench; rm -f "$(settings_file)"' EXIT

# Paints its own resolution: green is iResolution.x / 2560, blue
# iResolution.y / 1536, red tells the sets apart.
resolution_set() {
    printf 'void mainImage(out vec4 o, in vec2 p) { o = vec4(%s, iResolution.x / 2560.0, iResolution.y / 1536.0, 1.0); }\n' \
        "$2" >"$1.glsl"
    echo "$PWD/$1.glsl"
}
RED=$(resolution_set red 1.0)
DARK=$(resolution_set dark 0.0)
WALL=$(colour_set wall 200 60 30)
ON_PRIMARY="640 360"
ON_SECOND="-512 84"
shows() { screenshot_bench now.png && near "$(pixel_at_screen_point now.png "$1" "$2")" "$3"; }
# The screensaver's X window, as "WxH+X+Y" on the X screen.
saver_window_geometry() {
    xwininfo -name "Lumenfold screensaver" -display "$DISPLAY" 2>/dev/null |
        awk '/-geometry/ { print $2 }'
}

# The wallpaper plays its own set on every monitor behind it.
write_settings "" "$(win_path "$WALL")"
start_player "$WALL"
check "the player plays on both monitors" "wait_for_log '^first frame presented:'"

# What the wallpaper plays: here the primary's set for every monitor and
# the second monitor's own.
printf '[player]\r\ngpu_budget=0\r\n[pass_sets]\r\nall=%s\r\n%s=%s\r\n[screensaver]\r\nplay=\r\n' \
    "$(win_path "$RED")" "$(logged | sed -n 's/^monitor 2: [0-9]* [0-9]* at [-0-9]* [-0-9]* //p' | head -1)" \
    "$(win_path "$DARK")" >"$(settings_file)"
xdotool mousemove 900 500
start_screensaver /s
check "one window over both monitors" "eventually '[[ \$(saver_window_geometry) == 2304x1020+0+0 ]]' 10"
check "the primary plays the wallpaper's set at 1280 x 720" "eventually 'shows $ON_PRIMARY 255,127,119' 10"
check "the second its own at 1024 x 768" "eventually 'shows $ON_SECOND 0,102,127' 10"
check "the player rests under it on both monitors" "wait_for_log '^paused: covered$' 10"
xdotool mousemove_relative 25 0
check "a move ends it with exit 0" "(( \$(ms_until_screensaver_ends 5) < 1000 )) && [[ \$(screensaver_exit_code) == 0 ]]"
check "the player plays again" "wait_for_log '^resumed$' 10"
check "its picture is back on both monitors" \
    "eventually 'shows $ON_PRIMARY 200,60,30 && shows $ON_SECOND 200,60,30' 10"

# The primary alone: the window still covers the second monitor, where a
# magenta window of the probe's was.
printf '[player]\r\ngpu_budget=0\r\nmonitors=primary\r\n[screensaver]\r\nplay=%s\r\n' "$(win_path "$RED")" \
    >"$(settings_file)"
check "primary: a window of the probe's fills the second monitor" \
    "cover_player maximised-other 60 && eventually 'shows $ON_SECOND 255,0,255' 10"
start_screensaver /s
check "primary: the primary plays the screensaver's set" "eventually 'shows $ON_PRIMARY 255,127,119' 10"
check "primary: the second monitor is covered, black" \
    "[[ \$(saver_window_geometry) == 2304x1020+0+0 ]] && shows $ON_SECOND 0,0,0"
xdotool key space
check "primary: a key ends it" "(( \$(ms_until_screensaver_ends 5) < 1000 )) && [[ \$(screensaver_exit_code) == 0 ]]"
check "primary: the probe's window shows again" "eventually 'shows $ON_SECOND 255,0,255' 10"
uncover_player

stop_player
finish
