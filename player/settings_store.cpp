#include "player/settings_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file_access.h"
#include "base/log.h"

static const char kPlayerSection[] = "player";
static const char kPassSetSection[] = "pass_sets";
static const char kPlaylistPositionSection[] = "playlist_positions";
static const char kLibrarySection[] = "library";
static const char kScreensaverSection[] = "screensaver";
static const char kScreensaverPlayKey[] = "play";

// A value's UTF-16 units, as the limit on values counts them.
static size_t utf16_units(const char* text) {
    size_t units = 0;
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at; ++at) {
        if ((*at & 0xC0) != 0x80) units += *at >= 0xF0 ? 2 : 1;
    }
    return units;
}

struct PlayerSectionReading {
    const SettingsDocument* document;
    SettingText8 text;
};

static const char* player_value(const char* key, void* user) {
    PlayerSectionReading* reading = static_cast<PlayerSectionReading*>(user);
    char* value = settings_value(*reading->document, kPlayerSection, key);
    if (!value) return nullptr;
    const bool overlong = utf16_units(value) > kSettingTextLimit;
    if (!overlong) snprintf(reading->text.text, sizeof reading->text.text, "%s", value);
    free(value);
    return overlong ? kOverlongSetting : reading->text.text;
}

static PlayerSettings player_settings_of(const SettingsDocument& document) {
    PlayerSectionReading reading = {&document, {}};
    return read_player_settings(player_value, &reading);
}

// Takes what [player] says now; true when it differs.
static bool follow_player_section(SettingsStore* store) {
    const PlayerSettings read = player_settings_of(store->document);
    if (same_settings(read, store->player)) return false;
    store->player = read;
    store->player_changed = true;
    return true;
}

// The file as it is now, unless it must be left alone (the document then
// stays what this run made of it) or cannot be read. [player] follows it;
// `*player_changed` (when given) says whether that changed anything.
static SettingsRead read_into_document(SettingsStore* store, bool* player_changed = nullptr) {
    char* text = nullptr;
    const SettingsRead read = store->storage.read ? store->storage.read(&text, store->storage.user) : SettingsRead::Missing;
    if (read == SettingsRead::Text || read == SettingsRead::Missing) {
        // The file rules again once it can be read, whatever this run kept.
        free_settings_document(&store->document);
        read_settings_document(read == SettingsRead::Text ? text : "", &store->document);
        store->held_in_memory = false;
    } else if (read == SettingsRead::LeftAsItIs && !store->held_in_memory) {
        // Nothing of it is read: the defaults, and this run's choices.
        free_settings_document(&store->document);
        read_settings_document("", &store->document);
        store->held_in_memory = true;
    }
    free(text);
    if (read != SettingsRead::Failed) ++store->generation;
    const bool changed = read != SettingsRead::Failed && follow_player_section(store);
    if (player_changed) *player_changed = changed;
    return read;
}

void open_settings_store(SettingsStore* store, const SettingsStorage& storage) {
    *store = SettingsStore{};
    store->storage = storage;
    store->player = kDefaultPlayerSettings;
    read_into_document(store);
    // The first reading is a change whatever it holds: nothing was followed yet.
    store->player_changed = true;
}

void close_settings_store(SettingsStore* store) {
    free_settings_document(&store->document);
    *store = SettingsStore{};
}

static SettingsStore the_store = {};
static SettingsStorage the_storage = {};
static bool the_store_open = false;

void use_settings_storage(const SettingsStorage& storage) {
    if (the_store_open) close_settings_store(&the_store);
    the_store_open = false;
    the_storage = storage;
}

SettingsStore* player_settings_store() {
    if (!the_store_open) open_settings_store(&the_store, the_storage);
    the_store_open = true;
    return &the_store;
}

bool reload_settings(SettingsStore* store) {
    bool changed = false;
    read_into_document(store, &changed);
    return changed;
}

bool take_player_settings_change(SettingsStore* store) {
    const bool changed = store->player_changed;
    store->player_changed = false;
    return changed;
}

enum class Written { Done, HeldInMemory, Dropped, Failed };

// What a run keeps of a change while the file is left as it is: a choice
// of the menu or a set's setting lasts for the run; a remembered set is for
// the next run, which would never see it.
enum class WhileLeftAsItIs { Hold, Drop };

// Reads the file again, changes one line and writes it whole; the error
// number goes to `*error` when it could not be written.
static Written change_line(SettingsStore* store, const char* section, const char* key, const char* value,
                           WhileLeftAsItIs left, uint32_t* error) {
    *error = 0;
    const SettingsRead read = read_into_document(store);
    if (read == SettingsRead::Failed) return Written::Failed;
    if (store->held_in_memory && left == WhileLeftAsItIs::Drop) return Written::Dropped;
    if (!store->storage.write) return Written::Dropped;
    if (!set_settings_value(&store->document, section, key, value)) return Written::Failed;
    ++store->generation;
    if (store->held_in_memory) return Written::HeldInMemory;
    char* text = settings_document_text(store->document);
    *error = text && store->storage.write ? store->storage.write(text, store->storage.user) : 1;
    free(text);
    return *error == 0 ? Written::Done : Written::Failed;
}

void write_player_setting(SettingsStore* store, const char* key, int value) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    uint32_t error = 0;
    if (change_line(store, kPlayerSection, key, text, WhileLeftAsItIs::Hold, &error) == Written::Failed) {
        log_message("settings: %s=%d could not be written (error %lu)", key, value, static_cast<unsigned long>(error));
    }
    follow_player_section(store);
}

