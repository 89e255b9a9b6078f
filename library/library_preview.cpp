/*
 * Drives the Library's preview from the loop. choose_preview_set records which set is wanted.
 * follow_preview makes the GL set once, pauses its clock while hidden, begins a build when the
 * chosen path differs from the one built or its files were saved, and reapplies saved tuning when
 * the settings' generation changes. draw_preview_frame then renders at most
 * kPreviewFramesPerSecond. A finished build reaches build_done, which finds the preview through
 * the file's preview_building pointer and accepts only the build last begun.
 */
#include "library/library_preview.h"

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "desktop/platform_services.h"
#include "render/frame_clock.h"
#include "render/frame_rendering.h"
#include "render/parameter_uniforms.h"
#include "player/settings_store.h"

// How often the chosen set's files are looked at for a save.
static const double kLookForSaveMs = 500.0;

// The one preview whose builds are under way: a build's end finds it here.
static LibraryPreview* preview_building = nullptr;
// Shared by all previews: the file stamps are read at most once per kLookForSaveMs.
static double next_save_look_ms = 0.0;

// Two nulls (the built-in set) are equal; a null and a path are not.
static bool same_path(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return strcmp(a, b) == 0;
}

void choose_preview_set(LibraryPreview* preview, bool chosen, const char* path) {
    // An unchanged choice returns before the path is copied again; a path is kept only while a set
    // is chosen.
    if (preview->chosen == chosen && same_path(preview->path, path)) return;
    free(preview->path);
    preview->path = chosen && path ? strdup(path) : nullptr;
    preview->chosen = chosen;
}

// Applies the saved values, time scale and mouse mode for the path actually built; the generation
// is recorded so follow_preview tunes again only after the settings change.
static void tune(LibraryPreview* preview) {
    const SetTuning tuning = saved_set_tuning(preview->declared, preview->built_path);
    apply_parameter_values(preview->set.programs, preview->declared, tuning.values);
    set_time_scale(&preview->set.clock, tuning.time_scale);
    preview->mouse = tuning.mouse;
    preview->tuned_generation = player_settings_store()->generation;
    preview->tuned = true;
}

static void build_done(const SetBuild& build, bool installed) {
    LibraryPreview* preview = preview_building;
    // The end of a build other than the current one (one since replaced or closed) changes
    // nothing.
    if (!preview || &build != preview->build) return;
    preview->building = false;
    preview->build = nullptr;
    preview->built = installed;
    free(preview->built_path);
    preview->built_path = build.path ? strdup(build.path) : nullptr;
    preview->built_stamps = build.stamps;
    // A new build needs tuning again and its own first-frame log line.
    preview->tuned = false;
    preview->first_frame_said = false;
    // A set that did not build shows nothing, not the one selected before.
    if (!installed) uninstall_pass_set(&preview->set);
    if (installed) read_declared_parameters(build.path, &preview->declared);
}

static void begin_build(LibraryPreview* preview) {
    // Earlier builds for this set are let go first, as close_preview does.
    forget_own_set_builds(&preview->set);
    SetBuild* build = new_set_build(preview->path, InstallRule::MainMustBuild, SetBuildReach::OwnSet, build_done);
    // On failure tried stays false, so the next follow_preview tries again.
    if (!build) return;
    build->own_set = &preview->set;
    preview_building = preview;
    preview->build = build;
    preview->building = true;
    preview->tried = true;
    // The stamps it was read with, for the look for a save.
    preview->built_stamps = build->stamps;
    free(preview->built_path);
    // Recorded before the build ends, so follow_preview sees this path as tried and does not start
    // it twice.
    preview->built_path = preview->path ? strdup(preview->path) : nullptr;
    begin_set_build(build);
}

// A save of the set built, or of the one being built, builds it again.
static bool saved_since_built(const LibraryPreview& preview) {
    // No look during a build, and none for the built-in set, which has no path to watch.
    if (!preview.built_path || preview.building) return false;
    const double now = current_time_seconds() * 1000.0;
    if (now < next_save_look_ms) return false;
    next_save_look_ms = now + kLookForSaveMs;
    return !same_pass_set_stamps(read_pass_set_stamps(preview.built_path), preview.built_stamps);
}

static void follow_clock(LibraryPreview* preview) {
    // clock_paused pairs the calls: a single pause when hidden and a single resume when shown
    // again.
    if (!preview->shown && !preview->clock_paused) pause_frame_clock(&preview->set.clock);
    if (preview->shown && preview->clock_paused) resume_frame_clock(&preview->set.clock);
    preview->clock_paused = !preview->shown;
}

