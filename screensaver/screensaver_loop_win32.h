#pragma once
// The screensaver's loop: messages first, then what the sets asked for,
// then a frame when one may start. Every wait is a message wait, and a
// frame drawn in bands looks at the messages between them, so the end
// comes within a band's time whatever the set costs.

#include <windows.h>

#include "screensaver/screensaver_choice.h"

struct ScreensaverLoop {
    HWND window;
    // The preview's dialog window, looked at now and then: its children go
    // with it. Null over the screen.
    HWND preview_parent;
    const ScreensaverChoice* choice;
};

// Returns once the screensaver ends (screensaver_window_win32.h says why).
void run_screensaver_loop(const ScreensaverLoop& loop);
