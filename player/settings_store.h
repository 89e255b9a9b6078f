#pragma once
// What lumenfold.ini means to the player, apart from where it is kept:
//   [player]              what the user set (player_settings.h)
//   [pass_sets]           the set chosen for every monitor ("all") and for
//                         single monitors (by identity), for --resume
//   [playlist_positions]  the set each monitor's playlist plays
//   [set <path>]          a set's own settings ("[set built-in]")
//   [library]             the Library's folders and window (library/library_settings.h)
//   [screensaver]         what the screensaver plays ("play")
// Every change reads the file again, changes its one line and writes it
// whole, so a hand edit made meanwhile is kept. The platform reads and
// writes the text; the store never touches a file itself.

#include <cstdint>

#include "player/player_settings.h"
#include "player/settings_document.h"

enum class SettingsRead {
    Text,       // the file's text, in UTF-8
    Missing,    // no file yet: an empty one
    LeftAsItIs,  // a file the player must not touch (said by the platform)
    Failed,      // there, but not readable now: not to be overwritten
};

// Where the text lives. `read` hands over a malloc'd UTF-8 text for Text;
// `write` answers 0, or the system's error number. Without `write` the store
// only reads (the screensaver): what would be written is left unsaid and
// unwritten, so the player's memory of its sets stays its own.
struct SettingsStorage {
    SettingsRead (*read)(char** text, void* user);
    uint32_t (*write)(const char* text, void* user);
    void* user;
};

struct SettingsStore {
    SettingsStorage storage;
    // The file as last read or written; while it is left as it is, the
    // changes of this run, kept in memory alone.
    SettingsDocument document;
    bool held_in_memory;
    // [player] as the player follows it, and whether it changed since the
    // player last took it.
    PlayerSettings player;
    bool player_changed;
    // Counts the document's readings and changes: whoever follows a section
    // of it (a set's own settings) looks again when it moved.
    unsigned generation;
};

void open_settings_store(SettingsStore* store, const SettingsStorage& storage);
void close_settings_store(SettingsStore* store);

// The player's own store, one per process: the platform says where its file
// is, and the store reads the file at its first use after that.
void use_settings_storage(const SettingsStorage& storage);
SettingsStore* player_settings_store();

// Reads the file again (a hand edit); true when [player] changed.
bool reload_settings(SettingsStore* store);
// True once after each change of [player], by a write or a reload.
bool take_player_settings_change(SettingsStore* store);

// What the tray menu writes: "frame_rate=15". Applied at once, and kept for
// this run when the file is left as it is.
void write_player_setting(SettingsStore* store, const char* key, int value);

// The same for a key whose value is a word: "monitors=span".
void write_player_setting_word(SettingsStore* store, const char* key, const char* word);

// [library], as the Library's window keeps it: one value (malloc'd, or
// null), a value written (null removes it; false when it could not be), and
// every key in the file's order.
char* library_setting(const SettingsStore& store, const char* key);
bool write_library_setting(SettingsStore* store, const char* key, const char* text);
void each_library_setting(const SettingsStore& store, SettingsKeyTaker take, void* user);

// The key of a set chosen for every monitor.
constexpr char kEveryMonitorKey[] = "all";

// What [pass_sets] remembers under `key`: a malloc'd UTF-8 path, "" for the
// built-in set; null when nothing is remembered.
char* remembered_pass_set(const SettingsStore& store, const char* key);
// Remembers the full form of `path` (null: the built-in set) under `key`:
// the player's working folder is not where the next start finds itself.
void remember_pass_set(SettingsStore* store, const char* key, const char* path);
// Every monitor's own choice goes; the one for every monitor stays.
void forget_monitor_pass_sets(SettingsStore* store);
// Each monitor's own choice: its identity and path (null: the built-in).
typedef void (*MonitorPassSetTaker)(const char* identity, const char* path, void* user);
void each_monitor_pass_set(const SettingsStore& store, MonitorPassSetTaker take, void* user);

char* remembered_playlist_position(const SettingsStore& store, const char* key);
void remember_playlist_position(SettingsStore* store, const char* key, const char* path);

// What the screensaver plays, from [screensaver] play=: a malloc'd UTF-8
// full path of a set's Main file or of a playlist folder; "" or null (no
// key) for what the wallpaper plays.
char* screensaver_play_setting(const SettingsStore& store);
// Chooses it (null: what the wallpaper plays), by its full path.
void choose_screensaver_play(SettingsStore* store, const char* path);

// The section of a set's own settings: "set " and the full path of its Main
// file, or "set built-in". Malloc'd.
char* set_section_name(const char* full_path);
// One setting of a set as written, malloc'd, or null.
char* set_setting_text(const SettingsStore& store, const char* full_path, const char* name);
// Writes it (null removes it); false when it could not be written.
bool write_set_setting(SettingsStore* store, const char* full_path, const char* name, const char* text);
// Every setting the set's section holds, as written.
void each_set_setting(const SettingsStore& store, const char* full_path, SettingsKeyTaker take, void* user);
