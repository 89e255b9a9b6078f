#pragma once
// The record of one playing set: its programs, what its channels sample and
// how, its buffer, cube, scratch and Main targets at its own size and render
// scale, its clock, its settings and what its passes cost. Its operations
// are in render/playing_set.h; what draws, samples or checks a set reads
// this record alone.

#include <GL/glew.h>

#include <cstdint>

#include "render/cube_target.h"
#include "render/frame_clock.h"
#include "render/pass_timing.h"
#include "shader/channel_sampling.h"
#include "shader/parameter_directives.h"
#include "shader/pass_layout.h"

constexpr int kSampledBufferCount = 4;  // BufferA..BufferD

struct MipmappedCopy {
    GLuint texture;
    int width;
    int height;
};

struct ChannelSamplerSet {
    ChannelSampling sampling[kChannelBindingCount];
    GLuint samplers[kChannelBindingCount];  // 0 where the directive gave no option
    // A copy of the buffer with a full mipmap chain, while a channel asks.
    MipmappedCopy mipmapped_buffers[kSampledBufferCount];
};

constexpr int kRenderTargetCount = 4;  // BufferA..BufferD
constexpr int kMinimumRenderScale = 25;
constexpr int kFullRenderScale = 100;

struct RenderTarget {
    GLuint framebuffer;
    GLuint colour_texture;
    int width;
    int height;
};

// A pass that samples its own target draws here instead and copies the
// result back after the draw, so it reads its previous frame.
struct ScratchTarget {
    GLuint framebuffer;
    GLuint colour_texture;
};

// The size the passes render at, and what sizes it follows. Sizes arrive
// before the targets exist; the targets follow at the next frame.
struct RenderSize {
    int window_width;  // the picture's size on screen, never 0
    int window_height;
    int scale_percent;  // kMinimumRenderScale .. kFullRenderScale per side
    // The next change of targets carries the buffers' pictures over to the
    // new size instead of clearing them, and iFrame goes on: only the
    // render scale changed, not what the set is shown on.
    bool carry_pictures;
    // Buffer targets the installed set draws into; the others keep a texel.
    bool buffer_drawn[kRenderTargetCount];
    // Whether it draws the cube; otherwise the cube keeps a texel a face.
    bool cube_drawn;
    // Main always draws into its own target (a renderer without a window,
    // or a picture other monitors show too).
    bool main_offscreen;
    // Main's picture is kept in its own target and placed from there, so it
    // can be shown again while the set rests.
    bool main_kept;
};

struct PlayingSet {
    // Programs in pass order; 0 means the pass is not drawn.
    GLuint programs[kPassCount];
    // Texture n is what texture unit n samples: 4 × pass + channel.
    GLuint channels[kChannelBindingCount];
    // (width, height, 1, 0) of each channel's texture, measured at every
    // install and whenever targets are created again.
    float channel_resolutions[kChannelBindingCount][4];
    RenderTarget targets[kRenderTargetCount];
    ScratchTarget scratch[kRenderTargetCount];
    // CubeA's cubemap, and its scratch cube while CubeA samples itself.
    CubeTarget cube_target;
    CubeTarget cube_scratch;
    // Main's picture at the render size; its framebuffer is 0 while Main
    // draws straight into the window.
    RenderTarget main_target;
    RenderSize size;
    ChannelSamplerSet samplers;
    FrameClock clock;
    PassTimings timings;
    // The bands each pass was drawn in last; 1: whole. Whether the log has
    // said that a pass of the installed set is drawn in bands.
    int band_counts[kPassCount];
    bool bands_said[kPassCount];
    // The hash of each installed pass's text (render/pass_set_install.h).
    uint64_t pass_text_hashes[kPassCount];
    // The settings the installed set declares, each a uniform of every
    // pass, and the value its programs hold now.
    ParameterList parameters;
    ParameterValue parameter_values[kMostParameters];
    // iMouse stays (0, 0, 0, 0): the set does not follow the cursor.
    bool mouse_still;
    // Where the picture's bottom-left corner sits in the window, in pixels
    // from the window's bottom-left.
    int window_x;
    int window_y;
    // A target the GL could not give storage to, and whether even the
    // smallest render scale failed (said once).
    bool targets_missing;
    bool allocation_given_up;
};
