/*
 * Starts the player executable that lies in this program's own folder, with arguments that open
 * the library on its screensaver page. The working folder is that same folder. Failure to find the
 * folder or to start the process is logged with the system error and returns false. The process
 * handles are closed at once, and nothing waits for the player.
 */
#include "screensaver/screensaver_settings_win32.h"

#include <windows.h>

#include <cwchar>

#include "base/log.h"

static const wchar_t kPlayerName[] = L"lumenfold.exe";
static const wchar_t kPageArguments[] = L"--library --screensaver";

// The folder this program was started from, without the last separator.
static bool own_folder(wchar_t* folder, DWORD size) {
    const DWORD length = ::GetModuleFileNameW(nullptr, folder, size);
    // GetModuleFileNameW returns `size` when the path was cut short, so a length of `size` or more
    // is refused just like 0.
    if (length == 0 || length >= size) return false;
    // A path without a backslash has no folder part to keep.
    wchar_t* last = wcsrchr(folder, L'\\');
    if (!last) return false;
    *last = L'\0';
    return true;
}

bool open_screensaver_settings() {
    wchar_t folder[MAX_PATH];
    if (!own_folder(folder, MAX_PATH)) {
        log_message("screensaver: the folder of the screensaver is not known (error %lu)", ::GetLastError());
        return false;
    }
    wchar_t command[3 * MAX_PATH];
    // The executable's path is quoted so a folder with spaces stays one argument.
    _snwprintf(command, sizeof command / sizeof command[0], L"\"%ls\\%ls\" %ls", folder, kPlayerName, kPageArguments);
    // _snwprintf leaves no terminator when it truncates, so one is set by hand.
    command[sizeof command / sizeof command[0] - 1] = L'\0';
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    // In the player's folder, where it keeps its log when the system starts it.
    if (!::CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &process)) {
        log_message("screensaver: lumenfold.exe beside the screensaver cannot be started (error %lu)", ::GetLastError());
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    log_message("screensaver: settings: lumenfold.exe --library --screensaver started");
    return true;
}
