/*
 * Turns the screensaver's command line into a mode and an optional window handle. Only argv[1] and
 * argv[2] are read. The switch letter picks the mode, and the handle is taken from the rest of
 * argv[1] or else from argv[2]. A preview without a nonzero handle is an error, while the other
 * modes drop a handle they cannot read.
 */
#include "screensaver/screensaver_arguments.h"

#include <cctype>

static bool is_switch_mark(char c) { return c == '/' || c == '-'; }

// An unsigned decimal that fits a window handle; false for anything else.
static bool parse_window(const char* text, uint64_t* window) {
    if (!text || !*text) return false;
    uint64_t value = 0;
    for (const char* cursor = text; *cursor; ++cursor) {
        if (*cursor < '0' || *cursor > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(*cursor - '0');
        // Stops before value*10+digit would pass UINT64_MAX, so a too-long number is rejected
        // rather than wrapped.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    *window = value;
    return true;
}

static bool mode_of_letter(char letter, ScreensaverMode* mode) {
    switch (tolower(static_cast<unsigned char>(letter))) {
        case 's':
            *mode = ScreensaverMode::Play;
            return true;
        case 'p':
            *mode = ScreensaverMode::Preview;
            return true;
        case 'c':
            *mode = ScreensaverMode::Configure;
            return true;
        case 'a':
            *mode = ScreensaverMode::ChangePassword;
            return true;
    }
    return false;
}

const char* parse_screensaver_arguments(int argc, const char* const* argv, ScreensaverArguments* arguments) {
    *arguments = ScreensaverArguments{ScreensaverMode::Configure, 0};
    if (argc < 2) return nullptr;
    const char* first = argv[1];
    // An empty argv[1] fails at is_switch_mark, and a bare "/" fails at mode_of_letter on the
    // terminator, so both are unknown switches.
    if (!is_switch_mark(first[0]) || !mode_of_letter(first[1], &arguments->mode)) return "an unknown switch";
    // The window follows the letter after a colon, at once, or as the next
    // argument.
    const char* rest = first + 2;
    if (*rest == ':') ++rest;
    // Example: "-P 55" leaves rest empty and takes argv[2] = "55"; "/c:1234" leaves rest "1234".
    const char* window_text = *rest ? rest : (argc > 2 ? argv[2] : nullptr);
    // Text joined to the letter must be a number, so "/sx" is an unknown switch rather than Play.
    if (*rest && !parse_window(rest, &arguments->window)) return "an unknown switch";
    if (!*rest && window_text && !parse_window(window_text, &arguments->window)) {
        // Only the preview needs what comes after; the others ignore it.
        if (arguments->mode == ScreensaverMode::Preview) return "/p wants a window handle as a decimal number";
        arguments->window = 0;
    }
    // Catches "/p" with no following argument, as well as an explicit "/p 0".
    if (arguments->mode == ScreensaverMode::Preview && arguments->window == 0) {
        return "/p wants a window handle as a decimal number";
    }
    return nullptr;
}
