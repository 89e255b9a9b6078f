/*
 * Keeps an INI-style settings text as an array of malloc'd lines, each stored without its line
 * end, so that edits preserve comments, blank lines and layout. Sections and keys are found by
 * scanning those lines and matched ignoring case; when a name appears twice, the first wins.
 * set_settings_value replaces, removes or inserts one key line, appending a heading when the
 * section is missing. settings_document_text joins the lines back with CRLF. An allocation failure
 * stops reading early or makes an edit return false.
 */
#include "player/settings_document.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

static bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Lengths are compared first, so "ab" against "abc" fails without reading past either text. Bytes
// are cast to unsigned char before tolower.
static bool equal_ignoring_case(const char* a, size_t a_length, const char* b) {
    if (strlen(b) != a_length) return false;
    for (size_t index = 0; index < a_length; ++index) {
        if (tolower(static_cast<unsigned char>(a[index])) != tolower(static_cast<unsigned char>(b[index]))) return false;
    }
    return true;
}

// Capacity doubles, starting at 16: wanting 17 lines with 16 gives 32. If realloc fails, the old
// array and capacity stay intact.
static bool grow(SettingsDocument* document, int wanted) {
    if (wanted <= document->capacity) return true;
    const int capacity = document->capacity ? document->capacity * 2 : 16;
    const int chosen = capacity < wanted ? wanted : capacity;
    char** lines = static_cast<char**>(realloc(document->lines, sizeof(char*) * static_cast<size_t>(chosen)));
    if (!lines) return false;
    document->lines = lines;
    document->capacity = chosen;
    return true;
}

