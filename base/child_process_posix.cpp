/*
 * Starts children with posix_spawn, checks on them with waitpid and kills them, keeping each one's
 * pid in ChildProcess::handle, where 0 means none. Both start calls go through start_child. The
 * writing one adds three things: file actions that send standard output and error to a file, an
 * environment made of this process's plus the settings, and a lowered priority. Reaping a child,
 * in either the wait or the end call, clears its handle, so later calls on it do nothing.
 */
#include "base/child_process.h"

#include <signal.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

extern char** environ;

// A child working in the background: the scheduler's lowest but one.
static const int kBackgroundNice = 15;

// waitpid has no timeout: the wait looks this often.
static const long kLookEveryNs = 2 * 1000 * 1000;

// `actions` (null: none) set up the child's files.
static bool start_child(ChildProcess* child, const char* program, const char* const* arguments,
                        const posix_spawn_file_actions_t* actions, char* const* environment, unsigned long* error) {
    child->handle = 0;
    int count = 0;
    while (arguments[count]) ++count;
    // Two slots more than the arguments, for the program as argv[0] and for the closing null,
    // which calloc's zeroing already gives: arguments {"-v", null} make argv {program, "-v",
    // null}.
    char** argv = static_cast<char**>(calloc(static_cast<size_t>(count) + 2, sizeof(char*)));
    if (!argv) {
        *error = ENOMEM;
        return false;
    }
    argv[0] = const_cast<char*>(program);
    for (int index = 0; index < count; ++index) argv[index + 1] = const_cast<char*>(arguments[index]);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, so the number goes to *error
    // as it is, 0 on success.
    const int failed = posix_spawn(&pid, program, actions, nullptr, argv, environment ? environment : environ);
    free(argv);
    *error = static_cast<unsigned long>(failed);
    if (failed) return false;
    child->handle = pid;
    return true;
}

bool start_child_process(ChildProcess* child, const char* program, const char* const* arguments,
                         unsigned long* error) {
    return start_child(child, program, arguments, nullptr, nullptr, error);
}

// This process's environment with `settings` added, as pointers into both.
static std::vector<char*> environment_with(const char* const* settings) {
    std::vector<char*> environment;
    // The vector holds pointers into environ and the settings, not copies, so the caller uses it
    // at once.
    for (char** at = environ; at && *at; ++at) environment.push_back(*at);
    for (const char* const* setting = settings; setting && *setting; ++setting) {
        environment.push_back(const_cast<char*>(*setting));
    }
    environment.push_back(nullptr);
    return environment;
}

bool start_child_process_writing(ChildProcess* child, const char* program, const char* const* arguments,
                                 const char* output_path, const char* const* settings, unsigned long* error) {
    child->handle = 0;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        *error = ENOMEM;
        return false;
    }
    // In the child, descriptor 1 opens the file, created or emptied with mode 0644, and descriptor
    // 2 becomes a copy of it, so both streams land in one file.
    const bool ready =
        posix_spawn_file_actions_addopen(&actions, 1, output_path, O_WRONLY | O_CREAT | O_TRUNC, 0644) == 0 &&
        posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0;
    const std::vector<char*> environment = environment_with(settings);
    const bool started = ready && start_child(child, program, arguments, &actions, environment.data(), error);
    // A failed file action means start_child is never called, so the error number is set here
    // instead.
    if (!ready) *error = ENOMEM;
    // Its threads, made after this, take the same.
    if (started) setpriority(PRIO_PROCESS, static_cast<id_t>(child->handle), kBackgroundNice);
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

static ChildStatus status_of(int status) {
    if (WIFSIGNALED(status)) return ChildStatus{ChildState::Crashed, static_cast<unsigned>(WTERMSIG(status))};
    return ChildStatus{ChildState::Exited, static_cast<unsigned>(WEXITSTATUS(status))};
}

// Once reaped, its id may be another process's: it is forgotten.
ChildStatus wait_for_child_process(ChildProcess* child, int timeout_ms) {
    if (!child->handle) return ChildStatus{ChildState::Exited, 0};
    const pid_t pid = static_cast<pid_t>(child->handle);
    // A timeout of 0 or less gives one look without sleeping. A timeout of 5 ms looks at once and
    // again after sleeps of 2, 2 and 1 ms, then returns Running.
    long left_ns = static_cast<long>(timeout_ms > 0 ? timeout_ms : 0) * 1000 * 1000;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        // Any error other than an interrupted call also forgets the handle, and is reported as an
        // exit with code 0.
        if (ended == pid || (ended < 0 && errno != EINTR)) {
            child->handle = 0;
            return ended == pid ? status_of(status) : ChildStatus{ChildState::Exited, 0};
        }
        if (left_ns <= 0) return ChildStatus{ChildState::Running, 0};
        const long slice = left_ns < kLookEveryNs ? left_ns : kLookEveryNs;
        const timespec pause = {0, slice};
        nanosleep(&pause, nullptr);
        left_ns -= slice;
    }
}

void end_child_process(ChildProcess* child) {
    if (!child->handle) return;
    const pid_t pid = static_cast<pid_t>(child->handle);
    // SIGKILL cannot be caught, so the blocking waitpid returns once the child is gone; only an
    // interruption makes it wait again.
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    child->handle = 0;
}

const char* this_program_path() {
    // The path is kept in a static buffer, and an empty buffer means it has not been read yet, so
    // a failed read is tried again on the next call. readlink adds no terminator, hence the byte
    // held back for one.
    static char path[PATH_MAX];
    if (path[0]) return path;
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return nullptr;
    path[length] = '\0';
    return path;
}

unsigned long this_process_id() { return static_cast<unsigned long>(getpid()); }

const char* temporary_folder() {
    const char* folder = getenv("TMPDIR");
    return folder && folder[0] ? folder : "/tmp";
}
