/*
 * Turns a rate into a period of counter ticks and moves `next_due` one period forward per frame;
 * period 0 lets every frame start at once.
 */
#include "player/frame_schedule.h"

void set_frame_rate_cap(FrameSchedule* schedule, int frames_per_second, int64_t ticks_per_second) {
    schedule->period = frames_per_second > 0 ? ticks_per_second / frames_per_second : 0;
}

int64_t ticks_until_next_frame(const FrameSchedule& schedule, int64_t now) {
    if (schedule.period == 0 || now >= schedule.next_due) return 0;
    return schedule.next_due - now;
}

void frame_starts(FrameSchedule* schedule, int64_t now) {
    if (schedule->period == 0) return;
    // Example: with period 100 and `next_due` 1000, a start at 1050 gives 1100, but a start at
    // 1100 gives 1200.
    const bool fell_behind = now - schedule->next_due >= schedule->period;
    schedule->next_due = fell_behind ? now + schedule->period : schedule->next_due + schedule->period;
}
