#!/usr/bin/env bash
# The Library on the two-monitor bench: its monitor box names both
# monitors, and Set as wallpaper with monitor 2 chosen changes that monitor
# alone; with all monitors chosen, both.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/library_lib.sh"
source "$(dirname "$0")/monitor_bench.sh"

start_monitor_bench || { fail "the Xorg bench starts"; finish; }
play_without_gpu_budget
prepare_library_folder
trap 'cleanup; stop_monitor_bench; rm -f "$E2E_SETTINGS"; rm -rf "$LIBRARY" "$PICTURES"' EXIT

colour_set red "1.0, 0.0, 0.0"
colour_set blue "0.0, 0.0, 1.0"
ON_PRIMARY="1200 700"
ON_SECOND="-1000 -280"
# Each monitor's picture at a corner the Library's window leaves free.
shows() { screenshot_bench bench.png && near "$(pixel_at_screen_point bench.png "$1" "$2")" "$3" 3; }

start_player "$(plain_pass_set)"
check "the player plays on both monitors" "wait_for_log '^first frame presented' 60"
check "both show its colour" "eventually 'shows $ON_PRIMARY 25,51,76 && shows $ON_SECOND 25,51,76' 30"

later_start --library
check "the Library opens" "library_probe wait 5000 | grep -qv 'library=0'"
library_probe select blue >/dev/null
check "monitor 2 can be chosen" "[[ \$(library_probe monitor 2) == chosen=1 ]]"
library_probe command "$SET_AS_WALLPAPER" >/dev/null
check "Set as wallpaper on monitor 2 changes it" "eventually 'shows $ON_SECOND 0,0,255' 30"
check "and leaves the primary as it was" "shows $ON_PRIMARY 25,51,76"
check "the choice is kept under monitor 2's identity" "settings_text | grep -q '^\\\\.*=.*blue.glsl$'"

library_probe select red >/dev/null
check "all monitors can be chosen again" "[[ \$(library_probe monitor 0) == chosen=1 ]]"
library_probe command "$SET_AS_WALLPAPER" >/dev/null
check "Set as wallpaper for all monitors changes both" \
    "eventually 'shows $ON_PRIMARY 255,0,0 && shows $ON_SECOND 255,0,0' 30"

stop_player
finish
