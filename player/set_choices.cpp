#include "player/set_choices.h"

#include <cstdlib>
#include <cstring>

#include "base/folder_listing.h"
#include "base/log.h"
#include "desktop/monitor_watch.h"
#include "player/gpu_budget.h"
#include "player/monitor_choices.h"
#include "player/monitor_playlists.h"
#include "player/monitor_sets.h"
#include "player/reload_watch.h"
#include "player/set_builds.h"
#include "player/set_requests.h"
#include "player/settings_store.h"

// The set whose first frame is still to be reported, once presented.
static bool first_frame_pending = false;
static char* pending_path = nullptr;
static char* strdup_or_null(const char* text) { return text ? strdup(text) : nullptr; }

static void announce_when_presented(const char* path) {
    free(pending_path);
    pending_path = strdup_or_null(path);
    first_frame_pending = true;
}

// Watches the set at `path` (null: none) for saves, as `stamps` saw it.
static void watch_for_saves(const char* path, const PassSetStamps& stamps) {
    watch_pass_set(path, stamps);
}

// A build's first_set_kind: 0 for any set but the first.
static const int kNotTheFirstSet = 0;
static int first_set_kind(FirstPassSet kind) { return static_cast<int>(kind) + 1; }

// What every install that changes what is watched does once it plays.
static void announce_installed(const SetBuild& build) {
    gpu_budget_meets_new_set();
    watch_for_saves(build.path, build.stamps);
    announce_when_presented(build.path);
}

static void play_builtin_while_watching(const char* path, const PassSetStamps& stamps);

// A first set that does not build, named or forwarded before the loop ran,
// leaves the built-in set playing in its place.
static void answer_build(const SetBuild& build, bool installed) {
    answer_request(build.reply_thread, installed ? kOutcomeInstalled : kOutcomeNotInstalled);
    if (!installed && build.first_set_kind) play_builtin_while_watching(build.path, build.stamps);
}

// A save rebuilds only the sets that play the saved set; a set that is
// installed anew (every set, or a reload) is the one the watch follows. A
// watched set that no set plays (a first set that did not build, while the
// built-in one stands in) goes on every set once it builds.
static void saved_set_built(const SetBuild& build, bool installed) {
    if (installed) announce_installed(build);
}

void rebuild_saved_set(const char* path) {
    const SetBuildReach reach = any_set_playing(path) ? SetBuildReach::SetsPlayingIt : SetBuildReach::EverySet;
    begin_set_build(new_set_build(path, InstallRule::EveryPassMustBuild, reach, saved_set_built));
}

void announce_first_frame() {
    if (!first_frame_pending) return;
    first_frame_pending = false;
    log_message("first frame presented: %s", outside_text(pending_path).text);
    free(pending_path);
    pending_path = nullptr;
}

static void monitor_set_built(const SetBuild& build, bool installed) {
    if (installed) {
        gpu_budget_meets_new_set();
        stop_playlist_on(build.identity);
        remember_monitor_choice(build.identity, build.path);
        remember_pass_set(player_settings_store(), build.identity, build.path);
        announce_when_presented(build.path);
    }
    answer_build(build, installed);
}

// A set for one monitor leaves the watch on what every monitor plays.
static void play_on_numbered_monitor(const PassSetRequest& request, int first_kind) {
    const char* identity = identity_of_monitor(request.monitor);
    const char* path = request.path;
    if (!identity) {
        log_message("monitor %d: no such monitor", request.monitor);
        answer_request(request.reply_thread, kOutcomeNotInstalled);
        if (first_kind) play_builtin_while_watching(path, read_pass_set_stamps(path));
        return;
    }
    if (path && is_folder(path)) {
        remember_monitor_choice(identity, path);
        remember_pass_set(player_settings_store(), identity, path);
        const bool installed = play_playlist_on(identity, path);
        answer_request(request.reply_thread, installed ? kOutcomeInstalled : kOutcomeNotInstalled);
        return;
    }
    SetBuild* build = new_set_build(path, InstallRule::MainMustBuild, SetBuildReach::OneMonitor, monitor_set_built);
    if (!build) return;
    build->identity = strdup(identity);
    build->reply_thread = request.reply_thread;
    build->first_set_kind = first_kind;
    begin_set_build(build);
}

// What plays on every monitor is what the next --resume brings back, on
// every monitor.
static void chosen_for_every_monitor(const char* path) {
    remember_pass_set(player_settings_store(), kEveryMonitorKey, path);
    forget_monitor_choices();
    forget_monitor_pass_sets(player_settings_store());
}

