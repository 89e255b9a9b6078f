#pragma once
// The player's own program checks a text's compile in a process of its own
// (render/compile_check.h): the same program, so the same graphics processor
// on a machine with two, the same driver profile, and the driver's shader
// cache that the player's compile then finds. The texts known to compile to
// an end are kept in %LOCALAPPDATA%\Lumenfold\compile_checks.txt.

// The command line of a check process: lumenfold.exe --compile-check TEXTS PARENT.
bool is_compile_check_run(int argc, char** argv);
// Its whole life: compiles the texts on a context of its own and exits with
// the check's code; it ends with the player that started it, or after twice
// the patience, whatever its compile does.
int run_compile_check_process(int argc, char** argv);

// In the player, with its context current: checks run from now on.
void start_compile_checks();
