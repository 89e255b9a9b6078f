#pragma once
// The Library's texts are UTF-8 inside and UTF-16 at the window's edge.

#include <windows.h>

// Malloc'd; null only when no memory is left (or for a null text).
wchar_t* wide_of(const char* text);
char* utf8_of(const wchar_t* text);

void set_window_text(HWND window, const char* text);
// Malloc'd UTF-8.
char* window_text(HWND window);
