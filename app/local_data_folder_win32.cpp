/*
 * Builds a path under the user's local application data folder, in a subfolder it creates when
 * missing, and reports whether the whole path fit.
 */
#include "app/local_data_folder_win32.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>

bool local_data_path(const char* name, wchar_t* path, size_t capacity) {
    PWSTR local = nullptr;
    if (FAILED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) return false;
    const int folder_length = _snwprintf(path, capacity, L"%ls\\Lumenfold", local);
    ::CoTaskMemFree(local);
    if (folder_length < 0 || static_cast<size_t>(folder_length) >= capacity) return false;
    ::CreateDirectoryW(path, nullptr);
    const size_t room = capacity - static_cast<size_t>(folder_length);
    // The name goes after the folder's own length, into the room left over, so the second write
    // can fail on its own.
    const int name_length = _snwprintf(path + folder_length, room, L"\\%hs", name);
    return name_length >= 0 && static_cast<size_t>(name_length) < room;
}
