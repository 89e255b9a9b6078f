/*
 * Points the standard error stream, which carries the log, at a file in the working folder, or,
 * when that cannot be written, at one of the same name in the local data folder. Each place is
 * first tried with a separate open and close, so a failure can still be reported on the stream as
 * it was. The path of the file in use is kept for the tray.
 */
#include "app/log_file_win32.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "app/instance_name.h"
#include "app/local_data_folder_win32.h"
#include "base/log.h"
#include "base/text_encoding.h"

// Stays empty until a reopen succeeds.
static wchar_t log_path[MAX_PATH] = L"";

static char* utf8_of(const wchar_t* wide) {
    return utf8_from_utf16(reinterpret_cast<const uint16_t*>(wide), wcslen(wide));
}

// Tried before the stream moves, so a failure can still be said where the
// stream goes now; errno tells why.
static bool writable(const wchar_t* path) {
    FILE* trial = _wfopen(path, L"w");
    if (!trial) return false;
    fclose(trial);
    return true;
}

static bool reopen_stderr_onto(const wchar_t* path) {
    if (!_wfreopen(path, L"w", stderr)) return false;
    // The size limit counts from the start of this file.
    set_log_stream(stderr);
    // When no full path can be formed, the path as given is kept instead.
    if (!::GetFullPathNameW(path, MAX_PATH, log_path, nullptr)) wcsncpy(log_path, path, MAX_PATH - 1);
    return true;
}

bool open_log_file() { return open_log_file_named(kLogFileName); }

bool open_log_file_named(const char* name) {
    wchar_t here[MAX_PATH];
    _snwprintf(here, MAX_PATH, L"%hs", name);
    // _snwprintf leaves no terminator when the name fills the buffer.
    here[MAX_PATH - 1] = L'\0';
    if (writable(here)) return reopen_stderr_onto(here);

    // The reason is copied now, because trying the fallback can change errno and the text strerror
    // returns.
    const char* reason = strerror(errno);
    char* reason_copy = strdup(reason ? reason : "unknown");
    wchar_t fallback[MAX_PATH];
    const bool fallback_known = local_data_path(name, fallback, MAX_PATH);
    if (!fallback_known || !writable(fallback) || !reopen_stderr_onto(fallback)) {
        log_message("cannot write the log file %s (%s), nor one in the local application data", name, reason_copy);
        free(reason_copy);
        return false;
    }
    char* shown = utf8_of(log_path);
    log_message("log: the working folder's %s cannot be written (%s), so the log is %s", name, reason_copy,
                outside_text(shown).text);
    free(shown);
    free(reason_copy);
    return true;
}

void close_log_file() { fclose(stderr); }

const wchar_t* log_file_path() { return log_path; }
