#pragma once
// The Library's pictures, one at a time: each is the set itself, rendered
// by lumenfold-render (the player's own engine) in a process of its own
// that can be ended whatever the set does, and kept in the cache folder
// under the key of everything that decides it (library/thumbnail_keys.h).
// A set that does not build keeps its first compiler error there instead,
// and one whose picture took longer than the limit a mark of it, so neither
// is rendered again until one of its files or values changes.
// Nothing here touches the player's state: it runs on a thread of the
// Library's.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "player/settings_store.h"
#include "shader/parameter_directives.h"

struct ThumbnailPlace {
    const char* cache_folder;  // UTF-8, there already
    const char* render_tool;   // the full path of lumenfold-render
    int limit_ms;              // how long a picture may take to render
    double seconds;            // the moment it shows, in seconds of iTime
    int frames_per_second;     // the steps the render takes up to it
};

// What the Library asks a picture of.
struct ThumbnailOrder {
    const char* path;         // the set's Main file; null: the built-in set
    const char* values_text;  // its section of the settings, "name=value" lines
    int width;
    int height;
    // The key of the picture the tile shows now (0: none): the same key
    // again comes back as Unchanged, without reading the picture.
    uint64_t shown_key = 0;
};

enum class ThumbnailOutcome {
    Picture,
    Unchanged,    // the tile's picture is still the right one
    Broken,       // the set does not build: `message` is its first error
    TooSlow,      // not done within the limit: a placeholder, kept as such
    NotRendered,  // no tool, a tool that failed, a picture that cannot be read
};

struct ThumbnailPicture {
    ThumbnailOutcome outcome;
    uint64_t key;
    bool rendered;  // false: kept from before
    double ms;      // the render's time, when rendered
    int width;
    int height;
    // Picture: malloc'd rows of blue, green, red and 255, the top row first,
    // as a top-down DIB section takes them.
    unsigned char* pixels;
    char* message;  // malloc'd; why it is Broken or NotRendered
};

// `stop` (may be null) is looked at while the tool runs: once it holds, the
// tool is ended and NotRendered comes back at once.
ThumbnailPicture produce_thumbnail(const ThumbnailPlace& place, const ThumbnailOrder& order,
                                   const std::atomic<bool>* stop);
void free_thumbnail_picture(ThumbnailPicture* picture);

// The set's section as "name=value" lines in the file's order: what its
// pictures are rendered with. For `path` null the built-in set's.
std::string thumbnail_values_text(const SettingsStore& store, const char* path);

// The tool's arguments for one picture into `output_path`: the set's path,
// the size, the moment and the values of the settings `declared` holds and
// of the player's own two (time_scale, mouse); values of settings the set no
// longer declares stay out, as the player leaves them out.
std::vector<std::string> thumbnail_tool_arguments(const ThumbnailPlace& place, const ThumbnailOrder& order,
                                                  const ParameterList& declared, const char* output_path);

// The first line of the tool's output that says a compile failed, without
// blanks around it; "" when none does.
std::string first_compiler_error(const char* output);
