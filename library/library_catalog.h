#pragma once
// What the Library holds: every pass set of the built-in set, the examples
// beside the program, the user's library folder, the folders the user added
// and whatever a monitor plays now, each once, sorted by name as a person
// reads names. Folders are searched as a playlist's folder is: the Main
// files in it and in its direct subfolders.

enum class LibraryOrigin {
    BuiltIn,
    Example,      // installed with the program: never deleted from the Library
    UserLibrary,  // Documents\Lumenfold, where imports and pastes land
    AddedFolder,
    Playing,      // played from somewhere none of the folders reach
};

struct LibraryEntry {
    char* path;  // owned, UTF-8; null: the built-in set
    char* name;  // owned; the Main file's name without ".glsl"
    LibraryOrigin origin;
    // Bit n - 1 for monitor n that plays it, as the tray numbers monitors.
    unsigned playing_monitors;
};

struct LibraryCatalog {
    LibraryEntry* entries;  // malloc'd
    int count;
};

// A folder, or a set's Main file added on its own (a set dropped on the
// window from outside the Library's folders): that one set.
struct LibraryFolder {
    const char* folder;  // UTF-8; null is skipped
    LibraryOrigin origin;
};

// `playing[n - 1]` is what monitor n shows now (a playlist's monitor: the
// set of its turn). A set is found once however many folders reach it; the
// first folder that does gives its origin.
struct MonitorPlaying {
    const char* set;  // null: the built-in set
    bool nothing = false;  // the monitor shows no set (the primary alone plays)
};
LibraryCatalog gather_library(const LibraryFolder* folders, int folder_count, const MonitorPlaying* playing,
                              int monitor_count);
void free_library(LibraryCatalog* catalog);

// The filter box: every word of `filter` appears in the name or the path,
// letter case not mattering; an empty filter matches all.
bool library_entry_matches(const LibraryEntry& entry, const char* filter);

// The built-in set and the examples stay; a set of the user's may go.
bool library_entry_deletable(const LibraryEntry& entry);

// Paths as Windows compares them: letter case and the kind of slash do not
// count.
bool same_set_path(const char* a, const char* b);

// The index of the entry for `path` (null: the built-in set), or -1.
int find_library_entry(const LibraryCatalog& catalog, const char* path);

// Whether `folder` reaches `path` as a playlist of it would: the Main file
// in it or in one of its direct subfolders.
bool folder_reaches_set(const char* folder, const char* path);

// The folder "Play folder as playlist" plays for `path`: the first of
// `folders` that reaches it (the whole library folder, say, not the
// subfolder a set of its own sits in), else the folder the Main file is in.
// Malloc'd; null for the built-in set.
char* playlist_folder_for(const char* path, const LibraryFolder* folders, int folder_count);
