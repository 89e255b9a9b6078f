/*
 * Builds the Library's settings and screensaver pages from dialog templates, fills their controls
 * from the player's settings store, and writes each change the user makes back through the same
 * store calls. Both pages share one LibraryPages record, which is put in each page's DWLP_USER at
 * WM_INITDIALOG and read back in page_proc. page_proc sends each WM_COMMAND to settings_changed or
 * screensaver_changed, depending on which page raised it. While values are being shown, the
 * filling flag is set, so the notifications the fill itself raises are dropped. The screensaver
 * page keeps its own copies of the offered set paths, in combo order, so a selected index maps
 * back to a path; destroy_library_pages frees them.
 */
#include "library/library_pages_win32.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windowsx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/startup_entry_win32.h"
#include "base/child_process.h"
#include "base/folder_listing.h"
#include "base/log.h"
#include "library/library_actions_win32.h"
#include "library/library_ids.h"
#include "library/library_text_win32.h"
#include "player/settings_store.h"
#include "screensaver/screensaver_registration_win32.h"

// Pairs a stored setting value with its shown label; the value travels as the combo item's data,
// so chosen_value returns it whatever the item's position.
struct Choice {
    int value;
    const char* label;
};

// The tray menu's choices, and a value of the file's own shown as it is.
static const Choice kFrameRates[] = {{0, "The display's refresh rate"}, {60, "60 per second"}, {30, "30 per second"},
                                     {15, "15 per second"}};
static const Choice kRenderScales[] = {{100, "100 %"}, {75, "75 %"}, {50, "50 %"}};
static const Choice kGpuBudgets[] = {{0, "Off"}, {10, "10 %"}, {25, "25 %"}, {50, "50 %"}};
static const Choice kTurnLengths[] = {{300, "5 minutes"}, {600, "10 minutes"}, {1800, "30 minutes"}, {3600, "60 minutes"}};
static const Choice kLayouts[] = {{static_cast<int>(MonitorLayout::Each), "Each plays a set of its own"},
                                  {static_cast<int>(MonitorLayout::Span), "One picture across all"},
                                  {static_cast<int>(MonitorLayout::Duplicate), "The primary's picture on each"},
                                  {static_cast<int>(MonitorLayout::Primary), "The primary alone"}};
static const Choice kOrders[] = {{static_cast<int>(PlaylistOrder::Shuffle), "Shuffled"},
                                 {static_cast<int>(PlaylistOrder::Name), "By name"}};

// The record stored at WM_INITDIALOG; null before that, and after destroy_library_pages clears it,
// which page_proc checks.
static LibraryPages* pages_of(HWND page) {
    return reinterpret_cast<LibraryPages*>(::GetWindowLongPtrW(page, DWLP_USER));
}

// An empty label stands in when the UTF-16 conversion gives null; the value is attached only when
// the add succeeded, since CB_ADDSTRING returns a negative code on failure.
static void add_item(HWND combo, const char* label, int value) {
    wchar_t* wide = wide_of(label);
    const LRESULT index = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide ? wide : L""));
    free(wide);
    if (index >= 0) ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), value);
}

// The choices, the current value selected; one the list has not comes last.
template <size_t count>
static void fill_choices(HWND page, int id, const Choice (&choices)[count], int current, const char* unit) {
    HWND combo = ::GetDlgItem(page, id);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    int selected = -1;
    for (size_t index = 0; index < count; ++index) {
        add_item(combo, choices[index].label, choices[index].value);
        if (choices[index].value == current) selected = static_cast<int>(index);
    }
    // Example: a frame rate of 45 matches none of the four choices, so "45 per second" is added at
    // index 4 (count) with data 45 and selected, and choosing it again writes back 45.
    if (selected < 0) {
        char own[64];
        snprintf(own, sizeof own, "%d%s", current, unit);
        add_item(combo, own, current);
        selected = static_cast<int>(count);
    }
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Nothing selected gives CB_GETCURSEL's negative result, and then 0 rather than an item's data.
static int chosen_value(HWND page, int id) {
    HWND combo = ::GetDlgItem(page, id);
    const LRESULT index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    return index >= 0 ? static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0)) : 0;
}

static void check(HWND page, int id, bool on) { Button_SetCheck(::GetDlgItem(page, id), on ? BST_CHECKED : BST_UNCHECKED); }
// Only BST_CHECKED counts as on.
static bool checked(HWND page, int id) { return Button_GetCheck(::GetDlgItem(page, id)) == BST_CHECKED; }

