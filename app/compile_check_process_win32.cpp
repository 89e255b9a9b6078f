#include "app/compile_check_process_win32.h"
#include "app/local_data_folder_win32.h"

#include <windows.h>

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "base/child_process.h"
#include "base/log.h"
#include "base/text_encoding.h"
#include "gl/headless_context.h"
#include "player/set_builds.h"
#include "render/compile_check.h"
#include "render/text_verdicts.h"

// Never drawn into.
static const int kUnusedSide = 16;
static const char kKeptFileName[] = "compile_checks.txt";
// A check process whose player neither waits for it nor ends it any more
// ends itself.
static const DWORD kCheckLifeMs = static_cast<DWORD>(2 * kCompilePatienceMs);
static const UINT kCheckOutlivedCode = 1;

bool is_compile_check_run(int argc, char** argv) {
    return argc >= 2 && strcmp(argv[1], kCompileCheckOption) == 0;
}

// NOTE: a thread inside the driver's compiler cannot be stopped, but the
// process can end itself under it.
static DWORD WINAPI end_with_the_player(LPVOID parameter) {
    HANDLE player = static_cast<HANDLE>(parameter);
    if (player) {
        ::WaitForSingleObject(player, kCheckLifeMs);
    } else {
        ::Sleep(kCheckLifeMs);
    }
    ::TerminateProcess(::GetCurrentProcess(), kCheckOutlivedCode);
    return 0;
}

int run_compile_check_process(int argc, char** argv) {
    // The player logs what its own compile says; this one says nothing.
    set_log_stream(nullptr);
    if (argc != 4) return kCheckCannotRead;
    const DWORD parent = static_cast<DWORD>(strtoul(argv[3], nullptr, 10));
    HANDLE player = parent ? ::OpenProcess(SYNCHRONIZE, FALSE, parent) : nullptr;
    HANDLE watch = ::CreateThread(nullptr, 0, end_with_the_player, player, 0, nullptr);
    if (watch) ::CloseHandle(watch);
    if (!open_headless_context(kUnusedSide, kUnusedSide)) return kCheckHasNoContext;
    const int code = compile_texts_of_file(argv[2]);
    close_headless_context();
    return code;
}

static char* kept_file_path() {
    wchar_t path[MAX_PATH];
    if (!local_data_path(kKeptFileName, path, MAX_PATH)) return nullptr;
    return utf8_from_utf16(reinterpret_cast<const uint16_t*>(path), wcslen(path));
}

static const char* gl_text(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

void start_compile_checks() {
    use_compile_check_program(this_program_path(), kCompilePatienceMs);
    char driver[1024];
    snprintf(driver, sizeof driver, "%s | %s | %s", gl_text(GL_VENDOR), gl_text(GL_RENDERER), gl_text(GL_VERSION));
    char* path = kept_file_path();
    if (path) keep_text_verdicts_in(path, driver);
    free(path);
}
