#pragma once
// The pane the preview draws into: a child window with a device context of
// its own, given the player's pixel format, on which the loop makes the
// player's GL context current for the preview's frame.

#include <windows.h>

#include "library/library_preview.h"

HWND create_preview_pane(HWND parent, int id);
void destroy_preview_pane(HWND pane);

// Draws the preview's frame into the pane and presents it there, then
// makes the player's context current on the player's window again. False
// when nothing was presented.
bool present_preview(HWND pane, LibraryPreview* preview, double now_ms);
