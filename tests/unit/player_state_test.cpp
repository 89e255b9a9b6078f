// What the user set and why the player rests, as the log tells it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "player/player_settings.h"
#include "player/rest_reasons.h"
#include "player/settings_file_form.h"
#include "tests/support/recording_log.h"

// Serves read_player_settings as its key lookup: a value present in the map is returned as its
// c_str, and a missing key as nullptr. The pointer is only valid until the map is reassigned.
static const char* text_from_map(const char* key, void* user) {
    const auto* values = static_cast<std::map<std::string, std::string>*>(user);
    const auto found = values->find(key);
    return found == values->end() ? nullptr : found->second.c_str();
}

// Settings are read through a callback, so a std::map can stand in for the settings file.
TEST(PlayerSettings, MissingKeysAreDefaultsAndBadValuesAreNamedOnce) {
    RecordingLog log;
    std::map<std::string, std::string> file;
    const PlayerSettings missing = read_player_settings(text_from_map, &file);
    // With every key missing, the settings equal kDefaultPlayerSettings exactly.
    EXPECT_TRUE(same_settings(missing, kDefaultPlayerSettings));
    EXPECT_TRUE(log.lines.empty()) << "a missing key is silent";

    // Surrounding spaces are trimmed, and a ";" that follows whitespace starts a comment, so "span
    // ; one picture" is read as span.
    file = {{"frame_rate", " 20 "}, {"render_scale", "50"}, {"pause_when_covered", "0"}, {"monitors", "span   ; one picture"}};
    const PlayerSettings set = read_player_settings(text_from_map, &file);
    EXPECT_EQ(set.frame_rate, 20);
    EXPECT_EQ(set.render_scale, 50);
    EXPECT_FALSE(set.pause_when_covered);
    // A key missing from the map keeps its default, which here is true.
    EXPECT_TRUE(set.pause_on_battery_saver);
    EXPECT_EQ(set.monitors, MonitorLayout::Span);
    EXPECT_TRUE(log.lines.empty());

    // Each of these five values is invalid in its own way, whether a word, out of range, trailing
    // letters, empty, or ending in a newline.
    file = {{"frame_rate", "fast"}, {"render_scale", "10"}, {"pause_when_covered", "1x"}, {"pause_on_battery_saver", ""},
            {"monitors", "all\n"}};
    const PlayerSettings bad = read_player_settings(text_from_map, &file);
    EXPECT_TRUE(same_settings(bad, kDefaultPlayerSettings));
    // One message for each bad value, and every bad value falls back to its default.
    ASSERT_EQ(log.lines.size(), 5u) << log.joined();
    // The newline is written as \x0A so the log line stays on one line.
    EXPECT_EQ(log.lines[4], "settings: monitors=all\\x0A is not one of each, span, duplicate, primary; each is used");
    EXPECT_EQ(log.lines[0], "settings: frame_rate=fast is not a whole number from 0 to 1000; 0 is used");
    EXPECT_EQ(log.lines[1], "settings: render_scale=10 is not a whole number from 25 to 100; 100 is used");
    // The arguments are the key, the text, the default, the minimum and the maximum. A 20-digit
    // number is refused as out of range and gives the default, rather than wrapping around.
    EXPECT_EQ(read_setting("frame_rate", "99999999999999999999", 0, 0, 1000), 0) << "no overflow";
}

TEST(PlayerSettings, InlineCommentsAfterWhitespaceAreNoPartOfTheValue) {
    RecordingLog log;
    // The comment is dropped and 75 falls inside 25 to 100.
    EXPECT_EQ(read_setting("render_scale", "75          ; percent per side", 100, 25, 100), 75);
    EXPECT_EQ(read_setting("frame_rate", "30\t; frames", 0, 0, 1000), 30);
    EXPECT_TRUE(log.lines.empty()) << log.joined();
    // A ";" with no whitespace before it stays part of the value, so "30;frames" is no number and
    // the default 0 is used.
    EXPECT_EQ(read_setting("frame_rate", "30;frames", 0, 0, 1000), 0) << "a ';' within the word is no comment";
    // When only a comment is left, the value is empty and counts as bad.
    EXPECT_EQ(read_setting("frame_rate", " ; only a comment", 0, 0, 1000), 0);
    // The two refusals just above are the only lines logged.
    EXPECT_EQ(log.lines.size(), 2u);
}

