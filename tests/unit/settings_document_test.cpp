// The settings file as the player keeps it: what a person wrote stays as
// written, and every value reads back as the player wrote it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "player/settings_document.h"

namespace {

// Owns one parsed document for a test and frees it when the test ends; value() and text() copy the
// malloc'd strings the library returns into std::string and free them.
struct Document {
    SettingsDocument document;
    explicit Document(const char* text) { read_settings_document(text, &document); }
    ~Document() { free_settings_document(&document); }

    std::string value(const char* section, const char* key) const {
        char* found = settings_value(document, section, key);
        // A key that is not found comes back as nullptr, shown as "(missing)" so tests can compare
        // plain strings.
        std::string result = found ? found : "(missing)";
        free(found);
        return result;
    }
    std::string text() const {
        char* written = settings_document_text(document);
        std::string result = written ? written : "";
        free(written);
        return result;
    }
};

}  // namespace

TEST(SettingsDocument, ValuesReadAsTheProfileFunctionsReadThem) {
    const Document file(
        "; my settings\r\n"
        "[Player]\r\n"
        "frame_rate = 30   \n"
        "FRAME_RATE=15\n"
        "  render_scale=\"75\"\n"
        "# gpu_budget=10\n"
        "\n"
        "[pass_sets]\r"
        "all=C:\\sets\\a=b.glsl\n"
        "[player]\n"
        "gpu_budget=50\n");
    // Letter case apart; the first of a repeated key or section counts.
    EXPECT_EQ(file.value("player", "frame_rate"), "30");
    // Leading spaces before the key and the quotes around the value are stripped.
    EXPECT_EQ(file.value("player", "render_scale"), "75");
    // The '#' line is a comment, and the second [player] section repeats the first, so its
    // gpu_budget=50 is never read.
    EXPECT_EQ(file.value("player", "gpu_budget"), "(missing)");
    // A lone "\r" ends the section line, and only the first '=' splits key from value, so the path
    // keeps its second '='.
    EXPECT_EQ(file.value("pass_sets", "all"), "C:\\sets\\a=b.glsl");
    EXPECT_EQ(file.value("nowhere", "all"), "(missing)");
}

TEST(SettingsDocument, AWriteChangesItsOwnLineAndKeepsEveryOtherAsWritten) {
    Document file("; mine\r\n[player]\r\nframe_rate=30 ; calm\r\n\r\n[other]\r\nkept=1\r\n");
    // The section is found whatever its case; the rewritten line loses its "; calm" tail and keeps
    // the file's CRLF ending.
    ASSERT_TRUE(set_settings_value(&file.document, "PLAYER", "frame_rate", "15"));
    // A new key goes after the section's last key, ahead of the blank line that follows it.
    ASSERT_TRUE(set_settings_value(&file.document, "player", "gpu_budget", "0"));
    EXPECT_EQ(file.text(), "; mine\r\n[player]\r\nframe_rate=15\r\ngpu_budget=0\r\n\r\n[other]\r\nkept=1\r\n");
    // A nullptr value deletes the line; deleting a key that is not there still succeeds.
    ASSERT_TRUE(set_settings_value(&file.document, "other", "kept", nullptr));
    ASSERT_TRUE(set_settings_value(&file.document, "other", "never", nullptr));
    // A section that does not exist is appended at the end, and a ']' inside its name is kept as
    // written.
    ASSERT_TRUE(set_settings_value(&file.document, "set C:\\a]b\\x.glsl", "speed", "2"));
    EXPECT_EQ(file.text(),
              "; mine\r\n[player]\r\nframe_rate=15\r\ngpu_budget=0\r\n\r\n[other]\r\n[set C:\\a]b\\x.glsl]\r\n"
              "speed=2\r\n");
    // Section names match regardless of case, path letters included.
    EXPECT_EQ(file.value("set c:\\A]B\\X.GLSL", "speed"), "2");
}

TEST(SettingsDocument, ALineThatWouldReadBackAsAnotherIsNeverWritten) {
    Document file("[player]\nframe_rate=30\n");
    const std::string before = file.text();
    // Each refused write would read back as other lines: a newline in the value, '=' in the key, a
    // key starting with '[' or ';', an empty key, or a newline in the section name.
    EXPECT_FALSE(set_settings_value(&file.document, "player", "frame_rate", "30\n[player]\nframe_rate=1"));
    EXPECT_FALSE(set_settings_value(&file.document, "player", "a=b", "1"));
    EXPECT_FALSE(set_settings_value(&file.document, "player", "[x", "1"));
    EXPECT_FALSE(set_settings_value(&file.document, "player", ";x", "1"));
    EXPECT_FALSE(set_settings_value(&file.document, "player", "", "1"));
    EXPECT_FALSE(set_settings_value(&file.document, "pla\nyer", "x", "1"));
    EXPECT_EQ(file.text(), before);
    // A monitor's identity is a device path with '#' and '\' in it.
    EXPECT_TRUE(set_settings_value(&file.document, "pass_sets", "\\\\?\\DISPLAY#GSM5B08#5&1#{e6f07b5f}", "x"));
    EXPECT_EQ(file.value("pass_sets", "\\\\?\\DISPLAY#GSM5B08#5&1#{e6f07b5f}"), "x");
}

TEST(SettingsDocument, SectionsAndKeysAreListedOnceInTheirOrder) {
    // X=3 repeats x regardless of case and is dropped; [A] repeats [a], so z=4 is not listed; "y =
    // 2" is trimmed to y and 2.
    const Document file("[a]\nx=1\ny = 2\nX=3\n[b]\n[A]\nz=4\n");
    std::vector<std::pair<std::string, std::string>> keys;
    each_settings_key(
        file.document, "A",
        [](const char* key, const char* value, void* user) {
            static_cast<std::vector<std::pair<std::string, std::string>>*>(user)->emplace_back(key, value);
        },
        &keys);
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, std::string>>{{"x", "1"}, {"y", "2"}}));
    std::vector<std::string> sections;
    each_settings_section(
        file.document, [](const char* section, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(section); },
        &sections);
    // Each section is listed once, under its first spelling.
    EXPECT_EQ(sections, (std::vector<std::string>{"a", "b"}));
}

TEST(SettingsDocument, AnEmptyDocumentGrowsItsFirstSection) {
    Document file("");
    // Empty text parses to no lines at all.
    EXPECT_EQ(file.document.count, 0);
    ASSERT_TRUE(set_settings_value(&file.document, "player", "frame_rate", "60"));
    // The first write creates its section and uses CRLF endings when the file has none to copy.
    EXPECT_EQ(file.text(), "[player]\r\nframe_rate=60\r\n");
    Document last_line_unended("[player]\nframe_rate=60");
    // A last line with no line break is still read.
    EXPECT_EQ(last_line_unended.value("player", "frame_rate"), "60");
}
