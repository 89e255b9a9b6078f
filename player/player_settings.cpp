/*
 * Turns the text of each [player] key into a PlayerSettings, falling back to the key's value in
 * kDefaultPlayerSettings and logging one line for each rejected value. read_player_settings asks
 * the caller's text_of for each key, then hands the text to read_setting, read_monitor_layout or
 * read_playlist_order to check. setting_text_from_utf16 turns UTF-16 file text into UTF-8 in a
 * caller-owned buffer, or returns the kOverlongSetting marker, which read_setting recognises by
 * its address. same_settings compares two results field by field.
 */
#include "player/player_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "base/text_encoding.h"
#include "render/playing_set.h"

static bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Known by its address, not its text: a value written as "(overlong)" in the file is another
// pointer and is rejected as no number.
const char kOverlongSetting[] = "(overlong)";

// As the README's example writes them: "render_scale=75  ; percent"; a ';'
// within a word is no comment.
static bool is_comment_start(const char* at) { return *at == ';'; }

// strtol accepts a sign and skips the leading blanks too. Example: " 75  ; percent" gives 75,
// while "75;x" and "75 x" fail, because a comment needs a blank before its ';'.
static bool parse_whole_number(const char* text, long* value) {
    while (is_blank(*text)) ++text;
    if (*text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    *value = strtol(text, &end, 10);
    // errno catches a number too large for long, and end == text catches text with no digits at
    // all.
    if (errno != 0 || end == text) return false;
    const char* rest = end;
    while (is_blank(*rest)) ++rest;
    // rest > end means at least one blank came between the number and the ';'.
    return *rest == '\0' || (rest > end && is_comment_start(rest));
}

int read_setting(const char* key, const char* text, int default_value, int minimum, int maximum) {
    if (!text) return default_value;
    // A pointer comparison, matching only the marker itself.
    if (text == kOverlongSetting) {
        log_message("settings: the value of %s is longer than %d characters; %d is used", key,
                    static_cast<int>(kSettingTextLimit), default_value);
        return default_value;
    }
    long value = 0;
    // The range check is done on the long, before narrowing, so values beyond int are refused too.
    // Example: gpu_budget=150 is above 100, so 25 is used and logged.
    if (parse_whole_number(text, &value) && value >= minimum && value <= maximum) return static_cast<int>(value);
    log_message("settings: %s=%s is not a whole number from %d to %d; %d is used", key, outside_text(text).text,
                minimum, maximum, default_value);
    return default_value;
}

// A name as written, without blanks around it or a comment after it.
static void trimmed_name(const char* text, char* name, size_t size) {
    while (is_blank(*text)) ++text;
    size_t length = 0;
    while (text[length] && !(length > 0 && is_blank(text[length - 1]) && is_comment_start(text + length))) ++length;
    while (length > 0 && is_blank(text[length - 1])) --length;
    if (length >= size) length = size - 1;
    memcpy(name, text, length);
    name[length] = '\0';
}

static MonitorLayout read_monitor_layout(const char* text, MonitorLayout default_layout) {
    if (!text) return default_layout;
    char name[16];
    trimmed_name(text, name, sizeof name);
    MonitorLayout layout = default_layout;
    // layout starts at the default, and the lookup writes it only on a match.
    if (monitor_layout_from_name(name, &layout)) return layout;
    log_message("settings: monitors=%s is not one of each, span, duplicate, primary; %s is used", outside_text(text).text,
                monitor_layout_name(default_layout));
    return default_layout;
}

static PlaylistOrder read_playlist_order(const char* text, PlaylistOrder default_order) {
    if (!text) return default_order;
    char name[16];
    trimmed_name(text, name, sizeof name);
    // Exact, case-sensitive names only: "Shuffle" is refused.
    if (strcmp(name, "shuffle") == 0) return PlaylistOrder::Shuffle;
    if (strcmp(name, "name") == 0) return PlaylistOrder::Name;
    log_message("settings: playlist_order=%s is not one of shuffle, name; %s is used", outside_text(text).text,
                default_order == PlaylistOrder::Shuffle ? "shuffle" : "name");
    return default_order;
}

const char* setting_text_from_utf16(const uint16_t* units, size_t count, SettingText8* out) {
    // out is emptied first, so the buffer never holds an earlier value once the marker is
    // returned.
    out->text[0] = '\0';
    // The unit count is checked before converting, and a failed conversion counts as overlong as
    // well.
    if (count > kSettingTextLimit) return kOverlongSetting;
    char* converted = utf8_from_utf16(units, count);
    if (!converted) return kOverlongSetting;
    // At most three bytes for each unit: it always fits.
    snprintf(out->text, sizeof out->text, "%s", converted);
    free(converted);
    return out->text;
}

PlayerSettings read_player_settings(SettingText text_of, void* user) {
    // Each key is read on its own: a bad value replaces only that key with its default.
    const PlayerSettings& d = kDefaultPlayerSettings;
    PlayerSettings settings;
    settings.frame_rate = read_setting("frame_rate", text_of("frame_rate", user), d.frame_rate, 0, kHighestFrameRate);
    settings.render_scale = read_setting("render_scale", text_of("render_scale", user), d.render_scale,
                                         kMinimumRenderScale, kFullRenderScale);
    settings.gpu_budget = read_setting("gpu_budget", text_of("gpu_budget", user), d.gpu_budget, 0, 100);
    // The two switches take only 0 or 1; text such as "true" gives the default and a log line.
    settings.pause_when_covered =
        read_setting("pause_when_covered", text_of("pause_when_covered", user), d.pause_when_covered, 0, 1) != 0;
    settings.pause_on_battery_saver = read_setting("pause_on_battery_saver", text_of("pause_on_battery_saver", user),
                                                   d.pause_on_battery_saver, 0, 1) != 0;
    // Only monitors and playlist_order take names; every other key is a bounded whole number.
    settings.monitors = read_monitor_layout(text_of("monitors", user), d.monitors);
    settings.playlist_seconds = read_setting("playlist_seconds", text_of("playlist_seconds", user),
                                             d.playlist_seconds, 1, kLongestPlaylistTurn);
    settings.playlist_order = read_playlist_order(text_of("playlist_order", user), d.playlist_order);
    settings.transition_seconds = read_setting("transition_seconds", text_of("transition_seconds", user),
                                               d.transition_seconds, 0, kLongestTransition);
    return settings;
}

// Compares every field of PlayerSettings by name, so a field added to the struct changes nothing
// here until it is listed.
bool same_settings(const PlayerSettings& a, const PlayerSettings& b) {
    return a.frame_rate == b.frame_rate && a.render_scale == b.render_scale && a.gpu_budget == b.gpu_budget &&
           a.pause_when_covered == b.pause_when_covered && a.pause_on_battery_saver == b.pause_on_battery_saver &&
           a.monitors == b.monitors && a.playlist_seconds == b.playlist_seconds &&
           a.playlist_order == b.playlist_order && a.transition_seconds == b.transition_seconds;
}
