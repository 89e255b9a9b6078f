#pragma once
// At most so many frames per second: what the user asked for, the display's
// refresh rate when they asked for none, and under it the GPU budget's own
// lower limit. The Windows program waits for the next frame on a timer
// (app/frame_timer_win32.h); this decides when that is.

#include <cstdint>

// 0 means the display's refresh rate, `display_rate`.
void cap_frame_rate(int frames_per_second, int display_rate);
// The cap in frames per second, the display's rate when none was asked for.
int frame_rate_cap_now();
// The GPU budget's own, lower limit under the cap; 0 takes it away.
void hold_frame_rate_to(int frames_per_second);
// The display changed: a cap that follows its refresh rate follows it.
void follow_display_refresh_rate(int display_rate);

bool frame_may_start();
// Counter ticks until the next frame may start; 0 when it may start now.
int64_t ticks_until_next_frame_now();
void note_frame_start();
