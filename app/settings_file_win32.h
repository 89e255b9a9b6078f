#pragma once
// %APPDATA%\Lumenfold\lumenfold.ini on disk: its bytes in whatever encoding
// a person's editor wrote them, read as UTF-8 for the player's settings
// store (player/settings_store.h) and written back whole in UTF-16 with its
// mark, so that any path survives, by a replace that never leaves half a
// file. The folder is watched, so a hand edit is picked up as soon as it is
// saved.

#include <windows.h>

// The file in `folder` (UTF-8) rather than the user's application data:
// for tests, before anything else here.
void use_settings_folder(const char* folder);

// Another program's reading of the file (the screensaver's): it is never
// written. Before anything else here.
void read_settings_file_only();

// Reads the file (or the defaults) and starts watching its folder.
void start_settings_file();
void stop_settings_file();

// Signalled when something in the settings' folder changed; null when the
// folder cannot be watched.
HANDLE settings_change_handle();
// Reads the file again after a change. Never waits.
void check_settings_file();
