/*
 * Runs a set's assembled texts through a separate check process before the player compiles them,
 * and keeps verdicts so texts already judged skip the process. check_compile first looks up the
 * texts' key. Otherwise it copies the settings under settings_lock, writes the texts to a
 * temporary file, and starts the check program with that file and the parent's process id. It then
 * polls the child every kLookEveryMs until the child exits or crashes, the patience runs out or
 * the builds stop. The check process reads the same file with read_pass_texts_file and compiles
 * it.
 */
#include "render/compile_check.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/child_process.h"
#include "base/file_access.h"
#include "base/log.h"
#include "render/text_verdicts.h"

const char kCompileCheckOption[] = "--compile-check";

// The file holds this heading, then for each pass with a text a line of INDEX LENGTH, the text and
// a newline, then the end line; pass 2 with text abc is written as 2 3, newline, abc, newline.
static const char kTextsHeading[] = "lumenfold pass texts 1\n";
static const char kTextsEnd[] = "end\n";
// How often the wait for a check looks whether the builds stop.
static const int kLookEveryMs = 10;

static std::mutex settings_lock;
// Replaced and freed only under settings_lock; each check works from its own copy.
static char* check_program = nullptr;
static double check_patience_ms = 0.0;
// A check process without a GL context of its own can never say: the
// player compiles without checks from then on.
static bool checks_given_up = false;
static bool start_failure_told = false;
// Numbers the checks so that two checks of one process never share a file name.
static unsigned check_count = 0;

void use_compile_check_program(const char* program, double patience_ms) {
    // The copy is made before the lock is taken so the lock is held briefly; new settings also
    // clear the given-up and already-told flags, so checks are tried again.
    char* copy = program ? strdup(program) : nullptr;
    const std::lock_guard<std::mutex> lock(settings_lock);
    free(check_program);
    check_program = copy;
    check_patience_ms = patience_ms;
    checks_given_up = false;
    start_failure_told = false;
}

bool write_pass_texts_file(const char* path, const PreparedPassSet& prepared) {
    FILE* file = open_file(path, "wb");
    if (!file) return false;
    // `written &&` stops the writes after the first failure, and fclose runs in every case; a null
    // text leaves its pass out of the file.
    bool written = fputs(kTextsHeading, file) >= 0;
    for (int pass = 0; pass < kPassCount && written; ++pass) {
        const char* text = prepared.assembled_texts[pass];
        if (!text) continue;
        const size_t length = strlen(text);
        written = fprintf(file, "%d %llu\n", pass, static_cast<unsigned long long>(length)) > 0 && fwrite(text, 1, length, file) == length &&
                  fputc('\n', file) != EOF;
    }
    written = written && fputs(kTextsEnd, file) >= 0;
    return fclose(file) == 0 && written;
}

// One pass's "INDEX LENGTH\n" line and text from `at`; the place after it,
// or null.
static const char* read_pass_text(const char* at, const char* end, PreparedPassSet* prepared) {
    // Both numbers must begin with a digit, since strtoul and strtoull would otherwise skip spaces
    // or accept a sign.
    if (*at < '0' || *at > '9') return nullptr;
    char* after = nullptr;
    const unsigned long pass = strtoul(at, &after, 10);
    if (*after != ' ' || after[1] < '0' || after[1] > '9') return nullptr;
    const unsigned long long length = strtoull(after + 1, &after, 10);
    // An index out of range or already filled rejects the file, so each pass appears at most once.
    if (*after != '\n' || pass >= kPassCount || prepared->assembled_texts[pass]) return nullptr;
    at = after + 1;
    // The text's newline must lie inside the file: with 8 bytes left (abc, newline, end, newline),
    // a length of 3 passes and reading goes on at the end line.
    if (length >= static_cast<unsigned long long>(end - at) || at[length] != '\n') return nullptr;
    char* text = static_cast<char*>(malloc(length + 1));
    if (!text) return nullptr;
    memcpy(text, at, length);
    text[length] = '\0';
    prepared->assembled_texts[pass] = text;
    return at + length + 1;
}

bool read_pass_texts_file(const char* path, PreparedPassSet* prepared) {
    size_t size = 0;
    char* whole = read_whole_file(path, &size);
    if (!whole) return false;
    const char* end = whole + size;
    const char* at = whole;
    bool read = strncmp(at, kTextsHeading, strlen(kTextsHeading)) == 0;
    if (read) at += strlen(kTextsHeading);
    while (read && at < end && strcmp(at, kTextsEnd) != 0) {
        at = read_pass_text(at, end, prepared);
        read = at != nullptr;
    }
    // Reading counts only when it stopped at the end line; otherwise the texts read so far are
    // discarded, leaving `prepared` empty.
    read = read && at < end && strcmp(at, kTextsEnd) == 0;
    free(whole);
    if (!read) discard_prepared_pass_set(prepared);
    return read;
}

int compile_texts_of_file(const char* path) {
    PreparedPassSet prepared = {};
    // A text that fails to build still gives 0, since the check only tells whether each compile
    // ends.
    if (!read_pass_texts_file(path, &prepared)) return kCheckCannotRead;
    compile_prepared_pass_set(&prepared);
    discard_prepared_pass_set(&prepared);
    return 0;
}

static double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct CheckSettings {
    char* program;  // a copy, freed by the check
    double patience_ms;
    unsigned serial;
};

