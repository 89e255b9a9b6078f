// Settings a pass set declares, grouped by what an author writes: each type,
// labels and ranges, lines that are malformed, and the values a person or
// the settings file gives them.
#include <gtest/gtest.h>

#include <string>

#include "shader/parameter_directives.h"
#include "tests/support/recording_log.h"

// Each test gets a fresh ParameterList through parse, plus a RecordingLog member whose lines the
// tests inspect afterwards.
class ParameterDirectives : public testing::Test {
  protected:
    // The part name defaults to "Main", which is why every log line checked below starts with
    // "parameter: Main".
    ParameterList parse(const std::string& text, const char* part = "Main") {
        ParameterList list = {};
        parse_parameter_directives(text.c_str(), part, &list);
        return list;
    }

    // Accepted declarations are logged as "parameter: Main " followed by a space, and problems as
    // "parameter: Main: " followed by a colon, so the two prefixes count separately.
    RecordingLog log;
};

TEST_F(ParameterDirectives, EveryTypeReadsItsDefaultRangeAndLabel) {
    // The "//" sits inside the string literal, so the parser itself has to drop a shader comment
    // that follows the label.
    const ParameterList list = parse(
        "#pragma parameter float speed 1.0 0.0 4.0 \"Speed\"      // default, then the range\n"
        "#pragma parameter int rings 5 1 12 \"Rings\"\n"
        "#pragma parameter bool glow on \"Glow\"\n"
        "#pragma parameter color tint 1.0 0.6 0.2 \"Tint\"\n");
    // One item per directive, kept in the order they were written.
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(list.items[0].type, ParameterType::Float);
    EXPECT_STREQ(list.items[0].name, "speed");
    EXPECT_STREQ(list.items[0].label, "Speed");
    EXPECT_DOUBLE_EQ(list.items[0].default_value.number[0], 1.0);
    EXPECT_DOUBLE_EQ(list.items[0].minimum, 0.0);
    EXPECT_DOUBLE_EQ(list.items[0].maximum, 4.0);
    EXPECT_EQ(list.items[1].type, ParameterType::Int);
    EXPECT_DOUBLE_EQ(list.items[1].default_value.number[0], 5.0);
    EXPECT_DOUBLE_EQ(list.items[1].maximum, 12.0);
    EXPECT_EQ(list.items[2].type, ParameterType::Bool);
    // A bool's "on" is stored as 1.0 in the first number slot.
    EXPECT_DOUBLE_EQ(list.items[2].default_value.number[0], 1.0);
    EXPECT_EQ(list.items[3].type, ParameterType::Color);
    EXPECT_DOUBLE_EQ(list.items[3].default_value.number[1], 0.6);
    EXPECT_DOUBLE_EQ(list.items[3].default_value.number[2], 0.2);
    // Only declaration lines start with "Main " followed by a space, so this count shows that
    // nothing in the text was refused.
    ASSERT_EQ(log.count_prefix("parameter: Main "), 4);
    // Numbers are printed in their shortest form, so 1.0 appears as 1 and 0.0 as 0.
    EXPECT_EQ(log.lines[0], "parameter: Main float speed = 1 (0 to 4) \"Speed\"");
    EXPECT_EQ(log.lines[3], "parameter: Main color tint = 1 0.6 0.2 \"Tint\"");
}

TEST_F(ParameterDirectives, KeywordsIgnoreLetterCaseAndTheLabelIsOptional) {
    const ParameterList list = parse("  #pragma PARAMETER Float glow_size 0.5\n#pragma parameter BOOL shimmer OFF\n");
    ASSERT_EQ(list.count, 2);
    // Without a label, the name itself becomes the label.
    EXPECT_STREQ(list.items[0].label, "glow_size");
    EXPECT_EQ(list.items[1].type, ParameterType::Bool);
    EXPECT_DOUBLE_EQ(list.items[1].default_value.number[0], 0.0);
}

