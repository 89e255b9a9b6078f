#pragma once
// The Library's pictures are kept on disk, one file a picture, named by a
// key of everything that decides what the picture shows: the set's path, its
// files as they are now, the values of its settings, the picture's size and
// the moment it shows. A set saved, a setting changed or a new tile size
// makes a new key, so a kept picture is never a stale one; a picture whose
// key nobody asks for any more is an orphan, cleared out by age.

#include <cstdint>

#include "desktop/platform_services.h"
#include "shader/pass_set.h"

struct ThumbnailSubject {
    const char* path;  // null: the built-in set
    // Main and its companions, as read_pass_set_stamps reads them.
    const FileStamp* files;
    int file_count;
    // The set's saved settings as the settings file writes them ("" for none).
    const char* values_text;
    int width;
    int height;
    double seconds;
};

// Bumped whenever the renderer would draw the same subject differently.
constexpr uint32_t kThumbnailFormat = 1;

uint64_t thumbnail_key(const ThumbnailSubject& subject);

// "0123456789abcdef.png": sixteen lowercase hex digits of the key.
struct ThumbnailFileName {
    char text[24];
};
ThumbnailFileName thumbnail_file_name(uint64_t key);
// The key in a name thumbnail_file_name wrote; false for any other name.
bool thumbnail_key_from_file_name(const char* name, uint64_t* key);
