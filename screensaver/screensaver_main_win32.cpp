// lumenfold.scr: the player's engine as the user's screensaver. A program
// of its own beside the player: it never claims the player's single
// instance, never goes behind the desktop's icons, and writes nothing of
// the player's settings.
#include <windows.h>

#include <cstdint>

#include "app/log_file_win32.h"
#include "app/settings_file_win32.h"
#include "base/command_line.h"
#include "base/file_access.h"
#include "base/log.h"
#include "desktop/dpi_awareness_win32.h"
#include "desktop/monitor_watch.h"
#include "player/settings_store.h"
#include "screensaver/screensaver_arguments.h"
#include "screensaver/screensaver_choice.h"
#include "screensaver/screensaver_engine_win32.h"
#include "screensaver/screensaver_loop_win32.h"
#include "screensaver/screensaver_sets.h"
#include "screensaver/screensaver_settings_win32.h"
#include "screensaver/screensaver_window_win32.h"

// The preview runs whenever the system's settings dialog is open: a log of
// its own keeps the screensaver's.
static const char kLogName[] = "lumenfold-screensaver.log";
// The log is chosen before the mode runs; only a well-formed /p writes to the preview log, and a
// bad command line goes to the main one.
static const char kPreviewLogName[] = "lumenfold-screensaver-preview.log";

static void read_settings(ScreensaverChoice* choice) {
    // The settings file is read before its change watch starts, and the screensaver choice is read
    // from the settings store after both.
    read_settings_file_only();
    start_settings_file();
    read_screensaver_choice(choice);
}

static MonitorRect virtual_screen() {
    // The virtual screen spans every monitor, so the cover window starts over the whole desk
    // before the sets are arranged.
    return MonitorRect{::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
                       ::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN), true};
}

// Destroys the window before unregistering its class, and frees the choice before stopping the
// settings watch.
static void let_go(HWND window, HINSTANCE instance, ScreensaverChoice* choice) {
    destroy_screensaver_window(window);
    unregister_screensaver_window_class(instance);
    free_screensaver_choice(choice);
    stop_settings_file();
}

static int end_without_engine(HWND window, HINSTANCE instance, ScreensaverChoice* choice) {
    // Exit code 1 marks a screensaver that never got an engine; the caller's resources are
    // released all the same.
    let_go(window, instance, choice);
    return 1;
}

// Uncovered first, so the user is back at once; the rest follows.
static int end_playing(HWND window, HINSTANCE instance, ScreensaverChoice* choice) {
    ::ShowWindow(window, SW_HIDE);
    ::ShowCursor(TRUE);
    // The display-state listening started in play_over_the_screen stops before the engine and
    // window go.
    stop_listening_to_display_state();
    stop_screensaver_engine(window);
    let_go(window, instance, choice);
    return 0;
}

static void say_no_preview(HWND parent) {
    log_message("screensaver: no preview in window %lu (error %lu)", static_cast<unsigned long>(handle_bits(parent)),
                ::GetLastError());
}

// "/s": over every monitor until the user is back.
static int play_over_the_screen(HINSTANCE instance) {
    enable_dpi_awareness();
    start_monitor_watch();
    ScreensaverChoice choice;
    read_settings(&choice);
    if (!register_screensaver_window_class(instance)) return 1;
    HWND window = create_cover_window(instance, virtual_screen());
    if (!window || !start_screensaver_engine(window)) return end_without_engine(window, instance, &choice);
    listen_to_display_state(window);
    MonitorRect covered;
    // The desk is arranged first, and the window is then resized to the rectangle it reports as
    // covered.
    arrange_screensaver_desk(player_settings_store()->player.monitors, choice, &covered);
    place_cover_window(window, covered);
    run_screensaver_loop(ScreensaverLoop{window, nullptr, &choice});
    return end_playing(window, instance, &choice);
}

// "/p": inside the settings dialog's little screen until it goes.
static int play_in_preview(HINSTANCE instance, HWND parent) {
    start_monitor_watch();
    ScreensaverChoice choice;
    read_settings(&choice);
    // What the primary monitor plays stands for the whole desk.
    play_monitor_on_unplaced_picture(&choice, identity_of_monitor(1));
    if (!register_screensaver_window_class(instance)) return 1;
    HWND window = create_preview_window(instance, parent);
    // Logged with the parent handle and the system's last error before the shared failure path.
    if (!window) say_no_preview(parent);
    if (!window || !start_screensaver_engine(window)) return end_without_engine(window, instance, &choice);
    RECT client;
    ::GetClientRect(window, &client);
    // A client rectangle starts at 0,0, so right and bottom are the preview's width and height.
    log_message("screensaver: preview at %ld x %ld", client.right, client.bottom);
    arrange_screensaver_window(client.right, client.bottom, choice);
    run_screensaver_loop(ScreensaverLoop{window, parent, &choice});
    // The preview skips hiding and the cursor: it ends when its dialog goes, and it never listened
    // to the display state.
    stop_screensaver_engine(window);
    let_go(window, instance, &choice);
    return 0;
}

static int run_mode(const ScreensaverArguments& arguments) {
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    switch (arguments.mode) {
        case ScreensaverMode::Play:
            return play_over_the_screen(instance);
        case ScreensaverMode::Preview:
            // The decimal handle from the command line is turned back into a window handle through
            // uintptr_t.
            return play_in_preview(instance, reinterpret_cast<HWND>(static_cast<uintptr_t>(arguments.window)));
        case ScreensaverMode::Configure:
            return open_screensaver_settings() ? 0 : 1;
        case ScreensaverMode::ChangePassword:
            // The password change does nothing and exits with 0.
            break;
    }
    return 0;
}

int main(int argc, char** argv) {
    int utf8_argc = 0;
    // All later parsing works on the UTF-8 form of the arguments.
    char** utf8_argv = utf8_arguments(argc, argv, &utf8_argc);
    ScreensaverArguments arguments;
    const char* problem = parse_screensaver_arguments(utf8_argc, utf8_argv, &arguments);
    // Switches to the program's folder after parsing and before the log file is opened.
    work_in_program_folder();
    const bool preview = !problem && arguments.mode == ScreensaverMode::Preview;
    if (!open_log_file_named(preview ? kPreviewLogName : kLogName)) return 1;
    if (problem) {
        log_message("screensaver: %s; usage: lumenfold.scr /s | /p HWND | /c[:HWND]", problem);
        close_log_file();
        // Exit code 2 marks a bad command line, unlike 1 for a failed mode.
        return 2;
    }
    const int exit_code = run_mode(arguments);
    log_message("screensaver: exit %d", exit_code);
    close_log_file();
    return exit_code;
}