static char* copy_of(const char* text, size_t length) {
    char* copy = static_cast<char*>(malloc(length + 1));
    if (!copy) return nullptr;
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Lines split at CR, LF or CRLF, and a CRLF counts as one line end. "a\r\nb" gives two lines,
// while "a\r\rb" gives three with an empty middle one. A final line end adds no empty line. If an
// allocation fails, the document keeps the lines read so far.
void read_settings_document(const char* text, SettingsDocument* document) {
    *document = SettingsDocument{nullptr, 0, 0};
    if (!text) return;
    const char* at = text;
    while (*at) {
        const char* end = at;
        while (*end && *end != '\r' && *end != '\n') ++end;
        char* line = copy_of(at, static_cast<size_t>(end - at));
        if (!line || !grow(document, document->count + 1)) {
            free(line);
            return;
        }
        document->lines[document->count++] = line;
        if (*end == '\r' && end[1] == '\n') ++end;
        at = *end ? end + 1 : end;
    }
}

// Leaves the document empty, so it can be read into again, and freeing it a second time frees
// nothing.
void free_settings_document(SettingsDocument* document) {
    for (int index = 0; index < document->count; ++index) free(document->lines[index]);
    free(document->lines);
    *document = SettingsDocument{nullptr, 0, 0};
}

struct Span {
    const char* begin;
    size_t length;
};

// Only spaces and tabs are trimmed.
static Span trimmed(const char* begin, const char* end) {
    while (begin < end && is_blank(*begin)) ++begin;
    while (end > begin && is_blank(end[-1])) --end;
    return Span{begin, static_cast<size_t>(end - begin)};
}

// "[name]": the name between the brackets. A path may hold a "]", so a
// line that ends with one closes there; otherwise the first one closes.
static bool section_of(const char* line, Span* name) {
    // For example, "[a]b]" names "a]b", while "[a] ; note" names "a", because that line closes at
    // its first bracket.
    const Span whole = trimmed(line, line + strlen(line));
    if (whole.length < 2 || whole.begin[0] != '[') return false;
    const char* close = whole.begin[whole.length - 1] == ']'
                            ? whole.begin + whole.length - 1
                            : static_cast<const char*>(memchr(whole.begin, ']', whole.length));
    if (!close) return false;
    *name = trimmed(whole.begin + 1, close);
    return true;
}

static bool is_comment(const char* line) {
    const Span whole = trimmed(line, line + strlen(line));
    return whole.length > 0 && (whole.begin[0] == ';' || whole.begin[0] == '#');
}

// "key=value": the key before the first '=', the value after it.
static bool key_of(const char* line, Span* key, Span* value) {
    // A comment line that holds "=" is not a key line, and neither is a line with an empty key
    // such as "=x".
    if (is_comment(line)) return false;
    const char* equals = strchr(line, '=');
    if (!equals) return false;
    *key = trimmed(line, equals);
    *value = trimmed(equals + 1, line + strlen(line));
    return key->length > 0;
}

// The line of the section's heading, or -1; the first of its name.
static int find_section(const SettingsDocument& document, const char* section) {
    for (int index = 0; index < document.count; ++index) {
        Span name;
        if (section_of(document.lines[index], &name) && equal_ignoring_case(name.begin, name.length, section)) {
            return index;
        }
    }
    return -1;
}

static int section_end(const SettingsDocument& document, int heading) {
    int index = heading + 1;
    Span name;
    while (index < document.count && !section_of(document.lines[index], &name)) ++index;
    return index;
}

static int find_key(const SettingsDocument& document, int heading, const char* key) {
    const int end = section_end(document, heading);
    for (int index = heading + 1; index < end; ++index) {
        Span found;
        Span value;
        if (key_of(document.lines[index], &found, &value) && equal_ignoring_case(found.begin, found.length, key)) {
            return index;
        }
    }
    return -1;
}

char* settings_value(const SettingsDocument& document, const char* section, const char* key) {
    const int heading = find_section(document, section);
    const int line = heading >= 0 ? find_key(document, heading, key) : -1;
    if (line < 0) return nullptr;
    Span found;
    Span value;
    // The result is not checked because find_key already matched this line as a key line.
    key_of(document.lines[line], &found, &value);
    // As the profile functions read it: one pair of quotes around the value
    // is no part of it.
    if (value.length >= 2 && value.begin[0] == '"' && value.begin[value.length - 1] == '"') {
        ++value.begin;
        value.length -= 2;
    }
    // For example, key="" gives an empty string, while a value with a single quote keeps it.
    return copy_of(value.begin, value.length);
}

static char* key_line(const char* key, const char* value) {
    const size_t key_length = strlen(key);
    const size_t value_length = strlen(value);
    // Two extra bytes: one for '=' and one for the terminator, which is copied along with the
    // value.
    char* line = static_cast<char*>(malloc(key_length + value_length + 2));
    if (!line) return nullptr;
    memcpy(line, key, key_length);
    line[key_length] = '=';
    memcpy(line + key_length + 1, value, value_length + 1);
    return line;
}

static bool insert_line(SettingsDocument* document, int at, char* line) {
    if (!line || !grow(document, document->count + 1)) {
        free(line);
        return false;
    }
    // Moves lines at..count-1 up by one; an insert at count appends.
    memmove(document->lines + at + 1, document->lines + at, sizeof(char*) * static_cast<size_t>(document->count - at));
    document->lines[at] = line;
    ++document->count;
    return true;
}

static void remove_line(SettingsDocument* document, int at) {
    free(document->lines[at]);
    memmove(document->lines + at, document->lines + at + 1, sizeof(char*) * static_cast<size_t>(document->count - at - 1));
    --document->count;
}

static bool is_blank_line(const char* line) { return trimmed(line, line + strlen(line)).length == 0; }

// After the section's last line that is not blank: the blank lines before
// the next heading stay where they separate it.
static int insertion_point(const SettingsDocument& document, int heading) {
    int end = section_end(document, heading);
    while (end > heading + 1 && is_blank_line(document.lines[end - 1])) --end;
    return end;
}

static char* section_line(const char* section) {
    const size_t length = strlen(section);
    // Three extra bytes: two brackets and the terminator.
    char* line = static_cast<char*>(malloc(length + 3));
    if (!line) return nullptr;
    line[0] = '[';
    memcpy(line + 1, section, length);
    line[length + 1] = ']';
    line[length + 2] = '\0';
    return line;
}

// A line end would end the line early; a key with "=" in it, or one that
// starts as a comment or a heading does, would be read back as another.
static bool fits_on_a_line(const char* section, const char* key, const char* value) {
    // A null value passes, because it means removal.
    if (strpbrk(section, "\r\n") || strpbrk(key, "\r\n=") || !key[0] || strchr(";#[", key[0])) return false;
    return !value || !strpbrk(value, "\r\n");
}

bool set_settings_value(SettingsDocument* document, const char* section, const char* key, const char* value) {
    if (!fits_on_a_line(section, key, value)) return false;
    int heading = find_section(*document, section);
    const int line = heading >= 0 ? find_key(*document, heading, key) : -1;
    // Removing a key that is absent, or from a missing section, still returns true and changes
    // nothing.
    if (!value) {
        if (line >= 0) remove_line(document, line);
        return true;
    }
    char* written = key_line(key, value);
    if (!written) return false;
    if (line >= 0) {
        // The old line is written over as key=value with the caller's spelling of the key, so any
        // spacing or quotes it had are lost.
        free(document->lines[line]);
        document->lines[line] = written;
        return true;
    }
    // A missing section gets its heading appended at the end; insertion_point then places the key
    // straight after it.
    if (heading < 0) {
        if (!insert_line(document, document->count, section_line(section))) {
            // written is freed here because insert_line frees only the line it was given.
            free(written);
            return false;
        }
        heading = document->count - 1;
    }
    return insert_line(document, insertion_point(*document, heading), written);
}

void each_settings_key(const SettingsDocument& document, const char* section, SettingsKeyTaker take, void* user) {
    const int heading = find_section(document, section);
    if (heading < 0) return;
    const int end = section_end(document, heading);
    for (int index = heading + 1; index < end; ++index) {
        Span key;
        Span value;
        if (!key_of(document.lines[index], &key, &value)) continue;
        char* key_text = copy_of(key.begin, key.length);
        // A key repeated later in the section is passed only once, with its first value, because
        // find_key returns the first match. Values are passed as written, with quotes kept, unlike
        // settings_value.
        if (key_text && find_key(document, heading, key_text) == index) {
            char* value_text = copy_of(value.begin, value.length);
            // Both texts are freed when take returns, so a taker that needs them later must copy
            // them.
            if (value_text) take(key_text, value_text, user);
            free(value_text);
        }
        free(key_text);
    }
}

void each_settings_section(const SettingsDocument& document, SettingsSectionTaker take, void* user) {
    for (int index = 0; index < document.count; ++index) {
        Span name;
        if (!section_of(document.lines[index], &name)) continue;
        char* text = copy_of(name.begin, name.length);
        // A section heading that appears twice is reported once, at its first line.
        if (text && find_section(document, text) == index) take(text, user);
        free(text);
    }
}

char* settings_document_text(const SettingsDocument& document) {
    size_t size = 1;
    // Each line needs its length plus two bytes for CRLF, and the initial 1 holds the terminator,
    // so an empty document gives an empty string.
    for (int index = 0; index < document.count; ++index) size += strlen(document.lines[index]) + 2;
    char* text = static_cast<char*>(malloc(size));
    if (!text) return nullptr;
    size_t at = 0;
    for (int index = 0; index < document.count; ++index) {
        const size_t length = strlen(document.lines[index]);
        memcpy(text + at, document.lines[index], length);
        at += length;
        text[at++] = '\r';
        text[at++] = '\n';
    }
    text[at] = '\0';
    return text;
}