// Does nothing before the page exists; each control is set from the store's current values, not
// from what the page last showed.
void show_player_settings(LibraryPages* pages) {
    HWND page = pages->settings;
    if (!page) return;
    const PlayerSettings& settings = player_settings_store()->player;
    // Setting a selection or the spin's position raises change notifications; with filling set,
    // page_proc drops them so showing values writes nothing back.
    pages->filling = true;
    fill_choices(page, IDC_SETTINGS_FRAME_RATE, kFrameRates, settings.frame_rate, " per second");
    fill_choices(page, IDC_SETTINGS_RENDER_SCALE, kRenderScales, settings.render_scale, " %");
    fill_choices(page, IDC_SETTINGS_GPU_BUDGET, kGpuBudgets, settings.gpu_budget, " %");
    check(page, IDC_SETTINGS_PAUSE_COVERED, settings.pause_when_covered);
    check(page, IDC_SETTINGS_PAUSE_BATTERY, settings.pause_on_battery_saver);
    fill_choices(page, IDC_SETTINGS_MONITORS, kLayouts, static_cast<int>(settings.monitors), "");
    fill_choices(page, IDC_SETTINGS_TURN, kTurnLengths, settings.playlist_seconds, " seconds");
    fill_choices(page, IDC_SETTINGS_ORDER, kOrders, static_cast<int>(settings.playlist_order), "");
    ::SendDlgItemMessageW(page, IDC_SETTINGS_FADE_SPIN, UDM_SETRANGE32, 0, kLongestTransition);
    ::SendDlgItemMessageW(page, IDC_SETTINGS_FADE_SPIN, UDM_SETPOS32, 0, settings.transition_seconds);
    // Start-with-Windows is read from the system as it is now, not from the settings file.
    check(page, IDC_SETTINGS_START, start_with_windows_now());
    pages->filling = false;
}

// Each change is written as the tray menu writes it.
static void settings_changed(HWND page, int id, UINT code) {
    // Combo choices write the item's data as a number, except the layout and the order, which are
    // written as words; check boxes write their state, and start-with-Windows goes to
    // set_start_with_windows instead of the file.
    SettingsStore* store = player_settings_store();
    if (code == CBN_SELCHANGE) {
        const int value = chosen_value(page, id);
        switch (id) {
            case IDC_SETTINGS_FRAME_RATE: write_player_setting(store, "frame_rate", value); return;
            case IDC_SETTINGS_RENDER_SCALE: write_player_setting(store, "render_scale", value); return;
            case IDC_SETTINGS_GPU_BUDGET: write_player_setting(store, "gpu_budget", value); return;
            case IDC_SETTINGS_TURN: write_player_setting(store, "playlist_seconds", value); return;
            case IDC_SETTINGS_MONITORS:
                // The item data is the enum value cast back, written under its name.
                write_player_setting_word(store, "monitors", monitor_layout_name(static_cast<MonitorLayout>(value)));
                return;
            case IDC_SETTINGS_ORDER:
                // Any order other than Name is written as "shuffle".
                write_player_setting_word(store, "playlist_order",
                                          static_cast<PlaylistOrder>(value) == PlaylistOrder::Name ? "name" : "shuffle");
                return;
        }
    }
    if (code == BN_CLICKED) {
        switch (id) {
            case IDC_SETTINGS_PAUSE_COVERED: write_player_setting(store, "pause_when_covered", checked(page, id)); return;
            case IDC_SETTINGS_PAUSE_BATTERY: write_player_setting(store, "pause_on_battery_saver", checked(page, id)); return;
            case IDC_SETTINGS_START: set_start_with_windows(checked(page, id)); return;
        }
    }
    // The edit box notifies on each keystroke. Only a whole unsigned number within
    // 0..kLongestTransition that differs from the stored value is written, so empty or partial
    // text writes nothing; typing "12" writes 1, then 12.
    if (code == EN_CHANGE && id == IDC_SETTINGS_FADE) {
        BOOL whole = FALSE;
        const UINT seconds = ::GetDlgItemInt(page, IDC_SETTINGS_FADE, &whole, FALSE);
        if (whole && seconds <= static_cast<UINT>(kLongestTransition) &&
            static_cast<int>(seconds) != store->player.transition_seconds) {
            write_player_setting(store, "transition_seconds", static_cast<int>(seconds));
        }
    }
}

// The combo's index maps straight into set_paths because show_screensaver_choice fills both
// together; null when nothing is selected or the index lies past the copies.
static const char* chosen_path(const LibraryPages& pages, HWND page) {
    const LRESULT index = ::SendDlgItemMessageW(page, IDC_SAVER_SET_CHOICE, CB_GETCURSEL, 0, 0);
    return index >= 0 && index < pages.set_count ? pages.set_paths[index] : nullptr;
}

