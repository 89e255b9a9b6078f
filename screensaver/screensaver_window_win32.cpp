/*
 * One window class serves two roles: a top-most cover over the monitors, and a child in the
 * settings dialog's preview. The window procedure only records events in file-level state: the
 * first end reason, whether displays changed, and whether the display is off. The loop reads these
 * through screensaver_end_reason, take_displays_changed and display_is_off. Input can end the
 * screensaver only in the cover role, measured by the end rule that create_cover_window starts
 * from the cursor's place. `role` follows whichever create call ran last. Power-setting
 * notification functions are looked up in user32 at run time, and listening is undone by
 * stop_listening_to_display_state.
 */
#include "screensaver/screensaver_window_win32.h"

#include <GL/glew.h>

#include "base/log.h"
#include "desktop/monitor_watch.h"
#include "desktop/proc_address_win32.h"
#include "player/monitor_sets.h"
#include "screensaver/end_on_input.h"

// These signatures serve lookups by name that may come back null; every caller checks before
// calling.
typedef HPOWERNOTIFY(WINAPI* RegisterPowerSettingNotificationProc)(HANDLE, LPCGUID, DWORD);
typedef BOOL(WINAPI* UnregisterPowerSettingNotificationProc)(HPOWERNOTIFY);
typedef HANDLE(WINAPI* GetWindowDpiAwarenessContextProc)(HWND);
typedef HANDLE(WINAPI* SetThreadDpiAwarenessContextProc)(HANDLE);

static const char kWindowClass[] = "Lumenfold_Velvetdusk_Screensaver";
// Spelled out so that no GUID library is needed.
static const GUID kConsoleDisplayState = {0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};
static const DWORD kDisplayOn = 1;

enum class WindowRole { Cover, Preview };

static WindowRole role = WindowRole::Cover;
static EndOnInput end_rule = {};
// The first reason to end. Nothing here clears it, so it stays set for the rest of the run.
static const char* end_reason = nullptr;
static bool displays_changed = false;
static bool display_off = false;
// The window destroy_screensaver_window is taking down, so that its WM_DESTROY is not read as an
// end.
static HWND destroyed_on_purpose = nullptr;
static HPOWERNOTIFY display_notification = nullptr;

static void end_because(const char* reason) {
    // Only the first reason is kept and logged, so the log shows exactly one end.
    if (end_reason) return;
    end_reason = reason;
    log_message("screensaver: ends: %s", reason);
}

static void input_came(ScreensaverInput input, int x, int y, const char* reason) {
    // The preview ignores input entirely, and after an end no further input is weighed.
    if (role != WindowRole::Cover || end_reason) return;
    if (input_ends_screensaver(&end_rule, input, x, y)) end_because(reason);
}

static void mouse_moved(HWND window, LPARAM lparam) {
    // The coordinates arrive packed as 16-bit halves. The casts keep them signed, so positions
    // left of or above the origin stay negative. They are then made screen coordinates, to compare
    // with the cursor place the end rule started from.
    POINT point = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    ::ClientToScreen(window, &point);
    input_came(ScreensaverInput::MouseMove, point.x, point.y, "the mouse moved");
}

static void handle_size(WPARAM wparam, LPARAM lparam) {
    const int width = LOWORD(lparam);
    const int height = HIWORD(lparam);
    // A minimized or zero-sized window leaves the viewport and the sets at their last size.
    if (wparam == SIZE_MINIMIZED || width == 0 || height == 0) return;
    // NOTE: during creation no context is current yet and this call does
    // nothing; the stored size is what counts then.
    glViewport(0, 0, width, height);
    resize_player_sets(width, height);
}

static bool handle_power_setting(LPARAM data) {
    const POWERBROADCAST_SETTING* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
    // The setting's data is read as a DWORD, so shorter data is refused before reading.
    if (!setting || setting->DataLength < sizeof(DWORD)) return false;
    if (!IsEqualGUID(setting->PowerSetting, kConsoleDisplayState)) return false;
    // Dimmed counts as off: nobody watches a dimmed screen.
    const bool off = *reinterpret_cast<const DWORD*>(setting->Data) != kDisplayOn;
    // Logged only when the state changes.
    if (off != display_off) log_message(off ? "screensaver: the display is off" : "screensaver: the display is on");
    display_off = off;
    return true;
}

static LRESULT CALLBACK screensaver_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_MOUSEMOVE:
            mouse_moved(window, lparam);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            input_came(ScreensaverInput::Key, 0, 0, "a key");
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            input_came(ScreensaverInput::Click, 0, 0, "a click");
            return 0;
        case WM_ACTIVATEAPP:
            // A false wparam means this program is losing activation.
            if (!wparam && role == WindowRole::Cover) end_because("another program came forward");
            return 0;
        case WM_SETCURSOR:
            // In the preview the cursor is left to DefWindowProc.
            if (role != WindowRole::Cover) break;
            ::SetCursor(nullptr);
            return TRUE;
        case WM_SYSCOMMAND:
            // No second screensaver over this one, and Alt or F10 would
            // otherwise enter menu mode and stall the loop.
            if ((wparam & 0xFFF0) == SC_SCREENSAVE || (wparam & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        case WM_SIZE:
            handle_size(wparam, lparam);
            return 0;
        case WM_ERASEBKGND:
            // Reporting the background as erased keeps Windows from filling it over the GL
            // drawing.
            return 1;
        case WM_PAINT:
            ::ValidateRect(window, nullptr);
            return 0;
        case WM_DISPLAYCHANGE:
            displays_changed = true;
            // Falls through to DefWindowProc after noting the change.
            break;
        case WM_POWERBROADCAST:
            if (wparam == PBT_POWERSETTINGCHANGE && handle_power_setting(lparam)) return TRUE;
            break;
        case WM_CLOSE:
            end_because("asked to close");
            // Returning without DefWindowProc keeps the window alive; the loop decides when it
            // goes.
            return 0;
        case WM_DESTROY:
            // The preview's window goes with the dialog that owns it.
            if (window != destroyed_on_purpose) end_because("the window is gone");
            return 0;
    }
    return ::DefWindowProcA(window, message, wparam, lparam);
}

