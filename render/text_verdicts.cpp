#include "render/text_verdicts.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/file_access.h"
#include "base/log.h"

// The oldest key of a full ring gives way to the newest.
struct KeyRing {
    uint64_t* keys;
    int capacity;
    int count;
    int next;
};

static std::mutex verdicts_lock;
static uint64_t ending_keys[kTextsKnownToEnd];
static uint64_t never_ending_keys[kTextsKnownNeverToEnd];
static KeyRing ending = {ending_keys, kTextsKnownToEnd, 0, 0};
static KeyRing never_ending = {never_ending_keys, kTextsKnownNeverToEnd, 0, 0};
static char* kept_path = nullptr;
static char kept_driver_line[1024];
static int kept_lines = 0;

static const char kFileHeading[] = "lumenfold texts whose compile ends 1";

static uint64_t mix_bytes(uint64_t hash, const void* bytes, size_t count) {
    const unsigned char* at = static_cast<const unsigned char*>(bytes);
    for (size_t index = 0; index < count; ++index) {
        hash ^= at[index];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

uint64_t pass_texts_key(const PreparedPassSet& prepared) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int pass = 0; pass < kPassCount; ++pass) {
        const char* text = prepared.assembled_texts[pass];
        // The place and the length keep texts from running into each other.
        const uint64_t length = text ? strlen(text) : UINT64_MAX;
        hash = mix_bytes(hash, &pass, sizeof pass);
        hash = mix_bytes(hash, &length, sizeof length);
        if (text) hash = mix_bytes(hash, text, length);
    }
    return hash;
}

static bool ring_holds(const KeyRing& ring, uint64_t key) {
    for (int index = 0; index < ring.count; ++index) {
        if (ring.keys[index] == key) return true;
    }
    return false;
}

static void ring_add(KeyRing* ring, uint64_t key) {
    if (ring_holds(*ring, key)) return;
    ring->keys[ring->next] = key;
    ring->next = (ring->next + 1) % ring->capacity;
    if (ring->count < ring->capacity) ++ring->count;
}

TextVerdict text_verdict(uint64_t key) {
    const std::lock_guard<std::mutex> lock(verdicts_lock);
    if (ring_holds(never_ending, key)) return TextVerdict::NeverEnds;
    if (ring_holds(ending, key)) return TextVerdict::Ends;
    return TextVerdict::Unknown;
}

static void write_key_line(FILE* file, uint64_t key) { fprintf(file, "%016" PRIx64 "\n", key); }

static bool write_kept_file() {
    FILE* file = open_file(kept_path, "wb");
    if (!file) return false;
    fprintf(file, "%s\n%s\n", kFileHeading, kept_driver_line);
    // Oldest first, as the appends go on.
    for (int index = 0; index < ending.count; ++index) {
        write_key_line(file, ending.keys[(ending.next + ending.capacity - ending.count + index) % ending.capacity]);
    }
    kept_lines = ending.count;
    return fclose(file) == 0;
}

// Appends, so that a player that is ended keeps what it learned; a file
// grown past twice the memory is written anew from it.
static void keep_on_disk(uint64_t key) {
    if (!kept_path) return;
    if (kept_lines >= 2 * kTextsKnownToEnd) {
        write_kept_file();
        return;
    }
    FILE* file = open_file(kept_path, "ab");
    if (!file) return;
    write_key_line(file, key);
    fclose(file);
    ++kept_lines;
}

void remember_text_verdict(uint64_t key, TextVerdict verdict) {
    const std::lock_guard<std::mutex> lock(verdicts_lock);
    if (verdict == TextVerdict::NeverEnds) ring_add(&never_ending, key);
    if (verdict != TextVerdict::Ends || ring_holds(ending, key)) return;
    ring_add(&ending, key);
    keep_on_disk(key);
}

static void cut_line_end(char* line) { line[strcspn(line, "\r\n")] = '\0'; }

static bool parse_key(const char* line, uint64_t* key) {
    if (strlen(line) != 16 || strspn(line, "0123456789abcdef") != 16) return false;
    *key = strtoull(line, nullptr, 16);
    return true;
}

// Adds the keys of the kept file when it was written for this driver;
// returns how many lines of keys it held, or -1 when it is another
// driver's, another kind of file or none.
static int read_kept_file() {
    FILE* file = open_file(kept_path, "rb");
    if (!file) return -1;
    char line[sizeof kept_driver_line + 8];
    int lines = -1;
    if (fgets(line, sizeof line, file)) {
        cut_line_end(line);
        if (strcmp(line, kFileHeading) == 0 && fgets(line, sizeof line, file)) {
            cut_line_end(line);
            if (strcmp(line, kept_driver_line) == 0) lines = 0;
        }
    }
    while (lines >= 0 && fgets(line, sizeof line, file)) {
        cut_line_end(line);
        uint64_t key = 0;
        // A line cut short by a player that was ended mid-write is no key.
        if (parse_key(line, &key)) ring_add(&ending, key);
        ++lines;
    }
    fclose(file);
    return lines;
}

bool keep_text_verdicts_in(const char* path, const char* driver) {
    const std::lock_guard<std::mutex> lock(verdicts_lock);
    free(kept_path);
    kept_path = strdup(path);
    if (!kept_path) return false;
    snprintf(kept_driver_line, sizeof kept_driver_line, "driver %s", driver ? driver : "");
    cut_line_end(kept_driver_line);
    const int lines = read_kept_file();
    if (lines >= 0 && lines < 2 * kTextsKnownToEnd) {
        kept_lines = lines;
        return true;
    }
    if (write_kept_file()) return true;
    log_message("compile checks: %s cannot be written; what this start learns is kept until it ends",
                outside_text(path).text);
    free(kept_path);
    kept_path = nullptr;
    return false;
}
