// A set's own settings as the settings file gives them: each type read and
// clamped, the player's own two, and what a bad value leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "player/set_tuning.h"
#include "tests/support/recording_log.h"

// Key lookup handed to read_set_tuning with the map as `user`: a key the map lacks gives nullptr,
// and any other key gives a strdup copy of its value.
static char* text_from_map(const char* name, void* user) {
    const auto* values = static_cast<std::map<std::string, std::string>*>(user);
    const auto found = values->find(name);
    return found == values->end() ? nullptr : strdup(found->second.c_str());
}

// Declares four parameters in this order (float speed 1 in 0..4, int rings 5 in 1..12, bool glow
// on, color tint 1 0.6 0.2), so values[0] to values[3] in the tests are speed, rings, glow and
// tint.
static ParameterList declared() {
    ParameterList list = {};
    parse_parameter_directives(
        "#pragma parameter float speed 1 0 4\n#pragma parameter int rings 5 1 12\n#pragma parameter bool glow on\n"
        "#pragma parameter color tint 1 0.6 0.2\n",
        "Main", &list);
    return list;
}

TEST(SetTuning, ValuesOfEveryTypeAndThePlayersOwnAreReadAndClamped) {
    const ParameterList list = declared();
    // time_scale and mouse are the player's own two keys, which no directive declares;
    // renamed_away matches no declared parameter.
    std::map<std::string, std::string> section = {
        {"speed", "2.5"}, {"rings", "40"}, {"glow", "off"}, {"tint", "0 0.5 1"},
        {"time_scale", "0.25"}, {"mouse", "Still"}, {"renamed_away", "3"}};
    RecordingLog log;
    const SetTuning tuning = read_set_tuning(list, "C:\\sets\\disc.glsl", text_from_map, &section);
    EXPECT_DOUBLE_EQ(tuning.values[0].number[0], 2.5);
    // rings=40 lies above the declared maximum, so it is clamped to 12.
    EXPECT_DOUBLE_EQ(tuning.values[1].number[0], 12.0);
    // "off" reads as false, stored as 0.
    EXPECT_DOUBLE_EQ(tuning.values[2].number[0], 0.0);
    EXPECT_DOUBLE_EQ(tuning.values[3].number[2], 1.0);
    EXPECT_DOUBLE_EQ(tuning.time_scale, 0.25);
    EXPECT_EQ(tuning.mouse, MouseMode::Still);
    // Only the clamp is logged: the undeclared renamed_away is passed over without a line.
    ASSERT_EQ(log.lines.size(), 1u) << log.joined();
    EXPECT_EQ(log.lines[0], "parameter: C:\\sets\\disc.glsl: rings=40 is outside its range; 12 is used");
}

TEST(SetTuning, AValueOfTheWrongFormLeavesTheDefaultAndIsNamed) {
    const ParameterList list = declared();
    std::map<std::string, std::string> section = {
        {"speed", "fast"}, {"tint", "1 1"}, {"time_scale", "9"}, {"mouse", "follow"}};
    RecordingLog log;
    const SetTuning tuning = read_set_tuning(list, "built-in", text_from_map, &section);
    // "fast" is no number, so speed keeps its declared default of 1.
    EXPECT_DOUBLE_EQ(tuning.values[0].number[0], 1.0);
    // A color needs three numbers; "1 1" has two, so the whole default stays and its second
    // component is still 0.6.
    EXPECT_DOUBLE_EQ(tuning.values[3].number[1], 0.6);
    // 9 ends as 4, so 4 is the top of time_scale's range.
    EXPECT_DOUBLE_EQ(tuning.time_scale, 4.0);
    // An unknown mouse word falls back to Cursor.
    EXPECT_EQ(tuning.mouse, MouseMode::Cursor);
    EXPECT_TRUE(log.has_prefix("parameter: built-in: speed=fast is no float; 1 is used"));
    EXPECT_TRUE(log.has_prefix("parameter: built-in: tint=1 1 is no color; 1 0.6 0.2 is used"));
    EXPECT_TRUE(log.has_prefix("parameter: built-in: time_scale=9 is outside its range; 4 is used"));
    EXPECT_TRUE(log.has_prefix("parameter: built-in: mouse=follow is neither cursor nor still; cursor is used"));
}

TEST(SetTuning, AWrittenValueIsCheckedAgainstWhatTheSetDeclares) {
    const ParameterList list = declared();
    ParameterText written = {};
    // A value about to be written is normalized against the declaration: 7 is above speed's
    // maximum of 4 and comes back as "4".
    ASSERT_TRUE(tuning_value_text(list, "speed", "7", &written));
    EXPECT_STREQ(written.text, "4");
    ASSERT_TRUE(tuning_value_text(list, "mouse", "STILL", &written));
    // The mouse word is matched in any case and written in lower case.
    EXPECT_STREQ(written.text, "still");
    ASSERT_TRUE(tuning_value_text(list, "time_scale", "0.5", &written));
    // time_scale is accepted without being declared.
    EXPECT_STREQ(written.text, "0.5");
    // An undeclared key and a bool that is neither on nor off are refused.
    EXPECT_FALSE(tuning_value_text(list, "nothing", "1", &written));
    EXPECT_FALSE(tuning_value_text(list, "glow", "maybe", &written));
}