bool register_screensaver_window_class(HINSTANCE instance) {
    WNDCLASSEXA window_class;
    ZeroMemory(&window_class, sizeof window_class);
    window_class.cbSize = sizeof window_class;
    // CS_OWNDC gives each window one device context for its whole life, so a GL context made on it
    // stays bound to the same DC.
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = screensaver_window_proc;
    window_class.hInstance = instance;
    window_class.lpszClassName = kWindowClass;
    return ::RegisterClassExA(&window_class) != 0;
}

void unregister_screensaver_window_class(HINSTANCE instance) { ::UnregisterClassA(kWindowClass, instance); }

static void start_end_rule() {
    POINT cursor = {0, 0};
    ::GetCursorPos(&cursor);
    // The cursor's place and the DPI under it become the reference that later moves are measured
    // against.
    end_rule = start_end_on_input(cursor.x, cursor.y, dpi_under_cursor(known_monitors(), cursor.x, cursor.y));
}

HWND create_cover_window(HINSTANCE instance, const MonitorRect& covered) {
    role = WindowRole::Cover;
    // The rule starts before the window exists, so mouse moves sent during creation are already
    // measured.
    start_end_rule();
    // WS_EX_TOOLWINDOW keeps the cover off the taskbar and out of Alt+Tab.
    HWND window = ::CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kWindowClass, "Lumenfold screensaver",
                                    WS_POPUP, covered.x, covered.y, covered.width, covered.height, nullptr, nullptr,
                                    instance, nullptr);
    if (!window) return nullptr;
    ::ShowWindow(window, SW_SHOW);
    ::SetForegroundWindow(window);
    ::SetFocus(window);
    ::ShowCursor(FALSE);
    return window;
}

void place_cover_window(HWND window, const MonitorRect& covered) {
    ::SetWindowPos(window, HWND_TOPMOST, covered.x, covered.y, covered.width, covered.height, SWP_NOACTIVATE);
}

// NOTE: from Windows 10 1803 on, a window may not have a child of another
// DPI awareness: the child takes its parent's, which also makes their
// sizes agree.
static void take_dpi_awareness_of(HWND parent) {
    HMODULE user32 = ::GetModuleHandleA("user32.dll");
    if (!user32) return;
    GetWindowDpiAwarenessContextProc window_context =
        find_proc_address<GetWindowDpiAwarenessContextProc>(user32, "GetWindowDpiAwarenessContext");
    SetThreadDpiAwarenessContextProc set_context =
        find_proc_address<SetThreadDpiAwarenessContextProc>(user32, "SetThreadDpiAwarenessContext");
    HANDLE context = window_context ? window_context(parent) : nullptr;
    if (context && set_context) set_context(context);
}

HWND create_preview_window(HINSTANCE instance, HWND parent) {
    // `role` is set before any check, so a failed call still leaves the Preview role in force.
    role = WindowRole::Preview;
    RECT client = {0, 0, 0, 0};
    if (!::IsWindow(parent)) return nullptr;
    // Taken before the client rect is read, so the size is measured in the awareness the child
    // will have.
    take_dpi_awareness_of(parent);
    if (!::GetClientRect(parent, &client)) return nullptr;
    // No extended style here: the preview is not top-most, its cursor stays, and its input is
    // ignored.
    return ::CreateWindowExA(0, kWindowClass, "Lumenfold screensaver preview", WS_CHILD | WS_VISIBLE, 0, 0,
                             client.right - client.left, client.bottom - client.top, parent, nullptr, instance,
                             nullptr);
}

void destroy_screensaver_window(HWND window) {
    if (!::IsWindow(window)) return;
    // WM_DESTROY arrives inside DestroyWindow, so the flag is set around that call and cleared
    // right after.
    destroyed_on_purpose = window;
    ::DestroyWindow(window);
    destroyed_on_purpose = nullptr;
}

const char* screensaver_end_reason() { return end_reason; }

bool take_displays_changed() {
    // Read and cleared together, so each change is reported once.
    const bool changed = displays_changed;
    displays_changed = false;
    return changed;
}

bool display_is_off() { return display_off; }

// NOTE: the registration also sends the setting's current state at once.
void listen_to_display_state(HWND window) {
    HMODULE user32 = ::GetModuleHandleA("user32.dll");
    RegisterPowerSettingNotificationProc register_setting =
        user32 ? find_proc_address<RegisterPowerSettingNotificationProc>(user32, "RegisterPowerSettingNotification")
               : nullptr;
    // Where the function cannot be found, `display_off` stays false and drawing never pauses for
    // the display.
    if (register_setting) display_notification = register_setting(window, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void stop_listening_to_display_state() {
    HMODULE user32 = ::GetModuleHandleA("user32.dll");
    UnregisterPowerSettingNotificationProc unregister_setting =
        user32 ? find_proc_address<UnregisterPowerSettingNotificationProc>(user32, "UnregisterPowerSettingNotification")
               : nullptr;
    // The handle is dropped either way, so a second call does nothing.
    if (unregister_setting && display_notification) unregister_setting(display_notification);
    display_notification = nullptr;
}
