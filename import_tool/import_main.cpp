// lumenfold-import: turns a shader site's JSON export into a pass set folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/command_line.h"
#include "base/log.h"
#include "import_tool/json_reader.h"
#include "import_tool/pass_set_writing.h"
#include "import_tool/shader_export.h"
#include "shader/pass_set.h"

static const char kUsage[] = "usage: lumenfold-import EXPORT.json [FOLDER]";

static int fail(const std::string& message) {
    log_message("lumenfold-import: %s", message.c_str());
    return 1;
}

// Without a folder the set goes beside the export, named after it: its
// name without the extension, cut as bytes so a UTF-8 name stays whole.
static std::string default_folder(const std::string& export_path) {
    const size_t name = export_path.find_last_of("/\\");
    const size_t dot = export_path.rfind('.');
    const size_t name_start = name == std::string::npos ? 0 : name + 1;
    const bool has_extension = dot != std::string::npos && dot > name_start;
    return has_extension ? export_path.substr(0, dot) : export_path;
}

int main(int system_argc, char** system_argv) {
    // Names as UTF-8, whatever the system's code page: the file calls take
    // them so, and argv could not say every name.
    int argc = 0;
    char** argv = utf8_arguments(system_argc, system_argv, &argc);
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        log_message("lumenfold-import: %s", kUsage);
        return 2;
    }
    const std::string export_path = argv[1];
    std::string folder = argc == 3 ? argv[2] : default_folder(export_path);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    const std::string shown = outside_text(export_path.c_str()).text;

    char* text = read_whole_file(export_path.c_str());
    if (!text) return fail("cannot read " + shown);
    JsonValue root;
    JsonError error = {};
    const bool parsed = parse_json(text, strlen(text), &root, &error);
    free(text);
    if (!parsed) {
        return fail(shown + " is not JSON: " + error.what + " at line " + std::to_string(error.line) + ", column " +
                    std::to_string(error.column));
    }
    ImportedPassSet set;
    const char* problem = import_shader_export(root, &set);
    if (problem) return fail(shown + " is not a shader export: " + problem);

    for (const std::string& note : set.notes) log_message("lumenfold-import: %s", outside_text(note.c_str()).text);
    std::string main_path;
    std::string unwritten;
    if (!write_pass_set_folder(folder.c_str(), set, &main_path, &unwritten)) {
        log_message("lumenfold-import: cannot write %s", outside_text(unwritten.c_str()).text);
        return 1;
    }
    int passes = 0;
    for (int pass = 0; pass < kPassCount; ++pass) passes += set.present[pass] ? 1 : 0;
    log_message("lumenfold-import: wrote %s with %d pass%s%s", outside_text(main_path.c_str()).text, passes,
                passes == 1 ? "" : "es", set.present[kCommonPartIndex] ? " and a common part" : "");
    return 0;
}
