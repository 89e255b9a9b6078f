#pragma once
// What a text or a file brought into the Library becomes. A shader site's
// export or a GLSL text with mainImage is written into the library folder
// as a set of its own ("waves/waves.glsl"), under the first free name; a
// `.glsl` file or a folder from outside the Library's folders is added where
// it is; anything else writes nothing, and one line for the window says why.

#include <cstddef>
#include <string>

#include "desktop/platform_services.h"
#include "library/library_catalog.h"

struct BroughtIn {
    bool written;           // a set was written into the library folder
    std::string main_path;  // its Main file, when written
    std::string message;    // the window's one line
};

// `fallback_name` names a set whose text names nothing (a dropped export's
// file name); without one the set is named by `now`.
BroughtIn bring_in_text(const char* text, size_t length, const char* library_folder, const LocalDateTime& now,
                        const char* fallback_name);

enum class DropKind {
    ImportExport,  // a .json file: read and brought in as its text
    AddSet,        // a set's Main file from outside the Library's folders
    AddFolder,     // a folder the Library's folders do not reach
    AlreadyThere,  // a set or folder the Library shows already
    Refused,
};

struct DropVerdict {
    DropKind kind;
    const char* refusal;  // Refused: why, a constant text
};

// `folders` are the folders the Library shows (the library folder, the
// examples, the added ones).
DropVerdict what_a_drop_is(const char* path, bool is_folder, const LibraryFolder* folders, int folder_count);

// "waves" of "C:\\x\\waves.json": a file's name without its extension.
std::string file_stem(const char* path);
