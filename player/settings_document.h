#pragma once
// lumenfold.ini as the player keeps it: its lines as they were written, so
// a person's comments, blank lines, order and keys the player does not know
// outlive every write. Sections and keys compare without letter case, as
// Windows' profile functions compare them; a key repeated in its section,
// or a section repeated, is read where it first comes.

struct SettingsDocument {
    char** lines;  // each malloc'd, without its line end
    int count;
    int capacity;
};

// `text` is UTF-8 with any line ends; a document of no text is empty.
void read_settings_document(const char* text, SettingsDocument* document);
void free_settings_document(SettingsDocument* document);

// The value without blanks around it, malloc'd; null when the section or
// the key is missing.
char* settings_value(const SettingsDocument& document, const char* section, const char* key);

// Writes `key=value` where the key was, or at the end of its section (made
// at the document's end when missing). A null value removes the key. False
// only when no memory was left; the document is then as it was.
bool set_settings_value(SettingsDocument* document, const char* section, const char* key, const char* value);

// Every key of the section as it first comes, with its value (without blanks
// around it), in the document's order.
typedef void (*SettingsKeyTaker)(const char* key, const char* value, void* user);
void each_settings_key(const SettingsDocument& document, const char* section, SettingsKeyTaker take, void* user);

// Every section's name as written, once each, in the document's order.
typedef void (*SettingsSectionTaker)(const char* section, void* user);
void each_settings_section(const SettingsDocument& document, SettingsSectionTaker take, void* user);

// The whole document with CR LF line ends, malloc'd; null without memory.
char* settings_document_text(const SettingsDocument& document);
