#include "render/pass_bands.h"

#include <GL/glew.h>

#include <cmath>

#include "desktop/platform_services.h"
#include "render/frame_fence.h"

static BetweenBands between_bands = nullptr;
static void* between_context = nullptr;

void look_between_bands(BetweenBands between, void* context) {
    between_bands = between;
    between_context = context;
}

bool bands_wanted() { return between_bands != nullptr; }

// More rows than any picture has.
static const double kAllRows = 1 << 30;

int rows_per_band_after(int rows, double ms) {
    const double wanted = ms > 0.0 ? std::floor(kBandMs * rows / ms) : kAllRows;
    if (!(wanted >= kBandBlockRows)) return kBandBlockRows;
    const int band_rows = static_cast<int>(wanted < kAllRows ? wanted : kAllRows);
    return band_rows - band_rows % kBandBlockRows;
}

int band_rows_for(double last_draw_ms, int rows, bool banded_last) {
    if (rows <= kBandBlockRows) return rows;
    if (last_draw_ms < 0.0) return kBandRowsFromFirst;
    if (!(last_draw_ms > (banded_last ? kBandMs : 2.0 * kBandMs))) return rows;
    const int band_rows = rows_per_band_after(rows, last_draw_ms);
    return band_rows < rows ? band_rows : rows;
}

int bands_of(int rows, int band_rows) { return rows <= 0 ? 0 : (rows - 1) / band_rows + 1; }

// A look at the messages at least this often while a band draws.
static const uint64_t kLookEveryNs = 2000000;

static double now_ms() {
    return static_cast<double>(read_performance_counter()) * 1000.0 / static_cast<double>(read_performance_frequency());
}

// Until the band before has been drawn, or the frame gives way. `waited_ms`
// (when given) receives the time spent waiting for the GL, the looks left
// out: what a cheap band took is then not what the looks took.
static bool wait_while_looking(FrameFence* fence, double* waited_ms = nullptr) {
    for (;;) {
        if (between_bands && between_bands(between_context)) return false;
        const double waiting_since = waited_ms ? now_ms() : 0.0;
        const bool passed = frame_fence_passed(fence, kLookEveryNs);
        if (waited_ms) *waited_ms += now_ms() - waiting_since;
        if (passed) return true;
    }
}

void begin_band_run(BandRun* run) {
    glEnable(GL_SCISSOR_TEST);
    run->drawing = FrameFence{nullptr};
    run->went_on = true;
}

static void scissor_band(int columns, int rows, int first_row, int end_row) {
    // Set again for every band: what the loop handled in between may have
    // set it for a resized window.
    glViewport(0, 0, columns, rows);
    glScissor(0, first_row, columns, end_row - first_row);
}

bool draw_band(BandRun* run, int columns, int rows, int first_row, int end_row, void (*draw)()) {
    if (!run->went_on) return false;
    scissor_band(columns, rows, first_row, end_row);
    draw();
    // One band queued behind the one drawn, so the GL never idles while the
    // loop looks at its messages.
    FrameFence queued = {nullptr};
    place_frame_fence(&queued);
    run->went_on = wait_while_looking(&run->drawing);
    drop_frame_fence(&run->drawing);
    run->drawing = queued;
    return run->went_on;
}

double draw_measured_band(BandRun* run, int columns, int rows, int end_row, void (*draw)()) {
    if (run->went_on && run->drawing.sync) run->went_on = wait_while_looking(&run->drawing);
    if (!run->went_on) return -1.0;
    scissor_band(columns, rows, 0, end_row);
    // A renderer may compile the program at its first draw: that is no part
    // of what the rows cost, and the clock runs only once the band is handed
    // over.
    draw();
    place_frame_fence(&run->drawing);
    double waited_ms = 0.0;
    run->went_on = wait_while_looking(&run->drawing, &waited_ms);
    return run->went_on ? waited_ms : -1.0;
}

bool draw_rows_in_bands(BandRun* run, int columns, int rows, int first_row, int band_rows, void (*draw)()) {
    for (int row = first_row; row < rows; row += band_rows) {
        const int end_row = rows - row > band_rows ? row + band_rows : rows;
        if (!draw_band(run, columns, rows, row, end_row, draw)) return false;
    }
    return run->went_on;
}

bool end_band_run(BandRun* run) {
    if (run->went_on) run->went_on = wait_while_looking(&run->drawing);
    drop_frame_fence(&run->drawing);
    glDisable(GL_SCISSOR_TEST);
    return run->went_on;
}

bool draw_in_bands(int columns, int rows, int band_rows, void (*draw)(), int* bands_drawn) {
    if (band_rows >= rows) {
        *bands_drawn = 1;
        draw();
        return true;
    }
    BandRun run;
    begin_band_run(&run);
    int first_row = 0;
    if (band_rows == kBandRowsFromFirst) {
        *bands_drawn = 0;
        first_row = kBandBlockRows;
        const double first_ms = draw_measured_band(&run, columns, rows, first_row, draw);
        band_rows = rows_per_band_after(first_row, first_ms);
    }
    if (run.went_on) {
        *bands_drawn = (first_row ? 1 : 0) + bands_of(rows - first_row, band_rows);
        draw_rows_in_bands(&run, columns, rows, first_row, band_rows, draw);
    }
    return end_band_run(&run);
}
