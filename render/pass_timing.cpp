/*
 * Measures each pass's GPU time per frame in one of two ways: with a begin and an end GL_TIMESTAMP
 * query kept in a ring of kTimedFrameSlots frames, or, when timing by finishing, with glFinish
 * around the pass and the performance counter. A frame is bracketed by begin_timed_frame, then
 * begin_timed_pass and end_timed_pass for each pass, then end_timed_frame or abandon_timed_frame.
 * end_timed_frame marks the slot pending and moves next_slot on; later frames read pending slots
 * oldest first, once the GL has their results. Each read adds a sample per pass and one for the
 * whole frame to rings stamped with issue time, and the medians are taken from those rings.
 */
#include "render/pass_timing.h"

#include <algorithm>
#include <cstring>

#include "desktop/platform_services.h"

static const double kMedianWindowSeconds = 1.0;

// Read only by create_pass_timings, which copies it into the timings; changing it later leaves
// existing timings as they were.
static bool finishing_passes = false;

void time_passes_by_finishing(bool finishing) { finishing_passes = finishing; }

static double counter_seconds() {
    return static_cast<double>(read_performance_counter()) / static_cast<double>(read_performance_frequency());
}

void create_pass_timings(PassTimings* timings) {
    memset(timings, 0, sizeof *timings);
    // Two queries per pass in each slot, begin at [pass][0] and end at [pass][1]; the 2D array is
    // contiguous, so one call fills it from its first element.
    for (TimedFrameSlot& slot : timings->slots) glCreateQueries(GL_TIMESTAMP, 2 * kPassCount, &slot.queries[0][0]);
    timings->current_slot = -1;
    timings->created = true;
    timings->by_finishing = finishing_passes;
    forget_latest_pass_ms(timings);
}

void forget_latest_pass_ms(PassTimings* timings) {
    for (double& ms : timings->latest_pass_ms) ms = kNotMeasured;
}

void forget_latest_pass_ms_of(PassTimings* timings, int pass) { timings->latest_pass_ms[pass] = kNotMeasured; }

void delete_pass_timings(PassTimings* timings) {
    if (!timings->created) return;
    for (TimedFrameSlot& slot : timings->slots) glDeleteQueries(2 * kPassCount, &slot.queries[0][0]);
    // The memset also clears `created`, so a second delete returns at once.
    memset(timings, 0, sizeof *timings);
    timings->current_slot = -1;
}

// Once full, each sample overwrites the oldest; samples[0 .. count) are valid but not in age
// order, which the medians do not need.
static void add_sample(PassSampleRing* ring, double at_seconds, double gpu_ms) {
    ring->samples[ring->next] = PassSample{at_seconds, gpu_ms};
    ring->next = (ring->next + 1) % kPassSampleCount;
    if (ring->count < kPassSampleCount) ++ring->count;
}

static bool results_available(const TimedFrameSlot& slot, bool by_finishing) {
    if (by_finishing) return true;
    for (int pass = 0; pass < kPassCount; ++pass) {
        if (!slot.timed[pass]) continue;
        GLint available = 0;
        // Only each timed pass's end query is asked about.
        glGetQueryObjectiv(slot.queries[pass][1], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) return false;
    }
    return true;
}

static void read_slot(PassTimings* timings, TimedFrameSlot* slot) {
    double frame_ms = 0.0;
    for (int pass = 0; pass < kPassCount; ++pass) {
        if (!slot->timed[pass]) continue;
        GLuint64 begin = 0;
        GLuint64 end = 0;
        if (!timings->by_finishing) {
            glGetQueryObjectui64v(slot->queries[pass][0], GL_QUERY_RESULT, &begin);
            glGetQueryObjectui64v(slot->queries[pass][1], GL_QUERY_RESULT, &end);
        }
        // An end not after its begin counts as 0 ms, not as a wrapped unsigned difference; begin
        // 5,000,000 ns and end 7,500,000 ns give 2.5 ms.
        const double ms = timings->by_finishing ? slot->finished_ms[pass]
                          : end > begin         ? static_cast<double>(end - begin) / 1.0e6
                                                : 0.0;
        add_sample(&timings->passes[pass], slot->issued_at_seconds, ms);
        timings->latest_pass_ms[pass] = ms;
        // The frame's time sums only the passes that were timed.
        frame_ms += ms;
    }
    add_sample(&timings->frames, slot->issued_at_seconds, frame_ms);
    timings->latest_frame_ms = frame_ms;
    timings->latest_frame_issued_at = slot->issued_at_seconds;
    ++timings->frames_measured;
    slot->pending = false;
}

