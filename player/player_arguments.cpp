/*
 * Reads argv left to right into PlayerArguments and stops at the first argument that is not an
 * option, which becomes the path. parse_option handles one option and reports how many entries it
 * used, two for --monitor with its number; --resume, --library and --screensaver go through
 * parse_library_option, which folds each into the action chosen so far. Checks that involve the
 * whole line come after the loop. Every problem is a constant text, and null means success.
 */
#include "player/player_arguments.h"

#include <cstring>

const char kPlayerUsage[] =
    "usage: lumenfold [--monitor N] [path] | --resume [--library] | --library [--screensaver] | --quit";

// Only a double dash marks an option, so "-x" and "-" are taken as a path; argument[1] is read
// only after argument[0] proved non-empty.
static bool is_option(const char* argument) { return argument[0] == '-' && argument[1] == '-'; }

// Digits only, 1 to the highest monitor number.
static bool parse_monitor_number(const char* text, int* number) {
    // Null when --monitor ends the line with no value after it.
    if (!text || !*text) return false;
    int value = 0;
    for (const char* cursor = text; *cursor; ++cursor) {
        if (*cursor < '0' || *cursor > '9') return false;
        value = value * 10 + (*cursor - '0');
        // Checking after each digit keeps value below 65 * 10, so no overflow; leading zeros pass
        // ("007" gives 7), and "0" fails on the final value > 0.
        if (value > kHighestMonitorNumber) return false;
    }
    *number = value;
    return value > 0;
}

// What --resume, --library and --screensaver make of the request so far;
// null when they go together.
static const char* parse_library_option(const char* option, PlayerArguments* arguments, bool* screensaver) {
    // The action before this option, which decides what may follow it.
    const PlayerAction action = arguments->action;
    if (strcmp(option, "--screensaver") == 0) {
        if (*screensaver) return "--screensaver comes once";
        *screensaver = true;
        return nullptr;
    }
    if (strcmp(option, "--library") == 0) {
        // --library after --resume is taken and turns Resume into Library; after --library or
        // --quit it is refused.
        if (action == PlayerAction::Library || action == PlayerAction::Quit) return "--library comes once, without --quit";
        arguments->action = PlayerAction::Library;
        return nullptr;
    }
    // Only --resume reaches here: it is refused after --resume or --quit, and after --library the
    // action stays Library.
    if (action == PlayerAction::Resume || action == PlayerAction::Quit) return "--resume and --quit take nothing else";
    // --resume after --library: the Library's own start resumes anyway.
    if (action == PlayerAction::Play) arguments->action = PlayerAction::Resume;
    return nullptr;
}

static bool is_library_option(const char* option) {
    return strcmp(option, "--resume") == 0 || strcmp(option, "--library") == 0 || strcmp(option, "--screensaver") == 0;
}

static const char* parse_option(const char* option, const char* next, PlayerArguments* arguments, int* used,
                                bool* screensaver) {
    *used = 1;
    const bool action_given = arguments->action != PlayerAction::Play;
    // --quit after any action-setting option, --library included, is refused before the library
    // options are looked at.
    if (strcmp(option, "--quit") == 0 && action_given) return "--resume and --quit take nothing else";
    if (is_library_option(option)) return parse_library_option(option, arguments, screensaver);
    if (strcmp(option, "--quit") == 0) {
        arguments->action = PlayerAction::Quit;
        return nullptr;
    }
    if (strcmp(option, "--monitor") == 0) {
        *used = 2;
        // On failure the number is left unset, so monitor stays 0.
        return parse_monitor_number(next, &arguments->monitor) ? nullptr : "--monitor wants a number from 1 to 64";
    }
    return "an unknown option";
}

const char* parse_player_arguments(int argc, const char* const* argv, PlayerArguments* arguments) {
    *arguments = PlayerArguments{PlayerAction::Play, 0, nullptr, LibraryPage::Wallpapers};
    bool monitor_given = false;
    bool screensaver = false;
    // The loop ends once a path is set, so anything after it is never read.
    for (int index = 1; index < argc && !arguments->path; ++index) {
        const char* argument = argv[index];
        if (!is_option(argument)) {
            arguments->path = argument;
            continue;
        }
        int used = 1;
        const char* problem =
            parse_option(argument, index + 1 < argc ? argv[index + 1] : nullptr, arguments, &used, &screensaver);
        if (problem) return problem;
        // Sticky: once any --monitor succeeded the flag stays set for the check after the loop.
        monitor_given = monitor_given || arguments->monitor != 0;
        // Skips the value that --monitor consumed.
        index += used - 1;
    }
    // Example: "--resume sky.glsl" ends as Resume with a path and is refused; "--library --monitor
    // 2" gives the Library's own text.
    if (arguments->action != PlayerAction::Play && (arguments->path || monitor_given)) {
        return arguments->action == PlayerAction::Library ? "--library takes no path and no monitor"
                                                          : "--resume and --quit take nothing else";
    }
    // "--screensaver" alone, or with just --resume, is refused; "--library --screensaver" opens
    // the screensaver page.
    if (screensaver && arguments->action != PlayerAction::Library) return "--screensaver goes with --library";
    if (screensaver) arguments->library_page = LibraryPage::Screensaver;
    return nullptr;
}
