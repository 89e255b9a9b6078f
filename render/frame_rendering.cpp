#include "render/frame_rendering.h"

#include <GL/glew.h>

#include <cstring>

#include "base/log.h"
#include "desktop/platform_services.h"
#include "render/builtin_cubemaps.h"
#include "render/channel_samplers.h"
#include "render/frame_uniforms.h"
#include "render/pass_bands.h"
#include "render/render_resources.h"
#include "render/target_allocation.h"
#include "shader/pass_assembly.h"

static const float kSampleRate = 48000.0f;
static const GLuint kUniformBlockBinding = 0;

// The cursor in render pixels of the set's picture, y counted from its
// bottom edge. No click is ever recorded: z carries the sign of "released".
static void read_mouse(const PlayingSet& set, float mouse[4]) {
    if (set.mouse_still) {
        for (int component = 0; component < 4; ++component) mouse[component] = 0.0f;
        return;
    }
    double x = 0.0;
    double y = 0.0;
    get_cursor_position(&x, &y);
    const RenderSize& size = set.size;
    const double scale_x = static_cast<double>(render_width(set)) / size.window_width;
    const double scale_y = static_cast<double>(render_height(set)) / size.window_height;
    mouse[0] = static_cast<float>((x - set.window_x) * scale_x);
    mouse[1] = static_cast<float>((size.window_height - y + set.window_y) * scale_y);
    mouse[2] = -0.0f;
    mouse[3] = 0.0f;
}

static void fill_common_uniforms(const PlayingSet& set, const FrameInputs& inputs, FrameUniformsBlock* block) {
    memset(block, 0, sizeof *block);
    block->iResolution[0] = static_cast<float>(render_width(set));
    block->iResolution[1] = static_cast<float>(render_height(set));
    block->iResolution[2] = 1.0f;
    block->iFrame = inputs.timing.frame;
    block->iFrameRate = static_cast<float>(inputs.timing.frame_rate);
    block->iTime = static_cast<float>(inputs.timing.time);
    block->iTimeDelta = static_cast<float>(inputs.timing.time_delta);
    for (int component = 0; component < 4; ++component) {
        block->iMouse[component] = inputs.mouse[component];
        block->iDate[component] = inputs.date[component];
    }
    for (float* channel_time : block->iChannelTime) channel_time[0] = static_cast<float>(inputs.timing.time);
    block->iSampleRate = kSampleRate;
}

// Every pass's block differs only in its channels' resolutions. All five go
// up in one write before any pass draws, so no draw waits for the next
// pass's upload; the write takes fresh storage, so it does not wait for the
// draws of the set before (every set shares the buffer) or of the frame
// before, where a driver would otherwise stall until they are done.
static void upload_pass_uniforms(const PlayingSet& set, const FrameInputs& inputs) {
    unsigned char staging[kPassCount * kLargestUniformBlockStride];
    const GLsizeiptr stride = RenderResources.uniform_block_stride;
    FrameUniformsBlock common;
    fill_common_uniforms(set, inputs, &common);
    for (int pass = 0; pass < kPassCount; ++pass) {
        FrameUniformsBlock block = common;
        // CubeA draws faces, not the picture.
        if (pass == kCubeAPass) {
            block.iResolution[0] = block.iResolution[1] = static_cast<float>(set.cube_target.size);
        }
        for (int channel = 0; channel < kChannelsPerPass; ++channel) {
            memcpy(block.iChannelResolution[channel], set.channel_resolutions[kChannelsPerPass * pass + channel],
                   sizeof block.iChannelResolution[channel]);
        }
        memcpy(staging + pass * stride, &block, sizeof block);
    }
    glNamedBufferData(RenderResources.uniform_buffer, stride * kPassCount, staging, GL_DYNAMIC_DRAW);
}

static void use_uniforms_of(int pass) {
    const GLsizeiptr stride = RenderResources.uniform_block_stride;
    glBindBufferRange(GL_UNIFORM_BUFFER, kUniformBlockBinding, RenderResources.uniform_buffer, pass * stride,
                      sizeof(FrameUniformsBlock));
}

static void draw_quad() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); }

// The render size as the frame began. Messages handled between bands may
// resize the set or the window (and set the viewport) already: the targets
// follow at the next frame, so this one goes on at its own size.
struct FrameArea {
    int width;
    int height;
};

// In bands of `band_rows` rows; `bands` receives how many. False when the
// frame gave way before the pass was drawn whole.
static bool draw_pass_quad(const FrameArea& area, int band_rows, int* bands) {
    return draw_in_bands(area.width, area.height, band_rows, draw_quad, bands);
}