TEST_F(ParameterDirectives, ANumberWithoutARangeGoesFromZeroToTwiceItsDefault) {
    const ParameterList list = parse(
        "#pragma parameter float gain 1.5\n"
        "#pragma parameter int count 0\n"
        "#pragma parameter float tilt -2\n");
    // A default of 1.5 with no range gives 0 to 2 × 1.5 = 3.
    ASSERT_EQ(list.count, 3);
    EXPECT_DOUBLE_EQ(list.items[0].minimum, 0.0);
    EXPECT_DOUBLE_EQ(list.items[0].maximum, 3.0);
    // A default of 0 gets 0 to 1; a negative one the range on its own side.
    EXPECT_DOUBLE_EQ(list.items[1].maximum, 1.0);
    // A default of -2 gives the mirrored range, from 2 × -2 = -4 up to 0.
    EXPECT_DOUBLE_EQ(list.items[2].minimum, -4.0);
    EXPECT_DOUBLE_EQ(list.items[2].maximum, 0.0);
}

TEST_F(ParameterDirectives, ALabelKeepsWhatACommentWouldEnd) {
    // The closing quote ends the label, and only the text after it can be a comment.
    const ParameterList list = parse("#pragma parameter float zoom 1 0 2 \"Zoom // far\" // the camera\n");
    ASSERT_EQ(list.count, 1);
    EXPECT_STREQ(list.items[0].label, "Zoom // far");
}

TEST_F(ParameterDirectives, MalformedLinesAreNamedOnceAndLeftOutWhileTheRestStand) {
    // Each entry is refused for the reason noted beside it, and each is tried on its own below.
    const char* const malformed[] = {
        "#pragma parameter vec2 offset 0 0",               // unknown type
        "#pragma parameter float 2fast 1",                 // no identifier
        "#pragma parameter float my-speed 1",              // no identifier
        "#pragma parameter float iTime 1",                 // a built-in uniform
        "#pragma parameter float iChannel0 1",             // a channel
        "#pragma parameter float uniform 1",               // a keyword
        "#pragma parameter float vec3 1",                  // a type
        "#pragma parameter float gl_Speed 1",              // GLSL's own
        "#pragma parameter float time_scale 1",            // the player's own setting
        "#pragma parameter float speed 1 4 0",             // minimum above maximum
        "#pragma parameter float speed 1 0",               // half a range
        "#pragma parameter float speed fast",              // no number
        "#pragma parameter float speed inf",               // no plain number
        "#pragma parameter int rings 2.5 1 4",             // not whole
        "#pragma parameter bool glow maybe",               // no switch
        "#pragma parameter color tint 1 0",                // two channels
        "#pragma parameter float speed 1 0 4 \"Speed",     // unclosed label
        "#pragma parameter float speed 1 0 4 \"S\" extra",  // words after the label
        "#pragma parameter float",                         // no name
    };
    // Every malformed line is followed by a valid declaration, to show that one refusal does not
    // stop the lines after it.
    for (const char* line : malformed) {
        // A RecordingLog made inside the loop starts empty on every pass, so its count belongs to
        // that one line alone.
        RecordingLog own;
        const ParameterList list = parse(std::string(line) + "\n#pragma parameter float kept 1\n");
        ASSERT_EQ(list.count, 1) << line;
        EXPECT_STREQ(list.items[0].name, "kept") << line;
        // Exactly one message per refused line, with the colon prefix used for problems.
        ASSERT_EQ(own.count_prefix("parameter: Main: "), 1) << line;
        // find_prefix gives the index of the matching line; the cast turns it into an index for
        // the vector.
        const std::string said = own.lines[static_cast<size_t>(own.find_prefix("parameter: Main: "))];
        // Every refusal uses the "left out: " wording and quotes the whole line, so the author can
        // find it.
        EXPECT_NE(said.find("left out: "), std::string::npos) << said;
        EXPECT_NE(said.find(line), std::string::npos) << said;
    }
}

