/*
 * Builds and queries the Library's list of pass sets. gather_library collects the built-in set,
 * the sets under each configured place and the sets now playing into one malloc'd array with no
 * duplicate paths, sorts it, and marks which monitors play each entry; free_library releases it.
 * Paths compare as Windows paths: letter case is ignored and "/" equals "\". The remaining
 * functions filter entries by typed words, decide which place a set belongs to for playlist
 * playback, and say which entries may be deleted.
 */
#include "library/library_catalog.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/folder_listing.h"
#include "player/playlist.h"

// Folding makes "C:/Sets" and "c:\sets" compare equal character by character.
static int folded(char c) {
    if (c == '/') return '\\';
    return tolower(static_cast<unsigned char>(c));
}

bool same_set_path(const char* a, const char* b) {
    // Two nulls both stand for the built-in set and are equal; one null never equals a path.
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b) {
        if (folded(*a) != folded(*b)) return false;
    }
    // Both strings must end together, so a path that is a prefix of the other does not match.
    return *a == *b;
}

int find_library_entry(const LibraryCatalog& catalog, const char* path) {
    for (int index = 0; index < catalog.count; ++index) {
        if (same_set_path(catalog.entries[index].path, path)) return index;
    }
    return -1;
}

// "C:\sets\disc\disc.glsl" is "disc".
static char* name_of(const char* path) {
    // The returned name is malloc'd; null paths name the built-in set.
    if (!path) return strdup("Built-in");
    const char* start = path;
    for (const char* at = path; *at; ++at) {
        if (*at == '\\' || *at == '/') start = at + 1;
    }
    const char* dot = strrchr(start, '.');
    // A dot at the very start of the name, as in ".glsl", is not taken as an extension, so the
    // whole name is kept.
    const size_t length = dot && dot > start ? static_cast<size_t>(dot - start) : strlen(start);
    char* name = static_cast<char*>(malloc(length + 1));
    if (!name) return nullptr;
    memcpy(name, start, length);
    name[length] = '\0';
    return name;
}

static bool add_entry(LibraryCatalog* catalog, const char* path, LibraryOrigin origin) {
    // A path already present, letter case and slashes apart, is skipped, so the first origin found
    // wins.
    const int existing = find_library_entry(*catalog, path);
    if (existing >= 0) return false;
    // The array grows by one entry per added set; the entry is written only after its strings are
    // copied.
    LibraryEntry* grown =
        static_cast<LibraryEntry*>(realloc(catalog->entries, sizeof(LibraryEntry) * (catalog->count + 1)));
    if (!grown) return false;
    catalog->entries = grown;
    LibraryEntry entry = {path ? strdup(path) : nullptr, name_of(path), origin, 0};
    // On a failed copy the grown array is kept but the count is unchanged, so nothing half-made is
    // counted.
    if ((path && !entry.path) || !entry.name) {
        free(entry.path);
        free(entry.name);
        return false;
    }
    catalog->entries[catalog->count++] = entry;
    return true;
}

static const char* bare_name(const char* path) {
    const char* start = path;
    for (const char* at = path; *at; ++at) {
        if (*at == '\\' || *at == '/') start = at + 1;
    }
    return start;
}

static void add_folder(LibraryCatalog* catalog, const LibraryFolder& folder) {
    if (!folder.folder) return;
    // A place may be a single file; it is listed only when its bare name is a Main file name.
    if (!is_folder(folder.folder)) {
        if (is_main_file_name(bare_name(folder.folder))) add_entry(catalog, folder.folder, folder.origin);
        return;
    }
    SetList sets = list_playlist_sets(folder.folder);
    for (int index = 0; index < sets.count; ++index) add_entry(catalog, sets.paths[index], folder.origin);
    free_set_list(&sets);
}

// The built-in set first; then by name, letter case apart, and by path
// where names meet.
static int compare_entries(const void* a, const void* b) {
    const LibraryEntry& left = *static_cast<const LibraryEntry*>(a);
    const LibraryEntry& right = *static_cast<const LibraryEntry*>(b);
    // A null path sorts before any real path, keeping the built-in set first.
    if (!left.path || !right.path) return (left.path ? 1 : 0) - (right.path ? 1 : 0);
    for (size_t index = 0;; ++index) {
        const int l = tolower(static_cast<unsigned char>(left.name[index]));
        const int r = tolower(static_cast<unsigned char>(right.name[index]));
        if (l != r) return l - r;
        if (l == 0) break;
    }
    // Names equal apart from case are ordered case-sensitively, so "Disc" precedes "disc", and
    // identical names fall back to the path.
    const int by_name = strcmp(left.name, right.name);
    return by_name != 0 ? by_name : strcmp(left.path, right.path);
}

