/*
 * Lays the player out over the monitors it knows, at most kMostMonitors of them. It plans the
 * pictures for the layout and the window size and gives each picture its monitor's identity.
 * arrange_player_sets then picks a set for each picture through path_for_monitor, and the plan's
 * window rectangle is reported to the caller. The layout asked for is kept for arranged_layout.
 */
#include "player/desk_arrangement.h"

#include "base/folder_listing.h"
#include "desktop/monitor_watch.h"
#include "player/monitor_choices.h"
#include "player/monitor_playlists.h"
#include "player/monitor_sets.h"
#include "player/reload_watch.h"

// What arranged_layout reports before the first arrangement.
static MonitorLayout last_layout = MonitorLayout::Each;

// A monitor plugged in plays its own choice, or what every monitor plays;
// a choice that is a folder is a playlist of its own.
static const char* path_for_monitor(const char* identity, void*) {
    // A monitor's own choice comes first, even when it is null; then the playlist every monitor
    // plays; then the watched set.
    const char* chosen = nullptr;
    if (monitor_choice(identity, &chosen)) {
        return chosen && is_folder(chosen) ? prepare_playlist_for(identity, chosen) : chosen;
    }
    if (everywhere_playlist()) return prepare_playlist_for(identity, everywhere_playlist());
    return watched_pass_set();
}

static int monitor_rects(const MonitorList& list, MonitorRect* rects) {
    // Monitors past kMostMonitors are left out of the plan.
    const int count = list.count < kMostMonitors ? list.count : kMostMonitors;
    for (int index = 0; index < count; ++index) {
        const Monitor& m = list.monitors[index];
        rects[index] = MonitorRect{m.x, m.y, m.width, m.height, m.primary};
    }
    return count;
}

DeskArrangement arrange_monitors(MonitorLayout layout) {
    last_layout = layout;
    const MonitorList& list = known_monitors();
    MonitorRect rects[kMostMonitors];
    const int count = monitor_rects(list, rects);
    const MonitorRect window = {0, 0, player_window_width(), player_window_height(), true};
    const PicturePlan plan = plan_pictures(layout, rects, count, window);

    const char* identities[kMostMonitors];
    for (int picture = 0; picture < plan.picture_count; ++picture) {
        const int monitor = plan.monitor_of_picture[picture];
        // A picture not tied to a monitor (a negative index) gets "" as its identity.
        identities[picture] = monitor >= 0 ? list.monitors[monitor].identity : "";
    }
    // The sets first: the window's new size then finds them ready for it.
    DeskArrangement arranged = {};
    arranged.sets_made = arrange_player_sets(plan, identities, path_for_monitor, nullptr);
    // Playlists prepared while the sets were chosen are taken up only after every set is made.
    adopt_prepared_playlists();
    // A plan that follows the window covers no fixed part of the screen.
    arranged.covers_screen = !plan.follows_window;
    arranged.covered = MonitorRect{plan.window_x, plan.window_y, plan.window_width, plan.window_height, true};
    return arranged;
}

MonitorLayout arranged_layout() { return last_layout; }
