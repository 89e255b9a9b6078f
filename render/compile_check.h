#pragma once
// A text the player has not yet seen compile is compiled first in a process
// of the player's own, which it ends when the compile has not finished in
// time: a driver's compiler can loop for ever on a text, and a thread inside
// it can never be stopped. Only a text whose compile ended there is compiled
// in the player, cheaply once the driver's shader cache holds it.

#include <atomic>

#include "shader/pass_set.h"

enum class CompileCheckEnd {
    Ended,      // compiled there, built or not (or known to end): compile here
    Unchecked,  // no check could be made: compile here, as without checks
    TimedOut,   // ended after the patience: not to be compiled here
    Crashed,    // not to be compiled here either
    NeverEnds,  // a text that timed out or crashed before: not checked again
    Abandoned,  // the builds stop
};

struct CompileCheck {
    CompileCheckEnd end;
    unsigned code;  // a crash's exception or signal
    double ms;      // how long the check process ran; negative when none did
};

inline bool compile_may_follow(const CompileCheck& check) {
    return check.end == CompileCheckEnd::Ended || check.end == CompileCheckEnd::Unchecked;
}

// The program that checks, run as `program --compile-check TEXTS PARENT`,
// and how long a check may take. Null: no checks, every text compiles here.
void use_compile_check_program(const char* program, double patience_ms);

// On the build thread, before a compile. Ends the check process as soon as
// `stop` is set.
CompileCheck check_compile(const PreparedPassSet& prepared, const std::atomic<bool>* stop);

// The check process's side. Its exit code: 0 once every text compiled,
// built or not, as the player builds them; kCheckHasNoContext or
// kCheckCannotRead when it cannot say.
extern const char kCompileCheckOption[];
constexpr int kCheckHasNoContext = 10;
constexpr int kCheckCannotRead = 11;
// Needs a current OpenGL 4.5 core context.
int compile_texts_of_file(const char* path);

// The file of a set's assembled texts, which the check compiles.
bool write_pass_texts_file(const char* path, const PreparedPassSet& prepared);
// Fills `prepared` (empty before) with the texts; false when the file is
// not such a file, whole.
bool read_pass_texts_file(const char* path, PreparedPassSet* prepared);
