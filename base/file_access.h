#pragma once
// Files by their UTF-8 names. On Windows the narrow C runtime calls read a
// name in the system's code page, which cannot say every name a user can
// give a folder; there the names go to the wide calls.

#include <cstdio>

// fopen with a UTF-8 name; null (and errno set) when it cannot be opened.
FILE* open_file(const char* path, const char* mode);

// True when something (a file or a folder) has that name.
bool file_exists(const char* path);

// remove with a UTF-8 name; true when it is gone.
bool remove_file(const char* path);

// Gives the file at `from` the name `to`, in place of a file of that name;
// true when it did. A reader of `to` finds the old file or the new one,
// never half of one.
bool rename_file(const char* from, const char* to);

// Makes the folder and every folder above it that is missing; true when it
// is there afterwards.
bool make_folders(const char* path);

// The full form of `path` (a relative one from the working folder), UTF-8,
// malloc'd; null when there is none.
char* full_path_of(const char* path);

// The working folder becomes the program's own: the system starts the Run
// key's programs and screensavers in a folder of its own, often one the
// user may not write, and the log goes beside the program.
void work_in_program_folder();
