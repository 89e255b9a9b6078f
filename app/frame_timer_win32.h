#pragma once
// The loop waits for the frame-rate cap's next frame on a high-resolution
// waitable timer, together with its messages.

#include <windows.h>

void start_frame_timer();
void stop_frame_timer();

// Set to fire when the next frame may start; null when it may start now.
HANDLE frame_timer();

// The display's refresh rate, 60 when it says nothing.
int display_refresh_rate();
