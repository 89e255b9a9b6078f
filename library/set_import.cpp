/*
 * Turns a pasted or dropped text into a set written in the library folder, and judges what a
 * dropped path is. bring_in_text classifies the text, imports it as one pass or as an export,
 * makes the library folder, picks a free name through name_for and first_free_name, and has
 * write_pass_set_folder write the set. Each refusal is logged and returned as the window's one
 * line. what_a_drop_is decides from a path's extension, its file name and the Library's folders
 * whether a drop is imported, added, already shown or refused.
 */
#include "library/set_import.h"

#include <cctype>
#include <cstring>

#include "base/file_access.h"
#include "base/folder_listing.h"
#include "base/log.h"
#include "import_tool/json_reader.h"
#include "import_tool/pass_set_writing.h"
#include "import_tool/shader_export.h"
#include "library/pasted_text.h"
#include "player/playlist.h"

// A folder written with backslashes is joined with a backslash, any other with a slash.
static char separator_of(const char* folder) { return strchr(folder, '\\') ? '\\' : '/'; }

static std::string joined(const char* folder, const std::string& name) {
    std::string path = folder;
    // No separator is added to an empty folder or to one that already ends in either separator.
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += separator_of(folder);
    return path + name;
}

struct NameSearch {
    const char* library_folder;
};

// A name is taken by a folder or a set's file of that name in the library
// folder: either would meet the new set there.
static bool name_taken(const char* name, void* user) {
    const NameSearch* search = static_cast<const NameSearch*>(user);
    // Both "waves" and "waves.glsl" are checked, so a loose Main file takes a name as well as a
    // set folder does.
    return file_exists(joined(search->library_folder, name).c_str()) ||
           file_exists(joined(search->library_folder, std::string(name) + ".glsl").c_str());
}

std::string file_stem(const char* path) {
    const char* name = path;
    for (const char* at = path; *at; ++at) {
        if (*at == '/' || *at == '\\') name = at + 1;
    }
    const char* dot = strrchr(name, '.');
    // A dot at the name's start is no extension: ".profile" stays whole, "waves.json" gives
    // "waves", and only the last dot counts, so "a.b.json" gives "a.b".
    return dot && dot > name ? std::string(name, static_cast<size_t>(dot - name)) : std::string(name);
}

static SetName name_for(const char* text, size_t length, PastedKind kind, const LocalDateTime& now,
                        const char* fallback_name) {
    SetName name = name_from_pasted_text(text, length, kind);
    // A text whose comment or export gives no usable name tries the fallback name first, then the
    // time.
    if (name.text[0] == '\0' && fallback_name) {
        // The file's name, made fit for a folder as a comment's words are.
        const std::string comment = "// " + std::string(fallback_name) + "\n";
        name = name_from_pasted_text(comment.data(), comment.size(), PastedKind::SinglePass);
    }
    if (name.text[0] == '\0') {
        // now.month is counted from 0, so 1 is added for name_from_time's month_from_1.
        name = name_from_time(now.year, now.month + 1, now.day_of_month, now.hour, now.minute, now.second);
    }
    return name;
}

// A parse failure gets the same wording classify_pasted_text uses; an import refusal is passed on
// after a prefix.
static bool read_export(const char* text, size_t length, ImportedPassSet* set, std::string* problem) {
    JsonValue root;
    JsonError error = {};
    if (!parse_json(text, length, &root, &error)) {
        *problem = "the text is JSON but no shader export that can be read";
        return false;
    }
    const char* refusal = import_shader_export(root, set);
    if (refusal) *problem = std::string("the export cannot be read: ") + refusal;
    return refusal == nullptr;
}

// Logs the reason through outside_text and returns written as false with an empty path; the
// message wraps the reason as "Nothing was written: the library folder cannot be made."
static BroughtIn refused(const std::string& why) {
    log_message("library: nothing was written: %s", outside_text(why.c_str()).text);
    return BroughtIn{false, std::string(), "Nothing was written: " + why + "."};
}

