#pragma once
// A pass set brought in (an export read, a pasted text) written as a folder
// of its own, the Main file named after the folder: "waves/waves.glsl" and
// its companions. Names are UTF-8 on every platform.

#include <string>

#include "import_tool/shader_export.h"

// Writes every file the set has into `folder` (made when missing, with the
// folders above it), and removes a companion left there from an earlier
// set that this one has not: the player would play it. True with the Main
// file's path in `main_path`; false with the file that could not be
// written in `unwritten`.
bool write_pass_set_folder(const char* folder, const ImportedPassSet& set, std::string* main_path,
                           std::string* unwritten);

// A set of one pass, Main, with `text` as it is.
ImportedPassSet single_pass_set(const char* text, size_t length);