void write_player_setting_word(SettingsStore* store, const char* key, const char* word) {
    uint32_t error = 0;
    if (change_line(store, kPlayerSection, key, word, WhileLeftAsItIs::Hold, &error) == Written::Failed) {
        log_message("settings: %s=%s could not be written (error %lu)", key, outside_text(word).text,
                    static_cast<unsigned long>(error));
    }
    follow_player_section(store);
}

char* library_setting(const SettingsStore& store, const char* key) {
    return settings_value(store.document, kLibrarySection, key);
}

bool write_library_setting(SettingsStore* store, const char* key, const char* text) {
    uint32_t error = 0;
    const Written written = change_line(store, kLibrarySection, key, text, WhileLeftAsItIs::Hold, &error);
    return written != Written::Failed && written != Written::Dropped;
}

void each_library_setting(const SettingsStore& store, SettingsKeyTaker take, void* user) {
    each_settings_key(store.document, kLibrarySection, take, user);
}

char* remembered_pass_set(const SettingsStore& store, const char* key) {
    return settings_value(store.document, kPassSetSection, key);
}

static void remember_path(SettingsStore* store, const char* section, const char* key, const char* path) {
    char* full = path ? full_path_of(path) : nullptr;
    uint32_t error = 0;
    const Written written = path && !full ? Written::Failed
                                          : change_line(store, section, key, full ? full : "", WhileLeftAsItIs::Drop, &error);
    free(full);
    if (written != Written::Failed) return;
    log_message("settings: the choice of %s could not be remembered (error %lu)",
                path ? outside_text(path).text : "the built-in set", static_cast<unsigned long>(error));
}

void remember_pass_set(SettingsStore* store, const char* key, const char* path) {
    remember_path(store, kPassSetSection, key, path);
}

struct KeyList {
    char** keys;
    int count;
};

static bool is_every_monitor_key(const char* key) {
    return strlen(key) == 3 && (key[0] | 0x20) == 'a' && (key[1] | 0x20) == 'l' && (key[2] | 0x20) == 'l';
}

static void collect_monitor_key(const char* key, const char*, void* user) {
    KeyList* list = static_cast<KeyList*>(user);
    if (is_every_monitor_key(key)) return;
    char** grown = static_cast<char**>(realloc(list->keys, sizeof(char*) * static_cast<size_t>(list->count + 1)));
    if (!grown) return;
    list->keys = grown;
    list->keys[list->count] = strdup(key);
    if (list->keys[list->count]) ++list->count;
}

static void free_key_list(KeyList* list) {
    for (int index = 0; index < list->count; ++index) free(list->keys[index]);
    free(list->keys);
}

void forget_monitor_pass_sets(SettingsStore* store) {
    if (read_into_document(store) == SettingsRead::Failed || store->held_in_memory) return;
    KeyList list = {nullptr, 0};
    each_settings_key(store->document, kPassSetSection, collect_monitor_key, &list);
    if (list.count > 0) {
        for (int index = 0; index < list.count; ++index) {
            set_settings_value(&store->document, kPassSetSection, list.keys[index], nullptr);
        }
        char* text = settings_document_text(store->document);
        if (text && store->storage.write) store->storage.write(text, store->storage.user);
        free(text);
    }
    free_key_list(&list);
}

void each_monitor_pass_set(const SettingsStore& store, MonitorPassSetTaker take, void* user) {
    KeyList list = {nullptr, 0};
    each_settings_key(store.document, kPassSetSection, collect_monitor_key, &list);
    for (int index = 0; index < list.count; ++index) {
        char* path = remembered_pass_set(store, list.keys[index]);
        if (path) take(list.keys[index], path[0] ? path : nullptr, user);
        free(path);
    }
    free_key_list(&list);
}

char* remembered_playlist_position(const SettingsStore& store, const char* key) {
    return settings_value(store.document, kPlaylistPositionSection, key);
}

void remember_playlist_position(SettingsStore* store, const char* key, const char* path) {
    remember_path(store, kPlaylistPositionSection, key, path);
}

char* screensaver_play_setting(const SettingsStore& store) {
    return settings_value(store.document, kScreensaverSection, kScreensaverPlayKey);
}

void choose_screensaver_play(SettingsStore* store, const char* path) {
    remember_path(store, kScreensaverSection, kScreensaverPlayKey, path);
}

char* set_section_name(const char* full_path) {
    const char* path = full_path ? full_path : "built-in";
    const size_t size = strlen(path) + sizeof "set ";
    char* name = static_cast<char*>(malloc(size));
    if (name) snprintf(name, size, "set %s", path);
    return name;
}

char* set_setting_text(const SettingsStore& store, const char* full_path, const char* name) {
    char* section = set_section_name(full_path);
    char* text = section ? settings_value(store.document, section, name) : nullptr;
    free(section);
    return text;
}

bool write_set_setting(SettingsStore* store, const char* full_path, const char* name, const char* text) {
    char* section = set_section_name(full_path);
    uint32_t error = 0;
    const Written written =
        section ? change_line(store, section, name, text, WhileLeftAsItIs::Hold, &error) : Written::Failed;
    free(section);
    return written != Written::Failed && written != Written::Dropped;
}

void each_set_setting(const SettingsStore& store, const char* full_path, SettingsKeyTaker take, void* user) {
    char* section = set_section_name(full_path);
    if (section) each_settings_key(store.document, section, take, user);
    free(section);
}
