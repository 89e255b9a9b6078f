#pragma once
// The Library's other pages, dialog templates of library_pages.rc: the
// player's settings, written to the settings file by the calls the tray
// menu makes, and the screensaver's (what it plays, [screensaver] play=;
// "Use as screensaver"; Windows' own screensaver settings).

#include <windows.h>

struct LibraryPages {
    HWND settings;
    HWND screensaver;
    bool filling;  // the values are being shown: what the controls say is no change
    // The sets the screensaver page offers, in the combo box's order.
    char** set_paths;  // malloc'd; an entry null: the built-in set
    int set_count;
};

// Each hidden until shown; false when its template cannot be had.
bool create_settings_page(LibraryPages* pages, HWND parent);
bool create_screensaver_page(LibraryPages* pages, HWND parent);
void destroy_library_pages(LibraryPages* pages);

// The settings as the file has them now (the tray menu or a hand edit may
// have changed them).
void show_player_settings(LibraryPages* pages);
// The screensaver's choice, with the sets it may choose from.
void show_screensaver_choice(LibraryPages* pages, const char* const* names, const char* const* paths, int count);
