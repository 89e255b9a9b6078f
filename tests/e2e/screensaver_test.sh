#!/usr/bin/env bash
# lumenfold.scr under Wine: /s covers the screen with the screensaver's own
# choice while the player rests behind it, ends with 0 at once on a real
# move of the mouse, a key or a click but not on a move of a pixel, and
# draws nothing while the display is off; /p plays inside a window of the
# test's own and ends with it; /c starts the player on the Library's
# screensaver page.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/screensaver_bench.sh"

SAVER=$(colour_set saver 40 160 90)
WALL=$(colour_set wall 200 60 30)
SAVER_RGB=40,160,90
WALL_RGB=200,60,30
write_settings "$(win_path "$SAVER")" "$(win_path "$WALL")"
trap 'stop_screensaver; cleanup; rm -f "$(settings_file)"' EXIT

# Corners and centre of the 1280 x 720 screen.
SCREEN_POINTS=(2,2 1277,2 2,717 1277,717 640,360)
screen_shows() { screenshot screen.png 1280x720 && image_shows screen.png "$1" "${SCREEN_POINTS[@]}"; }

# Milliseconds from the screensaver's start until the screen shows COLOUR
# everywhere, SECONDS at most.
ms_until_screen_shows() {
    local colour=$1 seconds=$2
    until screen_shows "$colour"; do
        (($(date +%s%3N) - SCR_STARTED >= seconds * 1000)) && break
        sleep 0.1
    done
    echo $(($(date +%s%3N) - SCR_STARTED))
}

start_player "$WALL"
check "the player plays its own set" "wait_for_log '^first frame presented:'"
check "and shows it" "eventually 'screen_shows $WALL_RGB' 10"

xdotool mousemove 640 360
start_screensaver /s
covered_ms=$(ms_until_screen_shows $SAVER_RGB 5)
echo "figure: the screensaver covered the screen with its colour $covered_ms ms after its start"
check "/s covers the whole screen with the screensaver's own set within 5 s" "((covered_ms < 5000))"
check "the screensaver says what it plays" "screensaver_says '^screensaver: plays .*saver.glsl$'"
check "the player rests while the screensaver covers it" "wait_for_log '^paused: covered$' 10"

sleep 1
xdotool mousemove_relative 1 0
sleep 1
check "a move of 1 px does not end it" "screensaver_runs && screen_shows $SAVER_RGB"
xdotool mousemove_relative 20 0
end_ms=$(ms_until_screensaver_ends 5)
echo "figure: a move of 20 px ended the screensaver's process in $end_ms ms"
check "a move of 20 px ends it within 1 s" "((end_ms < 1000))"
check "with exit 0" "[[ \$(screensaver_exit_code) == 0 ]]"
check "the log says why" "screensaver_says '^screensaver: ends: the mouse moved$'"
check "the player plays again after it" "wait_for_log '^resumed$' 10"
check "and its picture is back" "eventually 'screen_shows $WALL_RGB' 10"

# Ends on KIND ("key", "click") sent by xdotool with its arguments.
ends_on() {
    local kind=$1 switch=$2 ms
    shift 2
    start_screensaver "$switch"
    check "$kind: $switch plays" "(( \$(ms_until_screen_shows $SAVER_RGB 10) < 10000 ))"
    sleep 0.5
    xdotool "$@"
    ms=$(ms_until_screensaver_ends 5)
    echo "figure: a $kind ended the screensaver's process in $ms ms"
    check "$kind: it ends within 1 s, with exit 0" "((ms < 1000)) && [[ \$(screensaver_exit_code) == 0 ]]"
    check "$kind: the log says why" "screensaver_says '^screensaver: ends: a $kind$'"
}
ends_on key /S key a
ends_on click -s click 1

# Another program that comes forward, and a request to close, end it too.
start_screensaver /s
check "forward: it plays" "(( \$(ms_until_screen_shows $SAVER_RGB 10) < 10000 ))"
check "forward: a window of the probe's comes forward" "cover_player half 30"
check "forward: the screensaver ends with 0" \
    "(( \$(ms_until_screensaver_ends 5) < 1000 )) && [[ \$(screensaver_exit_code) == 0 ]]"
check "forward: the log says why" "screensaver_says '^screensaver: ends: another program came forward$'"
uncover_player
start_screensaver /s
check "close: it plays" "(( \$(ms_until_screen_shows $SAVER_RGB 10) < 10000 ))"
check "close: asked to close, it ends with 0" \
    "[[ \$(probe screensaver-close) == sent=1 ]] && (( \$(ms_until_screensaver_ends 5) < 1000 )) && [[ \$(screensaver_exit_code) == 0 ]]"
check "close: the log says why" "screensaver_says '^screensaver: ends: asked to close$'"

# The display off: frames stop, and come again once it is on.
NUMBERS=$(numbers_pass_set)
write_settings "$(win_path "$NUMBERS")" "$(win_path "$WALL")"
start_screensaver /s
check "display: the numbers play" "eventually 'screensaver_says \"^screensaver: first frame presented\"' 10"
check "display: the screensaver hears the display go off" \
    "[[ \$(probe screensaver-power display off) == sent=1 ]] && screensaver_says '^screensaver: the display is off$'"