// Builds a UTF-16 string that repeats one code unit.
static std::u16string repeated(char16_t unit, size_t count) { return std::u16string(count, unit); }

// Passes the char16_t data to setting_text_from_utf16 as uint16_t units and returns the pointer it
// gives back.
static const char* converted(const std::u16string& units, SettingText8* out) {
    return setting_text_from_utf16(reinterpret_cast<const uint16_t*>(units.data()), units.size(), out);
}

TEST(PlayerSettings, ValuesAreConvertedWholeAndTerminatedOrRejectedByName) {
    SettingText8 out;
    // The buffer is filled with 'x' first, so a missing terminator would show up as a wrong
    // strlen.
    memset(out.text, 'x', sizeof out.text);
    // The returned pointer is the buffer itself when the text fits.
    const char* text = converted(repeated(u'\u00e9', 127), &out);
    ASSERT_EQ(text, out.text);
    EXPECT_EQ(strlen(text), 254u) << "127 two-byte characters, whole and terminated";
    // kSettingTextLimit copies of a three-byte character give exactly 3 × kSettingTextLimit bytes,
    // so the limit counts characters, not bytes.
    EXPECT_EQ(std::string(converted(repeated(u'\u58c1', kSettingTextLimit), &out)).size(), 3 * kSettingTextLimit);

    RecordingLog log;
    // One unit over the limit is rejected as a whole instead of being cut short.
    text = converted(repeated(u'7', kSettingTextLimit + 1), &out);
    // The overlong marker is a distinct pointer that read_setting recognises.
    EXPECT_EQ(text, kOverlongSetting);
    EXPECT_EQ(read_setting("frame_rate", text, 0, 0, 1000), 0);
    ASSERT_EQ(log.lines.size(), 1u);
    // For an overlong value the message names the key instead of quoting the value.
    EXPECT_EQ(log.lines[0], "settings: the value of frame_rate is longer than 255 characters; 0 is used");
    log.lines.clear();
    read_setting("frame_rate", converted(repeated(u'\u00e9', 127), &out), 0, 0, 1000);
    ASSERT_EQ(log.lines.size(), 1u);
    // The logged value is the converted UTF-8 text, here two-byte sequences, placed right after
    // "frame_rate=".
    EXPECT_EQ(log.lines[0].find("settings: frame_rate=\xc3\xa9\xc3\xa9"), 0u) << log.lines[0];
    // The message continues straight after the last converted character, so no stray bytes from
    // the 'x' fill slip in.
    EXPECT_NE(log.lines[0].find("\xc3\xa9 is not a whole number"), std::string::npos) << "nothing after the value";
}

