// The system takes UTF-8 names as they are.
#include "base/file_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

FILE* open_file(const char* path, const char* mode) { return path && mode ? fopen(path, mode) : nullptr; }

bool file_exists(const char* path) {
    struct stat status;
    return path && stat(path, &status) == 0;
}

bool remove_file(const char* path) { return path && remove(path) == 0; }

// From the working folder, without resolving links: the form a person gave.
char* full_path_of(const char* path) {
    if (!path) return nullptr;
    // An absolute path is copied as it is. A relative one is joined to getcwd's folder with one
    // slash, so "log.txt" in /home/x gives "/home/x/log.txt", with any ".." parts kept.
    if (path[0] == '/') return strdup(path);
    char* working = getcwd(nullptr, 0);
    if (!working) return nullptr;
    const size_t size = strlen(working) + strlen(path) + 2;
    char* full = static_cast<char*>(malloc(size));
    if (full) snprintf(full, size, "%s/%s", working, path);
    free(working);
    return full;
}

bool rename_file(const char* from, const char* to) { return from && to && rename(from, to) == 0; }

static bool is_folder_name(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool make_folders(const char* path) {
    if (!path || !*path) return false;
    std::string partial;
    for (const char* at = path; *at; ++at) {
        // Each slash ends a prefix, and that prefix is made when missing. A leading slash gives an
        // empty prefix and is skipped, so "/a/b" makes "/a" and then "/a/b". mkdir's result is
        // ignored: only the final stat decides.
        if (*at == '/' && !partial.empty() && !is_folder_name(partial.c_str())) mkdir(partial.c_str(), 0755);
        partial.push_back(*at);
    }
    if (!is_folder_name(path)) mkdir(path, 0755);
    return is_folder_name(path);
}

// The host's programs are started where they should work.
void work_in_program_folder() {}