TEST_F(ParameterDirectives, ADefaultOutsideItsRangeIsClampedAndSaid) {
    const ParameterList list = parse("#pragma parameter float speed 9 0 4\n#pragma parameter color tint 2 0.5 -1\n");
    ASSERT_EQ(list.count, 2);
    // A default of 9 in the range 0 to 4 is clamped to the maximum, 4.
    EXPECT_DOUBLE_EQ(list.items[0].default_value.number[0], 4.0);
    // A colour's channels are clamped one by one to 0 to 1, so 2 becomes 1, 0.5 stays, and -1
    // becomes 0.
    EXPECT_DOUBLE_EQ(list.items[1].default_value.number[0], 1.0);
    EXPECT_DOUBLE_EQ(list.items[1].default_value.number[2], 0.0);
    EXPECT_TRUE(log.has_prefix("parameter: Main: the default of speed is outside its range; 4 is used"));
    EXPECT_TRUE(log.has_prefix("parameter: Main: the default of tint is outside its range; 1 0.5 0 is used"));
}

// All three passes feed one list, the way a set's common part and its passes share their settings.
TEST_F(ParameterDirectives, TheSameNameAcrossPassesIsOneSettingUnlessItsTypeDiffers) {
    ParameterList list = {};
    parse_parameter_directives("#pragma parameter float speed 1 0 4\n", "common part", &list);
    parse_parameter_directives("#pragma parameter float speed 2 0 8\n", "BufferA", &list);
    parse_parameter_directives("#pragma parameter int speed 2\n", "Main", &list);
    ASSERT_EQ(list.count, 1);
    // The first declaration wins: BufferA's range up to 8 does not replace the common part's
    // maximum of 4.
    EXPECT_DOUBLE_EQ(list.items[0].maximum, 4.0);
    // Only a clash of types is reported, and it is attributed to the pass that caused it.
    EXPECT_EQ(log.count_prefix("parameter: Main: its name was declared before with another type"), 1);
    // Repeating a name with the same type is silent.
    EXPECT_EQ(log.count_prefix("parameter: BufferA: "), 0);
}

TEST_F(ParameterDirectives, ASetDeclaresAtMostItsShareAndSaysWhatItLeftOut) {
    std::string text;
    // Two declarations more than the limit allows.
    for (int index = 0; index < kMostParameters + 2; ++index) {
        text += "#pragma parameter float p" + std::to_string(index) + " 1\n";
    }
    // The first kMostParameters declarations are kept and the extra ones are dropped.
    EXPECT_EQ(parse(text).count, kMostParameters);
    // One message for each dropped declaration, so two in all.
    EXPECT_EQ(log.count_prefix("parameter: Main: a set declares at most 32 parameters"), 2);
}

TEST_F(ParameterDirectives, OtherPragmasAndLookalikesAreNoParameters) {
    const ParameterList list =
        parse("#pragma iChannel0 BufferA\n#pragmaparameter float a 1\n// #pragma parameter float b 1\n"
              "#pragma parameters float c 1\n");
    EXPECT_EQ(list.count, 0);
    // Lines that are not parameter directives are skipped without any message.
    EXPECT_TRUE(log.lines.empty());
}

TEST(ParameterValues, TextsReadBackAsTheyAreWritten) {
    ParameterValue value = {};
    // Spaces around the value are trimmed, and the value is printed back without them.
    ASSERT_TRUE(read_parameter_value(ParameterType::Float, " 2.25 ", &value));
    EXPECT_STREQ(parameter_value_text(ParameterType::Float, value).text, "2.25");
    ASSERT_TRUE(read_parameter_value(ParameterType::Bool, "On", &value));
    // Bool text is read whatever its letter case, and "true" or "false" are accepted as well; it
    // is always written back as "on" or "off".
    EXPECT_STREQ(parameter_value_text(ParameterType::Bool, value).text, "on");
    ASSERT_TRUE(read_parameter_value(ParameterType::Bool, "false", &value));
    EXPECT_STREQ(parameter_value_text(ParameterType::Bool, value).text, "off");
    ASSERT_TRUE(read_parameter_value(ParameterType::Color, "0.1 0.5 1", &value));
    EXPECT_STREQ(parameter_value_text(ParameterType::Color, value).text, "0.1 0.5 1");
    ASSERT_TRUE(read_parameter_value(ParameterType::Int, "7", &value));
    EXPECT_STREQ(parameter_value_text(ParameterType::Int, value).text, "7");
}

