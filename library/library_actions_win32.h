#pragma once
// What the Library's buttons, keys and drops do, outside the window: play a
// set or a folder as the tray menu does, open a set in the user's editor or
// its folder, move a set to the Recycle Bin, bring texts and files in, add
// a folder. Each returns the window's one line (empty: nothing to say).

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "library/library_catalog.h"

// Where the Library's files are, UTF-8, malloc'd; null when the system does
// not say.
char* documents_library_folder();  // Documents\Lumenfold, made when first needed
char* examples_folder();           // beside the program
char* pictures_folder();           // %LOCALAPPDATA%\Lumenfold\pictures, made
char* render_tool_path();          // lumenfold-render.exe beside the program

// `monitor` 0: every monitor; `name` for the line.
std::string play_set(const char* path, const char* name, int monitor);
std::string play_folder(const char* folder, int monitor);
std::string edit_set(const char* path);
std::string show_set_in_folder(const char* path);
// Asks first; the set's files (Main and its companions) go to the Recycle
// Bin, and its folder with them when the folder is the set's own and holds
// nothing else. `deleted` says whether they went.
std::string delete_set(HWND owner, const char* path, const char* name, bool* deleted);

// The clipboard's text, an export or a GLSL text, as a set of its own in
// the library folder; `written` receives its Main file.
std::string paste_set(HWND owner, const char* library_folder, std::string* written);
// The exports chosen in a file dialog, each a set of its own.
std::string import_exports(HWND owner, const char* library_folder, std::string* written);
// The folder a person picks in the system's folder dialog under `title`, in
// UTF-8 (malloc'd), or null when they picked none.
char* ask_for_folder(HWND owner, const wchar_t* title);
// A folder chosen in a folder dialog, added to the Library's places;
// `added` says whether the places changed.
std::string add_folder(HWND owner, bool* added);
// Files and folders dropped on the window; `written` receives a set to
// select, `added` whether the places changed.
std::string take_drop(HDROP drop, const LibraryFolder* folders, int folder_count, const char* library_folder,
                      std::string* written, bool* added);
