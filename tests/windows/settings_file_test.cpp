// The settings file keeps any path a set was chosen from, whatever the
// system's code page, and its [player] keys stay readable.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/settings_file_win32.h"
#include "base/text_encoding.h"
#include "player/settings_store.h"
#include "tests/support/recording_log.h"
#include "tests/support/temp_folder.h"

// Reads the whole file as raw bytes in 4096-byte chunks. A file that cannot be opened gives an
// empty string, so a check on its first two bytes fails instead of crashing.
static std::string file_bytes(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, read);
    fclose(file);
    return bytes;
}

// Copies the wide string's own storage, which is UTF-16LE because wchar_t is two little-endian
// bytes on Windows. No byte order mark is added; the cases that need one prepend L"\xFEFF"
// themselves.
static std::string utf16le(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// Writes each 16-bit unit high byte first, so the mark U+FEFF becomes the bytes FE then FF.
static std::string utf16be(const std::wstring& text) {
    std::string bytes;
    for (const wchar_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

// The length passed includes the terminating unit, so the converted text ends in a NUL. The
// std::string copies up to that NUL before the buffer is freed.
static std::string utf8_of(const std::wstring& text) {
    char* utf8 = utf8_from_utf16(reinterpret_cast<const uint16_t*>(text.c_str()), text.size() + 1);
    const std::string result = utf8;
    free(utf8);
    return result;
}

// Reads a [player] integer through the wide profile API, with the path converted from UTF-8, as
// the player would on the UTF-16LE file. The default 1000000 is far from any value the tests
// expect, so a missing key cannot pass.
static UINT player_key(const std::string& ini, const wchar_t* key) {
    uint16_t* wide_ini = utf16_from_utf8(ini.c_str(), nullptr);
    const UINT value = ::GetPrivateProfileIntW(L"player", key, 1000000, reinterpret_cast<LPCWSTR>(wide_ini));
    free(wide_ini);
    return value;
}

// "(none)" means the store holds no path for the key. This is distinct from the empty string that
// the built-in set is remembered as.
static std::string remembered(const char* key) {
    char* path = remembered_pass_set(*player_settings_store(), key);
    const std::string text = path ? path : "(none)";
    free(path);
    return text;
}

TEST(SettingsFile, AHandWrittenFileBecomesUtf16AndKeepsEveryKeyAndAnyPath) {
    TempFolder folder("settings");
    // The file starts hand-written in plain single-byte text, with no mark.
    const std::string ini = folder.write("lumenfold.ini", "[player]\r\nframe_rate=20\r\nrender_scale=50\r\n");
    use_settings_folder(folder.path.c_str());
    // Nothing has been chosen yet, so the every-monitor key has no path.
    EXPECT_EQ(remembered(kEveryMonitorKey), "(none)");

    // "Zoë", then 壁紙 ("wallpaper"): neither fits one code page with the other.
    const char chosen[] = "C:\\Users\\Zo\xC3\xAB\\\xE5\xA3\x81\xE7\xB4\x99\\disc.glsl";
    // This first write converts the file: afterwards it starts with the UTF-16LE mark FF FE, and
    // the path comes back whole.
    remember_pass_set(player_settings_store(), kEveryMonitorKey, chosen);
    EXPECT_EQ(remembered(kEveryMonitorKey), chosen);
    EXPECT_EQ(file_bytes(ini).substr(0, 2), "\xFF\xFE");
    uint16_t* wide_ini = utf16_from_utf8(ini.c_str(), nullptr);
    const LPCWSTR path = reinterpret_cast<LPCWSTR>(wide_ini);
    // The default of -1 returns as 4294967295 in the UINT result, so a key lost in the conversion
    // cannot read as 20 or 50.
    EXPECT_EQ(::GetPrivateProfileIntW(L"player", L"frame_rate", -1, path), 20u);
    EXPECT_EQ(::GetPrivateProfileIntW(L"player", L"render_scale", -1, path), 50u);
    free(wide_ini);

    // The built-in set is remembered as an empty path; a key per monitor
    // stands beside it.
    remember_pass_set(player_settings_store(), kEveryMonitorKey, nullptr);
    remember_pass_set(player_settings_store(), "\\\\.\\DISPLAY2", "C:\\sets\\second.glsl");
    // A null path is stored as empty, so remembered gives "" rather than "(none)".
    EXPECT_EQ(remembered(kEveryMonitorKey), "");
    EXPECT_EQ(remembered("\\\\.\\DISPLAY2"), "C:\\sets\\second.glsl");
}

// What a user's editor writes: the first write keeps every key and the
// path, and leaves a UTF-16LE file behind.
TEST(SettingsFile, EveryEditorsEncodingKeepsEveryKeyOnTheFirstWrite) {
    // The same keys and the same path as the test above. The code page case below is the only one
    // that cannot carry that path whole.
    const std::wstring text =
        L"[player]\r\nframe_rate=15\r\ngpu_budget=0\r\nplaylist_seconds=42\r\n"
        L"[pass_sets]\r\nall=C:\\Zo\x00EB\\\x58C1\x7D19\\disc.glsl\r\n";
    // In the system's code page the path can hold only what the page has.
    const std::string code_page_text =
        "[player]\r\nframe_rate=15\r\ngpu_budget=0\r\nplaylist_seconds=42\r\n"
        "[pass_sets]\r\nall=C:\\Zo\xEB\\disc.glsl\r\n";
    // The expected path for the code page case is whatever the system code page makes of those
    // bytes, so the test holds on any page. The 64-unit buffer leaves room to spare.
    wchar_t code_page_path[64] = {};
    ::MultiByteToWideChar(CP_ACP, 0, "C:\\Zo\xEB\\disc.glsl", -1, code_page_path, 64);
    const std::string full_path = utf8_of(L"C:\\Zo\x00EB\\\x58C1\x7D19\\disc.glsl");
    // Each case holds a label for failure messages, the bytes an editor would save, and the UTF-8
    // path expected back under the every-monitor key.
    const struct {
        const char* encoding;
        std::string bytes;
        std::string path;
    } cases[] = {
        {"UTF-16BE with its mark", utf16be(L"\xFEFF" + text), full_path},
        {"UTF-16LE with its mark", utf16le(L"\xFEFF" + text), full_path},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8_of(text), full_path},
        {"UTF-8", utf8_of(text), full_path},
        {"the code page", code_page_text, utf8_of(code_page_path)},
    };
    // A fresh folder and a fresh RecordingLog for each case, so no case's file or log lines reach
    // the next.
    for (const auto& c : cases) {
        TempFolder folder("settings");
        const std::string ini = folder.write("lumenfold.ini", c.bytes);
        use_settings_folder(folder.path.c_str());
        RecordingLog log;
        // Writing a different key is what makes the store rewrite the file. The every-monitor path
        // read from the file must survive that rewrite.
        remember_pass_set(player_settings_store(), "\\\\.\\DISPLAY2", "C:\\sets\\second.glsl");
        EXPECT_EQ(file_bytes(ini).substr(0, 2), "\xFF\xFE") << c.encoding;
        EXPECT_EQ(player_key(ini, L"frame_rate"), 15u) << c.encoding;
        EXPECT_EQ(player_key(ini, L"gpu_budget"), 0u) << c.encoding;
        EXPECT_EQ(player_key(ini, L"playlist_seconds"), 42u) << c.encoding;
        EXPECT_EQ(remembered(kEveryMonitorKey), c.path) << c.encoding;
        EXPECT_EQ(remembered("\\\\.\\DISPLAY2"), "C:\\sets\\second.glsl") << c.encoding;
        // A conversion that succeeds logs nothing.
        EXPECT_TRUE(log.lines.empty()) << c.encoding << "\n" << log.joined();
    }
}

// A file the player cannot convert whole, or one far larger than any
// settings, is never rewritten: one line says why, and the choice is
// quietly not remembered.
TEST(SettingsFile, AFileThatCannotBeConvertedWholeOrIsTooLargeIsLeftAsItIsAndSaidOnce) {
    // UTF-16LE without FF FE: every ASCII character is followed by a zero byte, which is the
    // reason the expected line gives.
    const std::string unmarked = utf16le(L"[player]\r\nframe_rate=15\r\n[pass_sets]\r\nall=C:\\a.glsl\r\n");
    std::string large = "[player]\r\nframe_rate=15\r\n[pass_sets]\r\nall=C:\\a.glsl\r\n";
    // Padded with semicolons to 1048576 + 1 = 1048577 bytes, the count the expected line names.
    large.resize(1024 * 1024 + 1, ';');
    const struct {
        const char* what;
        std::string bytes;
        const char* line;
        const char* remembered;
    } cases[] = {
        {"UTF-16 without its mark", unmarked,
         "settings: lumenfold.ini cannot be written without losing keys (it holds zero bytes without a UTF-16 byte "
         "order mark): it is left as it is; the menu's choices last until the player ends and the sets chosen are "
         "not remembered",
         nullptr},
        {"a file of 1 MiB and a byte", large,
         "settings: lumenfold.ini holds 1048577 bytes, more than 1 MiB (2 MiB in UTF-16): the defaults are used, "
         "and it is left as it is; the menu's choices last until the player ends and the sets chosen are not "
         "remembered",
         "(none)"},
    };
    for (const auto& c : cases) {
        TempFolder folder("settings");
        const std::string ini = folder.write("lumenfold.ini", c.bytes);
        use_settings_folder(folder.path.c_str());
        RecordingLog log;
        // Three different writes, yet exactly one log line is expected: a refused file is reported
        // once.
        remember_pass_set(player_settings_store(), kEveryMonitorKey, "C:\\sets\\chosen.glsl");
        remember_playlist_position(player_settings_store(), kEveryMonitorKey, "C:\\sets\\chosen.glsl");
        forget_monitor_pass_sets(player_settings_store());
        // Checked only where the expected value is given. For the oversized file, the defaults
        // leave no path, so the expectation is "(none)".
        if (c.remembered) {
            EXPECT_EQ(remembered(kEveryMonitorKey), c.remembered) << c.what;
        }
        // The refused file is left byte for byte as it was written.
        EXPECT_TRUE(file_bytes(ini) == c.bytes) << c.what;
        ASSERT_EQ(log.lines.size(), 1u) << c.what << "\n" << log.joined();
        EXPECT_EQ(log.lines[0], c.line);

        // Mended, it is written again.
        folder.write("lumenfold.ini", "[player]\r\nframe_rate=15\r\n");
        // Once the file is rewritten in plain text, the store writes to it again without another
        // call to use_settings_folder. The log still holds only the earlier line.
        remember_pass_set(player_settings_store(), kEveryMonitorKey, "C:\\sets\\chosen.glsl");
        EXPECT_EQ(remembered(kEveryMonitorKey), "C:\\sets\\chosen.glsl") << c.what;
        EXPECT_EQ(player_key(ini, L"frame_rate"), 15u) << c.what;
        EXPECT_EQ(log.lines.size(), 1u) << log.joined();
    }

    // Near a million characters, one byte each, are written, and written
    // again once they are UTF-16 and twice the bytes.
    TempFolder folder("settings");
    // 1000000 bytes is under the 1048577 that is refused. After the first write turns it into
    // UTF-16, the second write must still accept a file of about 2000000 bytes.
    std::string most = "[player]\r\nframe_rate=15\r\n";
    most.resize(1000000, ';');
    const std::string ini = folder.write("lumenfold.ini", most);
    use_settings_folder(folder.path.c_str());
    RecordingLog log;
    remember_pass_set(player_settings_store(), kEveryMonitorKey, "C:\\sets\\first.glsl");
    remember_pass_set(player_settings_store(), kEveryMonitorKey, "C:\\sets\\second.glsl");
    EXPECT_EQ(remembered(kEveryMonitorKey), "C:\\sets\\second.glsl");
    EXPECT_EQ(player_key(ini, L"frame_rate"), 15u);
    // At two bytes per character the file now exceeds 2000000 bytes, which shows the second write
    // went through on the converted file.
    EXPECT_GT(file_bytes(ini).size(), 2000000u);
    EXPECT_TRUE(log.lines.empty()) << log.joined();
}
