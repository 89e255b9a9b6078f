/*
 * Carries out the Library's actions on Windows: it finds known folders and files beside the
 * program, hands sets and folders to the player as pass-set requests, opens sets through the
 * shell, moves sets to the Recycle Bin, and brings clipboard text, chosen exports and dropped
 * files into the library folder. Each public function returns the one line the window shows, empty
 * when there is nothing to say, and reports other outcomes through its `written`, `added` or
 * `deleted` out-parameters. Text crosses the Win32 boundary through wide_of and utf8_of, and their
 * malloc'd results are freed here once used. Deleting goes set_files, then own_folder, then
 * to_recycle_bin; imports and drops end in bring_in_text or add_library_place.
 */
#include "library/library_actions_win32.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/child_process.h"
#include "base/file_access.h"
#include "base/folder_listing.h"
#include "base/log.h"
#include "desktop/platform_services.h"
#include "library/library_settings.h"
#include "library/library_text_win32.h"
#include "library/set_import.h"
#include "player/playlist.h"
#include "player/set_requests.h"
#include "shader/pass_set.h"

// Appends `below` to a shell known folder and returns it in UTF-8 for the caller to free; null
// when the shell cannot name the folder.
static char* known_folder(const KNOWNFOLDERID& id, const wchar_t* below) {
    PWSTR known = nullptr;
    if (FAILED(::SHGetKnownFolderPath(id, 0, nullptr, &known))) return nullptr;
    // The shell's buffer is copied before CoTaskMemFree releases it, so the path outlives that
    // memory.
    std::wstring path = known;
    ::CoTaskMemFree(known);
    path += below;
    return utf8_of(path.c_str());
}

char* documents_library_folder() { return known_folder(FOLDERID_Documents, L"\\Lumenfold"); }

char* pictures_folder() {
    char* folder = known_folder(FOLDERID_LocalAppData, L"\\Lumenfold\\pictures");
    // A folder that cannot be made is only logged: the path is still returned.
    if (folder && !make_folders(folder)) {
        log_message("library: %s cannot be made; pictures are not kept", outside_text(folder).text);
    }
    return folder;
}

// A file beside the program.
static char* beside_program(const char* name) {
    const char* program = this_program_path();
    if (!program) return nullptr;
    const char* separator = strrchr(program, '\\');
    // With no backslash the folder part is empty and the result is the separator followed by the
    // name.
    const size_t folder = separator ? static_cast<size_t>(separator - program) : 0;
    std::string path(program, folder);
    path += "\\";
    path += name;
    return strdup(path.c_str());
}

char* examples_folder() { return beside_program("examples"); }
char* render_tool_path() { return beside_program("lumenfold-render.exe"); }

static std::string shown_name(const char* name) { return name ? name : "the built-in set"; }

std::string play_set(const char* path, const char* name, int monitor) {
    // The temporary string's c_str stays valid until the end of this full statement, which covers
    // the logging call.
    log_message("library: set as wallpaper: %s%s", outside_text(path ? path : "(built-in)").text,
                monitor > 0 ? (" on monitor " + std::to_string(monitor)).c_str() : "");
    // A null path asks for the built-in set; the strdup'd copy goes with the request, and monitor
    // 0 means every monitor.
    request_pass_set(PassSetRequest{monitor, path ? strdup(path) : nullptr, 0});
    if (monitor > 0) return "Playing " + shown_name(name) + " on monitor " + std::to_string(monitor) + ".";
    return "Playing " + shown_name(name) + ".";
}

std::string play_folder(const char* folder, int monitor) {
    if (!folder) return std::string();
    log_message("library: play folder as playlist: %s%s", outside_text(folder).text,
                monitor > 0 ? (" on monitor " + std::to_string(monitor)).c_str() : "");
    // A folder goes through the same request as a single set.
    request_pass_set(PassSetRequest{monitor, strdup(folder), 0});
    return std::string("Playing the folder ") + folder + " as a playlist.";
}

// ShellExecute answers more than 32 when it started something.
static bool shell_run(const wchar_t* verb, const wchar_t* file, const wchar_t* parameters) {
    // The HINSTANCE-typed result only carries a status code, so it is compared as an integer.
    return reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, verb, file, parameters, nullptr, SW_SHOWNORMAL)) > 32;
}

