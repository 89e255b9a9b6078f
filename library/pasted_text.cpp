/*
 * Decides what a text brought into the Library is and what its set is called. classify_pasted_text
 * sorts a text into a shader export (JSON that parses and imports), a single GLSL pass (a
 * whole-word mainImage followed by a parenthesis) or neither, and gives a constant reason for the
 * last. name_from_pasted_text takes words from an export's info name or from the text's first
 * comment and passes them through as_set_name. as_set_name drops what a Windows file name cannot
 * hold, joins blanks, cuts the result to kLongestSetName bytes and refuses reserved names.
 * name_from_time gives a name when there is none, and first_free_name numbers a name that is
 * taken.
 */
#include "library/pasted_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "import_tool/json_reader.h"
#include "import_tool/shader_export.h"

// The same six characters isspace takes in the C locale, tested directly so no byte above 0x7F
// reaches a ctype call.
static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
static bool is_word_character(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Returns the first index at or after `at` that is not blank, or `length` when only blanks remain;
// an `at` already past the end comes back unchanged.
static size_t skip_blanks(const char* text, size_t length, size_t at) {
    while (at < length && is_blank(text[at])) ++at;
    return at;
}

// "mainImage" as a whole word with a "(" after it, as a definition has.
static bool has_main_image(const char* text, size_t length) {
    static const char kWord[] = "mainImage";
    const size_t word = sizeof kWord - 1;
    // at + word <= length keeps memcmp inside the text, so a text shorter than the word never
    // matches.
    for (size_t at = 0; at + word <= length; ++at) {
        if (memcmp(text + at, kWord, word) != 0) continue;
        // A word character just before the match means a longer identifier, such as
        // "my_mainImage", which is passed over.
        if (at > 0 && is_word_character(text[at - 1])) continue;
        // Blanks may stand between the word and the parenthesis, so "mainImage (" counts;
        // "mainImageX(" does not, because the byte after any blanks must be "(".
        const size_t after = skip_blanks(text, length, at + word);
        if (after < length && text[after] == '(') return true;
    }
    return false;
}

// True only when the text parses as JSON and import_shader_export returns no refusal; the passes
// it imports are discarded here, since only whether they can be read matters.
static bool parse_export(const char* text, size_t length, JsonValue* root) {
    JsonError error;
    if (!parse_json(text, length, root, &error)) return false;
    ImportedPassSet set;
    return import_shader_export(*root, &set) == nullptr;
}

PastedText classify_pasted_text(const char* text, size_t length) {
    // A null or empty text is refused before any scan.
    if (!text || length == 0) return PastedText{PastedKind::Neither, "the clipboard holds no text"};
    // A zero byte anywhere, even after valid code, makes the text neither.
    if (memchr(text, '\0', length)) return PastedText{PastedKind::Neither, "the text is no shader: it holds a zero byte"};
    const size_t start = skip_blanks(text, length, 0);
    // Only the first non-blank character chooses the JSON path: a text starting with "{" or "[" is
    // never searched for mainImage, so JSON that fails to import is refused rather than tried as
    // GLSL.
    if (start < length && (text[start] == '{' || text[start] == '[')) {
        JsonValue root;
        if (parse_export(text, length, &root)) return PastedText{PastedKind::ShaderExport, nullptr};
        return PastedText{PastedKind::Neither, "the text is JSON but no shader export that can be read"};
    }
    if (has_main_image(text, length)) return PastedText{PastedKind::SinglePass, nullptr};
    return PastedText{PastedKind::Neither, "the text is neither a shader export nor GLSL with mainImage"};
}

// The first comment's first line with words in it, before any code.
static std::string first_comment(const char* text, size_t length) {
    size_t at = skip_blanks(text, length, 0);
    // Each turn of the loop reads one leading comment; code, or a lone "/", ends the search with
    // an empty result. For "// \n// Waves\n" the first comment has no word, so the loop moves on
    // and returns " Waves".
    while (at + 1 < length && text[at] == '/' && (text[at + 1] == '/' || text[at + 1] == '*')) {
        const bool block = text[at + 1] == '*';
        at += 2;
        const size_t end_of_comment = [&] {
            if (!block) {
                const void* line_end = memchr(text + at, '\n', length - at);
                return line_end ? static_cast<size_t>(static_cast<const char*>(line_end) - text) : length;
            }
            for (size_t close = at; close + 1 < length; ++close) {
                if (text[close] == '*' && text[close + 1] == '/') return close;
            }
            return length;
        }();
        // A block's lines one by one: the first with a word in it names.
        size_t line = at;
        // A line such as " * " or "=====" holds no letter, digit or byte of 0x80 and above, so it
        // is passed over; the first line that does is returned whole, blanks and stars included,
        // for as_set_name to tidy.
        while (line < end_of_comment) {
            size_t line_end = line;
            while (line_end < end_of_comment && text[line_end] != '\n') ++line_end;
            std::string words(text + line, line_end - line);
            for (char c : words) {
                if (isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) return words;
            }
            line = line_end + 1;
        }
        at = skip_blanks(text, length, end_of_comment + (block ? 2 : 0));
    }
    return std::string();
}

// Reads the name from a bare shader, from the first item of an array, or from either of these
// wrapped in a "Shader" member; any missing step gives an empty name.
static std::string export_name(const char* text, size_t length) {
    JsonValue root;
    JsonError error;
    if (!parse_json(text, length, &root, &error)) return std::string();
    const JsonValue* shader = &root;
    if (root.kind == JsonKind::Array && !root.items.empty()) shader = &root.items[0];
    if (const JsonValue* inner = json_member(*shader, "Shader")) shader = inner;
    const JsonValue* info = json_member(*shader, "info");
    const std::string* name = info ? json_text(json_member(*info, "name")) : nullptr;
    return name ? *name : std::string();
}

// Characters no Windows file name holds, and the dot, which would make
// "disc.a" a companion.
static bool forbidden_in_name(unsigned char c) { return c < 0x20 || strchr("<>:\"/\\|?*.", c) != nullptr; }

// Compared case-folded, so "CON", "Nul" and "com7" are caught, while "com0", "com10" and "console"
// are not.
static bool reserved_by_windows(const std::string& name) {
    static const char* const kReserved[] = {"con", "prn", "aux", "nul"};
    std::string lower;
    for (char c : name) lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    for (const char* reserved : kReserved) {
        if (lower == reserved) return true;
    }
    return lower.size() == 4 && (lower.compare(0, 3, "com") == 0 || lower.compare(0, 3, "lpt") == 0) &&
           lower[3] >= '1' && lower[3] <= '9';
}

// Cut at `limit` bytes, never inside a UTF-8 character.
static void cut_to_fit(std::string* name, size_t limit = kLongestSetName) {
    if (name->size() <= limit) return;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>((*name)[end]) & 0xC0) == 0x80) --end;
    name->resize(end);
}

