#include "app/message_pump_win32.h"

#include "app/desktop_watch_win32.h"
#include "base/log.h"
#include "library/library_win32.h"
#include "player/player_events.h"
#include "player/set_builds.h"
#include "player/set_requests.h"

static bool quit_seen = false;
// When the loop last looked at its messages, and the longest it went
// without.
static ULONGLONG last_looked_ms = 0;
static ULONGLONG longest_without_ms = 0;
static ULONGLONG longest_since_take_ms = 0;

static void note_look() {
    const ULONGLONG now = ::GetTickCount64();
    if (last_looked_ms && now - last_looked_ms > longest_without_ms) longest_without_ms = now - last_looked_ms;
    if (last_looked_ms && now - last_looked_ms > longest_since_take_ms) longest_since_take_ms = now - last_looked_ms;
    last_looked_ms = now;
}

// What a message does (a menu, a dialog) and a wait answer messages
// themselves: the stretch starts anew after them.
static void stretch_starts() { last_looked_ms = ::GetTickCount64(); }

// NOTE: when the shell's process ends, Wine takes its windows and the host
// window inside them away without a message to the player; the watch's
// timer finds that within a second, and this look, at every drain, within
// a band. Its windows are another process's, so the look is not made more
// often than this.
static const ULONGLONG kDesktopLookMs = 25;
static ULONGLONG desktop_looked_ms = 0;

static void look_at_desktop() {
    const ULONGLONG now = ::GetTickCount64();
    if (now - desktop_looked_ms < kDesktopLookMs) return;
    desktop_looked_ms = now;
    if (attached_desktop_gone()) report_player_event(kEventDesktopGone);
}

bool drain_messages() {
    note_look();
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (library_takes_message(&message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
        if (message.message == WM_QUIT) quit_seen = true;
    }
    look_at_desktop();
    stretch_starts();
    return quit_seen;
}

void wait_for_messages_or(const HANDLE* handles, DWORD count, DWORD timeout_ms) {
    note_look();
    ::MsgWaitForMultipleObjectsEx(count, handles, timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    stretch_starts();
}

static bool frame_should_give_way() {
    return quit_seen || pass_set_request_waiting() || set_build_ready() || player_event_pending(kEventExitWanted) ||
           player_event_pending(kEventHostWindowGone) || player_event_pending(kEventDesktopGone) ||
           player_event_pending(kEventShellStarted) || player_event_pending(kEventDisplaysChanged);
}

bool handle_messages_between_bands(void*) {
    drain_messages();
    return frame_should_give_way();
}

void log_longest_without_messages() {
    log_message("longest without messages: %llu ms", longest_without_ms);
}

unsigned long long take_longest_stretch() {
    const ULONGLONG longest = longest_since_take_ms;
    longest_since_take_ms = 0;
    return longest;
}
