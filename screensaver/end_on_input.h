#pragma once
// When a playing screensaver ends: at a key, a click, or the mouse moving
// more than a few pixels from where it was when the screensaver began. A
// window that appears under a still cursor is sent a mouse move of its
// own, and a hand resting on the mouse jitters: neither ends it.

#include "desktop/monitors.h"

enum class ScreensaverInput { MouseMove, Key, Click };

struct EndOnInput {
    int origin_x;
    int origin_y;
    int slack_pixels;
    bool first_move_seen;
};

// The slack at 96 DPI; a monitor with more pixels per inch gets more.
constexpr int kMouseSlackAt96Dpi = 4;

// `x`, `y`: the cursor when the screensaver began, in screen pixels.
EndOnInput start_end_on_input(int x, int y, int dpi);

// True when the input ends the screensaver. A mouse move's position is in
// screen pixels, as the cursor's.
bool input_ends_screensaver(EndOnInput* rule, ScreensaverInput input, int x = 0, int y = 0);

// The DPI of the monitor under the cursor, 96 where no monitor holds it or
// the system cannot tell.
int dpi_under_cursor(const MonitorList& monitors, int x, int y);