// Oldest first, so results are taken in the order the frames were issued.
static void read_arrived_results(PassTimings* timings, bool wait) {
    for (int age = 0; age < kTimedFrameSlots; ++age) {
        // next_slot is the slot written next, hence the oldest in flight; age 0 starts there.
        TimedFrameSlot* slot = &timings->slots[(timings->next_slot + age) % kTimedFrameSlots];
        if (!slot->pending) continue;
        // Stopping at the first frame not yet in keeps results in issue order. With `wait` set,
        // GL_QUERY_RESULT blocks until the result is there.
        if (!wait && !results_available(*slot, timings->by_finishing)) return;
        read_slot(timings, slot);
    }
}

void begin_timed_frame(PassTimings* timings, double now_seconds) {
    timings->current_slot = -1;
    if (!timings->created) return;
    read_arrived_results(timings, false);
    TimedFrameSlot* slot = &timings->slots[timings->next_slot];
    // Every slot is still in flight: current_slot stays -1, so each timing call of this frame
    // returns at once and the frame goes unmeasured.
    if (slot->pending) return;
    memset(slot->timed, 0, sizeof slot->timed);
    slot->issued_at_seconds = now_seconds;
    timings->current_slot = timings->next_slot;
}

void begin_timed_pass(PassTimings* timings, int pass) {
    if (timings->current_slot < 0) return;
    TimedFrameSlot* slot = &timings->slots[timings->current_slot];
    if (timings->by_finishing) {
        glFinish();
        slot->began_at[pass] = counter_seconds();
        return;
    }
    glQueryCounter(slot->queries[pass][0], GL_TIMESTAMP);
}

void end_timed_pass(PassTimings* timings, int pass) {
    if (timings->current_slot < 0) return;
    TimedFrameSlot* slot = &timings->slots[timings->current_slot];
    if (timings->by_finishing) {
        glFinish();
        slot->finished_ms[pass] = (counter_seconds() - slot->began_at[pass]) * 1000.0;
    } else {
        glQueryCounter(slot->queries[pass][1], GL_TIMESTAMP);
    }
    slot->timed[pass] = true;
}

void end_timed_frame(PassTimings* timings) {
    if (timings->current_slot < 0) return;
    TimedFrameSlot* slot = &timings->slots[timings->current_slot];
    bool any_timed = false;
    // A frame that timed no pass takes no slot: next_slot stays, and the next frame reuses it.
    for (bool timed : slot->timed) any_timed = any_timed || timed;
    slot->pending = any_timed;
    if (any_timed) timings->next_slot = (timings->next_slot + 1) % kTimedFrameSlots;
    timings->current_slot = -1;
    // Finished passes are measured already: nothing to wait a frame for.
    if (timings->by_finishing && any_timed) read_slot(timings, slot);
}

void abandon_timed_frame(PassTimings* timings) {
    if (timings->current_slot < 0) return;
    // The slot is neither marked pending nor moved past, so the next frame writes over it.
    memset(timings->slots[timings->current_slot].timed, 0, sizeof timings->slots[timings->current_slot].timed);
    timings->current_slot = -1;
}

void collect_pass_timings(PassTimings* timings) {
    if (timings->created) read_arrived_results(timings, true);
}

double latest_pass_ms(const PassTimings& timings, int pass) { return timings.latest_pass_ms[pass]; }

static double median_of(double* values, int count) {
    if (count == 0) return 0.0;
    // nth_element reorders `values` so that index count / 2 holds that order statistic and every
    // element before it is no larger. For an even count the lower middle is the largest of the
    // first half: {4, 1, 3, 2} gives 3 and 2, so 2.5.
    std::nth_element(values, values + count / 2, values + count);
    const double upper = values[count / 2];
    if (count % 2) return upper;
    return (upper + *std::max_element(values, values + count / 2)) / 2.0;
}

static double median_since(const PassSampleRing& ring, double since_seconds) {
    double values[kPassSampleCount];
    int count = 0;
    for (int index = 0; index < ring.count; ++index) {
        const PassSample& sample = ring.samples[index];
        if (sample.at_seconds >= since_seconds) values[count++] = sample.gpu_ms;
    }
    return median_of(values, count);
}

double median_pass_ms(const PassTimings& timings, int pass, double now_seconds) {
    return median_since(timings.passes[pass], now_seconds - kMedianWindowSeconds);
}

double median_pass_ms_of_all(const PassTimings& timings, int pass) {
    // -1e300 is before any issue time, so every kept sample counts.
    return median_since(timings.passes[pass], -1.0e300);
}

double median_frame_ms_of_all(const PassTimings& timings) { return median_since(timings.frames, -1.0e300); }