void follow_preview(LibraryPreview* preview) {
    // Nothing happens until a set is chosen and the pane has a positive size.
    if (!preview->chosen || preview->width <= 0 || preview->height <= 0) return;
    if (!preview->set_made) {
        create_playing_set(&preview->set, preview->width, preview->height, kFullRenderScale);
        place_in_window(&preview->set, 0, 0);
        preview->set_made = true;
    }
    follow_clock(preview);
    if (!preview->shown) return;
    request_target_resize(&preview->set, preview->width, preview->height);
    // Example: with A built, choosing B makes built_path differ from path, so B is built; the
    // early return leaves tuning for after the build.
    const bool other_set = !preview->tried || !same_path(preview->built_path, preview->path);
    if (other_set || saved_since_built(*preview)) {
        begin_build(preview);
        return;
    }
    if (preview->built && (!preview->tuned || preview->tuned_generation != player_settings_store()->generation)) {
        tune(preview);
    }
}

bool preview_frame_due(const LibraryPreview& preview, double now_ms) {
    return preview.shown && preview.set_made && now_ms >= preview.next_frame_ms;
}

int ms_until_preview_frame(const LibraryPreview& preview, double now_ms) {
    if (!preview.shown || !preview.set_made) return -1;
    const double left = preview.next_frame_ms - now_ms;
    // Rounded up by one, so 12.3 ms left waits 13 and 0.4 ms waits 1, never waking before the
    // frame is due.
    return left <= 0.0 ? 0 : static_cast<int>(left) + 1;
}

// The cursor over the pane in its render pixels, from the bottom left; the
// pane is drawn at its full size.
static void pane_mouse(const LibraryPreview& preview, float mouse[4]) {
    mouse[0] = mouse[1] = mouse[3] = 0.0f;
    // z is -0.0 unless the mode is Still, which sets +0.0 and leaves x and y at 0.
    mouse[2] = -0.0f;
    if (preview.mouse == MouseMode::Still) {
        mouse[2] = 0.0f;
        return;
    }
    double x = 0.0;
    double y = 0.0;
    get_cursor_position(&x, &y);
    mouse[0] = static_cast<float>(x - preview.screen_left);
    // Flipped to count from the bottom: with a pane 300 high and the cursor 50 pixels below its
    // top, y is 250.
    mouse[1] = static_cast<float>(preview.height - (y - preview.screen_top));
}

// Once per set: what the preview shows, read back from the middle of its
// picture, so the log tells whether the preview plays what was chosen.
static void say_first_frame(LibraryPreview* preview) {
    // Set first, so the read-back happens once per installed set.
    preview->first_frame_said = true;
    unsigned char centre[4] = {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadPixels(preview->width / 2, preview->height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    log_message("library: preview of %s at %dx%d, its centre %d,%d,%d",
                outside_text(preview->built_path ? preview->built_path : "(built-in)").text, preview->width,
                preview->height, centre[0], centre[1], centre[2]);
}

bool draw_preview_frame(LibraryPreview* preview, double now_ms) {
    if (!preview->set_made) return false;
    // Scheduled before drawing, so even an unbuilt set is cleared to black at the same pace.
    preview->next_frame_ms = now_ms + 1000.0 / kPreviewFramesPerSecond;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, preview->width, preview->height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // With nothing installed, the black clear is the frame and counts as drawn.
    if (!preview->built) return true;
    FrameInputs inputs;
    recreate_render_targets(&preview->set);
    inputs.timing = next_frame_timing(&preview->set.clock);
    pane_mouse(*preview, inputs.mouse);
    read_date_uniform(inputs.date);
    // A false from render_frame_with passes on, and the frame is not counted.
    if (!render_frame_with(&preview->set, inputs)) return false;
    count_frame(&preview->set.clock);
    if (!preview->first_frame_said) say_first_frame(preview);
    return true;
}

void close_preview(LibraryPreview* preview) {
    if (preview->set_made) {
        forget_own_set_builds(&preview->set);
        destroy_playing_set(&preview->set);
    }
    // A build that ends later for this record finds no preview and is ignored.
    if (preview_building == preview) preview_building = nullptr;
    free(preview->path);
    free(preview->built_path);
    *preview = LibraryPreview{};
}
