#pragma once
// What becomes of one playing set (render/playing_set_record.h): made at a
// size and scale, its targets brought to them, its channels bound. Every
// monitor plays one; they share only the render resources.

#include <cstdint>

#include "render/playing_set_record.h"
#include "shader/pass_set.h"

// A set with one-texel buffers and no programs, at the given picture size.
void create_playing_set(PlayingSet* set, int width, int height, int scale_percent);
void destroy_playing_set(PlayingSet* set);

// The render size: the picture's size scaled, at least one pixel per side.
int render_width(const PlayingSet& set);
int render_height(const PlayingSet& set);

// The picture's size; a side of 0 (a minimised or collapsed window) is
// ignored, and a size the targets already have changes nothing.
void request_target_resize(PlayingSet* set, int width, int height);
// Percent per side, clamped to 25..100; at 100 Main draws into the window.
void set_render_scale(PlayingSet* set, int percent);
// The same, for a change the viewer should not notice: the buffers keep
// their pictures, scaled, and iFrame goes on.
void rescale_keeping_pictures(PlayingSet* set, int percent);
void set_main_offscreen(PlayingSet* set, bool offscreen);
void set_main_kept(PlayingSet* set, bool kept);
// Where the picture's bottom-left corner goes, from the window's bottom-left.
void place_in_window(PlayingSet* set, int x, int y);

// Brings every target to the size and storage asked for; targets that change
// are created anew, cleared, and every channel that sampled them follows.
// Cheap when nothing changed: called at the start of every frame.
void recreate_render_targets(PlayingSet* set);

// The side of a face of the cube at the render scale, at least 1.
int cube_face_size(const PlayingSet& set);
// The same for a set whose installed passes draw the cube.
int drawn_cube_face_size(const PlayingSet& set);
// Main draws straight into the window, not into a target of its own.
bool main_draws_into_window(const PlayingSet& set);

// The set's channel textures and samplers on units 0 .. kChannelBindingCount - 1.
void bind_channel_units(PlayingSet* set);
void measure_channel_resolutions(PlayingSet* set);

// The set's buffers and cube under their names, for building its passes.
void enter_buffers_in_channel_table(const PlayingSet& set);

// The texture pass `pass` draws into (0 for Main, which has none to read).
GLuint own_target_texture(const PlayingSet& set, int pass);
// Gives the target of buffer or cube pass `pass` a scratch target, or takes
// it away.
void use_scratch_target(PlayingSet* set, int pass, bool needed);

// Every buffer and cube target back to transparent black.
void clear_render_targets(PlayingSet* set);

// Bytes of storage the buffer, cube, scratch and Main targets take together.
uint64_t render_target_bytes(const PlayingSet& set);

// The set's GPU time for `pass` in milliseconds: its newest frame's
// (kNotMeasured before any result for the installed set), and the median
// over the last second (0 before any result).
double latest_pass_gpu_ms(const PlayingSet& set, int pass);
double median_pass_gpu_ms(const PlayingSet& set, int pass);

// Whether a channel of the set reads the Sound texture.
bool set_samples_sound(const PlayingSet& set);
