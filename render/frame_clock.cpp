/*
 * Keeps one set's time from the performance counter: a FrameClock holds tick readings for its
 * origin and pause, and each reading becomes seconds against the machine's counter frequency,
 * which is read lazily into a file-level static. iTime is the clock's own seconds carried through
 * a pace that can change (scaled_from, scaled_time, time_scale), so set_time_scale rebases before
 * it changes the pace. next_frame_timing reads the time and measures the rate since its previous
 * call, and count_frame then advances iFrame once the frame has been drawn. A pause freezes
 * clock_seconds at paused_at_ticks, and resuming shifts start_ticks by the pause's length.
 */
#include "render/frame_clock.h"

#include <cmath>
#include <cstdint>

#include "base/log.h"
#include "desktop/platform_services.h"

// The counter's rate is the machine's, the same for every clock.
static int64_t counter_frequency = 0;

static const int32_t kFrameWrapTarget = 1 << 30;
// The rate reported when no interval can be measured yet; it also keeps time_delta from dividing
// by zero.
static const double kFrameRateBeforeTheFirstInterval = 60.0;

static void read_counter_frequency() {
    // Zero marks the frequency as unread, so only the first use makes the call.
    if (counter_frequency == 0) counter_frequency = read_performance_frequency();
}

void start_frame_clock(FrameClock* clock) {
    counter_frequency = read_performance_frequency();
    *clock = FrameClock{};
    clock->start_ticks = read_performance_counter();
    clock->paused_at_ticks = clock->start_ticks;
    clock->previous_counter = clock->start_ticks;
    clock->last_frame_rate = kFrameRateBeforeTheFirstInterval;
    clock->time_scale = 1.0;
}

void restart_frame_count_and_time(FrameClock* clock) {
    clock->frame = 0;
    clock->start_ticks = read_performance_counter();
    // A set installed while resting starts its time when the rest ends.
    clock->paused_at_ticks = clock->start_ticks;
    clock->scaled_from = 0.0;
    clock->scaled_time = 0.0;
}

double clock_seconds(const FrameClock& clock) {
    read_counter_frequency();
    // While paused, the clock reads the tick where the pause began, so clock_seconds stands still.
    const int64_t now = clock.paused ? clock.paused_at_ticks : read_performance_counter();
    return seconds_from_ticks(now - clock.start_ticks, counter_frequency);
}

// iTime at the clock's own `seconds`.
static double scaled_seconds(const FrameClock& clock, double seconds) {
    // Example: pace 2 set at clock second 10, where iTime was 10, gives scaled_from 10 and
    // scaled_time 10; at clock second 13, iTime is 10 + 3 * 2 = 16.
    return clock.scaled_time + (seconds - clock.scaled_from) * clock.time_scale;
}

void set_time_scale(FrameClock* clock, double scale) {
    scale = scale < 0.0 ? 0.0 : (scale > kHighestTimeScale ? kHighestTimeScale : scale);
    if (scale == clock->time_scale) return;
    const double now = clock_seconds(*clock);
    // iTime at now is taken under the old pace and origin before either is replaced, so the new
    // stretch begins where the old one ends.
    clock->scaled_time = scaled_seconds(*clock, now);
    clock->scaled_from = now;
    clock->time_scale = scale;
}

void restart_frame_count(FrameClock* clock) { clock->frame = 0; }

static double measure_frame_rate(FrameClock* clock) {
    read_counter_frequency();
    const int64_t now = read_performance_counter();
    const int64_t interval = now - clock->previous_counter;
    clock->previous_counter = now;
    // previous_counter has already moved to now, so the frame after this one measures from here
    // and not from before the pause.
    if (clock->reuse_last_interval || interval <= 0) {
        clock->reuse_last_interval = false;
        return clock->last_frame_rate;
    }
    // Example: a 10 MHz counter and 166,667 ticks since the last frame give about 60.0 frames per
    // second.
    clock->last_frame_rate = static_cast<double>(counter_frequency) / static_cast<double>(interval);
    return clock->last_frame_rate;
}

FrameTiming next_frame_timing(FrameClock* clock) {
    FrameTiming timing;
    read_counter_frequency();
    // Reads the counter directly rather than through clock_seconds, so the frozen pause reading
    // plays no part here.
    timing.time = scaled_seconds(*clock, seconds_from_ticks(read_performance_counter() - clock->start_ticks,
                                                            counter_frequency));
    timing.frame_rate = measure_frame_rate(clock);
    // At 60 fps and pace 2, this gives 2 / 60, about 33.3 ms; at pace 0 it is 0.
    timing.time_delta = clock->time_scale / timing.frame_rate;
    timing.frame = clock->frame;
    return timing;
}

void count_frame(FrameClock* clock) { clock->frame = frame_after(clock->frame); }

void pause_frame_clock(FrameClock* clock) {
    if (clock->paused) return;
    clock->paused = true;
    clock->paused_at_ticks = read_performance_counter();
}

void resume_frame_clock(FrameClock* clock) {
    if (!clock->paused) return;
    clock->paused = false;
    // Moving the origin by the pause's length leaves iTime where it stopped.
    clock->start_ticks += read_performance_counter() - clock->paused_at_ticks;
    clock->reuse_last_interval = true;
}

bool rest_frame_clock(FrameClock* clock) {
    // A clock that is already paused is left as it is and reports no restart.
    if (clock->paused) return false;
    pause_frame_clock(clock);
    read_counter_frequency();
    // Taken after the pause, so this is iTime as the rest begins.
    const double time = scaled_seconds(*clock, clock_seconds(*clock));
    const double step = float_time_step_at(time);
    // Example: at 3600 s the float step is 2^-12 s, about 0.24 ms, which is below 1/512, so the
    // clock only rests.
    if (step < kCoarsestTimeStep) return false;
    log_message("iTime reached %.0f s, where its float step is %.1f ms: the set starts afresh while resting", time,
                step * 1000.0);
    // The clock stays paused: paused_at_ticks equals the new start_ticks, so resume moves the
    // origin to the moment of resuming and iTime begins at 0 there.
    restart_frame_count_and_time(clock);
    return true;
}

double seconds_from_ticks(int64_t ticks, int64_t frequency) {
    // A non-positive frequency gives 0 instead of dividing by it.
    if (frequency <= 0) return 0.0;
    // Whole seconds apart from the rest, so no tick is lost to rounding
    // however long the difference.
    return static_cast<double>(ticks / frequency) +
           static_cast<double>(ticks % frequency) / static_cast<double>(frequency);
}

double float_time_step_at(double seconds) {
    const float time = static_cast<float>(seconds);
    // At 1.0, the next float up is 2^-23 higher, about 0.12 microseconds.
    return static_cast<double>(std::nextafter(time, INFINITY)) - static_cast<double>(time);
}

int32_t frame_after(int32_t frame) { return frame == INT32_MAX ? kFrameWrapTarget : frame + 1; }

double seconds_since_midnight(int hour, int minute, int second, int millisecond) {
    return hour * 3600.0 + minute * 60.0 + second + millisecond / 1000.0;
}

void read_date_uniform(float date[4]) {
    const LocalDateTime now = read_local_date_time();
    date[0] = static_cast<float>(now.year);
    date[1] = static_cast<float>(now.month);
    date[2] = static_cast<float>(now.day_of_month);
    // Stored as a float, so near the day's end (86,399 s) this value moves in steps of about 7.8
    // ms.
    date[3] = static_cast<float>(seconds_since_midnight(now.hour, now.minute, now.second, now.millisecond));
}
