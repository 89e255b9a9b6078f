/*
 * Keeps the player's one frame schedule and sets its period from two rates. The first is the rate
 * asked for, or the display's when none was asked. The second is the GPU budget's, used only when
 * it is lower. The frame timer asks `ticks_until_next_frame_now`, and each frame that starts calls
 * `note_frame_start`.
 */
#include "player/frame_rate_cap.h"

#include "base/log.h"
#include "desktop/platform_services.h"
#include "player/frame_schedule.h"

// With period 0 there is no cap, so every frame may start until a positive rate arrives.
static FrameSchedule schedule = {0, 0};
static int asked_rate = 0;
static int capped_rate = 0;
// A lower rate the GPU budget holds the frames to; 0: none.
static int budget_rate = 0;
static int scheduled_rate = 0;

static void schedule_frames() {
    // Example: capped 60 and budget 45 gives 45, while a budget of 0 or 90 leaves 60.
    const int rate = budget_rate > 0 && budget_rate < capped_rate ? budget_rate : capped_rate;
    if (rate == scheduled_rate) return;
    scheduled_rate = rate;
    set_frame_rate_cap(&schedule, rate, read_performance_frequency());
}

void cap_frame_rate(int frames_per_second, int display_rate) {
    asked_rate = frames_per_second;
    const int rate = frames_per_second > 0 ? frames_per_second : display_rate;
    if (rate == capped_rate) return;
    capped_rate = rate;
    schedule_frames();
    log_message("frame rate: at most %d per second", rate);
}

int frame_rate_cap_now() { return capped_rate; }

void hold_frame_rate_to(int frames_per_second) {
    budget_rate = frames_per_second;
    schedule_frames();
}

void follow_display_refresh_rate(int display_rate) {
    // A rate the user asked for stays put; only a cap taken from the display follows it.
    if (asked_rate == 0) cap_frame_rate(0, display_rate);
}

bool frame_may_start() { return ticks_until_next_frame_now() == 0; }

int64_t ticks_until_next_frame_now() { return ticks_until_next_frame(schedule, read_performance_counter()); }

void note_frame_start() { frame_starts(&schedule, read_performance_counter()); }
