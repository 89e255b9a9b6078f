#include "app/frame_timer_win32.h"

#include "desktop/platform_services.h"
#include "player/frame_rate_cap.h"

// Not in every SDK's headers; understood from Windows 10 1803 on.
static const DWORD kHighResolutionTimer = 0x00000002;
static const int kUnknownRefreshRate = 60;

static HANDLE timer = nullptr;

void start_frame_timer() {
    timer = ::CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    // NOTE: older systems refuse the flag; their timer is coarser but works.
    if (!timer) timer = ::CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

void stop_frame_timer() {
    if (timer) ::CloseHandle(timer);
    timer = nullptr;
}

int display_refresh_rate() {
    DEVMODEW mode;
    ZeroMemory(&mode, sizeof mode);
    mode.dmSize = sizeof mode;
    // 0 and 1 stand for the hardware's default rate, which says nothing.
    if (!::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) || mode.dmDisplayFrequency <= 1) {
        return kUnknownRefreshRate;
    }
    return static_cast<int>(mode.dmDisplayFrequency);
}

HANDLE frame_timer() {
    const int64_t ticks = ticks_until_next_frame_now();
    if (ticks == 0 || !timer) return nullptr;
    // Relative due times are negative, in units of 100 ns.
    LARGE_INTEGER due;
    due.QuadPart = -(ticks * 10000000 / read_performance_frequency());
    if (due.QuadPart == 0) due.QuadPart = -1;
    ::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    return timer;
}