// SCRNSAVE.EXE under the current user's Control Panel\Desktop names the screensaver Windows runs;
// a value that cannot be read or is not a string counts as not ours, and the comparison ignores
// letter case.
static bool lumenfold_is_the_screensaver(const wchar_t* ours) {
    wchar_t now[MAX_PATH + 1] = L"";
    // One wide character less than the buffer is offered, so the zeroed last character stays a
    // terminator.
    DWORD bytes = sizeof now - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"SCRNSAVE.EXE", RRF_RT_REG_SZ, nullptr, now,
                       &bytes) != ERROR_SUCCESS) {
        return false;
    }
    return ::CompareStringOrdinal(now, -1, ours, -1, TRUE) == CSTR_EQUAL;
}

// lumenfold.scr beside the player.
static std::wstring screensaver_program() {
    // Empty when the module path fills MAX_PATH (it may be cut short) or has no dot; otherwise
    // everything after the last dot becomes "scr".
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring program(path, length);
    const size_t dot = program.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : program.substr(0, dot) + L".scr";
}

static void show_screensaver_state(HWND page) {
    const std::wstring ours = screensaver_program();
    ::SetDlgItemTextW(page, IDC_SAVER_STATE, !ours.empty() && lumenfold_is_the_screensaver(ours.c_str())
                                                 ? L"Lumenfold is your screensaver."
                                                 : L"Lumenfold is not your screensaver now.");
}

// The play setting decides the radio: empty or missing is the wallpaper, a folder is a playlist
// folder, anything else is a set.
static void show_saver_choice(LibraryPages* pages) {
    HWND page = pages->screensaver;
    char* chosen = screensaver_play_setting(*player_settings_store());
    const bool wallpaper = !chosen || !chosen[0];
    const bool folder = !wallpaper && is_folder(chosen);
    int selected = -1;
    // A set is found by exact byte comparison with the copied paths. With no match, selected stays
    // -1, so CB_SETCURSEL clears the combo while the Set radio is still checked.
    for (int index = 0; !wallpaper && !folder && index < pages->set_count; ++index) {
        if (pages->set_paths[index] && strcmp(pages->set_paths[index], chosen) == 0) selected = index;
    }
    pages->filling = true;
    ::CheckRadioButton(page, IDC_SAVER_WALLPAPER, IDC_SAVER_FOLDER,
                       wallpaper ? IDC_SAVER_WALLPAPER : folder ? IDC_SAVER_FOLDER : IDC_SAVER_SET);
    ::SendDlgItemMessageW(page, IDC_SAVER_SET_CHOICE, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    set_window_text(::GetDlgItem(page, IDC_SAVER_FOLDER_PATH), folder ? chosen : "");
    pages->filling = false;
    // screensaver_play_setting's string is owned here and freed once the controls have been set.
    free(chosen);
    show_screensaver_state(page);
}

// Does nothing before the page exists. The previous copies are freed before the new list is built.
void show_screensaver_choice(LibraryPages* pages, const char* const* names, const char* const* paths, int count) {
    HWND page = pages->screensaver;
    if (!page) return;
    for (int index = 0; index < pages->set_count; ++index) free(pages->set_paths[index]);
    free(pages->set_paths);
    pages->set_paths = nullptr;
    pages->set_count = 0;
    pages->filling = true;
    HWND combo = ::GetDlgItem(page, IDC_SAVER_SET_CHOICE);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // At least one slot is allocated, so a count of zero still gives an array. If the allocation
    // fails, the loop adds no set.
    pages->set_paths = static_cast<char**>(calloc(static_cast<size_t>(count > 0 ? count : 1), sizeof(char*)));
    for (int index = 0; pages->set_paths && index < count; ++index) {
        // The built-in set is what the wallpaper plays when nothing else is.
        if (!paths[index]) continue;
        // Skipped null paths make set_count smaller than count, but the combo and set_paths grow
        // together, so their indexes stay aligned.
        pages->set_paths[pages->set_count++] = strdup(paths[index]);
        add_item(combo, names[index], 0);
    }
    pages->filling = false;
    show_saver_choice(pages);
}

static void choose_saver_folder(LibraryPages* pages, HWND page) {
    char* folder = ask_for_folder(page, L"The screensaver plays this folder as a playlist.");
    if (folder) choose_screensaver_play(player_settings_store(), folder);
    free(folder);
    // Shown again either way, so after a cancelled dialog the radios go back to what the setting
    // holds.
    show_saver_choice(pages);
}

static void use_as_screensaver(HWND page) {
    const std::wstring ours = screensaver_program();
    if (ours.empty() || ::GetFileAttributesW(ours.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ::SetDlgItemTextW(page, IDC_SAVER_STATE, L"lumenfold.scr is not beside the player.");
        return;
    }
    if (!use_lumenfold_as_screensaver(ours.c_str())) {
        ::SetDlgItemTextW(page, IDC_SAVER_STATE, L"The screensaver could not be set; the log says why.");
        return;
    }
    show_screensaver_state(page);
}

// The checks are independent ifs; each control id matches at most one of them.
static void screensaver_changed(LibraryPages* pages, HWND page, int id, UINT code) {
    SettingsStore* store = player_settings_store();
    // Null clears the play setting, which show_saver_choice reads as the wallpaper.
    if (id == IDC_SAVER_WALLPAPER && code == BN_CLICKED) choose_screensaver_play(store, nullptr);
    if ((id == IDC_SAVER_SET && code == BN_CLICKED) || (id == IDC_SAVER_SET_CHOICE && code == CBN_SELCHANGE)) {
        const char* path = chosen_path(*pages, page);
        // Clicking the Set radio with nothing chosen in the combo writes nothing.
        if (path) choose_screensaver_play(store, path);
        if (id == IDC_SAVER_SET_CHOICE) ::CheckRadioButton(page, IDC_SAVER_WALLPAPER, IDC_SAVER_FOLDER, IDC_SAVER_SET);
    }
    // Both the Folder radio and the Choose button open the folder dialog, only on a click.
    if ((id == IDC_SAVER_FOLDER && code == BN_CLICKED) || id == IDC_SAVER_FOLDER_CHOOSE) {
        if (code == BN_CLICKED) choose_saver_folder(pages, page);
    }
    if (id == IDC_SAVER_USE && code == BN_CLICKED) use_as_screensaver(page);
    // Opens Windows' own screensaver page through the control panel.
    if (id == IDC_SAVER_WINDOWS_SETTINGS && code == BN_CLICKED) {
        ::ShellExecuteW(nullptr, L"open", L"control.exe", L"desk.cpl,,@screensaver", nullptr, SW_SHOWNORMAL);
    }
}

static INT_PTR CALLBACK page_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            ::SetWindowLongPtrW(page, DWLP_USER, lparam);
            // FALSE here tells the dialog manager not to set the default keyboard focus.
            return FALSE;
        case WM_COMMAND: {
            LibraryPages* pages = pages_of(page);
            // Commands are ignored before the record is stored, after destroy_library_pages clears
            // it, and while values are being filled.
            if (!pages || pages->filling) return FALSE;
            const int id = LOWORD(wparam);
            const UINT code = HIWORD(wparam);
            if (page == pages->settings) settings_changed(page, id, code);
            if (page == pages->screensaver) screensaver_changed(pages, page, id, code);
            return TRUE;
        }
    }
    return FALSE;
}

