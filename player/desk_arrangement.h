#pragma once
// Brings the player to the monitors as last read and the layout the user
// set: the pictures' plan, a set for each picture, and the window over the
// part of the screen the plan covers, behind the icons or below every other
// window.

#include "player/picture_plan.h"

struct DeskArrangement {
    // Sets made: monitors that came, or a new layout.
    int sets_made;
    // The part of the screen the window covers, in screen pixels; none while
    // no monitors are known and the one picture follows the window.
    bool covers_screen;
    MonitorRect covered;
};

// The window goes over `covered` once this returns: the Windows program
// places it (app/desktop_watch_win32.h).
DeskArrangement arrange_monitors(MonitorLayout layout);

// The layout the player arranged for last.
MonitorLayout arranged_layout();
