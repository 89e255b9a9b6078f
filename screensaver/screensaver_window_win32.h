#pragma once
// The screensaver's window: over every monitor, top-most, the cursor hidden,
// ending at the user's return; or, for the settings dialog's preview, a
// child filling the dialog's little screen, ended only by its going. The
// window reports; the loop acts.

#include <windows.h>

#include "player/picture_plan.h"

bool register_screensaver_window_class(HINSTANCE instance);
void unregister_screensaver_window_class(HINSTANCE instance);

// Shown over `covered` (screen pixels) in front of every other window and
// activated. The cursor is hidden, and its place now is where a move is
// measured from.
HWND create_cover_window(HINSTANCE instance, const MonitorRect& covered);
// Over the screen anew, after the displays changed.
void place_cover_window(HWND window, const MonitorRect& covered);
// A child filling `parent`'s client area; false-y when the parent is gone.
HWND create_preview_window(HINSTANCE instance, HWND parent);
void destroy_screensaver_window(HWND window);

// Why the screensaver ends; null while it plays on.
const char* screensaver_end_reason();
// What the system reported since the last look.
bool take_displays_changed();
// While the display is off or dimmed nothing is drawn.
bool display_is_off();

// The power settings the window hears of (the display going off).
void listen_to_display_state(HWND window);
void stop_listening_to_display_state();
