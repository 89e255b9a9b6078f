#pragma once
// The engine in the screensaver's window, as in the player's: one OpenGL
// 4.5 core context, the shared render resources, a build thread, the sets,
// and the user's [player] settings (frame rate, render scale, GPU budget,
// playlists) put into effect.

#include <windows.h>

// Black on the window at once, before anything is built. False (logged)
// when no context can be had; only the window is left then.
bool start_screensaver_engine(HWND window);
// Leaves the builds still compiling to the process's end.
void stop_screensaver_engine(HWND window);
