/*
 * Keeps the player's settings in an INI file in the user's roaming application-data folder, or in
 * a folder given by use_settings_folder, and hands the settings store a reader and a writer for
 * it. The reader turns the file, in any encoding settings_file_form recognises, into UTF-8 text,
 * and refuses files that are too large or of an unknown form. The writer stores the text as UTF-16
 * with a byte-order mark, through a temporary file moved over the old one. start_settings_file
 * chooses the path if none was given, installs the storage and watches the folder.
 * check_settings_file reloads the store each time the folder's change handle is signalled.
 */
#include "app/settings_file_win32.h"

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "base/text_encoding.h"
#include "player/settings_file_form.h"
#include "player/settings_store.h"

// Both are empty until a path is chosen; while file_path is empty, reads report Missing and writes
// return ERROR_PATH_NOT_FOUND.
static wchar_t folder_path[MAX_PATH] = L"";
static wchar_t file_path[MAX_PATH] = L"";
// Null when there is no folder or the notification could not be created; check_settings_file then
// does nothing.
static HANDLE change_handle = nullptr;

// A file above kLongestSettingsText, or one that cannot be read whole, is
// left as it is, said once until it is mended: the tray menu's choices last
// until the player ends, and chosen sets are not remembered.
static bool too_large_said = false;
static bool unreadable_said = false;
static const char kLeftAsItIs[] =
    "it is left as it is; the menu's choices last until the player ends and the sets chosen are not remembered";

// Full sharing lets the file be read while another program has it open, even for writing or
// deleting.
static HANDLE open_for_reading(const wchar_t* path) {
    return ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// From its size and first bytes alone, so that a file of any size costs
// nothing here.
static bool file_too_large(HANDLE file, uint64_t* size) {
    LARGE_INTEGER length = {};
    // Only the first kSettingsMarkBytes bytes are read; a shorter file passes on the count
    // actually read.
    unsigned char mark[kSettingsMarkBytes] = {};
    DWORD read = 0;
    // If the size or the first read fails, the file is not called too large and reading goes on.
    const bool known = ::GetFileSizeEx(file, &length) && ::ReadFile(file, mark, sizeof mark, &read, nullptr);
    *size = static_cast<uint64_t>(length.QuadPart);
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    return known && settings_file_too_large(*size, mark, read);
}

static unsigned char* read_bytes(HANDLE file, DWORD* size) {
    const DWORD length = ::GetFileSize(file, nullptr);
    // One byte more than the file, so an empty file still gets a buffer; a failed or short read
    // frees it and returns null.
    unsigned char* bytes = length != INVALID_FILE_SIZE ? static_cast<unsigned char*>(malloc(length + 1)) : nullptr;
    DWORD read = 0;
    if (bytes && (!::ReadFile(file, bytes, length, &read, nullptr) || read != length)) {
        free(bytes);
        bytes = nullptr;
    }
    *size = length;
    return bytes;
}

static char* utf8_from_code_page(const unsigned char* bytes, size_t size) {
    const char* text = reinterpret_cast<const char*>(bytes);
    const int length = static_cast<int>(size);
    // ANSI code page to UTF-16, then UTF-16 to UTF-8; empty input passes zero units through a
    // one-unit buffer.
    const int units = length > 0 ? ::MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0) : 0;
    wchar_t* wide = static_cast<wchar_t*>(malloc((static_cast<size_t>(units) + 1) * sizeof(wchar_t)));
    if (!wide) return nullptr;
    if (units > 0) ::MultiByteToWideChar(CP_ACP, 0, text, length, wide, units);
    char* utf8 = utf8_from_utf16(reinterpret_cast<const uint16_t*>(wide), static_cast<size_t>(units));
    free(wide);
    return utf8;
}