sleep 0.5
read_numbers
off_frame=$SHOWN_FRAME
sleep 2
read_numbers
check "display: no frame is drawn while it is off ($off_frame, then $SHOWN_FRAME)" "((SHOWN_FRAME == off_frame))"
probe screensaver-power display on >/dev/null
check "display: frames come again once it is on" "eventually 'read_numbers && ((SHOWN_FRAME > off_frame))' 10"
xdotool mousemove_relative 30 30
check "display: and a move ends it" "(( \$(ms_until_screensaver_ends 5) < 1000 ))"
write_settings "$(win_path "$SAVER")" "$(win_path "$WALL")"

# A heavy set: its frames are drawn in bands with the messages looked at
# between them, so the end never waits for a frame; the GPU budget works
# on it as on the wallpaper.
cat >heavy.glsl <<'GLSL'
void mainImage(out vec4 o, in vec2 p) {
    float v = p.x * 0.001;
    for (int i = 0; i < 3000; i++) v = fract(v * 1.37 + 0.1);
    o = vec4(0.2, 0.4, 0.6 + v * 1e-6, 1.0);
}
GLSL
write_settings "$(win_path "$PWD/heavy.glsl")" "$(win_path "$WALL")"
start_screensaver /s
check "heavy: its frames are drawn in bands" "eventually 'screensaver_says \"^bands: Main in [0-9]+ bands\"' 60"
check "heavy: a frame is presented" "eventually 'screensaver_says \"^screensaver: first frame presented\"' 60"
xdotool mousemove_relative 20 20
ms=$(ms_until_screensaver_ends 5)
echo "figure: with a heavy set a move ended the screensaver's process in $ms ms"
check "heavy: a move ends it within 1 s all the same, with exit 0" \
    "((ms < 1000)) && [[ \$(screensaver_exit_code) == 0 ]]"
printf '[player]\r\ngpu_budget=25\r\n[screensaver]\r\nplay=%s\r\n' "$(win_path "$PWD/heavy.glsl")" >"$(settings_file)"
start_screensaver /s
check "heavy: the GPU budget lowers its scale" "eventually 'screensaver_says \"^gpu budget: scale [0-9]+ %\"' 60"
echo "figure: $(screensaver_logged | grep '^gpu budget:' | head -1)"
xdotool key b
check "heavy: a key ends it within 1 s" "(( \$(ms_until_screensaver_ends 5) < 1000 )) && [[ \$(screensaver_exit_code) == 0 ]]"
write_settings "$(win_path "$SAVER")" "$(win_path "$WALL")"

# /p inside a window of the test's own, at its size, until it goes. (Wine
# shows the preview off the screen, where no input reaches it.)
rm -f parent.out
wine "$LUMENFOLD_PROBE" preview-parent 320 180 120 >parent.out 2>/dev/null &
check "preview: the test's window is up" "eventually 'grep -q ^parent= parent.out' 30"
parent=$(tr -d '\r' <parent.out | sed -n 's/^parent=//p')
start_screensaver /p "$parent"
check "preview: it plays at the window's size" \
    "eventually '[[ -f $PREVIEW_LOG ]] && tr -d \"\\r\" <$PREVIEW_LOG | grep -q \"^screensaver: first frame presented\"' 30 && tr -d '\\r' <$PREVIEW_LOG | grep -qxF 'screensaver: preview at 320 x 180'"
check "preview: the window shows the screensaver's set" "eventually 'preview_picture preview.png && image_shows preview.png $SAVER_RGB 2,2 317,177 160,90' 10"
check "preview: the test closes its window" "[[ \$(probe preview-parent-close) == closed=1 ]]"
ms=$(ms_until_screensaver_ends 5)
check "preview: the screensaver ends with it ($ms ms), with exit 0" \
    "((ms < 5000)) && [[ \$(screensaver_exit_code) == 0 ]]"

# /c and no argument: the player beside it, asked for the Library's page.
mkdir -p beside
cp "$SCR" beside/lumenfold.scr
cp "$LUMENFOLD_PROBE" beside/lumenfold.exe
for form in /c /C:65538 "-c 65538" ""; do
    rm -f beside/started-with.txt
    # shellcheck disable=SC2086
    wine beside/lumenfold.scr $form >/dev/null 2>&1
    code=$?
    check "'$form' ends with 0 and starts the player with --library --screensaver" \
        "[[ $code == 0 ]] && eventually '[[ -f beside/started-with.txt ]]' 10 && [[ \"\$(tr -d '\\r' <beside/started-with.txt | paste -sd' ')\" == '--library --screensaver' ]]"
done

start_screensaver /x
check "an unknown switch ends with 2 and the log says how to call it" \
    "(( \$(ms_until_screensaver_ends 10) < 10000 )) && [[ \$(screensaver_exit_code) == 2 ]] && screensaver_says '^screensaver: an unknown switch; usage: '"

stop_player
finish
