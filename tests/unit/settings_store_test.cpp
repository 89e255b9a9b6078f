// What the settings file means to the player, over a file kept in memory:
// every change keeps what a person wrote meanwhile, a file left as it is is
// never written, and a set's own settings have a section of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/file_access.h"
#include "player/settings_store.h"
#include "tests/support/recording_log.h"

namespace {

// A settings file kept in memory: `answer` is what every read reports, `writes` counts successful
// writes, and a nonzero write_error makes each write fail with that code while `text` stays
// untouched.
struct MemoryFile {
    SettingsRead answer = SettingsRead::Missing;
    std::string text;
    int writes = 0;
    uint32_t write_error = 0;
};

// Only a Text answer hands out text, as a strdup copy; for any other answer *text is not set.
SettingsRead read_memory(char** text, void* user) {
    MemoryFile* file = static_cast<MemoryFile*>(user);
    if (file->answer == SettingsRead::Text) *text = strdup(file->text.c_str());
    return file->answer;
}

uint32_t write_memory(const char* text, void* user) {
    MemoryFile* file = static_cast<MemoryFile*>(user);
    if (file->write_error) return file->write_error;
    file->text = text;
    // After a successful write the file reads back as text, which also ends a Missing or Failed
    // answer.
    file->answer = SettingsRead::Text;
    ++file->writes;
    return 0;
}

// Opens a store over its own MemoryFile and closes it when the test ends; remembered() shows a
// nullptr answer as "(none)".
struct Store {
    MemoryFile file;
    SettingsStore store = {};
    explicit Store(SettingsRead answer, const std::string& text = "") {
        file.answer = answer;
        file.text = text;
        open_settings_store(&store, SettingsStorage{read_memory, write_memory, &file});
    }
    ~Store() { close_settings_store(&store); }
    std::string remembered(const char* key) {
        char* path = remembered_pass_set(store, key);
        const std::string result = path ? path : "(none)";
        free(path);
        return result;
    }
};

// A path as the store remembers it: in its full form on this platform.
std::string full(const char* path) {
    char* full_path = full_path_of(path);
    // full_path_of's result is used without a null check, so a path these tests pass must resolve.
    const std::string result = full_path;
    free(full_path);
    return result;
}

}  // namespace

TEST(SettingsStore, EveryChangeKeepsWhatAPersonWroteMeanwhile) {
    Store s(SettingsRead::Text, "[player]\r\nframe_rate=20\r\n");
    // The first take reports the values read when the store opened.
    EXPECT_TRUE(take_player_settings_change(&s.store));
    EXPECT_EQ(s.store.player.frame_rate, 20);
    // A hand edit lands between the player's reads.
    s.file.text = "; mine\r\n[player]\r\nframe_rate=20\r\nrender_scale=50\r\n";
    // The store reads the file again before writing, so the hand-written comment and render_scale
    // survive and [pass_sets] is appended after them.
    remember_pass_set(&s.store, kEveryMonitorKey, "C:\\sets\\disc.glsl");
    EXPECT_EQ(s.file.text, "; mine\r\n[player]\r\nframe_rate=20\r\nrender_scale=50\r\n[pass_sets]\r\nall=" +
                               full("C:\\sets\\disc.glsl") + "\r\n");
    // That read also picked up render_scale=50, so there is a change to take.
    EXPECT_TRUE(take_player_settings_change(&s.store)) << "the edit's render_scale was seen";
    EXPECT_EQ(s.store.player.render_scale, 50);
    write_player_setting(&s.store, "frame_rate", 15);
    EXPECT_TRUE(take_player_settings_change(&s.store));
    // A change is taken once; a second take with nothing new returns false.
    EXPECT_FALSE(take_player_settings_change(&s.store));
    EXPECT_EQ(s.store.player.frame_rate, 15);
    // reload_settings is true only when a player value differs from what the store holds.
    EXPECT_FALSE(reload_settings(&s.store));
    s.file.text += "gpu_budget=0\r\n";
    EXPECT_FALSE(reload_settings(&s.store)) << "the line lands in [pass_sets], not [player]";
    s.file.text = "[player]\r\ngpu_budget=0\r\n";
    // With frame_rate gone from the file, the reload sets it back to the default while gpu_budget
    // becomes 0.
    EXPECT_TRUE(reload_settings(&s.store));
    EXPECT_EQ(s.store.player.gpu_budget, 0);
    EXPECT_EQ(s.store.player.frame_rate, kDefaultPlayerSettings.frame_rate);
}