LibraryCatalog gather_library(const LibraryFolder* folders, int folder_count, const MonitorPlaying* playing,
                              int monitor_count) {
    LibraryCatalog catalog = {nullptr, 0};
    // The built-in set is added first, so it is present even when no place yields anything.
    add_entry(&catalog, nullptr, LibraryOrigin::BuiltIn);
    for (int index = 0; index < folder_count; ++index) add_folder(&catalog, folders[index]);
    for (int monitor = 0; monitor < monitor_count; ++monitor) {
        // A set playing from outside every place still appears, with origin Playing.
        if (!playing[monitor].nothing) add_entry(&catalog, playing[monitor].set, LibraryOrigin::Playing);
    }
    // Playing monitors are marked after sorting, because qsort moves the entries and would make
    // earlier indices stale.
    if (catalog.count > 1) qsort(catalog.entries, static_cast<size_t>(catalog.count), sizeof(LibraryEntry), compare_entries);
    // The mask is 32 bits wide, so only the first 32 monitors can be marked; monitor 2 sets bit 4.
    for (int monitor = 0; monitor < monitor_count && monitor < 32; ++monitor) {
        if (playing[monitor].nothing) continue;
        const int entry = find_library_entry(catalog, playing[monitor].set);
        if (entry >= 0) catalog.entries[entry].playing_monitors |= 1u << monitor;
    }
    return catalog;
}

void free_library(LibraryCatalog* catalog) {
    for (int index = 0; index < catalog->count; ++index) {
        free(catalog->entries[index].path);
        free(catalog->entries[index].name);
    }
    free(catalog->entries);
    *catalog = LibraryCatalog{nullptr, 0};
}

// The `length` bytes at `word` within `text`, letter case not mattering.
static bool contains_folded(const char* text, const char* word, size_t length) {
    if (!text) return false;
    for (const char* start = text; *start; ++start) {
        size_t matched = 0;
        // The bounds check on start[matched] stops at the end of the text, so a word longer than
        // the rest never matches.
        while (matched < length && start[matched] &&
               tolower(static_cast<unsigned char>(start[matched])) == tolower(static_cast<unsigned char>(word[matched]))) {
            ++matched;
        }
        if (matched == length) return true;
    }
    return false;
}

// Every space- or tab-separated word must occur in the name or the path; for example "wave dark"
// matches "C:\dark\waves.glsl".
bool library_entry_matches(const LibraryEntry& entry, const char* filter) {
    if (!filter) return true;
    const char* at = filter;
    for (;;) {
        while (*at == ' ' || *at == '\t') ++at;
        // An empty or all-blank filter matches every entry.
        if (!*at) return true;
        const char* word = at;
        while (*at && *at != ' ' && *at != '\t') ++at;
        const size_t length = static_cast<size_t>(at - word);
        if (!contains_folded(entry.name, word, length) && !contains_folded(entry.path, word, length)) return false;
    }
}

// The length of the folder part of `path`, without its separator; 0 when
// there is none.
static size_t folder_length(const char* path) {
    const char* name = bare_name(path);
    // For "C:\a\b.glsl" the folder is "C:\a", length 4.
    return name > path ? static_cast<size_t>(name - path - 1) : 0;
}

static bool same_folder_text(const char* a, size_t a_length, const char* b, size_t b_length) {
    while (a_length > 0 && (a[a_length - 1] == '\\' || a[a_length - 1] == '/')) --a_length;
    while (b_length > 0 && (b[b_length - 1] == '\\' || b[b_length - 1] == '/')) --b_length;
    if (a_length != b_length) return false;
    for (size_t index = 0; index < a_length; ++index) {
        if (folded(a[index]) != folded(b[index])) return false;
    }
    return true;
}

// For folder "C:\lib", "C:\lib\waves\waves.glsl" matches: its own folder "C:\lib\waves" (12
// characters) differs, but its parent "C:\lib" (6) is equal.
bool folder_reaches_set(const char* folder, const char* path) {
    if (!folder || !path) return false;
    const size_t own = folder_length(path);
    if (same_folder_text(path, own, folder, strlen(folder))) return true;
    // One folder further up: the set sits in a direct subfolder.
    const size_t parent = own > 0 ? folder_length(std::string(path, own).c_str()) : 0;
    return parent > 0 && same_folder_text(path, parent, folder, strlen(folder));
}

char* playlist_folder_for(const char* path, const LibraryFolder* folders, int folder_count) {
    if (!path) return nullptr;
    for (int index = 0; index < folder_count; ++index) {
        // The first place that reaches the set wins, as a malloc'd copy.
        if (folder_reaches_set(folders[index].folder, path)) return strdup(folders[index].folder);
    }
    // Otherwise the set's own folder is used; a bare file name yields null.
    const size_t length = folder_length(path);
    if (length == 0) return nullptr;
    char* folder = static_cast<char*>(malloc(length + 1));
    if (!folder) return nullptr;
    memcpy(folder, path, length);
    folder[length] = '\0';
    return folder;
}

bool library_entry_deletable(const LibraryEntry& entry) {
    // Examples and the built-in set cannot be deleted, and an entry with no path never can.
    return entry.path && entry.origin != LibraryOrigin::Example && entry.origin != LibraryOrigin::BuiltIn;
}
