#pragma once
// A pass whose last draw took long is drawn in horizontal bands: the same
// program and uniforms, a scissor rectangle per band, each band fenced, and
// the player's messages looked at while the GL draws the band before. A
// frame that costs seconds then still lets the player answer.

#include "render/frame_fence.h"

// What a band should take: long enough that the bands' overhead stays small,
// short enough that a message waits no longer than a glance.
constexpr double kBandMs = 20.0;

// Handles what came, without waiting, while a band draws; true when the
// frame should give way (it is abandoned then, and drawn afresh later).
typedef bool (*BetweenBands)(void* context);

// The player's look at its messages. Without one (the default, and in
// programs without messages) every pass is drawn whole.
void look_between_bands(BetweenBands between, void* context);
bool bands_wanted();

// Bands hold whole blocks of this many rows: a renderer shades blocks of
// pixels whatever the scissor cuts off (llvmpipe four rows high, where a
// band of one row cost two and a half times its share).
constexpr int kBandBlockRows = 4;

// A pass not measured yet may cost seconds a frame, or nothing: its first
// band, one block, is drawn alone and measured, and the rest go in bands
// sized from it. The band rows that ask for that:
constexpr int kBandRowsFromFirst = 0;

// Rows of each band so that one takes about kBandMs, where `rows` rows took
// `ms`: whole blocks, at least one (any number when they took no time).
int rows_per_band_after(int rows, double ms);

// Rows of each band for a pass of `rows` rows (all of them: drawn whole),
// from what the whole draw took last (negative: not measured yet, which
// gives kBandRowsFromFirst). A whole pass is banded once it takes twice
// kBandMs, a banded one is whole again within kBandMs: a pass that costs
// about a band's time would otherwise go in and out of bands from frame to
// frame, and the GPU budget would see its cost waver with them.
int band_rows_for(double last_draw_ms, int rows, bool banded_last);

// How many bands of `band_rows` rows draw `rows` rows.
int bands_of(int rows, int band_rows);

// Draws `draw` into the bound framebuffer's rows 0 .. rows - 1 in bands of
// `band_rows` rows (or sized from a first one), bottom first, with the
// viewport at `columns` x `rows`. `bands_drawn` receives the number of bands
// once it is known. False when the frame gave way meanwhile.
bool draw_in_bands(int columns, int rows, int band_rows, void (*draw)(), int* bands_drawn);

// Bands of several draws in one run (a cube's faces, each its own
// framebuffer): every band is fenced and the messages are looked at while
// the band before draws, across the draws as within one.
struct BandRun {
    FrameFence drawing;
    bool went_on;
};
void begin_band_run(BandRun* run);
// Rows first_row .. end_row - 1 of the bound framebuffer, with the viewport
// at `columns` x `rows`. False once the frame gave way; nothing is drawn then.
bool draw_band(BandRun* run, int columns, int rows, int first_row, int end_row, void (*draw)());
// Rows 0 .. end_row - 1 drawn alone and waited for: the milliseconds the GL
// took for them, or a negative number once the frame gave way.
double draw_measured_band(BandRun* run, int columns, int rows, int end_row, void (*draw)());
// Rows first_row .. rows - 1 in bands of `band_rows`.
bool draw_rows_in_bands(BandRun* run, int columns, int rows, int first_row, int band_rows, void (*draw)());
// Waits, looking, until the GL has drawn the last band: the pass is done
// when the run is. False when the frame gave way.
bool end_band_run(BandRun* run);