std::string edit_set(const char* path) {
    if (!path) return "The built-in set is part of the program: it has no file to edit.";
    wchar_t* file = wide_of(path);
    // The "edit" verb is tried first; "open" is used only when no program registers "edit" for the
    // file.
    const bool started = file && (shell_run(L"edit", file, nullptr) || shell_run(L"open", file, nullptr));
    free(file);
    log_message("library: edit %s%s", outside_text(path).text, started ? "" : ": no program takes it");
    // An empty string means the editor started and the window shows nothing.
    return started ? std::string() : "No program on this computer edits or opens .glsl files.";
}

std::string show_set_in_folder(const char* path) {
    if (!path) return "The built-in set is part of the program: it is in no folder.";
    // Explorer's /select switch opens the containing folder with the file highlighted; the quotes
    // keep paths with spaces whole.
    const std::string parameters = std::string("/select,\"") + path + "\"";
    wchar_t* wide = wide_of(parameters.c_str());
    const bool started = wide && shell_run(L"open", L"explorer.exe", wide);
    free(wide);
    return started ? std::string() : "The folder cannot be shown.";
}

// Main and the companions that are there.
static std::vector<std::string> set_files(const char* path) {
    // Main comes first, then each companion suffix in kCompanionSuffixes order; the list is empty
    // when none of the files exist.
    std::vector<std::string> files;
    if (file_exists(path)) files.push_back(path);
    for (const char* suffix : kCompanionSuffixes) {
        const char* companion = companion_path(path, suffix);
        if (companion && file_exists(companion)) files.push_back(companion);
    }
    return files;
}

// State for list_folder's callback: `only_the_set` starts true and turns false at the first entry
// that is not one of `files`.
struct FolderLook {
    const std::vector<std::string>* files;
    const char* folder;
    bool only_the_set;
};

// Any entry not matching a set file, subfolders included, marks the folder as holding something
// else; the bool argument is not used.
static void look_at_entry(const char* name, bool, void* user) {
    FolderLook* look = static_cast<FolderLook*>(user);
    const std::string path = std::string(look->folder) + "\\" + name;
    bool of_set = false;
    for (const std::string& file : *look->files) of_set = of_set || same_set_path(file.c_str(), path.c_str());
    look->only_the_set = look->only_the_set && of_set;
}

// "C:\lib\waves" for "C:\lib\waves\waves.glsl" when that folder holds the
// set's files and nothing else: the set's own folder goes with it.
static std::string own_folder(const char* path, const std::vector<std::string>& files) {
    const char* separator = strrchr(path, '\\');
    if (!separator) return std::string();
    const std::string folder(path, static_cast<size_t>(separator - path));
    const char* folder_name = strrchr(folder.c_str(), '\\');
    const std::string stem = file_stem(path);
    // The folder's own name must equal the file stem, letter case apart, before its contents are
    // checked.
    if (!folder_name || !same_set_path(folder_name + 1, stem.c_str())) return std::string();
    FolderLook look = {&files, folder.c_str(), true};
    // A folder that cannot be listed is treated like one with other files, so only the files
    // themselves go.
    if (!list_folder(folder.c_str(), look_at_entry, &look) || !look.only_the_set) return std::string();
    return folder;
}

static bool to_recycle_bin(const std::vector<std::string>& paths) {
    // SHFileOperationW takes its paths as one buffer of null-separated names ended by an extra
    // null.
    std::wstring list;
    for (const std::string& path : paths) {
        wchar_t* wide = wide_of(path.c_str());
        // A path that cannot be converted stops here, before anything is moved.
        if (!wide) return false;
        list += wide;
        list.push_back(L'\0');
        free(wide);
    }
    list.push_back(L'\0');
    SHFILEOPSTRUCTW operation;
    ZeroMemory(&operation, sizeof operation);
    operation.wFunc = FO_DELETE;
    operation.pFrom = list.c_str();
    // FOF_ALLOWUNDO sends the items to the Recycle Bin instead of erasing them; the other flags
    // suppress its own dialogs, since delete_set has already asked.
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    // Success needs both a zero result and no cancelled step.
    return ::SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
}

