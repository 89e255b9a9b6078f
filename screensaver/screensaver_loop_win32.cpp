/*
 * Runs the screensaver's frame loop until the end reason appears or the preview's dialog
 * disappears. Each turn drains messages, follows display and settings changes, finishes builds and
 * advances playlists. It then either waits (display off, a build worth waiting for, the last
 * frame's fence unpassed, the frame timer not due) or draws and presents one frame. The static
 * state below is shared by the helpers and is valid only while `run_screensaver_loop` runs.
 */
#include "screensaver/screensaver_loop_win32.h"

#include <GL/glew.h>

#include "app/frame_timer_win32.h"
#include "app/message_pump_win32.h"
#include "app/settings_file_win32.h"
#include "base/log.h"
#include "desktop/monitor_watch.h"
#include "gl/gl_context_win32.h"
#include "player/app_settings.h"
#include "player/frame_rate_cap.h"
#include "player/gpu_budget.h"
#include "player/monitor_playlists.h"
#include "player/monitor_sets.h"
#include "player/set_builds.h"
#include "player/settings_apply.h"
#include "player/settings_store.h"
#include "player/sound_listening.h"
#include "render/frame_fence.h"
#include "render/pass_bands.h"
#include "screensaver/screensaver_sets.h"
#include "screensaver/screensaver_window_win32.h"

// How often the preview looks for its dialog while nothing else wakes it.
static const DWORD kParentLookMs = 100;
// One millisecond between checks of whether the GPU has passed the last presented frame.
static const DWORD kFencePollMs = 1;

// Points at the caller's loop description; every helper below dereferences it, so they may run
// only inside run_screensaver_loop.
static const ScreensaverLoop* running = nullptr;
static FrameFence presented_frame = {nullptr};
static bool first_frame_said = false;
static ULONGLONG started_at = 0;

static bool preview_parent_gone() { return running->preview_parent && !::IsWindow(running->preview_parent); }

static bool should_end() { return screensaver_end_reason() != nullptr || preview_parent_gone(); }

// A frame gives way to the end, to a set that is ready, and to a new desk.
static bool give_way_between_bands(void*) {
    // Messages are handled here as well as between frames, so an input that ends the screensaver
    // is seen in the middle of a costly frame.
    drain_messages();
    return should_end() || set_build_ready();
}

static void wait_for(HANDLE timer, DWORD timeout_ms) {
    DWORD limit = timeout_ms;
    // A pending build or a preview shortens even an infinite wait, so both are checked regularly.
    // Example: INFINITE with a preview becomes 100 ms.
    if (set_builds_pending() && limit > static_cast<DWORD>(set_build_poll_ms())) limit = set_build_poll_ms();
    if (running->preview_parent && limit > kParentLookMs) limit = kParentLookMs;
    HANDLE handles[2];
    DWORD count = 0;
    // The settings-file change handle is waited on only when one exists; the array holds at most
    // that handle and the timer.
    if (settings_change_handle()) handles[count++] = settings_change_handle();
    if (timer) handles[count++] = timer;
    wait_for_messages_or(handles, count, limit);
}

static void follow_settings() {
    check_settings_file();
    SettingsStore* store = player_settings_store();
    if (take_player_settings_change(store)) apply_player_settings(store->player, display_refresh_rate());
    follow_saved_tunings();
}

// The window goes over the new desk; a monitor that came gets its set.
static void follow_displays() {
    // The preview lives in the dialog's window, so desk changes never move or resize it.
    if (!take_displays_changed() || running->preview_parent) return;
    follow_monitors();
    follow_display_refresh_rate(display_refresh_rate());
    MonitorRect covered;
    arrange_screensaver_desk(player_settings_store()->player.monitors, *running->choice, &covered);
    place_cover_window(running->window, covered);
}

static void say_first_frame() {
    // Logged once, and only when every set plays, so the time reflects the whole desk being shown.
    if (first_frame_said || !every_screensaver_set_plays()) return;
    first_frame_said = true;
    log_message("screensaver: first frame presented %llu ms after the start",
                static_cast<unsigned long long>(::GetTickCount64() - started_at));
}

static void draw_and_present() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    follow_sound_channels(true);
    // A frame that gave way is drawn afresh once the loop has done what came.
    if (!draw_player_sets()) return;
    present_frame(gl_device_context, AppSettings.swap_interval);
    place_frame_fence(&presented_frame);
    say_first_frame();
    govern_gpu_budget();
}

void run_screensaver_loop(const ScreensaverLoop& loop) {
    running = &loop;
    started_at = ::GetTickCount64();
    // Installs the between-bands hook; it reads `running`, so it is set after running and removed
    // before running is cleared.
    look_between_bands(give_way_between_bands, nullptr);
    for (;;) {
        drain_messages();
        if (should_end()) break;
        follow_displays();
        follow_settings();
        finish_set_builds();
        advance_playlists();
        // With the display off the sets rest, sound stops following and only messages, settings
        // changes or the build poll wake the loop.
        if (display_is_off()) {
            // Time stands still while nobody can see it.
            rest_player_sets();
            follow_sound_channels(false);
            wait_for(nullptr, INFINITE);
            continue;
        }
        if (set_build_worth_waiting_for()) {
            wait_for(nullptr, static_cast<DWORD>(set_build_poll_ms()));
            continue;
        }
        // Waits for the GPU to pass the last presented frame before starting another, so frames do
        // not queue up.
        if (!frame_fence_passed(&presented_frame)) {
            wait_for(nullptr, kFencePollMs);
            continue;
        }
        if (!frame_may_start()) {
            // The frame timer handle lets the wait end as soon as the next frame may start.
            wait_for(frame_timer(), INFINITE);
            continue;
        }
        wake_player_sets();
        note_frame_start();
        draw_and_present();
    }
    if (preview_parent_gone()) log_message("screensaver: ends: the preview's window is gone");
    look_between_bands(nullptr, nullptr);
    drop_frame_fence(&presented_frame);
    running = nullptr;
}
