#pragma once
// The Library's live preview: the selected set played by the player's own
// engine at the pane's size, with its saved settings, built beside the
// picture as the wallpaper's sets are. Its state is one record; the window
// says what it wants (a set, a size, shown or not) and the loop, between
// the wallpaper's frames and with its GL context current, builds, tunes and
// draws it. The Windows side only gives it a window to draw into.

#include "player/reload_watch.h"
#include "player/set_builds.h"
#include "player/set_tuning.h"
#include "render/playing_set.h"

struct LibraryPreview {
    // What the window wants.
    bool chosen;       // a set is selected
    char* path;        // its Main file, malloc'd; null: the built-in set
    int width;         // the pane's size in pixels
    int height;
    int screen_left;   // the pane's top-left corner on the desk, for iMouse
    int screen_top;
    bool shown;        // the window is shown and not minimised
    // What the loop made of it.
    bool set_made;     // `set` holds GL objects
    PlayingSet set;
    bool tried;        // a build was begun for `built_path`
    bool built;        // a set is installed in `set`
    char* built_path;  // what it plays or tried, malloc'd; null: the built-in set
    PassSetStamps built_stamps;
    bool building;
    SetBuild* build;   // the build under way, known only to compare
    ParameterList declared;
    MouseMode mouse;
    unsigned tuned_generation;  // the settings' generation its tuning is from
    bool tuned;
    double next_frame_ms;
    bool clock_paused;
    bool first_frame_said;  // of the set installed last
};

// The preview draws this many frames a second at most.
constexpr int kPreviewFramesPerSecond = 30;

void choose_preview_set(LibraryPreview* preview, bool chosen, const char* path);

// Between frames, with the loop's context current: builds what was chosen
// (again after a save of its files), applies its saved settings when they
// changed, follows the pane's size.
void follow_preview(LibraryPreview* preview);

// Whether a frame is due at `now_ms`, and how long until the next one (-1:
// none is wanted, the preview is hidden or has nothing to play).
bool preview_frame_due(const LibraryPreview& preview, double now_ms);
int ms_until_preview_frame(const LibraryPreview& preview, double now_ms);

// Draws a frame into the framebuffer now bound (the pane's); false when it
// gave way to the player's messages, or nothing was drawn.
bool draw_preview_frame(LibraryPreview* preview, double now_ms);

// Frees the set and lets go of builds still to come for it.
void close_preview(LibraryPreview* preview);
