/*
 * Arranges the screensaver's player sets for a picture plan and starts play on each set that is
 * new since the last arrangement. Sets are first brought to the plan with a builder that defers
 * every build. Each set whose serial was not seen last time then gets its monitor's path from the
 * choice. A folder becomes that monitor's playlist; anything else goes to a one-monitor build, and
 * a failed build falls back to the built-in set through set_built. The remembered serials are
 * replaced after every arrangement, so a set the next plan keeps is not started again.
 */
#include "screensaver/screensaver_sets.h"

#include <cstring>

#include "base/folder_listing.h"
#include "base/log.h"
#include "desktop/monitor_watch.h"
#include "player/gpu_budget.h"
#include "player/monitor_playlists.h"
#include "player/monitor_sets.h"
#include "player/set_builds.h"
#include "screensaver/screensaver_plan.h"

// The sets whose play was started, by serial: a set made anew by a later
// plan gets a serial of its own.
static unsigned started[kMostMonitors];
// How many entries of `started` hold serials. It is zero before the first arrangement, so every
// set counts as new then.
static int started_count = 0;

// Given to arrange_player_sets as its builder. It answers kSetBuiltLater for every path, which
// leaves all compiling to the builds start_play queues.
static const char* set_builds_later(const char*, void*) { return kSetBuiltLater; }

// An empty identity belongs to a picture with no monitor of its own, as in the preview window, and
// is logged as "every monitor".
static const char* shown_identity(const char* identity) { return identity[0] ? identity : "every monitor"; }

static void set_built(const SetBuild& build, bool installed);

// A null path builds the built-in set. The identity is duplicated because the build outlives the
// caller's string. When new_set_build refuses, nothing plays on that monitor and nothing is logged
// here.
static void build_on_monitor(const char* identity, const char* path) {
    SetBuild* build = new_set_build(path, InstallRule::MainMustBuild, SetBuildReach::OneMonitor, set_built);
    if (!build) return;
    build->identity = strdup(identity);
    begin_set_build(build);
}

static void set_built(const SetBuild& build, bool installed) {
    // A set's own saved settings went on it with the install, as on the
    // player's sets.
    if (installed) {
        gpu_budget_meets_new_set();
        return;
    }
    // The built-in set stands in, unless it was the one that failed.
    if (!build.path || !build.identity) return;
    log_message("screensaver: %s does not build; the built-in set plays on %s", outside_text(build.path).text,
                outside_text(shown_identity(build.identity)).text);
    build_on_monitor(build.identity, nullptr);
}

static void start_play(int index, const ScreensaverChoice& choice) {
    const char* identity = player_set_identity(index);
    const char* path = screensaver_path_for(choice, identity);
    // A folder plays as the monitor's playlist when play_playlist_on accepts it. A folder it
    // refuses becomes a null path below, so the built-in set plays instead. Example: "D:\sets" is
    // a folder and play fails, so build_on_monitor(identity, nullptr) runs. A file path, or no
    // path at all, goes to a build as it stands.
    if (path && is_folder(path) && play_playlist_on(identity, path)) return;
    build_on_monitor(identity, path && is_folder(path) ? nullptr : path);
}

static bool was_started(unsigned serial) {
    for (int index = 0; index < started_count; ++index) {
        if (started[index] == serial) return true;
    }
    return false;
}

int arrange_screensaver_sets(const PicturePlan& plan, const char* const* identities,
                             const ScreensaverChoice& choice) {
    const int made = arrange_player_sets(plan, identities, set_builds_later, nullptr);
    unsigned now_started[kMostMonitors];
    int count = 0;
    // The count bound keeps now_started in range. Sets past kMostMonitors are neither started nor
    // remembered.
    for (int index = 0; index < player_set_count() && count < kMostMonitors; ++index) {
        const unsigned serial = player_set_serial(index);
        if (!was_started(serial)) start_play(index, choice);
        now_started[count++] = serial;
    }
    // The remembered list is replaced, not merged, so serials of sets this plan dropped are
    // forgotten.
    memcpy(started, now_started, sizeof(unsigned) * static_cast<size_t>(count));
    started_count = count;
    return made;
}

int arrange_screensaver_desk(MonitorLayout layout, const ScreensaverChoice& choice, MonitorRect* covered) {
    const MonitorList& list = known_monitors();
    // No more monitors than the fixed arrays hold take part in the plan.
    const int count = list.count < kMostMonitors ? list.count : kMostMonitors;
    MonitorRect rects[kMostMonitors];
    for (int index = 0; index < count; ++index) {
        const Monitor& m = list.monitors[index];
        rects[index] = MonitorRect{m.x, m.y, m.width, m.height, m.primary};
    }
    // The player window, at its current size, is offered to the planner as a primary rect at the
    // origin.
    const MonitorRect window = {0, 0, player_window_width(), player_window_height(), true};
    const PicturePlan plan = plan_screensaver_pictures(layout, rects, count, window);
    const char* identities[kMostMonitors];
    for (int picture = 0; picture < plan.picture_count; ++picture) {
        const int monitor = plan.monitor_of_picture[picture];
        // A picture whose monitor index is negative has no monitor, so it gets the empty identity.
        identities[picture] = monitor >= 0 ? list.monitors[monitor].identity : "";
    }
    *covered = MonitorRect{plan.window_x, plan.window_y, plan.window_width, plan.window_height, true};
    return arrange_screensaver_sets(plan, identities, choice);
}

void arrange_screensaver_window(int width, int height, const ScreensaverChoice& choice) {
    const MonitorRect window = {0, 0, width, height, true};
    // With no monitors given, the Each layout yields one picture over the whole window, matching
    // the single identity below.
    const PicturePlan plan = plan_screensaver_pictures(MonitorLayout::Each, nullptr, 0, window);
    const char* identities[] = {""};
    arrange_screensaver_sets(plan, identities, choice);
}

bool every_screensaver_set_plays() {
    for (int index = 0; index < player_set_count(); ++index) {
        if (player_set(index).programs[kMainPass] == 0) return false;
    }
    // No sets at all counts as not playing, so a caller waiting on this does not treat an empty
    // list as ready.
    return player_set_count() > 0;
}
