/*
 * Decides whether an input ends a playing screensaver. `start_end_on_input` records the starting
 * cursor and a slack scaled up from 4 pixels at 96 DPI. `input_ends_screensaver` then lets keys
 * and clicks end it at once, ignores the first mouse move, and ends it on a later move that lands
 * outside that circle.
 */
#include "screensaver/end_on_input.h"

EndOnInput start_end_on_input(int x, int y, int dpi) {
    // Rounds up, and never goes below the 96-DPI slack. Example: at 144 DPI, (4*144+95)/96 =
    // 671/96 = 6 pixels; at 100 DPI, 495/96 = 5 pixels.
    const int slack = dpi > 96 ? (kMouseSlackAt96Dpi * dpi + 95) / 96 : kMouseSlackAt96Dpi;
    return EndOnInput{x, y, slack, false};
}

bool input_ends_screensaver(EndOnInput* rule, ScreensaverInput input, int x, int y) {
    if (input != ScreensaverInput::MouseMove) return true;
    // The move the system sends a new window under the cursor says nothing
    // about the user.
    if (!rule->first_move_seen) {
        rule->first_move_seen = true;
        return false;
    }
    // 64-bit differences keep the squares from overflowing for any pair of int coordinates.
    const long long dx = x - rule->origin_x;
    const long long dy = y - rule->origin_y;
    const long long slack = rule->slack_pixels;
    // Strictly outside the circle. Example: with slack 4, a move of (3,3) gives 18 > 16 and ends
    // it; a move of (4,0) gives 16 and does not.
    return dx * dx + dy * dy > slack * slack;
}

int dpi_under_cursor(const MonitorList& monitors, int x, int y) {
    for (int index = 0; index < monitors.count; ++index) {
        const Monitor& m = monitors.monitors[index];
        const bool inside = x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height;
        // A monitor reporting 0 or a negative DPI counts as 96; the first monitor whose half-open
        // rectangle holds the point wins.
        if (inside) return m.dpi > 0 ? m.dpi : 96;
    }
    return 96;
}