TEST(SettingsStore, MonitorsChoicesAreListedAndForgottenWhileEveryMonitorsStays) {
    Store s(SettingsRead::Missing);
    // With no file yet, forgetting every monitor's choice still writes an empty all= line.
    remember_pass_set(&s.store, kEveryMonitorKey, nullptr);
    remember_pass_set(&s.store, "\\\\.\\DISPLAY2", "D:\\b.glsl");
    remember_pass_set(&s.store, "\\\\?\\DISPLAY#GSM#1", nullptr);
    // The key matches whatever its case, and a nullptr path reads back as an empty string.
    EXPECT_EQ(s.remembered("ALL"), "");
    std::string listed;
    each_monitor_pass_set(
        s.store,
        [](const char* identity, const char* path, void* user) {
            *static_cast<std::string*>(user) += std::string(identity) + "=" + (path ? path : "(built-in)") + ";";
        },
        &listed);
    // Only per-monitor entries are listed, in the order written; the every-monitor entry is left
    // out, and a monitor remembered with nullptr reaches the callback with a nullptr path.
    EXPECT_EQ(listed, "\\\\.\\DISPLAY2=" + full("D:\\b.glsl") + ";\\\\?\\DISPLAY#GSM#1=(built-in);");
    forget_monitor_pass_sets(&s.store);
    // Forgetting drops every monitor's own line and keeps all=.
    EXPECT_EQ(s.file.text, "[pass_sets]\r\nall=\r\n");
}

TEST(SettingsStore, AFileLeftAsItIsKeepsTheMenusChoicesForTheRunAndIsNeverWritten) {
    Store s(SettingsRead::LeftAsItIs, "[player]\r\nframe_rate=15\r\n");
    // A file left as it is is not parsed, so the defaults hold.
    EXPECT_EQ(s.store.player.frame_rate, kDefaultPlayerSettings.frame_rate) << "nothing of it is read";
    write_player_setting(&s.store, "frame_rate", 30);
    EXPECT_EQ(s.store.player.frame_rate, 30);
    remember_pass_set(&s.store, kEveryMonitorKey, "C:\\sets\\chosen.glsl");
    // A pass set choice is not kept, not even in memory.
    EXPECT_EQ(s.remembered(kEveryMonitorKey), "(none)");
    // A set's setting write still returns true.
    EXPECT_TRUE(write_set_setting(&s.store, "C:\\sets\\chosen.glsl", "speed", "2"));
    write_player_setting(&s.store, "render_scale", 75);
    EXPECT_EQ(s.store.player.frame_rate, 30) << "a second choice keeps the first";
    EXPECT_EQ(s.file.writes, 0);
    // Mended, the file rules again.
    s.file.answer = SettingsRead::Text;
    EXPECT_TRUE(reload_settings(&s.store));
    EXPECT_EQ(s.store.player.frame_rate, 15);
}

// While reads fail, a write would overwrite what cannot be seen, so nothing is written and the
// value in memory keeps the 15 read at open.
TEST(SettingsStore, AFileThatCannotBeReadNowIsNeverOverwrittenAndAFailedWriteIsSaid) {
    Store s(SettingsRead::Text, "[player]\r\nframe_rate=15\r\n");
    s.file.answer = SettingsRead::Failed;
    RecordingLog log;
    write_player_setting(&s.store, "frame_rate", 30);
    remember_pass_set(&s.store, kEveryMonitorKey, "C:\\a.glsl");
    EXPECT_EQ(s.file.writes, 0);
    EXPECT_EQ(s.store.player.frame_rate, 15);
    s.file.answer = SettingsRead::Text;
    s.file.write_error = 5;
    write_player_setting(&s.store, "frame_rate", 30);
    // Two frame_rate failure lines: one from the call made while reads failed and one from the
    // write failing with code 5.
    EXPECT_EQ(log.count_prefix("settings: frame_rate=30 could not be written (error "), 2);
    EXPECT_TRUE(log.has_prefix("settings: frame_rate=30 could not be written (error 5)"));
    // A failed read is reported with error 0.
    EXPECT_TRUE(log.has_prefix("settings: the choice of C:\\a.glsl could not be remembered (error 0)"));
}

