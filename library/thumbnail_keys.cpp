/*
 * Builds a 64-bit FNV-1a key from everything a ThumbnailSubject holds, and turns it into a picture
 * file name and back. thumbnail_key mixes, in a fixed order, the format number, the folded path,
 * each file's stamp, the settings text with its terminator, the size and the moment in
 * milliseconds, so a change in any of them changes the key unless two keys collide.
 * thumbnail_file_name writes the key as sixteen hex digits, and thumbnail_key_from_file_name reads
 * back only that exact form.
 */
#include "library/thumbnail_keys.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// FNV-1a over 64 bits: spread well enough for a few thousand files, and the
// same on every machine.
static const uint64_t kOffsetBasis = 14695981039346656037ull;
static const uint64_t kPrime = 1099511628211ull;

static void mix_byte(uint64_t* hash, unsigned char byte) {
    *hash ^= byte;
    *hash *= kPrime;
}

static void mix_bytes(uint64_t* hash, const void* bytes, size_t size) {
    const unsigned char* at = static_cast<const unsigned char*>(bytes);
    for (size_t index = 0; index < size; ++index) mix_byte(hash, at[index]);
}

// Eight bytes, lowest first, so the key does not depend on the machine's byte order.
static void mix_number(uint64_t* hash, uint64_t number) {
    for (int shift = 0; shift < 64; shift += 8) mix_byte(hash, static_cast<unsigned char>(number >> shift));
}

// A path as Windows compares it, ended so "ab" + "c" differs from "a" + "bc".
static void mix_path(uint64_t* hash, const char* path) {
    if (!path) {
        // A null path, the built-in set, mixes a fixed text in place of a path.
        mix_bytes(hash, "(built-in)", 10);
    } else {
        for (const char* at = path; *at; ++at) {
            // Case is folded and "/" becomes "\\", so "C:/Sets/A.glsl" and "c:\\sets\\a.glsl" give
            // the same key.
            const char c = *at == '/' ? '\\' : static_cast<char>(tolower(static_cast<unsigned char>(*at)));
            mix_byte(hash, static_cast<unsigned char>(c));
        }
    }
    mix_byte(hash, 0);
}

uint64_t thumbnail_key(const ThumbnailSubject& subject) {
    uint64_t hash = kOffsetBasis;
    mix_number(&hash, kThumbnailFormat);
    mix_path(&hash, subject.path);
    for (int index = 0; index < subject.file_count; ++index) {
        const FileStamp& file = subject.files[index];
        mix_number(&hash, file.exists ? 1 : 0);
        mix_number(&hash, file.size);
        mix_number(&hash, static_cast<uint64_t>(file.write_time));
    }
    const char* values = subject.values_text ? subject.values_text : "";
    // strlen + 1 mixes the terminator too, ending the text as mix_path's 0 does.
    mix_bytes(&hash, values, strlen(values) + 1);
    mix_number(&hash, static_cast<uint64_t>(subject.width));
    mix_number(&hash, static_cast<uint64_t>(subject.height));
    // Milliseconds: the same moment however it was reckoned.
    mix_number(&hash, static_cast<uint64_t>(subject.seconds * 1000.0 + 0.5));
    return hash;
}

ThumbnailFileName thumbnail_file_name(uint64_t key) {
    ThumbnailFileName name;
    // %016llx pads to sixteen lowercase digits, so every name is 20 characters plus its
    // terminator, within the 24-byte array.
    snprintf(name.text, sizeof name.text, "%016llx.png", static_cast<unsigned long long>(key));
    return name;
}

bool thumbnail_key_from_file_name(const char* name, uint64_t* key) {
    // Uppercase hex digits are refused, as thumbnail_file_name never writes them.
    if (!name || strlen(name) != 20 || strcmp(name + 16, ".png") != 0) return false;
    uint64_t value = 0;
    for (int index = 0; index < 16; ++index) {
        const char c = name[index];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return false;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    *key = value;
    return true;
}
