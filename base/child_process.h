#pragma once
// A program run as a process of its own, which can be ended whatever it
// does: a thread inside a driver's shader compiler cannot be. Names and
// arguments in UTF-8.

#include <cstdint>

struct ChildProcess {
    intptr_t handle;  // the process's handle on Windows, its id elsewhere; 0: none
};

enum class ChildState { Running, Exited, Crashed };
struct ChildStatus {
    ChildState state;
    // The exit code; for a crash the exception (Windows) or signal that
    // ended it.
    unsigned code;
};

// Starts `program` with `arguments` (argv[1] on, null-terminated), without
// a window or a busy cursor. False, with the system's error number in
// `error`, when it cannot be started.
bool start_child_process(ChildProcess* child, const char* program, const char* const* arguments, unsigned long* error);
// The same, with its standard output and error going to the file at
// `output_path`, made anew (what a tool says, to be read once it ended),
// and at a priority below the caller's: work in the background that must
// not take the processor from what the person sees.
// `settings` (may be null) are "NAME=VALUE" texts, null-terminated, added
// to the environment it inherits.
bool start_child_process_writing(ChildProcess* child, const char* program, const char* const* arguments,
                                 const char* output_path, const char* const* settings, unsigned long* error);
// Waits at most `timeout_ms` for it to end; Running when it has not.
ChildStatus wait_for_child_process(ChildProcess* child, int timeout_ms);
// Ends it if it still runs, waits until it has, and lets go of it.
void end_child_process(ChildProcess* child);

// This program's own file, or null when the system does not say; kept for
// the process's life.
const char* this_program_path();
unsigned long this_process_id();
// The folder for files that live as long as a call, without a separator at
// the end.
const char* temporary_folder();