static bool draw_buffer_pass(const PlayingSet& set, int pass, int band_rows, int* bands, const FrameArea& area) {
    const RenderTarget& target = set.targets[pass - 1];
    const ScratchTarget& scratch = set.scratch[pass - 1];
    glUseProgram(set.programs[pass]);
    use_uniforms_of(pass);
    if (!scratch.framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        return draw_pass_quad(area, band_rows, bands);
    }
    // The pass samples its own target: it reads last frame's texture while
    // drawing elsewhere, and its output becomes the target afterwards, once
    // every band is drawn. A frame that gives way leaves the target as the
    // frame before left it.
    glBindFramebuffer(GL_FRAMEBUFFER, scratch.framebuffer);
    if (!draw_pass_quad(area, band_rows, bands)) return false;
    glCopyImageSubData(scratch.colour_texture, GL_TEXTURE_2D, 0, 0, 0, 0, target.colour_texture, GL_TEXTURE_2D, 0, 0, 0,
                       0, target.width, target.height, 1);
    return true;
}

// Every face at its own axes, in bands of `band_rows` rows of a face.
// Unmeasured, the first face's first rows are drawn alone and measured, and
// every face's bands sized from them.
static bool draw_cube_faces(const CubeTarget& drawn, GLuint program, int band_rows, int* bands) {
    const int size = drawn.size;
    const GLint axes_location = glGetUniformLocation(program, kCubeFaceUniform);
    const bool whole = band_rows >= size;
    BandRun run;
    if (!whole) begin_band_run(&run);
    *bands = whole ? kCubeFaceCount : 0;
    for (int face = 0; face < kCubeFaceCount; ++face) {
        glBindFramebuffer(GL_FRAMEBUFFER, drawn.face_framebuffers[face]);
        if (axes_location >= 0) glProgramUniformMatrix3fv(program, axes_location, 1, GL_FALSE, kCubemapFaceAxes[face]);
        if (whole) {
            draw_quad();
            continue;
        }
        int first_row = 0;
        if (band_rows == kBandRowsFromFirst) {
            first_row = size < kBandBlockRows ? size : kBandBlockRows;
            const double first_ms = draw_measured_band(&run, size, size, first_row, draw_quad);
            band_rows = rows_per_band_after(first_row, first_ms);
            if (band_rows > size) band_rows = size;
            *bands = 1 + bands_of(size - first_row, band_rows) + (kCubeFaceCount - 1) * bands_of(size, band_rows);
        } else if (face == 0) {
            *bands = kCubeFaceCount * bands_of(size, band_rows);
        }
        if (!draw_rows_in_bands(&run, size, size, first_row, band_rows, draw_quad)) break;
    }
    return whole || end_band_run(&run);
}

// Into the cube or, where the pass samples the cube, into the scratch cube,
// copied over once every face is drawn: a frame that gives way leaves the
// cube as the frame before left it.
static bool draw_cube_pass(const PlayingSet& set, int band_rows, int* bands) {
    const GLuint program = set.programs[kCubeAPass];
    const bool scratched = set.cube_scratch.colour_texture != 0;
    const CubeTarget& drawn = scratched ? set.cube_scratch : set.cube_target;
    glUseProgram(program);
    use_uniforms_of(kCubeAPass);
    glViewport(0, 0, drawn.size, drawn.size);
    if (!draw_cube_faces(drawn, program, band_rows, bands)) return false;
    if (scratched) copy_cube(set.cube_scratch, set.cube_target);
    return true;
}