TEST(SettingsStore, ASetsOwnSettingsHaveASectionNamedAfterItsPath) {
    Store s(SettingsRead::Missing);
    // A set's settings live in a "[set <path>]" section spelled as first written; a nullptr path
    // names the section "set built-in".
    EXPECT_TRUE(write_set_setting(&s.store, "C:\\Sets\\Disc.glsl", "speed", "2.5"));
    EXPECT_TRUE(write_set_setting(&s.store, nullptr, "time_scale", "0.5"));
    // Section and key are matched regardless of case.
    char* speed = set_setting_text(s.store, "c:\\sets\\disc.GLSL", "SPEED");
    ASSERT_NE(speed, nullptr);
    EXPECT_STREQ(speed, "2.5");
    free(speed);
    EXPECT_EQ(s.file.text, "[set C:\\Sets\\Disc.glsl]\r\nspeed=2.5\r\n[set built-in]\r\ntime_scale=0.5\r\n");
    EXPECT_TRUE(write_set_setting(&s.store, "C:\\Sets\\Disc.glsl", "speed", nullptr));
    // Deleting the value leaves nothing to read, so the lookup returns nullptr.
    EXPECT_EQ(set_setting_text(s.store, "C:\\Sets\\Disc.glsl", "speed"), nullptr);
}

TEST(SettingsStore, TheScreensaversChoiceIsAFullPathOrEmptyForTheWallpapers) {
    Store s(SettingsRead::Text, "[player]\r\nframe_rate=15\r\n");
    // No [screensaver] section yet gives nullptr.
    EXPECT_EQ(screensaver_play_setting(s.store), nullptr) << "nothing chosen yet";
    choose_screensaver_play(&s.store, "C:\\sets\\saver.glsl");
    char* chosen = screensaver_play_setting(s.store);
    char* full = full_path_of("C:\\sets\\saver.glsl");
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen, full) << "kept in full, as the player keeps its sets";
    free(full);
    free(chosen);
    choose_screensaver_play(&s.store, nullptr);
    // Choosing nullptr replaces the stored path with an empty play= line.
    EXPECT_EQ(s.file.text, "[player]\r\nframe_rate=15\r\n[screensaver]\r\nplay=\r\n");
    chosen = screensaver_play_setting(s.store);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen, "") << "the wallpaper's";
    free(chosen);
}

TEST(SettingsStore, AStoreWithoutAWriterReadsEverythingAndWritesNothingSilently) {
    MemoryFile file;
    file.answer = SettingsRead::Text;
    file.text = "[player]\r\ngpu_budget=10\r\n[pass_sets]\r\nall=C:\\a.glsl\r\n[screensaver]\r\nplay=D:\\folder\r\n";
    const std::string before = file.text;
    RecordingLog log;
    SettingsStore store = {};
    // A nullptr writer turns the store into a reader only.
    open_settings_store(&store, SettingsStorage{read_memory, nullptr, &file});
    EXPECT_EQ(store.player.gpu_budget, 10);
    char* play = screensaver_play_setting(store);
    ASSERT_NE(play, nullptr);
    EXPECT_STREQ(play, "D:\\folder");
    free(play);
    // What a playlist and a chosen set would remember, and the menu's writes.
    remember_playlist_position(&store, kEveryMonitorKey, "D:\\folder\\b.glsl");
    remember_pass_set(&store, "\\\\.\\DISPLAY2", "C:\\b.glsl");
    forget_monitor_pass_sets(&store);
    write_player_setting(&store, "frame_rate", 30);
    // Every write-type call is dropped without a log line, and write_set_setting says so by
    // returning false.
    EXPECT_FALSE(write_set_setting(&store, "C:\\a.glsl", "speed", "2")) << "nothing of it was kept";
    EXPECT_EQ(file.text, before);
    EXPECT_EQ(file.writes, 0);
    char* position = remembered_playlist_position(store, kEveryMonitorKey);
    // Unlike a file left as it is, the playlist position is not kept in memory either.
    EXPECT_EQ(position, nullptr) << "not even for the run: the file is the player's";
    free(position);
    EXPECT_EQ(log.find_prefix("settings:"), -1) << log.joined();
    close_settings_store(&store);
}
