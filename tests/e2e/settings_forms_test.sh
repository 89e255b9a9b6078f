#!/usr/bin/env bash
# lumenfold.ini as editors write it and as nobody should: a UTF-16BE file
# keeps every key on the player's first write, and a file far larger than
# any settings is refused in one line and never rewritten, while the player
# plays on with the defaults and answers as quickly as ever.
source "$(dirname "$0")/lib.sh"

SETTINGS=$(settings_file)
# The prefix is shared by every test: no setting may outlive this one.
trap 'cleanup; rm -f "$SETTINGS"' EXIT
mkdir -p "$(dirname "$SETTINGS")"
frame_rate_line() { logged | sed -n 's/^frame rate: at most \([0-9]*\) per second$/\1/p' | tail -1; }

printf '[player]\r\nframe_rate=15\r\ngpu_budget=0\r\nplaylist_seconds=42\r\n' |
    iconv -f UTF-8 -t UTF-16BE | { printf '\xFE\xFF'; cat; } >"$SETTINGS"
start_player "$(plain_pass_set)"
check "a UTF-16BE file is read" "wait_for_log '^first frame presented:' && [[ \$(frame_rate_line) == 15 ]]"
check "and the start's own write, the set it remembers, keeps it" \
    "sync_player && [[ \$(setting_value pass_sets all) == *plain.glsl && \$(frame_rate_line) == 15 ]]"
probe command 1002 >/dev/null
check "Pause when covered writes the file, now UTF-16LE" \
    "eventually '[[ \$(setting_value player pause_when_covered) == 0 ]]' 10"
check "and every key the user wrote is still there" \
    "[[ \$(setting_value player frame_rate) == 15 && \$(setting_value player gpu_budget) == 0 &&
        \$(setting_value player playlist_seconds) == 42 ]]"
check "so the cap stays 15" "sync_player && [[ \$(frame_rate_line) == 15 ]] && ! logged | grep -q '^gpu budget:'"
stop_player

rm -f "$E2E_LOG"
# 40 MB: a write of it stalled the loop for seconds.
{
    printf '[player]\r\nframe_rate=15\r\n'
    head -c 40000000 /dev/zero | tr '\0' ';'
} >"$SETTINGS"
md5sum "$SETTINGS" >large.md5
size=$(stat -c %s "$SETTINGS")
start_player "$(plain_pass_set)"
check "a settings file above 1 MiB is refused in one line" \
    "wait_for_log '^settings: lumenfold.ini holds $size bytes, more than 1 MiB .2 MiB in UTF-16.: the defaults are used, and it is left as it is; the menu.s choices last until the player ends and the sets chosen are not remembered$' 60"
check "and the player plays on with the defaults" \
    "wait_for_log '^first frame presented:' && [[ \$(frame_rate_line) == 60 ]]"
probe command 1012 >/dev/null
check "Frame rate 30 holds for this run" "eventually '[[ \$(frame_rate_line) == 30 ]]' 10"
printf 'void mainImage(out vec4 o, in vec2 p) { o = vec4(0.0, 1.0, 0.0, 1.0); }\n' >green.glsl
later_start "$PWD/green.glsl"
check "a set chosen plays" "[[ \$(cat later.exit) == 0 ]] && wait_for_log '^first frame presented: .*green.glsl$' 30"
probe command 1021 >/dev/null
check "a second menu item keeps the first one's choice" "sync_player && [[ \$(frame_rate_line) == 30 ]]"
check "the file is never rewritten" "md5sum -c --quiet large.md5"
check "and the refusal is said once" "[[ \$(count_logged '^settings: lumenfold.ini holds') == 1 ]]"
stop_player
longest=$(logged | sed -n 's/^longest without messages: \([0-9]*\) ms$/\1/p')
echo "longest without messages: $longest ms"
check "the loop never waited on the file (longest without messages $longest ms)" \
    "[[ -n '$longest' ]] && ((longest < 1000))"
finish
