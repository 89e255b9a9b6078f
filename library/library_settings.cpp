/*
 * Reads and writes the [library] keys through the settings store: the added folders and sets, kept
 * once each as paths, and the window's remembered place. place_library_window then fits a
 * remembered place to today's monitors, rescaling it by their dots per inch, or falls back to a
 * centred default.
 */
#include "library/library_settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file_access.h"
#include "library/library_catalog.h"

static const char kAddedPrefix[] = "added";
static const char kWindowKey[] = "window";
static const char kMaximisedKey[] = "maximised";

// A prefix test with letter case ignored, so "Added7" and "addedx" both count. A shorter key fails
// at its terminator, which matches no letter of the prefix.
static bool is_added_key(const char* key) {
    for (size_t index = 0; kAddedPrefix[index]; ++index) {
        if (tolower(static_cast<unsigned char>(key[index])) != kAddedPrefix[index]) return false;
    }
    return true;
}

static void take_place(const char* key, const char* value, void* user) {
    LibraryPlaces* places = static_cast<LibraryPlaces*>(user);
    // Empty values are skipped, and so are paths already read in any letter case or slash form, so
    // the first of two equal keys wins.
    if (!is_added_key(key) || !value || !*value) return;
    for (int index = 0; index < places->count; ++index) {
        if (same_set_path(places->paths[index], value)) return;
    }
    char** grown = static_cast<char**>(realloc(places->paths, sizeof(char*) * static_cast<size_t>(places->count + 1)));
    if (!grown) return;
    places->paths = grown;
    places->paths[places->count] = strdup(value);
    // When the copy fails, the grown slot stays uncounted and the path is dropped.
    if (places->paths[places->count]) ++places->count;
}

LibraryPlaces read_library_places(const SettingsStore& store) {
    LibraryPlaces places = {nullptr, 0};
    each_library_setting(store, take_place, &places);
    return places;
}

void free_library_places(LibraryPlaces* places) {
    for (int index = 0; index < places->count; ++index) free(places->paths[index]);
    free(places->paths);
    *places = LibraryPlaces{nullptr, 0};
}

PlaceAdded add_library_place(SettingsStore* store, const char* path) {
    // Paths are compared in their full form, so a relative path and its full form count as one.
    char* full = full_path_of(path);
    if (!full) return PlaceAdded::NotWritten;
    LibraryPlaces places = read_library_places(*store);
    bool there = false;
    for (int index = 0; index < places.count; ++index) there = there || same_set_path(places.paths[index], full);
    free_library_places(&places);
    PlaceAdded outcome = PlaceAdded::AlreadyThere;
    // Takes the first number without a value: with added1 and added3 set, the path goes under
    // added2.
    for (int number = 1; !there && number < 100000; ++number) {
        char key[32];
        snprintf(key, sizeof key, "%s%d", kAddedPrefix, number);
        char* taken = library_setting(*store, key);
        const bool free_key = !taken;
        free(taken);
        if (!free_key) continue;
        outcome = write_library_setting(store, key, full) ? PlaceAdded::Added : PlaceAdded::NotWritten;
        break;
    }
    free(full);
    return outcome;
}

LibraryWindowPlace read_library_window_place(const SettingsStore& store) {
    LibraryWindowPlace place = {};
    char* text = library_setting(store, kWindowKey);
    char rest = '\0';
    // Exactly five numbers are wanted: the trailing %c matches only when something follows them,
    // so "120 80 1100 760 96 x" gives six and is refused.
    place.known = text && sscanf(text, "%d %d %d %d %d %c", &place.left, &place.top, &place.width, &place.height,
                                 &place.dpi, &rest) == 5 &&
                  place.width > 0 && place.height > 0 && place.dpi >= 48 && place.dpi <= 960;
    free(text);
    char* maximised = library_setting(store, kMaximisedKey);
    place.maximised = maximised && strcmp(maximised, "1") == 0;
    free(maximised);
    // An unreadable place forgets maximised too.
    if (!place.known) place = LibraryWindowPlace{};
    return place;
}

void remember_library_window_place(SettingsStore* store, const LibraryWindowPlace& place) {
    char text[96];
    snprintf(text, sizeof text, "%d %d %d %d %d", place.left, place.top, place.width, place.height, place.dpi);
    write_library_setting(store, kWindowKey, text);
    write_library_setting(store, kMaximisedKey, place.maximised ? "1" : "0");
}

static int scaled(int pixels, int dpi, int from_dpi) {
    // Rounds half up: 1100 pixels taken from 96 to 144 dpi is (158400 + 48) / 96 = 1650.
    return static_cast<int>((static_cast<long long>(pixels) * dpi + from_dpi / 2) / from_dpi);
}

static int at_most(int value, int limit) { return value < limit ? value : limit; }
static int at_least(int value, int limit) { return value > limit ? value : limit; }

// The strip a person drags the window by: its top, the caption's height.
static bool title_bar_reachable(const LibraryWindowPlace& place, const WorkArea& area) {
    const int caption = scaled(24, area.dpi, 96);
    const int left = at_least(place.left, area.left);
    const int right = at_most(place.left + place.width, area.right);
    const int top = at_least(place.top, area.top);
    const int bottom = at_most(place.top + caption, area.bottom);
    // Enough means the smaller of the window's width and 120 scaled pixels across, and half the
    // caption down. At 96 dpi on an area from 0 to 1920, a window at left -1000 and 1100 wide
    // shows 100 pixels, under 120, so it is not reachable.
    return right - left >= at_most(place.width, scaled(120, area.dpi, 96)) && bottom - top >= caption / 2;
}

// The size kept within the area, and the window moved into it as far as
// that takes.
static LibraryWindowPlace within(LibraryWindowPlace place, const WorkArea& area) {
    // Cutting the size to the area first lets the clamps below place the whole window inside it.
    place.width = at_most(place.width, area.right - area.left);
    place.height = at_most(place.height, area.bottom - area.top);
    place.left = at_least(at_most(place.left, area.right - place.width), area.left);
    place.top = at_least(at_most(place.top, area.bottom - place.height), area.top);
    return place;
}

LibraryWindowPlace place_library_window(const LibraryWindowPlace& saved, const WorkArea* areas, int area_count) {
    // Areas are tried in the given order, and the first that can reach the title bar wins; that
    // test uses the saved size before scaling.
    for (int index = 0; saved.known && index < area_count; ++index) {
        if (!title_bar_reachable(saved, areas[index])) continue;
        LibraryWindowPlace place = saved;
        place.width = scaled(saved.width, areas[index].dpi, saved.dpi);
        place.height = scaled(saved.height, areas[index].dpi, saved.dpi);
        place.dpi = areas[index].dpi;
        return within(place, areas[index]);
    }
    LibraryWindowPlace place = {true, 0, 0, kLibraryDefaultWidth, kLibraryDefaultHeight, 96, false};
    if (area_count <= 0) return place;
    const WorkArea& primary = areas[0];
    place.dpi = primary.dpi;
    place.width = scaled(kLibraryDefaultWidth, primary.dpi, 96);
    place.height = scaled(kLibraryDefaultHeight, primary.dpi, 96);
    // Centred: on a 1920 by 1040 area at 96 dpi, left is (1920 - 1000) / 2 = 460 and top is (1040
    // - 680) / 2 = 180.
    place.left = (primary.left + primary.right - place.width) / 2;
    place.top = (primary.top + primary.bottom - place.height) / 2;
    place.maximised = saved.known && saved.maximised;
    return within(place, primary);
}