BroughtIn bring_in_text(const char* text, size_t length, const char* library_folder, const LocalDateTime& now,
                        const char* fallback_name) {
    const PastedText pasted = classify_pasted_text(text, length);
    // classify_pasted_text sets a refusal on every Neither it returns.
    if (pasted.kind == PastedKind::Neither) return refused(pasted.refusal);
    ImportedPassSet set;
    std::string problem;
    if (pasted.kind == PastedKind::SinglePass) {
        set = single_pass_set(text, length);
    } else if (!read_export(text, length, &set, &problem)) {
        return refused(problem);
    }
    // The folder is made only after the text proves readable, so a refused text creates nothing on
    // disk.
    if (!library_folder || !make_folders(library_folder)) return refused("the library folder cannot be made");
    NameSearch search = {library_folder};
    const SetName name = first_free_name(name_for(text, length, pasted.kind, now, fallback_name), name_taken, &search);
    for (const std::string& note : set.notes) log_message("library: %s", outside_text(note.c_str()).text);
    BroughtIn brought = {false, std::string(), std::string()};
    std::string unwritten;
    // write_pass_set_folder fills main_path on success and names in `unwritten` what it could not
    // write.
    if (!write_pass_set_folder(joined(library_folder, name.text).c_str(), set, &brought.main_path, &unwritten)) {
        return refused("cannot write " + unwritten);
    }
    brought.written = true;
    brought.message = std::string("Added ") + name.text + ".";
    log_message("library: wrote %s", outside_text(brought.main_path.c_str()).text);
    return brought;
}

// Only the text is folded to lower case, so `end` must be given in lower case, as ".json" and
// ".glsl" are.
static bool ends_with_folded(const char* text, const char* end) {
    const size_t length = strlen(text);
    const size_t end_length = strlen(end);
    if (length < end_length) return false;
    for (size_t index = 0; index < end_length; ++index) {
        if (tolower(static_cast<unsigned char>(text[length - end_length + index])) != end[index]) return false;
    }
    return true;
}

// The folder itself, or a direct subfolder of it: the Library's folder
// shows its sets already.
static bool folder_shown(const char* path, const LibraryFolder* folders, int folder_count) {
    // A made-up "x.glsl" inside the folder is tested, so the folder counts as shown when one of
    // the Library's folders would reach a set file in it.
    const std::string inside = joined(path, "x.glsl");
    for (int index = 0; index < folder_count; ++index) {
        if (folder_reaches_set(folders[index].folder, inside.c_str())) return true;
    }
    return false;
}

DropVerdict what_a_drop_is(const char* path, bool is_folder, const LibraryFolder* folders, int folder_count) {
    if (!path || !*path) return DropVerdict{DropKind::Refused, "nothing was dropped"};
    if (is_folder) {
        return DropVerdict{folder_shown(path, folders, folder_count) ? DropKind::AlreadyThere : DropKind::AddFolder,
                           nullptr};
    }
    // A .json file is taken as an export without its text being looked at.
    if (ends_with_folded(path, ".json")) return DropVerdict{DropKind::ImportExport, nullptr};
    if (!ends_with_folded(path, ".glsl")) {
        return DropVerdict{DropKind::Refused, "only a shader export (.json), a set's .glsl file or a folder is taken"};
    }
    const char* name = path;
    // The file name is the part after the last slash or backslash.
    for (const char* at = path; *at; ++at) {
        if (*at == '/' || *at == '\\') name = at + 1;
    }
    // is_main_file_name judges the name alone, and a name it rejects is refused even when the path
    // lies in a Library folder.
    if (!is_main_file_name(name)) {
        return DropVerdict{DropKind::Refused, "that file is one pass of a set: drop the set's Main file"};
    }
    for (int index = 0; index < folder_count; ++index) {
        if (folder_reaches_set(folders[index].folder, path)) return DropVerdict{DropKind::AlreadyThere, nullptr};
    }
    return DropVerdict{DropKind::AddSet, nullptr};
}