// A smaller or displaced picture is stretched over its part of the window,
// smoothly.
static void place_main_in_window(const PlayingSet& set) {
    const RenderTarget& main_target = set.main_target;
    const int x = set.window_x;
    const int y = set.window_y;
    glBlitNamedFramebuffer(main_target.framebuffer, 0, 0, 0, main_target.width, main_target.height, x, y,
                           x + set.size.window_width, y + set.size.window_height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

static bool draw_main_pass(const PlayingSet& set, int band_rows, int* bands, const FrameArea& area) {
    // Nothing defined would be drawn without a program; the window keeps
    // the clear colour instead.
    if (!set.programs[kMainPass]) return true;
    glUseProgram(set.programs[kMainPass]);
    use_uniforms_of(kMainPass);
    const GLuint main_framebuffer = set.main_target.framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, main_framebuffer);
    if (!draw_pass_quad(area, band_rows, bands)) return false;
    if (main_framebuffer && !set.size.main_offscreen) place_main_in_window(set);
    return true;
}

// From what each pass's last measured draw took (a cube's over its six
// faces' rows); whole where the player does not look at its messages
// between bands.
static int band_rows_of(const PlayingSet& set, int pass, int picture_rows) {
    const bool cube = pass == kCubeAPass;
    const int rows = cube ? kCubeFaceCount * set.cube_target.size : picture_rows;
    if (!set.programs[pass] || !bands_wanted()) return rows;
    const int band_rows = band_rows_for(latest_pass_gpu_ms(set, pass), rows, set.band_counts[pass] > 1);
    // A face is drawn whole or in bands of its own.
    if (cube && band_rows > set.cube_target.size) return set.cube_target.size;
    return band_rows;
}

// Once a pass's bands are known. A pass sized from its first band that
// needed only one band more was cheap: it counts as drawn whole.
static void note_bands(PlayingSet* set, int pass, int band_rows, int bands) {
    const int faces = pass == kCubeAPass ? kCubeFaceCount : 1;
    const bool cheap = bands <= faces + (band_rows == kBandRowsFromFirst ? 1 : 0);
    const int counted = cheap ? 1 : bands;
    // Once for each install: a pass that costs about a band's time goes
    // in and out of bands from frame to frame.
    if (counted > 1 && !set->bands_said[pass]) {
        log_message("bands: %s in %d bands", kPassNames[pass], counted);
        set->bands_said[pass] = true;
    }
    set->band_counts[pass] = counted;
}

// Draws one pass in bands sized for it and notes the bands; false when the
// frame gave way.
static bool draw_pass(PlayingSet* set, int pass, const FrameArea& area) {
    const int band_rows = band_rows_of(*set, pass, area.height);
    int bands = 0;
    bool went_on = true;
    if (pass == kMainPass) {
        went_on = draw_main_pass(*set, band_rows, &bands, area);
    } else if (pass == kCubeAPass) {
        went_on = draw_cube_pass(*set, band_rows, &bands);
        glViewport(0, 0, area.width, area.height);
    } else {
        went_on = draw_buffer_pass(*set, pass, band_rows, &bands, area);
    }
    // Not known when the frame gave way before the first band was measured.
    if (bands > 0) note_bands(set, pass, band_rows, bands);
    return went_on;
}

// The buffers in order, then the cube, so that Main reads this frame's
// cube and the buffers the last frame's, then Main.
static const int kDrawOrder[kPassCount] = {kBufferAPass, kBufferBPass, kBufferCPass,
                                           kBufferDPass, kCubeAPass,   kMainPass};

bool render_frame_with(PlayingSet* set, const FrameInputs& inputs) {
    recreate_render_targets(set);
    upload_pass_uniforms(*set, inputs);
    bind_channel_units(set);
    const FrameArea area = {render_width(*set), render_height(*set)};
    glViewport(0, 0, area.width, area.height);

    begin_timed_frame(&set->timings, current_time_seconds());
    for (const int pass : kDrawOrder) {
        // Main without a program still goes through: the window keeps the
        // clear colour then.
        const bool timed = set->programs[pass] != 0;
        if (!timed && pass != kMainPass) continue;
        if (timed) begin_timed_pass(&set->timings, pass);
        if (!draw_pass(set, pass, area)) {
            abandon_timed_frame(&set->timings);
            return false;
        }
        if (pass >= kBufferAPass && pass <= kBufferDPass) refresh_buffer_mipmaps(set, pass - 1);
        if (timed) end_timed_pass(&set->timings, pass);
    }
    end_timed_frame(&set->timings);
    return true;
}

void show_last_picture(const PlayingSet& set) {
    if (set.main_target.framebuffer && !set.size.main_offscreen) place_main_in_window(set);
}

// The player's answer to targets that could not be allocated: the set's
// render scale halves (logged) until they are, or the smallest scale is
// reached. False when even that fails.
static bool fall_back_to_smaller_render_scale(PlayingSet* set) {
    while (set->targets_missing) {
        const int scale = set->size.scale_percent;
        if (scale <= kMinimumRenderScale) {
            if (!set->allocation_given_up) {
                log_message("render targets cannot be allocated even at the smallest render scale, %d %%", scale);
            }
            // Said once, not on every frame.
            set->allocation_given_up = true;
            return false;
        }
        const int smaller = scale / 2 > kMinimumRenderScale ? scale / 2 : kMinimumRenderScale;
        log_message("render targets could not be allocated at render scale %d %%: falling back to %d %%", scale,
                    smaller);
        set_render_scale(set, smaller);
        recreate_render_targets(set);
    }
    return true;
}

bool render_frame(PlayingSet* set) {
    // Before the clock is read: new targets restart iFrame.
    recreate_render_targets(set);
    fall_back_to_smaller_render_scale(set);
    FrameInputs inputs;
    inputs.timing = next_frame_timing(&set->clock);
    read_mouse(*set, inputs.mouse);
    read_date_uniform(inputs.date);
    // A frame that gave way was never shown: the next one has its number.
    if (!render_frame_with(set, inputs)) return false;
    count_frame(&set->clock);
    return true;
}
