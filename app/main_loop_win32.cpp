#include "app/main_loop_win32.h"

#include <windows.h>

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>

#include "app/desktop_watch_win32.h"
#include "app/folder_watch_win32.h"
#include "app/frame_timer_win32.h"
#include "app/message_pump_win32.h"
#include "app/notification_window_win32.h"
#include "app/settings_file_win32.h"
#include "app/settings_follow_win32.h"
#include "app/single_instance_win32.h"
#include "base/log.h"
#include "desktop/monitor_watch.h"
#include "desktop/platform_services.h"
#include "gl/gl_context_win32.h"
#include "library/library_win32.h"
#include "player/app_settings.h"
#include "player/desk_arrangement.h"
#include "player/frame_rate_cap.h"
#include "player/gpu_budget.h"
#include "player/monitor_playlists.h"
#include "player/monitor_sets.h"
#include "player/player_events.h"
#include "player/reload_watch.h"
#include "player/rest_reasons.h"
#include "player/set_builds.h"
#include "player/set_choices.h"
#include "player/set_requests.h"
#include "player/sound_listening.h"
#include "render/frame_fence.h"

// When the displays changed and brought sets of their own, in ms.
static unsigned long long new_monitor_since = 0;

// What the windows reported during the drain, carried out here, outside
// their messages: the desktop watch may replace the host window and move the
// GL context, which no window procedure may do under its own feet.
static void act_on_window_reports(HWND notification_window) {
    bool look_now = take_player_event(kEventDesktopLookDue);
    if (take_player_event(kEventDesktopGone)) look_now = true;
    if (take_player_event(kEventHostWindowGone)) {
        notice_host_window_gone();
        look_now = true;
    }
    if (take_player_event(kEventShellStarted)) {
        notice_shell_started();
        look_now = true;
    }
    if (take_player_event(kEventDisplaysChanged)) {
        const unsigned long long changed_at = ::GetTickCount64();
        follow_monitors();
        if (arrange_desk(arranged_layout()) > 0) new_monitor_since = changed_at;
        follow_display_refresh_rate(display_refresh_rate());
    }
    if (!look_now) return;
    watch_desktop();
    arm_desktop_watch_timer(notification_window, desktop_watch_interval_ms());

}

// The folder followed is the watched set's; its saves settle, then build.
static void reload_after_save() {
    const double now = current_time_seconds();
    watch_folder_of(watched_pass_set());
    if (folder_changed()) note_folder_change(now);
    rebuild_watched_set_if_saved(now);
}

// The answers the requests carried out so far are owed.
static void send_request_answers() {
    uint32_t reply_thread = 0;
    ForwardOutcome outcome = kOutcomeNotInstalled;
    while (take_request_answer(&reply_thread, &outcome)) post_forward_outcome(reply_thread, outcome);
}

static void announce_new_monitor() {
    if (!new_monitor_since) return;
    log_message("new monitor: first frame %llu ms after the display change", ::GetTickCount64() - new_monitor_since);
    new_monitor_since = 0;
}

// Work that comes between frames, also while nothing is drawn: a forwarded
// pass set starts building at once, and is installed once it is built.
static void carry_out_pending_work() {
    finish_set_builds();
    carry_out_pass_set_requests();
    advance_playlists();
    check_settings_file();
    follow_settings_change();
    follow_saved_tunings();
    reload_after_save();
    send_request_answers();
    carry_out_library_work();
}

static bool drawing_allowed() { return desktop_allows_drawing() && !player_paused() && any_player_set_awake(); }

// Until the saves in the pass set's folder have settled, if some are.
static DWORD milliseconds_until_reload_check() {
    const double seconds = seconds_until_reload_check(current_time_seconds());
    return seconds < 0.0 ? INFINITE : static_cast<DWORD>(seconds * 1000.0) + 1;
}

// Blocks until a message arrives, a watched handle (a setting or the pass
// set's folder changed, the frame timer when given) is signalled, saves
// have settled or `timeout_ms` passed.
static void wait_for_events(HANDLE timer, DWORD timeout_ms = INFINITE) {
    DWORD reload_ms = milliseconds_until_reload_check();
    // A set that builds elsewhere is looked for now and then.
    if (set_builds_pending() && reload_ms > static_cast<DWORD>(set_build_poll_ms())) reload_ms = set_build_poll_ms();
    HANDLE handles[3];
    DWORD count = 0;
    if (settings_change_handle()) handles[count++] = settings_change_handle();
    if (folder_change_handle()) handles[count++] = folder_change_handle();
    if (timer) handles[count++] = timer;
    wait_for_messages_or(handles, count, library_wait_ms(timeout_ms < reload_ms ? timeout_ms : reload_ms));
}

// The frame presented last, until the GL has done it.
static FrameFence presented_frame = {nullptr};
// How often the loop looks at the fence while it handles what comes.
static const DWORD kFencePollMs = 1;

static void draw_and_present() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    follow_sound_channels(true);
    // A frame that gave way is drawn afresh once the loop has done what came.
    if (!draw_player_sets()) return;
    present_frame(gl_device_context, AppSettings.swap_interval);
    place_frame_fence(&presented_frame);
    announce_first_frame();
    announce_new_monitor();
    note_frame_presented();
    govern_gpu_budget();
}

void run_main_loop(HWND notification_window) {
    arm_desktop_watch_timer(notification_window, desktop_watch_interval_ms());
    for (;;) {
        if (drain_messages()) break;
        // The tray icon goes at once; the rest of the player follows it.
        if (take_player_event(kEventExitWanted)) {
            // Said first: taking the icon away waits for the shell.
            log_longest_without_messages();
            drop_frame_fence(&presented_frame);
            destroy_notification_window(notification_window);
            return;
        }
        act_on_window_reports(notification_window);
        carry_out_pending_work();
        draw_library_preview();
        if (!drawing_allowed()) {
            // Time stands still while nothing is shown; a set whose iTime
            // has grown coarse starts afresh here, where nobody sees it.
            rest_player_sets();
            follow_sound_channels(false);
            wait_for_events(nullptr);
            continue;
        }
        // A set that compiles in a moment does it soonest without a frame
        // beside it, and one that has compiled is installed before the next
        // frame: a frame begun now could hold its answer for a whole band.
        if (set_build_worth_waiting_for()) {
            wait_for_events(nullptr, static_cast<DWORD>(set_build_poll_ms()));
            continue;
        }
        // The next frame starts once the GL is done with the last one; until
        // then the loop goes round, answering.
        if (!frame_fence_passed(&presented_frame)) {
            wait_for_events(nullptr, kFencePollMs);
            continue;
        }
        if (!frame_may_start()) {
            // Messages are still handled while the cap holds the frame back.
            wait_for_events(frame_timer());
            continue;
        }
        wake_player_sets();
        note_frame_start();
        draw_and_present();
    }
    drop_frame_fence(&presented_frame);
    log_longest_without_messages();
}
