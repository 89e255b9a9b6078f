/*
 * Writes an imported pass set as files in one folder, with Main named after the folder's last
 * part, and builds one-pass sets from plain text. Each pass index either has its file written or
 * has it removed, so no file of an earlier set outlives it.
 */
#include "import_tool/pass_set_writing.h"

#include <cstdio>
#include <cstring>

#include "base/file_access.h"
#include "shader/pass_layout.h"

static bool write_text(const std::string& path, const std::string& text) {
    FILE* file = open_file(path.c_str(), "wb");
    if (!file) return false;
    const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    // A failing fclose counts as a failed write, since buffered bytes may not have reached the
    // file.
    return fclose(file) == 0 && written;
}

static std::string without_trailing_separators(const char* folder) {
    std::string trimmed = folder;
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
    return trimmed;
}

static std::string last_part(const std::string& folder) {
    const size_t separator = folder.find_last_of("/\\");
    return separator == std::string::npos ? folder : folder.substr(separator + 1);
}

bool write_pass_set_folder(const char* folder, const ImportedPassSet& set, std::string* main_path,
                           std::string* unwritten) {
    const std::string base = without_trailing_separators(folder);
    // The separator follows the given path: C:\art\waves yields C:\art\waves\waves.glsl, and
    // art/waves yields art/waves/waves.glsl.
    const char separator = base.find('\\') != std::string::npos ? '\\' : '/';
    const std::string stem = base + separator + last_part(base);
    *main_path = stem + ".glsl";
    if (!make_folders(base.c_str())) {
        *unwritten = base;
        return false;
    }
    for (int pass = 0; pass <= kPassCount; ++pass) {
        // Indices other than kMainPass take the companion suffix one below their own index.
        const std::string file = pass == kMainPass ? *main_path : stem + "." + kCompanionSuffixes[pass - 1];
        if (!set.present[pass]) {
            // remove_file's result is ignored, so a file that is not there is no failure.
            remove_file(file.c_str());
            continue;
        }
        if (!write_text(file, set.texts[pass])) {
            *unwritten = file;
            return false;
        }
    }
    return true;
}

ImportedPassSet single_pass_set(const char* text, size_t length) {
    ImportedPassSet set;
    // Every flag is cleared first so that only Main is written, and any companion files are
    // removed.
    for (bool& present : set.present) present = false;
    set.texts[kMainPass].assign(text, length);
    set.present[kMainPass] = true;
    return set;
}