// The encoding a settings file came in, from its bytes: what an editor
// writes is converted to UTF-16 whole, what cannot be is named.
TEST(SettingsFileForm, EachEditorsEncodingIsToldApartAndTheUnconvertibleNamed) {
    // Each case pairs a file's leading bytes with the encoding expected and the offset at which
    // the text starts after any mark.
    const struct {
        std::string bytes;
        SettingsEncoding encoding;
        size_t text_start;
    } cases[] = {
        {std::string("\xFF\xFE[\0", 4), SettingsEncoding::Utf16Le, 2},
        {std::string("\xFE\xFF\0[", 4), SettingsEncoding::Utf16Be, 2},
        {"\xEF\xBB\xBF[player]\r\n", SettingsEncoding::Utf8, 3},
        {std::string("\xEF\xBB\xBF") + "caf\xE9", SettingsEncoding::Utf8, 3},  // marked, even where not valid
        {"[pass_sets]\nall=C:\\Zo\xC3\xAB\\\xE5\xA3\x81\xF0\x9F\x8E\xA8.glsl\n", SettingsEncoding::Utf8, 0},
        {"", SettingsEncoding::Utf8, 0},
        {"all=C:\\Zo\xEB\\a.glsl", SettingsEncoding::CodePage, 0},
        {"overlong \xC0\xAF", SettingsEncoding::CodePage, 0},
        {"surrogate \xED\xA0\x80", SettingsEncoding::CodePage, 0},
        {"beyond U+10FFFF \xF4\x90\x80\x80", SettingsEncoding::CodePage, 0},
        {"cut \xE5\xA3", SettingsEncoding::CodePage, 0},
        {std::string("[\0p\0", 4), SettingsEncoding::Unknown, 0},
        {std::string("\0[\0p", 4), SettingsEncoding::Unknown, 0},
        {std::string("\xFF\xFE\0\0[\0\0\0", 8), SettingsEncoding::Unknown, 0},
        {std::string("\xFE\xFF\0[\0", 5), SettingsEncoding::Unknown, 0},
    };
    // The reinterpret_cast lets the std::string bytes be read as unsigned char.
    for (const auto& c : cases) {
        const SettingsFileForm form =
            settings_file_form(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(form.encoding, c.encoding) << c.bytes;
        EXPECT_EQ(form.text_start, c.text_start) << c.bytes;
        // A reason is given exactly when the encoding is Unknown.
        EXPECT_EQ(form.unknown_because != nullptr, c.encoding == SettingsEncoding::Unknown) << c.bytes;
    }
    // A million characters at most, so that the player's own conversion to
    // UTF-16 never makes a file it refuses.
    const uint64_t most = kLongestSettingsText;
    // Sizes are paired with the first bytes of the file, because the mark decides how bytes become
    // characters.
    const struct {
        uint64_t size;
        const char* mark;
        bool too_large;
    } sizes[] = {
        {most, "[pl", false},
        {most + 1, "[pl", true},
        {most + 3, "\xEF\xBB\xBF", false},
        {most + 4, "\xEF\xBB\xBF", true},
        {2 * most + 2, "\xFF\xFE[", false},
        {2 * most + 4, "\xFE\xFF\0", true},
        {40000000, "[pl", true},
        {2, "[]", false},
    };
    // With no mark the limit counts bytes, so kLongestSettingsText passes and one more byte is too
    // large. A UTF-8 mark adds 3 bytes, and UTF-16 allows 2 bytes per unit plus a 2-byte mark, so
    // 2 × most + 2 passes.
    for (const auto& c : sizes) {
        // Only the first 3 bytes are passed, which is enough to tell the marks apart.
        EXPECT_EQ(settings_file_too_large(c.size, reinterpret_cast<const unsigned char*>(c.mark), 3), c.too_large)
            << c.size;
    }

}

// The pause state is reached only through free functions, so it lives outside any object; this
// test ends with all three reasons it sets cleared.
TEST(PauseState, EachReasonIsLoggedWhenItStartsAndTheEndOfTheRestOnce) {
    RecordingLog log;
    set_pause_reason(kPausedCovered, true);
    // Setting a reason that is already set logs nothing a second time.
    set_pause_reason(kPausedCovered, true);
    set_pause_reason(kPausedLocked, true);
    EXPECT_TRUE(player_paused());
    set_pause_reason(kPausedCovered, false);
    EXPECT_TRUE(player_paused()) << "still locked";
    set_pause_reason(kPausedLocked, false);
    // Clearing a reason that was never set logs nothing and does not end the rest twice.
    set_pause_reason(kPausedByUser, false);
    EXPECT_FALSE(player_paused());
    // "resumed" appears only once, when the last reason clears.
    const std::vector<std::string> expected = {"paused: covered", "paused: locked", "resumed"};
    EXPECT_EQ(log.lines, expected);
}