// A folder is a playlist on every monitor; the built-in set plays while it
// has no set that builds.
static void play_folder_on_every_monitor(const char* folder) {
    chosen_for_every_monitor(folder);
    play_playlist_everywhere(folder);
    announce_when_presented(folder);
}

static void every_monitor_set_built(const SetBuild& build, bool installed) {
    if (installed) {
        announce_installed(build);
        stop_playlists();
        chosen_for_every_monitor(build.path);
    }
    answer_build(build, installed);
}

static void play_on_every_monitor(const PassSetRequest& request, int first_kind) {
    if (request.path && is_folder(request.path)) {
        play_folder_on_every_monitor(request.path);
        answer_request(request.reply_thread, kOutcomeInstalled);
        return;
    }
    SetBuild* build =
        new_set_build(request.path, InstallRule::MainMustBuild, SetBuildReach::EverySet, every_monitor_set_built);
    if (!build) return;
    build->reply_thread = request.reply_thread;
    build->first_set_kind = first_kind;
    // Monitors that come before the first set is built play it too.
    if (first_kind) watch_for_saves(request.path, build->stamps);
    begin_set_build(build);
}

// The answer goes back once the set is built and installed, or not.
static void carry_out(const PassSetRequest& request, int first_kind = kNotTheFirstSet) {
    if (request.monitor > 0) {
        play_on_numbered_monitor(request, first_kind);
    } else {
        play_on_every_monitor(request, first_kind);
    }
    free(request.path);
}

void carry_out_pass_set_requests() {
    PassSetRequest request;
    while (take_pass_set_request(&request)) carry_out(request);
}

static void stand_in_built(const SetBuild& build, bool installed) {
    if (!installed) return;
    announce_installed(build);
    log_message("playing the built-in set until %s builds", outside_text(build.stand_in_for).text);
    watch_for_saves(build.stand_in_for, build.stand_in_stamps);
}

// A first set that is missing or does not build leaves nothing to draw:
// the built-in set plays instead, and the named set stays watched as
// `stamps` saw it before it was read, so the save that mends it plays it.
static void play_builtin_while_watching(const char* path, const PassSetStamps& stamps) {
    if (!path) return;
    SetBuild* build = new_set_build(nullptr, InstallRule::MainMustBuild, SetBuildReach::EverySet, stand_in_built);
    if (!build) return;
    build->stand_in_for = strdup(path);
    build->stand_in_stamps = stamps;
    begin_set_build(build);
}

static void first_set_built(const SetBuild& build, bool installed) {
    if (installed) {
        announce_installed(build);
        if (build.first_set_kind == first_set_kind(FirstPassSet::Chosen) && build.path) {
            chosen_for_every_monitor(build.path);
        }
        return;
    }
    if (build.first_set_kind == first_set_kind(FirstPassSet::Resumed) && build.path) {
        log_message("resume: %s does not build; the built-in set plays", outside_text(build.path).text);
    }
    play_builtin_while_watching(build.path, build.stamps);
}

// The first set builds while the loop runs: monitors that come before it
// is built play it too, since it is watched from the start (it is, whether
// it builds or the built-in set stands in for it).
static void build_first_set(const char* path, FirstPassSet kind) {
    SetBuild* build = new_set_build(path, InstallRule::MainMustBuild, SetBuildReach::EverySet, first_set_built);
    if (!build) return;
    build->first_set_kind = first_set_kind(kind);
    watch_for_saves(path, build->stamps);
    begin_set_build(build);
}

void install_first_pass_set(const char* argument_path, FirstPassSet kind) {
    PassSetRequest forwarded;
    if (take_pass_set_request(&forwarded)) {
        carry_out(forwarded, first_set_kind(kind));
    } else if (argument_path && is_folder(argument_path)) {
        // A folder plays as a playlist even when none of its sets builds.
        play_folder_on_every_monitor(argument_path);
    } else {
        build_first_set(argument_path, kind);
    }
    carry_out_pass_set_requests();
}

// A save that does not build leaves the playing set as it is.
void rebuild_watched_set_if_saved(double now) {
    if (!pass_set_changed_on_disk(now)) return;
    log_message("pass set changed on disk: %s", outside_text(watched_pass_set()).text);
    rebuild_saved_set(watched_pass_set());
}
