/*
 * Starts and stops the rendering engine inside a screensaver window. Start creates the GL context,
 * makes it current, configures timing, debug output and swap interval, and shows black. It then
 * brings up render resources, the build thread, the sets and the player settings in that order.
 * Stop undoes them in reverse and gives pending builds only a short wait.
 */
#include "screensaver/screensaver_engine_win32.h"

#include <GL/glew.h>

#include "app/frame_timer_win32.h"
#include "base/log.h"
#include "gl/gl_context_win32.h"
#include "gl/gl_diagnostics.h"
#include "player/app_settings.h"
#include "player/monitor_sets.h"
#include "player/set_builds.h"
#include "player/settings_apply.h"
#include "player/settings_store.h"
#include "render/pass_timing.h"
#include "render/render_resources.h"

// The end must not wait for a compile: the screen is already uncovered
// then, but the process is still there.
static const int kBuildPatienceAtEndMs = 100;

static void time_gpu_work() {
    // The timing method follows the renderer: a software rasterizer gets its passes timed by
    // finishing them.
    const bool software = gl_rasterizes_in_software();
    time_passes_by_finishing(software);
    if (software) log_message("gpu timing: the renderer draws on the CPU; passes are timed by finishing them");
}

static void show_black() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    present_frame(gl_device_context, AppSettings.swap_interval);
}

bool start_screensaver_engine(HWND window) {
    if (!create_gl_context(window, AppSettings.gl_major_version, AppSettings.gl_minor_version)) {
        // On failure the window's device context is still released, so the caller only has to
        // destroy the window.
        release_window_device_context(window, gl_device_context);
        return false;
    }
    ::wglMakeCurrent(gl_device_context, gl_render_context);
    log_gl_info();
    time_gpu_work();
    enable_gl_debug_output(AppSettings.debug_output);
    apply_swap_interval(AppSettings.swap_interval);
    // Black is presented before resources and sets are built, so the window never shows stale
    // contents while they load.
    show_black();
    start_frame_timer();
    create_render_resources();
    // Without a build thread, sets build on this one, as they always can.
    start_background_builds();
    create_player_sets();
    SettingsStore* store = player_settings_store();
    // The pending settings change is consumed here, so the loop's first check does not apply the
    // same settings twice.
    take_player_settings_change(store);
    apply_player_settings(store->player, display_refresh_rate());
    return true;
}

void stop_screensaver_engine(HWND window) {
    // Waits at most 100 ms; sets are destroyed after this even if compiles are still running.
    stop_set_builds(kBuildPatienceAtEndMs);
    destroy_player_sets();
    destroy_render_resources();
    stop_frame_timer();
    // The device context is released before the GL context is deleted, mirroring the failure path
    // at start.
    release_window_device_context(window, gl_device_context);
    delete_gl_context();
}