// The text in UTF-8 of a file in any form settings_file_form tells apart.
static char* utf8_of_file(unsigned char* bytes, size_t size, const SettingsFileForm& form) {
    // The text begins after form.text_start lead bytes.
    unsigned char* text = bytes + form.text_start;
    const size_t length = size - form.text_start;
    switch (form.encoding) {
        case SettingsEncoding::Utf16Be:
            // Big-endian units are swapped in place in the file's own buffer, then read as
            // Utf16Le; a trailing odd byte falls out of length / 2.
            swap_utf16_bytes(text, length);
            return utf8_from_utf16(reinterpret_cast<const uint16_t*>(text), length / 2);
        case SettingsEncoding::Utf16Le:
            return utf8_from_utf16(reinterpret_cast<const uint16_t*>(text), length / 2);
        case SettingsEncoding::Utf8: {
            // A terminated copy, because the caller frees the file's bytes.
            char* copy = static_cast<char*>(malloc(length + 1));
            if (copy) memcpy(copy, text, length);
            if (copy) copy[length] = '\0';
            return copy;
        }
        case SettingsEncoding::CodePage:
            return utf8_from_code_page(text, length);
        case SettingsEncoding::Unknown:
            break;
    }
    return nullptr;
}

static SettingsRead refuse_too_large(uint64_t size) {
    // Logged once; the flag clears when a later read finds the file absent, unopenable or of
    // acceptable size.
    if (!too_large_said) {
        log_message(
            "settings: lumenfold.ini holds %llu bytes, more than 1 MiB (2 MiB in UTF-16): the defaults are "
            "used, and %s",
            static_cast<unsigned long long>(size), kLeftAsItIs);
    }
    too_large_said = true;
    return SettingsRead::LeftAsItIs;
}

static SettingsRead refuse_unreadable(const SettingsFileForm& form) {
    if (!unreadable_said) {
        log_message("settings: lumenfold.ini cannot be written without losing keys (%s): %s", form.unknown_because,
                    kLeftAsItIs);
    }
    unreadable_said = true;
    return SettingsRead::LeftAsItIs;
}

static SettingsRead read_settings_text(char** text, void*) {
    // Example: no path, or a file or folder that does not exist, gives Missing; any other open
    // failure, such as an access error, gives Failed. Both reset the once-only messages.
    HANDLE file = file_path[0] ? open_for_reading(file_path) : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        too_large_said = unreadable_said = false;
        return !file_path[0] || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? SettingsRead::Missing
                                                                                               : SettingsRead::Failed;
    }
    uint64_t size = 0;
    if (file_too_large(file, &size)) {
        ::CloseHandle(file);
        return refuse_too_large(size);
    }
    // Cleared once the size is acceptable, so a file that grows too large again is reported again.
    too_large_said = false;
    DWORD length = 0;
    unsigned char* bytes = read_bytes(file, &length);
    ::CloseHandle(file);
    if (!bytes) return SettingsRead::Failed;
    const SettingsFileForm form = settings_file_form(bytes, length);
    // Unknown forms are refused rather than read, since writing them back would lose keys.
    if (form.encoding == SettingsEncoding::Unknown) {
        free(bytes);
        return refuse_unreadable(form);
    }
    unreadable_said = false;
    *text = utf8_of_file(bytes, length, form);
    free(bytes);
    return *text ? SettingsRead::Text : SettingsRead::Failed;
}

static bool write_bytes(const wchar_t* path, const void* bytes, DWORD size) {
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool done = ::WriteFile(file, bytes, size, &written, nullptr) && written == size && ::FlushFileBuffers(file);
    ::CloseHandle(file);
    return done;
}

