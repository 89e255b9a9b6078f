#pragma once
// What a text brought into the Library is (pasted, or a dropped file's), and
// the name of the set it becomes. A shader site's JSON export is read as
// lumenfold-import reads it; a GLSL text with mainImage becomes a set of one
// pass; anything else writes nothing.

#include <cstddef>

enum class PastedKind {
    ShaderExport,  // becomes a set as the importer writes it
    SinglePass,    // a text with mainImage: a Main file of its own
    Neither,
};

struct PastedText {
    PastedKind kind;
    // Why it is neither, for the window's one line (a constant text).
    const char* refusal;
};

// `length` bytes at `text`, which need not be terminated.
PastedText classify_pasted_text(const char* text, size_t length);

// The most bytes of a name taken from a text; a longer one is cut at a
// character's end.
constexpr size_t kLongestSetName = 48;

// A name for a file and its folder, taken from the text's first comment (a
// "// ..." line or a "/* ... */" block before any code) or, for an export,
// its info's name; empty when there is none. What Windows cannot hold in a
// file name goes: characters it forbids, dots (a "disc.a" would make the
// set's Main a companion), blanks at either end, and names it reserves
// ("con", "nul", "com1" ...).
struct SetName {
    char text[kLongestSetName + 1];
};
SetName name_from_pasted_text(const char* text, size_t length, PastedKind kind);

// "pasted 2026-12-13 061530", for a text that names nothing.
SetName name_from_time(int year, int month_from_1, int day, int hour, int minute, int second);

// The first of "name", "name (2)", "name (3)" ... that `taken` says is free.
typedef bool (*NameTaken)(const char* name, void* user);
SetName first_free_name(const SetName& name, NameTaken taken, void* user);
