#pragma once
// What Windows asks of a screensaver, on its command line:
//   lumenfold.scr /s             play, over every monitor, until the user is back
//   lumenfold.scr /p <HWND>      play inside that window (the settings dialog's preview)
//   lumenfold.scr /c[:<HWND>]    show the screensaver's settings
//   lumenfold.scr                the same as /c
// Windows writes the switch in either letter case, "-" for "/" works too,
// and the window comes after a blank or a colon, as an unsigned decimal.

#include <cstdint>

enum class ScreensaverMode {
    Play,
    Preview,
    Configure,
    // "/a": Windows 95's password change, which no later Windows sends.
    ChangePassword,
};

struct ScreensaverArguments {
    ScreensaverMode mode;
    // The window the preview draws in, or the settings' owner; 0: none.
    uint64_t window;
};

// Null when the arguments are good, or what is wrong with them (a constant
// text): an unknown switch, or /p without a window.
const char* parse_screensaver_arguments(int argc, const char* const* argv, ScreensaverArguments* arguments);
