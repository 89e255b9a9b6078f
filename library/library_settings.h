#pragma once
// The Library's own part of the settings file, [library]:
//   added1=C:\shaders        a folder the user added: its sets and those of
//                            its direct subfolders
//   added2=D:\x\wave.glsl    a set dropped on the window from outside the
//                            Library's folders, kept where it is
//   window=120 80 1100 760 96
//                            the window's place when it is not maximised:
//                            left, top, width and height in pixels of a
//                            monitor of that many dots per inch
//   maximised=0
// Every "added" key counts, whatever its number, in the file's order.

#include "player/settings_store.h"

struct LibraryPlaces {
    char** paths;  // malloc'd, each malloc'd UTF-8
    int count;
};
LibraryPlaces read_library_places(const SettingsStore& store);
void free_library_places(LibraryPlaces* places);

enum class PlaceAdded { Added, AlreadyThere, NotWritten };
// Adds `path` (in its full form) under the first free "addedN" unless it is
// there already, letter case and slashes apart, as Windows compares paths.
PlaceAdded add_library_place(SettingsStore* store, const char* path);

struct LibraryWindowPlace {
    bool known;  // false: nothing remembered, or nothing of it readable
    int left;
    int top;
    int width;
    int height;
    int dpi;
    bool maximised;
};
LibraryWindowPlace read_library_window_place(const SettingsStore& store);
void remember_library_window_place(SettingsStore* store, const LibraryWindowPlace& place);

// A monitor's work area (the screen without the taskbar) in the desk's
// pixels, and its dots per inch.
struct WorkArea {
    int left;
    int top;
    int right;
    int bottom;
    int dpi;
};

// The window's size in pixels at 96 dots per inch when nothing is known.
constexpr int kLibraryDefaultWidth = 1000;
constexpr int kLibraryDefaultHeight = 680;
// The smallest size it lays itself out in, at 96 dots per inch.
constexpr int kLibraryMinimumWidth = 640;
constexpr int kLibraryMinimumHeight = 420;

// Where the window opens: the remembered place while enough of its title
// bar lies on a work area today to take hold of it, its size scaled to the
// dots per inch of that monitor now and kept within its work area; else the
// default size, centred on the first area (the primary's). `areas` may be
// empty: a place of the default size at the origin.
LibraryWindowPlace place_library_window(const LibraryWindowPlace& saved, const WorkArea* areas, int area_count);
