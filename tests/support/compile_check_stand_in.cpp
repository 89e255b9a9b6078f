// Stands in for the player's check process in the tests: the check itself
// (the texts compiled on a headless context, as the player's program does),
// unless Main's text asks it to behave as a driver can: never end, or crash,
// or find no context.
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "base/log.h"
#include "gl/headless_context.h"
#include "render/compile_check.h"

static void crash() {
#ifdef _WIN32
    ::RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
#else
    // Past the sanitizer's own handler, as a driver's fault would end it.
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
#endif
}

static bool asks(const PreparedPassSet& prepared, const char* what) {
    const char* text = prepared.assembled_texts[kMainPass];
    return text && strstr(text, what);
}

int main(int argc, char** argv) {
    set_log_stream(nullptr);
    if (argc != 4 || strcmp(argv[1], kCompileCheckOption) != 0) return 2;
    PreparedPassSet prepared = {};
    if (!read_pass_texts_file(argv[2], &prepared)) return kCheckCannotRead;
    const bool never_ends = asks(prepared, "stand-in: never ends");
    const bool crashes = asks(prepared, "stand-in: crashes");
    const bool no_context = asks(prepared, "stand-in: no context");
    discard_prepared_pass_set(&prepared);
    while (never_ends) std::this_thread::sleep_for(std::chrono::seconds(1));
    if (crashes) crash();
    if (no_context || !open_headless_context(16, 16)) return kCheckHasNoContext;
    const int code = compile_texts_of_file(argv[2]);
    close_headless_context();
    return code;
}