std::string delete_set(HWND owner, const char* path, const char* name, bool* deleted) {
    *deleted = false;
    // The built-in set has no files, so there is nothing to ask about or delete.
    if (!path) return std::string();
    const std::vector<std::string> files = set_files(path);
    if (files.empty()) return "Its files are gone already.";
    const std::string question = "Move " + shown_name(name) + " (" + std::to_string(files.size()) +
                                 (files.size() == 1 ? " file" : " files") + ") to the Recycle Bin?";
    wchar_t* wide = wide_of(question.c_str());
    // MB_DEFBUTTON2 makes Cancel the default, so pressing Enter deletes nothing.
    const int answer = ::MessageBoxW(owner, wide ? wide : L"", L"Delete", MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    free(wide);
    if (answer != IDOK) return std::string();
    const std::string folder = own_folder(path, files);
    *deleted = to_recycle_bin(folder.empty() ? files : std::vector<std::string>{folder});
    log_message("library: delete %s: %s", outside_text(path).text, *deleted ? "moved to the Recycle Bin" : "failed");
    return *deleted ? shown_name(name) + " is in the Recycle Bin." : shown_name(name) + " could not be deleted.";
}

static std::string bring_in(const char* text, size_t length, const char* library_folder, const char* fallback_name,
                            std::string* written) {
    // The local date and time and the fallback name are passed for bring_in_text to use with the
    // text.
    const BroughtIn brought = bring_in_text(text, length, library_folder, read_local_date_time(), fallback_name);
    // `written` is left untouched unless a set was written.
    if (brought.written) *written = brought.main_path;
    return brought.message;
}

std::string paste_set(HWND owner, const char* library_folder, std::string* written) {
    char* text = nullptr;
    // With no clipboard access or no Unicode text, `text` stays null and an empty text is brought
    // in, so bring_in_text supplies the message.
    if (::OpenClipboard(owner)) {
        HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
        const wchar_t* wide = data ? static_cast<const wchar_t*>(::GlobalLock(data)) : nullptr;
        if (wide) text = utf8_of(wide);
        // The clipboard is unlocked and closed before the slower bring-in step runs.
        if (wide) ::GlobalUnlock(data);
        ::CloseClipboard();
    }
    const std::string message = bring_in(text ? text : "", text ? strlen(text) : 0, library_folder, nullptr, written);
    free(text);
    return message;
}

static std::string bring_in_file(const char* path, const char* library_folder, std::string* written) {
    size_t size = 0;
    char* text = read_whole_file(path, &size);
    if (!text) return std::string("Nothing was written: ") + path + " cannot be read.";
    // The file's stem is passed as the fallback name.
    const std::string stem = file_stem(path);
    const std::string message = bring_in(text, size, library_folder, stem.c_str(), written);
    free(text);
    return message;
}

std::string import_exports(HWND owner, const char* library_folder, std::string* written) {
    // The buffer holds 65536 wide characters so that a large multiple selection fits in one
    // string.
    static const DWORD kUnits = 65536;
    wchar_t* names = static_cast<wchar_t*>(calloc(kUnits, sizeof(wchar_t)));
    if (!names) return std::string();
    OPENFILENAMEW dialog;
    ZeroMemory(&dialog, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = L"Shader exports (*.json)\0*.json\0All files\0*.*\0";
    dialog.lpstrFile = names;
    dialog.nMaxFile = kUnits;
    dialog.lpstrTitle = L"Import";
    // The working folder must stay: the log and forwarded paths count from it.
    dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                   OFN_HIDEREADONLY;
    std::vector<std::string> chosen;
    if (::GetOpenFileNameW(&dialog)) {
        // One file: its whole path. Several: the folder, then each name.
        const wchar_t* first = names;
        // `next` points past the first string's terminator; an empty string there means exactly
        // one file was chosen.
        const wchar_t* next = first + wcslen(first) + 1;
        char* folder = utf8_of(first);
        if (!*next && folder) chosen.push_back(folder);
        for (; *next; next += wcslen(next) + 1) {
            char* name = utf8_of(next);
            if (folder && name) chosen.push_back(std::string(folder) + "\\" + name);
            free(name);
        }
        free(folder);
    }
    free(names);
    std::string message;
    int added = 0;
    // Each file is brought in on its own; `message` keeps the last one's line and `written` the
    // last set actually written.
    for (const std::string& path : chosen) {
        std::string one;
        message = bring_in_file(path.c_str(), library_folder, &one);
        if (!one.empty()) {
            ++added;
            *written = one;
        }
    }
    // With several files the single line becomes a count of the successful ones.
    if (chosen.size() > 1) message = "Added " + std::to_string(added) + " of " + std::to_string(chosen.size()) + " sets.";
    return message;
}

static std::string add_place(const char* path, bool* added) {
    // Only Added sets `added`; callers clear it beforehand.
    switch (add_library_place(player_settings_store(), path)) {
        case PlaceAdded::Added:
            *added = true;
            log_message("library: added %s", outside_text(path).text);
            return std::string("Added ") + path + ".";
        case PlaceAdded::AlreadyThere:
            return std::string(path) + " is in the Library already.";
        case PlaceAdded::NotWritten:
            break;
    }
    return std::string(path) + " could not be added to the settings.";
}

// NOTE: the folder dialog's new style needs COM on the calling thread.
char* ask_for_folder(HWND owner, const wchar_t* title) {
    // S_FALSE from an already initialised thread still counts as success and is balanced by
    // CoUninitialize; a failure such as another apartment mode is not uninitialised.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    BROWSEINFOW browse;
    ZeroMemory(&browse, sizeof browse);
    browse.hwndOwner = owner;
    browse.lpszTitle = title;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&browse);
    wchar_t path[MAX_PATH] = L"";
    // SHGetPathFromIDListW fails for items with no file-system path, and then nothing is returned.
    const bool chosen = item && ::SHGetPathFromIDListW(item, path);
    // The item list from the dialog belongs to the caller and is released with CoTaskMemFree.
    if (item) ::CoTaskMemFree(item);
    if (SUCCEEDED(com)) ::CoUninitialize();
    return chosen ? utf8_of(path) : nullptr;
}

std::string add_folder(HWND owner, bool* added) {
    *added = false;
    char* folder = ask_for_folder(owner, L"The Library shows the pass sets of this folder and of its folders.");
    const std::string message = folder ? add_place(folder, added) : std::string();
    free(folder);
    return message;
}

static std::string take_one_drop(const char* path, const LibraryFolder* folders, int folder_count,
                                 const char* library_folder, std::string* written, bool* added) {
    // what_a_drop_is classifies the path against the current places and supplies the refusal text
    // when it takes nothing.
    const DropVerdict verdict = what_a_drop_is(path, is_folder(path), folders, folder_count);
    switch (verdict.kind) {
        case DropKind::ImportExport:
            return bring_in_file(path, library_folder, written);
        case DropKind::AddSet:
        case DropKind::AddFolder:
            // A dropped set is also given back through `written` so the window can select it; a
            // folder is not.
            if (verdict.kind == DropKind::AddSet) *written = path;
            return add_place(path, added);
        case DropKind::AlreadyThere:
            // A set already present is still selected; a folder already present is not.
            if (!is_folder(path)) *written = path;
            return std::string(path) + " is in the Library already.";
        case DropKind::Refused:
            break;
    }
    log_message("library: nothing was written: %s", verdict.refusal);
    return std::string("Nothing was written: ") + verdict.refusal + ".";
}

std::string take_drop(HDROP drop, const LibraryFolder* folders, int folder_count, const char* library_folder,
                      std::string* written, bool* added) {
    *added = false;
    // Index 0xFFFFFFFF asks DragQueryFileW for the number of dropped items rather than a name.
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::string message;
    for (UINT index = 0; index < count; ++index) {
        // The returned length excludes the terminator, so the buffer gets one more character.
        const UINT length = ::DragQueryFileW(drop, index, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        ::DragQueryFileW(drop, index, &name[0], length + 1);
        char* path = utf8_of(name.c_str());
        // Each item is handled in turn: `written` ends as the last item that set it, and `added`
        // stays true once any place was added.
        if (path) message = take_one_drop(path, folders, folder_count, library_folder, written, added);
        free(path);
    }
    ::DragFinish(drop);
    // DragFinish has released the drop handle, so only the gathered message is used from here.
    if (count > 1) message = "Took " + std::to_string(count) + " dropped files; the last: " + message;
    return message;
}
