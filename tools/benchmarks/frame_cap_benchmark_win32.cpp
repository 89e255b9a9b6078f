// Frame intervals the frame-rate cap gives the player's loop on this
// system's timers: the loop's own wait (messages and the waitable timer),
// without drawing, so the figures are the cap's alone.
//   lumenfold_frame_cap_benchmark [frames_per_second] [frames]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/frame_timer_win32.h"
#include "desktop/platform_services.h"
#include "player/frame_rate_cap.h"

// Nearest rank on a sorted vector: the index is fraction × (n − 1), rounded. For 300 intervals,
// p99 takes index round(0.99 × 299) = round(296.01) = 296.
static double percentile(const std::vector<double>& sorted, double fraction) {
    const size_t index = static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[index];
}

int main(int argc, char** argv) {
    const int rate = argc > 1 ? atoi(argv[1]) : 30;
    const int frames = argc > 2 ? atoi(argv[2]) : 300;
    // Returns exit code 2 for a rate of zero or less, or fewer than two frames. atoi gives 0 for
    // text that is not a number, so that also ends here.
    if (rate <= 0 || frames < 2) return 2;
    start_frame_timer();
    cap_frame_rate(rate, display_refresh_rate());

    // Performance counter ticks per millisecond, used to turn tick differences into ms.
    const double ticks_per_ms = static_cast<double>(read_performance_frequency()) / 1000.0;
    std::vector<double> intervals;
    int64_t previous = 0;
    // Collects exactly `frames` intervals, which takes frames + 1 frame starts, since the first
    // start has no interval before it.
    while (static_cast<int>(intervals.size()) < frames) {
        // Until the cap lets a frame start, the loop sleeps on the waitable timer (or on messages
        // alone when there is no timer) instead of spinning. MWMO_INPUTAVAILABLE also wakes it for
        // input that is already queued.
        if (!frame_may_start()) {
            HANDLE timer = frame_timer();
            ::MsgWaitForMultipleObjectsEx(timer ? 1 : 0, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            continue;
        }
        note_frame_start();
        const int64_t now = read_performance_counter();
        // The first start only sets previous.
        if (previous) intervals.push_back(static_cast<double>(now - previous) / ticks_per_ms);
        previous = now;
    }
    stop_frame_timer();

    // Sorted for the percentiles, so back() is then the largest interval.
    std::sort(intervals.begin(), intervals.end());
    double total = 0.0;
    for (double interval : intervals) total += interval;
    printf("  cap %d fps, %d frames: interval p50 %.2f ms, p99 %.2f ms, max %.2f ms; %.2f frames per second\n", rate,
           frames, percentile(intervals, 0.5), percentile(intervals, 0.99), intervals.back(),
           1000.0 * static_cast<double>(intervals.size()) / total);
    return 0;
}