// NOTE: a new file beside the old one, then moved over it: a player ended
// in the middle of a write leaves the old file whole.
static uint32_t write_settings_text(const char* text, void*) {
    // Returns 0 on success, otherwise the system error code of the failed step.
    if (!file_path[0]) return ERROR_PATH_NOT_FOUND;
    ::CreateDirectoryW(folder_path, nullptr);
    size_t units = 0;
    uint16_t* wide = utf16_from_utf8(text, &units);
    uint16_t* marked = wide ? static_cast<uint16_t*>(malloc((units + 1) * sizeof(uint16_t))) : nullptr;
    if (!marked) {
        free(wide);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    // A byte-order mark as the first unit, written in the machine's byte order like the rest.
    marked[0] = 0xFEFF;
    memcpy(marked + 1, wide, units * sizeof(uint16_t));
    wchar_t fresh_path[MAX_PATH + 8];
    // The temporary file is the settings path with .new appended; the eight extra units leave room
    // for the suffix and the terminator even at the longest path.
    _snwprintf(fresh_path, MAX_PATH + 8, L"%ls.new", file_path);
    fresh_path[MAX_PATH + 7] = L'\0';
    uint32_t error = 0;
    if (!write_bytes(fresh_path, marked, static_cast<DWORD>((units + 1) * sizeof(uint16_t))) ||
        !::MoveFileExW(fresh_path, file_path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The error of whichever step failed; the partial temporary file is then deleted.
        error = ::GetLastError();
        ::DeleteFileW(fresh_path);
    }
    free(marked);
    free(wide);
    return error;
}

// Both paths are truncated to MAX_PATH and terminated, and the shell's string is freed with
// CoTaskMemFree.
static bool find_settings_path() {
    PWSTR roaming = nullptr;
    if (FAILED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming))) return false;
    _snwprintf(folder_path, MAX_PATH, L"%ls\\Lumenfold", roaming);
    _snwprintf(file_path, MAX_PATH, L"%ls\\lumenfold.ini", folder_path);
    folder_path[MAX_PATH - 1] = file_path[MAX_PATH - 1] = L'\0';
    ::CoTaskMemFree(roaming);
    return true;
}

// The screensaver reads the player's file and never writes it.
static bool read_only = false;

// Takes effect only for storage installed afterwards, since use_this_file picks the writer.
void read_settings_file_only() { read_only = true; }

static void use_this_file() {
    too_large_said = unreadable_said = false;
    // The once-only messages are reset so that the new file's problems are reported.
    use_settings_storage(SettingsStorage{read_settings_text, read_only ? nullptr : write_settings_text, nullptr});
}

// A folder set before start_settings_file means start does not look up the roaming folder; a
// folder that cannot be converted leaves the paths as they were.
void use_settings_folder(const char* folder) {
    uint16_t* wide = utf16_from_utf8(folder, nullptr);
    if (!wide) return;
    _snwprintf(folder_path, MAX_PATH, L"%ls", reinterpret_cast<const wchar_t*>(wide));
    _snwprintf(file_path, MAX_PATH, L"%ls\\lumenfold.ini", folder_path);
    folder_path[MAX_PATH - 1] = file_path[MAX_PATH - 1] = L'\0';
    free(wide);
    use_this_file();
}

static void watch_folder() {
    if (!folder_path[0]) return;
    ::CreateDirectoryW(folder_path, nullptr);
    change_handle = ::FindFirstChangeNotificationW(folder_path, FALSE,
                                                   FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_FILE_NAME);
    // A failure is stored as null, so every caller tests a single value.
    if (change_handle == INVALID_HANDLE_VALUE) change_handle = nullptr;
}

void start_settings_file() {
    // When no folder is found the storage is still installed, and reads then report Missing.
    if (!file_path[0]) {
        if (!find_settings_path()) log_message("settings: no folder for application data; the defaults are used");
        use_this_file();
    }
    watch_folder();
    player_settings_store();
}

void stop_settings_file() {
    if (change_handle) ::FindCloseChangeNotification(change_handle);
    change_handle = nullptr;
}

HANDLE settings_change_handle() { return change_handle; }

void check_settings_file() {
    // Polled without waiting. The notification is re-armed before the reload, so a change made
    // during the reload signals again.
    if (!change_handle || ::WaitForSingleObject(change_handle, 0) != WAIT_OBJECT_0) return;
    ::FindNextChangeNotification(change_handle);
    reload_settings(player_settings_store());
}