static void trim_blanks(std::string* name) {
    while (!name->empty() && is_blank(name->back())) name->pop_back();
    size_t start = 0;
    while (start < name->size() && is_blank((*name)[start])) ++start;
    name->erase(0, start);
}

static SetName as_set_name(const std::string& words) {
    std::string name;
    bool gap = false;
    for (char c : words) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Every run of forbidden characters and blanks becomes one space, and none is put at the
        // start or the end: "  my.wave//demo " gives "my wave demo".
        if (forbidden_in_name(byte) || is_blank(c)) {
            gap = !name.empty();
            continue;
        }
        if (gap) name += ' ';
        gap = false;
        name += c;
    }
    cut_to_fit(&name);
    // A blank can only end the name here when cut_to_fit cut just after a joining space.
    trim_blanks(&name);
    SetName set_name = {};
    // A reserved name gives an empty SetName, as an empty text does, so the caller's fallback
    // applies.
    if (reserved_by_windows(name)) return set_name;
    // snprintf stops at the array's size; cut_to_fit has already kept the name within
    // kLongestSetName bytes.
    snprintf(set_name.text, sizeof set_name.text, "%s", name.c_str());
    return set_name;
}

SetName name_from_pasted_text(const char* text, size_t length, PastedKind kind) {
    if (!text) return SetName{};
    if (kind == PastedKind::ShaderExport) return as_set_name(export_name(text, length));
    // A SinglePass text, or any kind other than an export, is named by its first comment.
    return as_set_name(first_comment(text, length));
}

SetName name_from_time(int year, int month_from_1, int day, int hour, int minute, int second) {
    SetName name = {};
    // With a four-digit year the result is 24 characters, well within the array.
    snprintf(name.text, sizeof name.text, "pasted %04d-%02d-%02d %02d%02d%02d", year, month_from_1, day, hour, minute,
             second);
    return name;
}

SetName first_free_name(const SetName& name, NameTaken taken, void* user) {
    if (!taken(name.text, user)) return name;
    // Tries " (2)" up to " (9999)"; when all of them are taken, the given name comes back
    // unchanged.
    for (int number = 2; number < 10000; ++number) {
        char suffix[16];
        snprintf(suffix, sizeof suffix, " (%d)", number);
        std::string base = name.text;
        // The suffix fits whatever the name: it is cut to make room.
        cut_to_fit(&base, kLongestSetName - strlen(suffix));
        SetName candidate = {};
        snprintf(candidate.text, sizeof candidate.text, "%s%s", base.c_str(), suffix);
        if (!taken(candidate.text, user)) return candidate;
    }
    return name;
}
