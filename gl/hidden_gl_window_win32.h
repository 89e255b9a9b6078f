#pragma once
// A window that is never shown, whose device context a GL context is made
// or made current on: the build thread's, and the headless programs'.

#include <windows.h>

// Registers `class_name` (once: a second registration fails quietly) with
// its own device context and the default window procedure, and makes a
// pop-up of it; null when the window could not be made.
HWND create_hidden_gl_window(const char* class_name, int width, int height, DWORD extended_style);
