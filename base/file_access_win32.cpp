// Names go to the C runtime's wide calls as UTF-16.
#include "base/file_access.h"

#include <windows.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

#include "base/text_encoding.h"

static wchar_t* wide_name(const char* text) {
    // The text comes back as UTF-16 for the wide calls; the caller frees it, and a null text gives
    // null.
    static_assert(sizeof(wchar_t) == sizeof(uint16_t), "Windows speaks UTF-16");
    return text ? reinterpret_cast<wchar_t*>(utf16_from_utf8(text, nullptr)) : nullptr;
}

FILE* open_file(const char* path, const char* mode) {
    wchar_t* wide_path = wide_name(path);
    wchar_t* wide_mode = wide_name(mode);
    FILE* file = wide_path && wide_mode ? _wfopen(wide_path, wide_mode) : nullptr;
    free(wide_mode);
    free(wide_path);
    return file;
}

bool file_exists(const char* path) {
    wchar_t* wide_path = wide_name(path);
    struct _stat64 status;
    const bool exists = wide_path && _wstat64(wide_path, &status) == 0;
    free(wide_path);
    return exists;
}

bool remove_file(const char* path) {
    wchar_t* wide_path = wide_name(path);
    const bool removed = wide_path && _wremove(wide_path) == 0;
    free(wide_path);
    return removed;
}

char* full_path_of(const char* path) {
    wchar_t* given = wide_name(path);
    // Asked with no buffer, GetFullPathNameW returns the size needed, counting the terminator.
    // Filled, it returns the length without the terminator, so a needed of 12 gives a length of
    // 11. That is why only a length below needed counts.
    const DWORD needed = given ? ::GetFullPathNameW(given, 0, nullptr, nullptr) : 0;
    wchar_t* full = needed > 0 ? static_cast<wchar_t*>(malloc(needed * sizeof(wchar_t))) : nullptr;
    const DWORD length = full ? ::GetFullPathNameW(given, needed, full, nullptr) : 0;
    char* result = length > 0 && length < needed ? utf8_from_utf16(reinterpret_cast<const uint16_t*>(full), length) : nullptr;
    free(full);
    free(given);
    return result;
}

bool rename_file(const char* from, const char* to) {
    wchar_t* wide_from = wide_name(from);
    wchar_t* wide_to = wide_name(to);
    // MOVEFILE_REPLACE_EXISTING lets the file take the place of an existing `to`; without it the
    // call fails when `to` exists.
    const bool renamed = wide_from && wide_to && ::MoveFileExW(wide_from, wide_to, MOVEFILE_REPLACE_EXISTING);
    free(wide_to);
    free(wide_from);
    return renamed;
}

static bool is_folder_name(const wchar_t* path) {
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Each separator ends a folder above it; a drive ("C:") or a share's root
// is there or not, and is not made.
bool make_folders(const char* path) {
    wchar_t* wide_path = wide_name(path);
    if (!wide_path) return false;
    for (wchar_t* at = wide_path; *at; ++at) {
        // A separator at the start, or right after a drive's colon, is skipped, so "C:\a\b" makes
        // "C:\a" and then "C:\a\b". Each separator is turned into a zero for the call and then put
        // back.
        if ((*at != L'\\' && *at != L'/') || at == wide_path || at[-1] == L':') continue;
        const wchar_t separator = *at;
        *at = L'\0';
        if (!is_folder_name(wide_path)) ::CreateDirectoryW(wide_path, nullptr);
        *at = separator;
    }
    if (!is_folder_name(wide_path)) ::CreateDirectoryW(wide_path, nullptr);
    // CreateDirectoryW's results are ignored; only the attributes afterwards decide.
    const bool made = is_folder_name(wide_path);
    free(wide_path);
    return made;
}

void work_in_program_folder() {
    wchar_t path[MAX_PATH];
    // The program's path is cut at its last backslash to leave its folder. A path that does not
    // fit in MAX_PATH, or one without a backslash, leaves the working folder as it is.
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    for (DWORD index = length; index > 0; --index) {
        if (path[index - 1] != L'\\') continue;
        path[index - 1] = L'\0';
        ::SetCurrentDirectoryW(path);
        return;
    }
}
