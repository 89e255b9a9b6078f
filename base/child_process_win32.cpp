#include "base/child_process.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "base/text_encoding.h"

// An exception's code (an NTSTATUS of warning or error severity) as a
// process's exit code says it crashed; the programs exit with small codes.
static const unsigned kExceptionBit = 0x80000000u;
// A process told to end is gone at once; this only keeps a handle that
// never signals from holding the caller for ever.
static const DWORD kEndPatienceMs = 5000;

// NOTE: CommandLineToArgvW and the C runtime read backslashes as escapes only
// before a quote, so those are doubled, as are the ones before the closing
// quote.
static void append_argument(std::string* line, const char* argument) {
    if (!line->empty()) line->push_back(' ');
    if (argument[0] && !strpbrk(argument, " \t\n\v\"")) {
        line->append(argument);
        return;
    }
    line->push_back('"');
    size_t backslashes = 0;
    for (const char* at = argument; *at; ++at) {
        if (*at == '\\') {
            ++backslashes;
            continue;
        }
        const size_t doubled = *at == '"' ? 2 * backslashes + 1 : backslashes;
        line->append(doubled, '\\');
        backslashes = 0;
        line->push_back(*at);
    }
    line->append(2 * backslashes, '\\');
    line->push_back('"');
}

// `output` (null: none) becomes the child's standard output and error; it
// is the only handle made inheritable. Such a child works in the background.
static bool start_child(ChildProcess* child, const char* program, const char* const* arguments, HANDLE output,
                        const wchar_t* environment, unsigned long* error) {
    child->handle = 0;
    std::string line;
    append_argument(&line, program);
    for (const char* const* argument = arguments; *argument; ++argument) append_argument(&line, *argument);
    uint16_t* wide_program = utf16_from_utf8(program, nullptr);
    uint16_t* wide_line = utf16_from_utf8(line.c_str(), nullptr);
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    // A program with windows of its own would show the busy cursor while it
    // starts, and the user did nothing.
    startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
    if (output) {
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    PROCESS_INFORMATION started;
    ZeroMemory(&started, sizeof started);
    const BOOL made = wide_program && wide_line &&
                      ::CreateProcessW(reinterpret_cast<LPCWSTR>(wide_program), reinterpret_cast<LPWSTR>(wide_line),
                                       nullptr, nullptr, output ? TRUE : FALSE,
                                       CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT |
                                           (output ? IDLE_PRIORITY_CLASS : 0),
                                       const_cast<wchar_t*>(environment), nullptr, &startup, &started);
    *error = made ? 0 : (wide_program && wide_line ? ::GetLastError() : ERROR_NOT_ENOUGH_MEMORY);
    free(wide_program);
    free(wide_line);
    if (!made) return false;
    ::CloseHandle(started.hThread);
    child->handle = reinterpret_cast<intptr_t>(started.hProcess);
    return true;
}

bool start_child_process(ChildProcess* child, const char* program, const char* const* arguments,
                         unsigned long* error) {
    return start_child(child, program, arguments, nullptr, nullptr, error);
}

// This process's environment with `settings` added: a block of
// "NAME=VALUE" texts, each ended by a zero, the block by another.
static std::wstring environment_with(const char* const* settings) {
    std::wstring block;
    wchar_t* own = ::GetEnvironmentStringsW();
    for (const wchar_t* at = own; at && *at; at += wcslen(at) + 1) {
        block += at;
        block.push_back(L'\0');
    }
    if (own) ::FreeEnvironmentStringsW(own);
    for (const char* const* setting = settings; setting && *setting; ++setting) {
        uint16_t* wide = utf16_from_utf8(*setting, nullptr);
        if (!wide) continue;
        block += reinterpret_cast<const wchar_t*>(wide);
        block.push_back(L'\0');
        free(wide);
    }
    block.push_back(L'\0');
    return block;
}

bool start_child_process_writing(ChildProcess* child, const char* program, const char* const* arguments,
                                 const char* output_path, const char* const* settings, unsigned long* error) {
    child->handle = 0;
    uint16_t* wide_output = utf16_from_utf8(output_path, nullptr);
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE output = wide_output ? ::CreateFileW(reinterpret_cast<LPCWSTR>(wide_output), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_DELETE, &inherited, CREATE_ALWAYS,
                                                FILE_ATTRIBUTE_NORMAL, nullptr)
                                : INVALID_HANDLE_VALUE;
    free(wide_output);
    if (output == INVALID_HANDLE_VALUE) {
        *error = ::GetLastError();
        return false;
    }
    const std::wstring environment = environment_with(settings);
    const bool started = start_child(child, program, arguments, output, environment.c_str(), error);
    ::CloseHandle(output);
    return started;
}

ChildStatus wait_for_child_process(ChildProcess* child, int timeout_ms) {
    HANDLE process = reinterpret_cast<HANDLE>(child->handle);
    if (!process) return ChildStatus{ChildState::Exited, 0};
    if (::WaitForSingleObject(process, static_cast<DWORD>(timeout_ms > 0 ? timeout_ms : 0)) != WAIT_OBJECT_0) {
        return ChildStatus{ChildState::Running, 0};
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return ChildStatus{(code & kExceptionBit) ? ChildState::Crashed : ChildState::Exited, static_cast<unsigned>(code)};
}

void end_child_process(ChildProcess* child) {
    HANDLE process = reinterpret_cast<HANDLE>(child->handle);
    if (!process) return;
    if (::WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
        ::TerminateProcess(process, 1);
        ::WaitForSingleObject(process, kEndPatienceMs);
    }
    ::CloseHandle(process);
    child->handle = 0;
}

static char* utf8_of(const wchar_t* wide, size_t length) {
    return utf8_from_utf16(reinterpret_cast<const uint16_t*>(wide), length);
}

const char* this_program_path() {
    static char* path = nullptr;
    if (path) return path;
    static wchar_t wide[32768];
    const DWORD length = ::GetModuleFileNameW(nullptr, wide, 32768);
    if (length == 0 || length >= 32768) return nullptr;
    path = utf8_of(wide, length);
    return path;
}

unsigned long this_process_id() { return ::GetCurrentProcessId(); }

const char* temporary_folder() {
    static char* folder = nullptr;
    if (folder) return folder;
    wchar_t wide[MAX_PATH + 1];
    DWORD length = ::GetTempPathW(MAX_PATH + 1, wide);
    if (length == 0 || length > MAX_PATH) return ".";
    while (length > 1 && (wide[length - 1] == L'\\' || wide[length - 1] == L'/')) --length;
    folder = utf8_of(wide, length);
    return folder ? folder : ".";
}
