#pragma once

#include <cstddef>

// Writes "%LOCALAPPDATA%\Lumenfold\<name>" into path, making the folder
// if it is missing: where the player keeps what is its own and not the
// user's (a log that cannot go beside it, what the driver compiled).
// False when the folder is unknown or the path does not fit.
bool local_data_path(const char* name, wchar_t* path, size_t capacity);
