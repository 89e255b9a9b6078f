#pragma once
// What the bytes of lumenfold.ini are, before the player writes to it: the
// system's profile functions keep a path outside the code page only in a
// file that starts with a UTF-16LE byte order mark, so any other file is
// turned into one first, and only when that keeps every key.

#include <cstddef>
#include <cstdint>

// Above this many characters (bytes, or UTF-16 units) after its mark the
// file is no settings file the player wrote or a person would: it is
// neither read nor written, since the profile functions read and rewrite
// the whole file on the loop's thread at every write. What the player
// writes stays below it even with paths of Windows' longest, 32,767
// characters, for the sets and playlist positions of eight monitors.
// Counted in characters, a file does not grow past it by its conversion to
// UTF-16.
constexpr uint64_t kLongestSettingsText = 1024 * 1024;
// Enough of the file to tell its mark.
constexpr size_t kSettingsMarkBytes = 3;

// From the file's size and its first bytes (`count` of them, fewer only in
// a shorter file).
bool settings_file_too_large(uint64_t size, const unsigned char* first_bytes, size_t count);

enum class SettingsEncoding {
    Utf16Le,   // with its mark: written as it is
    Utf16Be,   // with its mark
    Utf8,      // with or without a mark
    CodePage,  // the system's ANSI code page
    Unknown,   // nothing the player can turn into UTF-16 without losing keys
};

struct SettingsFileForm {
    SettingsEncoding encoding;
    size_t text_start;            // after the byte order mark
    const char* unknown_because;  // for Unknown: why, to finish a log line
};

SettingsFileForm settings_file_form(const unsigned char* bytes, size_t size);

// The UTF-16LE units of a UTF-16BE text, in place: `size` bytes from the mark on.
void swap_utf16_bytes(unsigned char* bytes, size_t size);