TEST(ParameterValues, TextsOfAnotherFormAreRefused) {
    // The value is filled with 9s first, so the check at the end can show that a refused text
    // leaves it untouched.
    ParameterValue value = {{9.0, 9.0, 9.0}};
    EXPECT_FALSE(read_parameter_value(ParameterType::Float, "", &value));
    EXPECT_FALSE(read_parameter_value(ParameterType::Float, "1 2", &value));
    // Only plain finite numbers are read, so "nan" is refused.
    EXPECT_FALSE(read_parameter_value(ParameterType::Float, "nan", &value));
    EXPECT_FALSE(read_parameter_value(ParameterType::Bool, "yes", &value));
    EXPECT_FALSE(read_parameter_value(ParameterType::Color, "1 1", &value));
    // A colour's three channels are separated by spaces, so commas are refused.
    EXPECT_FALSE(read_parameter_value(ParameterType::Color, "1,1,1", &value));
    // After six refusals the first channel is still 9, which shows that no refusal wrote anything.
    EXPECT_DOUBLE_EQ(value.number[0], 9.0);
}

TEST(ParameterValues, ClampingKeepsEachTypeInItsRange) {
    DeclaredParameter rings = {ParameterType::Int, "rings", "Rings", {{5, 0, 0}}, 1.0, 12.0};
    // An int is rounded to the nearest whole number, so 6.6 becomes 7 inside the range 1 to 12.
    EXPECT_DOUBLE_EQ(clamped_parameter_value(rings, {{6.6, 0, 0}}).number[0], 7.0);
    EXPECT_DOUBLE_EQ(clamped_parameter_value(rings, {{40, 0, 0}}).number[0], 12.0);
    DeclaredParameter tint = {ParameterType::Color, "tint", "Tint", {{1, 1, 1}}, 0.0, 1.0};
    // The range is applied to each of a colour's three channels on its own.
    const ParameterValue colour = clamped_parameter_value(tint, {{-1, 0.5, 3}});
    EXPECT_DOUBLE_EQ(colour.number[0], 0.0);
    EXPECT_DOUBLE_EQ(colour.number[1], 0.5);
    EXPECT_DOUBLE_EQ(colour.number[2], 1.0);
}

TEST(ParameterValues, DeclarationsAreGlslUniformsWithTheDefaults) {
    ParameterList list = {};
    parse_parameter_directives(
        "#pragma parameter float speed 1\n#pragma parameter int rings 5 1 12\n#pragma parameter bool glow on\n"
        "#pragma parameter color tint 1 0.5 0.25\n",
        "Main", &list);
    char text[512];
    // The return value is the length of the full text, whatever buffer it is given.
    const size_t needed = parameter_uniform_declarations(list, text, sizeof text);
    EXPECT_EQ(std::string(text),
              "uniform float speed = 1.0;\nuniform int rings = 5;\nuniform bool glow = true;\n"
              "uniform vec3 tint = vec3(1.0, 0.5, 0.25);\n");
    // The count does not include the terminator, because it equals strlen of the complete text.
    EXPECT_EQ(needed, strlen(text));
    // A buffer too small is never overrun, and the count says what it needs.
    char small[8];
    // Even with 8 bytes, the return value is the full length needed, so a caller can retry with a
    // buffer that big.
    EXPECT_EQ(parameter_uniform_declarations(list, small, sizeof small), needed);
    // Seven characters plus the terminator fill the 8 bytes exactly.
    EXPECT_EQ(strlen(small), 7u);
}