// A modeless dialog from the program's own resources; the record rides in as the init parameter
// that WM_INITDIALOG stores.
static HWND create_page(LibraryPages* pages, HWND parent, int template_id) {
    HWND page = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(template_id), parent, page_proc,
                                     reinterpret_cast<LPARAM>(pages));
    if (!page) log_message("library: a page's template is missing (error %lu)", ::GetLastError());
    return page;
}

bool create_settings_page(LibraryPages* pages, HWND parent) {
    pages->settings = create_page(pages, parent, IDD_LIBRARY_SETTINGS);
    // Filled at once; show_player_settings returns early if creation failed.
    show_player_settings(pages);
    return pages->settings != nullptr;
}

bool create_screensaver_page(LibraryPages* pages, HWND parent) {
    // Its controls are filled only when show_screensaver_choice is called.
    pages->screensaver = create_page(pages, parent, IDD_LIBRARY_SCREENSAVER);
    return pages->screensaver != nullptr;
}

void destroy_library_pages(LibraryPages* pages) {
    for (HWND page : {pages->settings, pages->screensaver}) {
        // DWLP_USER is cleared before DestroyWindow, so messages raised during destruction find no
        // record. The zeroed record then lets a second call free nothing twice.
        if (page && ::IsWindow(page)) {
            ::SetWindowLongPtrW(page, DWLP_USER, 0);
            ::DestroyWindow(page);
        }
    }
    for (int index = 0; index < pages->set_count; ++index) free(pages->set_paths[index]);
    free(pages->set_paths);
    *pages = LibraryPages{};
}
