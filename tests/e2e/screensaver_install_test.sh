#!/usr/bin/env bash
# The screensaver as the setup program brings it: lumenfold.scr beside the
# player (and in the portable zip); "Use as screensaver" names the
# installed file in SCRNSAVE.EXE, and the uninstall gives back the
# screensaver the user had, or takes ours away when nothing was remembered.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/screensaver_bench.sh"

version=$(sed -n 's/^project(lumenfold VERSION \([0-9.]*\).*/\1/p' "$LUMENFOLD_ROOT/CMakeLists.txt")
SETUP="$LUMENFOLD_BUILD/package/Lumenfold-$version-setup.exe"
ZIP="$LUMENFOLD_BUILD/package/Lumenfold-$version-portable.zip"
if [[ ! -f $SETUP || $SETUP -ot $LUMENFOLD_EXE || $SETUP -ot $LUMENFOLD_SCR ||
    $SETUP -ot $LUMENFOLD_ROOT/installer/lumenfold.nsi ]]; then
    "$LUMENFOLD_ROOT/scripts/package" >package.out 2>&1 || { cat package.out >&2; exit 1; }
fi

windows_folder() { winepath -u "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
INSTDIR="$(windows_folder LOCALAPPDATA)/Programs/Lumenfold"
INSTDIR_WINDOWS=$(winepath -w "$INSTDIR" 2>/dev/null)
INSTALLED_SCR="$INSTDIR_WINDOWS\\lumenfold.scr"
DESKTOP_KEY='HKCU\Control Panel\Desktop'
MEMORY_KEY='HKCU\Software\Lumenfold'
RIBBONS='C:\windows\system32\Ribbons.scr'

# reg_value KEY NAME: the value's data as `reg query` shows it, or nothing.
reg_value() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}
reg_set() { wine reg add "$1" /v "$2" /d "$3" /f >/dev/null 2>&1; }
reg_drop() { wine reg delete "$1" /v "$2" /f >/dev/null 2>&1; }
installed() { [[ -f $INSTDIR/uninstall.exe ]]; }
uninstall() {
    wine "$INSTDIR/uninstall.exe" /S >uninstall.out 2>&1
    eventually '[[ ! -e "$INSTDIR" ]]' 30
}

# The prefix's own screensaver values come back afterwards.
saved_screensaver=$(reg_value "$DESKTOP_KEY" SCRNSAVE.EXE)
saved_active=$(reg_value "$DESKTOP_KEY" ScreenSaveActive)
put_back() {
    if [[ -n $saved_screensaver ]]; then reg_set "$DESKTOP_KEY" SCRNSAVE.EXE "$saved_screensaver"; else reg_drop "$DESKTOP_KEY" SCRNSAVE.EXE; fi
    if [[ -n $saved_active ]]; then reg_set "$DESKTOP_KEY" ScreenSaveActive "$saved_active"; else reg_drop "$DESKTOP_KEY" ScreenSaveActive; fi
    wine reg delete "$MEMORY_KEY" /f >/dev/null 2>&1
}
remove_everything() {
    installed && uninstall
    rm -rf "$INSTDIR" "$(settings_file)"
    wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumenfold' /f >/dev/null 2>&1
    wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Lumenfold /f >/dev/null 2>&1
}
trap 'stop_screensaver; cleanup; remove_everything; put_back' EXIT
remove_everything

check "the portable zip holds the screensaver beside the player" \
    "unzip -l '$ZIP' | grep -q ' Lumenfold/lumenfold.scr$' && unzip -l '$ZIP' | grep -q ' Lumenfold/lumenfold.exe$'"

# The screensaver plays a light set.
PLAIN=$(colour_set plain 40 160 90)
write_settings "$(win_path "$PLAIN")" "$(win_path "$PLAIN")"
reg_set "$DESKTOP_KEY" SCRNSAVE.EXE "$RIBBONS"
reg_set "$DESKTOP_KEY" ScreenSaveActive 0
wine "$SETUP" /S >setup.out 2>&1
check "the silent install puts the screensaver beside the player" \
    "[[ \$? == 0 && -f '$INSTDIR/lumenfold.scr' && -f '$INSTDIR/lumenfold.exe' ]]"

check "Use as screensaver succeeds" "[[ \$(probe use-as-screensaver '$INSTALLED_SCR') == done=1 ]]"
check "SCRNSAVE.EXE names the installed screensaver" "[[ \$(reg_value '$DESKTOP_KEY' SCRNSAVE.EXE) == '$INSTALLED_SCR' ]]"
check "and the screensaver is on" "[[ \$(reg_value '$DESKTOP_KEY' ScreenSaveActive) == 1 ]]"
check "the one before is remembered where the uninstaller reads it" \
    "[[ \$(reg_value '$MEMORY_KEY' ScreensaverBefore) == '$RIBBONS' && \$(reg_value '$MEMORY_KEY' ScreenSaveActiveBefore) == 0 ]]"

# The installed file, as the system would start it.
SCR="$INSTDIR/lumenfold.scr"
SCR_LOG="$INSTDIR/lumenfold-screensaver.log"
start_screensaver /s
check "the installed screensaver plays" "eventually 'screensaver_says \"^screensaver: first frame presented\"' 30"
xdotool key Escape
check "and ends on a key with 0" "(( \$(ms_until_screensaver_ends 5) < 1000 )) && [[ \$(screensaver_exit_code) == 0 ]]"

check "the uninstall removes the files" "uninstall"
check "it gives back the screensaver the user had" \
    "[[ \$(reg_value '$DESKTOP_KEY' SCRNSAVE.EXE) == '$RIBBONS' && \$(reg_value '$DESKTOP_KEY' ScreenSaveActive) == 0 ]]"
check "and keeps no memory of it" "! wine reg query '$MEMORY_KEY' >/dev/null 2>&1"

# Ours named without a memory of what came before: taken away with the file.
wine "$SETUP" /S >setup2.out 2>&1
check "installed again" "installed"
reg_set "$DESKTOP_KEY" SCRNSAVE.EXE "$INSTALLED_SCR"
check "an uninstall takes away a SCRNSAVE.EXE that names the file it removes" \
    "uninstall && [[ -z \$(reg_value '$DESKTOP_KEY' SCRNSAVE.EXE) ]]"
finish