// The program is copied so that a settings change during the check cannot free it; the serial
// rises on every call.
static CheckSettings take_check_settings() {
    const std::lock_guard<std::mutex> lock(settings_lock);
    const bool checking = check_program && !checks_given_up;
    return CheckSettings{checking ? strdup(check_program) : nullptr, check_patience_ms, ++check_count};
}

static void tell_start_failure(const char* program, unsigned long error) {
    {
        const std::lock_guard<std::mutex> lock(settings_lock);
        if (start_failure_told) return;
        start_failure_told = true;
    }
    log_message("compile check: %s cannot be started (error %lu); sets compile in the player without a check",
                outside_text(program).text, error);
}

static void give_checks_up() {
    // Holds until use_compile_check_program is called again; until then take_check_settings hands
    // out no program.
    const std::lock_guard<std::mutex> lock(settings_lock);
    checks_given_up = true;
}

// Waits for the check to end, the patience to run out or the builds to stop.
static CompileCheck wait_for_check(ChildProcess* child, double patience_ms, const std::atomic<bool>* stop) {
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        // Each round waits at most kLookEveryMs, so the stop flag and the patience are looked at
        // about every 10 ms; exit is checked first, so a child that ends in the last round counts
        // as exited, not timed out.
        const ChildStatus status = wait_for_child_process(child, kLookEveryMs);
        const double ms = ms_since(started);
        if (status.state == ChildState::Crashed) return CompileCheck{CompileCheckEnd::Crashed, status.code, ms};
        if (status.state == ChildState::Exited) {
            if (status.code == 0) return CompileCheck{CompileCheckEnd::Ended, 0, ms};
            // These two codes mean the check could not judge the text, so the compile goes ahead
            // as without a check.
            if (status.code == kCheckHasNoContext || status.code == kCheckCannotRead) {
                return CompileCheck{CompileCheckEnd::Unchecked, status.code, ms};
            }
            // NOTE: abort() ends a Windows program with 3, and a driver may
            // call exit() in the middle of a compile.
            return CompileCheck{CompileCheckEnd::Crashed, status.code, ms};
        }
        if (stop && stop->load(std::memory_order_acquire)) return CompileCheck{CompileCheckEnd::Abandoned, 0, ms};
        if (ms >= patience_ms) return CompileCheck{CompileCheckEnd::TimedOut, 0, ms};
    }
}

static CompileCheck run_check(const CheckSettings& settings, uint64_t key, const PreparedPassSet& prepared,
                              const std::atomic<bool>* stop) {
    char path[1024];
    // The process id and serial keep apart the files of different player processes and of
    // successive checks.
    snprintf(path, sizeof path, "%s/lumenfold-check-%lu-%u.txt", temporary_folder(), this_process_id(),
             settings.serial);
    const CompileCheck unchecked = {CompileCheckEnd::Unchecked, 0, -1.0};
    if (!write_pass_texts_file(path, prepared)) {
        // A partly written file is removed before falling back to an unchecked compile.
        remove_file(path);
        log_message("compile check: %s cannot be written; the set compiles in the player without a check",
                    outside_text(path).text);
        return unchecked;
    }
    char parent[32];
    snprintf(parent, sizeof parent, "%lu", this_process_id());
    const char* const arguments[] = {kCompileCheckOption, path, parent, nullptr};
    ChildProcess child;
    unsigned long error = 0;
    if (!start_child_process(&child, settings.program, arguments, &error)) {
        remove_file(path);
        tell_start_failure(settings.program, error);
        return unchecked;
    }
    const CompileCheck check = wait_for_check(&child, settings.patience_ms, stop);
    // Runs on every outcome, so a child that timed out or was abandoned is ended before its file
    // is removed.
    end_child_process(&child);
    remove_file(path);
    if (check.end == CompileCheckEnd::Ended) remember_text_verdict(key, TextVerdict::Ends);
    // Only judged outcomes are remembered; Abandoned and Unchecked leave the verdict unknown, so
    // the same texts are checked again next time.
    if (check.end == CompileCheckEnd::TimedOut || check.end == CompileCheckEnd::Crashed) {
        remember_text_verdict(key, TextVerdict::NeverEnds);
    }
    if (check.end == CompileCheckEnd::Unchecked && check.code == kCheckHasNoContext) {
        give_checks_up();
        log_message("compile check: the check process has no OpenGL context; sets compile in the player without a "
                    "check");
    }
    if (check.end == CompileCheckEnd::Unchecked && check.code == kCheckCannotRead) {
        log_message("compile check: the check process cannot read %s; the set compiles in the player without a check",
                    outside_text(path).text);
    }
    return check;
}

CompileCheck check_compile(const PreparedPassSet& prepared, const std::atomic<bool>* stop) {
    const uint64_t key = pass_texts_key(prepared);
    // A remembered verdict answers without a process, with ms -1 since none ran.
    switch (text_verdict(key)) {
        case TextVerdict::Ends:
            return CompileCheck{CompileCheckEnd::Ended, 0, -1.0};
        case TextVerdict::NeverEnds:
            return CompileCheck{CompileCheckEnd::NeverEnds, 0, -1.0};
        case TextVerdict::Unknown:
            break;
    }
    const CheckSettings settings = take_check_settings();
    // No program, checks given up, or a failed copy all mean an unchecked compile.
    if (!settings.program) return CompileCheck{CompileCheckEnd::Unchecked, 0, -1.0};
    const CompileCheck check = run_check(settings, key, prepared, stop);
    free(settings.program);
    return check;
}
