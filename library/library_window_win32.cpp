// The Library's window: a tab control over three pages (the wallpapers,
// the player's settings, the screensaver); on the first, the filter box,
// the tiles, the preview with the selected set's settings beside them, the
// buttons and a line that says what happened. One handler per message; the
// loop does the work that must not run inside a message (the preview's GL,
// the window's end).
#include "library/library_win32.h"

#include <commctrl.h>
#include <dwmapi.h>
#include <shellapi.h>
#include <windowsx.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/message_pump_win32.h"
#include "base/file_access.h"
#include "base/folder_listing.h"
#include "base/log.h"
#include "desktop/monitor_watch.h"
#include "desktop/proc_address_win32.h"
#include "library/library_actions_win32.h"
#include "library/library_ids.h"
#include "library/library_keys.h"
#include "library/library_pages_win32.h"
#include "library/library_preview.h"
#include "library/library_preview_win32.h"
#include "library/library_requests.h"
#include "library/library_settings.h"
#include "library/library_text_win32.h"
#include "library/library_tiles_win32.h"
#include "library/library_tuning_win32.h"
#include "library/playing_now.h"
#include "library/thumbnail_queue.h"
#include "player/monitor_sets.h"
#include "player/settings_store.h"

static const wchar_t kWindowClass[] = L"LumenfoldLibrary";
static const wchar_t kWindowTitle[] = L"Lumenfold Library";
// The thumbnail queue's word that pictures wait.
static const UINT kPicturesMade = WM_APP + 1;
// The timer that runs look_around; kLookEveryMs is its period.
static const UINT_PTR kLookTimer = 1;
static const UINT kLookEveryMs = 500;
// The shortest gap between two reads of the sets when look_again is set.
static const double kLookAgainAfterMs = 1000.0;
// Pictures are asked for again this long after the last change of settings:
// a slider dragged renders one picture, not one per step.
static const UINT_PTR kPicturesTimer = 2;
static const UINT kPicturesAfterChangeMs = 1000;
// How long a picture may take before its tile keeps the placeholder.
static const int kPictureLimitMs = 20000;
// These, with the cache folder, the tool and the time limit, make up the ThumbnailPlace handed to
// start_thumbnail_queue.
static const double kPictureSeconds = 8.0;
static const int kPictureFramesPerSecond = 30;

// The values match the order of insertion in make_parts, so TabCtrl_GetCurSel's index goes
// straight to show_tab.
enum LibraryTab { kTabWallpapers = 0, kTabSettings = 1, kTabScreensaver = 2 };
// go_on_opening runs the step for the current stage, then advances one stage. Reaching kOpen ends
// opening, since no case handles it.
enum OpeningStage { kMakingSettingsPage, kMakingScreensaverPage, kLookingAtSets, kShowing, kOpen };

// The library folder, the examples and the places a person added.
static const int kMostFolders = 32;
// Folders watched for a set saved, added or removed: those, and each set's
// own folder.
static const int kMostWatches = 512;

// At most one exists at a time, held in the_library; created with new by open_library and deleted
// by free_library_window.
struct LibraryWindow {
    HWND window;
    int dpi;
    HFONT font;
    HWND tabs;
    HWND filter_label;
    HWND filter;
    HWND list;
    HWND pane;
    HWND set_name;
    HWND play;
    HWND monitor;
    HWND playlist;
    HWND edit;
    HWND show;
    HWND erase;
    HWND import;
    HWND add;
    HWND status;
    TuningPanel tuning;
    LibraryTiles tiles;
    LibraryPreview preview;
    LibraryPages pages;
    int tab;
    char* library_folder;
    char* examples;
    // watches, watched and watched_below are parallel arrays, valid in 0..watch_count-1.
    HANDLE watches[kMostWatches];
    std::string watched[kMostWatches];
    bool watched_below[kMostWatches];  // a folder of the Library's: sets come and go there
    int watch_count;
    bool look_again;
    double looked_ms;        // when the sets were last looked at
    bool pictures_timer_set;
    // The settings store's generation at the last look; a different one means settings changed.
    unsigned seen_generation;
    // playing_now_text at the last read of the sets; look_around compares it with a new one.
    std::string playing_seen;
    // The monitor count at the last list_monitors; below 2, the monitor box is hidden and left out
    // of the button rows.
    int monitors_listed;
    RECT normal;  // the window's place when neither minimised nor maximised
    bool made;     // its parts exist: messages before that find nothing to lay out
    // Opening takes a few turns of the loop, each short, so the player
    // answers its messages between them.
    int opening_stage;
    LibraryPage opening_page;
    bool opens_maximised;
    bool closing;  // hidden, to be freed by the loop; its messages do nothing more
    double opened_ms;
    int set_count;
};

// library_proc answers only for the window whose handle matches this one's `window`.
static LibraryWindow* the_library = nullptr;

// Steady-clock milliseconds, used only for differences.
static double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static int scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

// ---- dpi, font, title bar

typedef UINT(WINAPI* GetDpiForWindowProc)(HWND);
typedef BOOL(WINAPI* SystemParametersInfoForDpiProc)(UINT, UINT, PVOID, UINT, UINT);
typedef HRESULT(WINAPI* GetDpiForMonitorProc)(HMONITOR, int, UINT*, UINT*);

// GetDpiForWindow is looked up once at run time. When it is missing or gives 0, the screen's
// LOGPIXELSY is used instead, and 96 when that is not positive.
static int window_dpi(HWND window) {
    static GetDpiForWindowProc get_dpi =
        find_proc_address<GetDpiForWindowProc>(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    const UINT dpi = get_dpi ? get_dpi(window) : 0;
    if (dpi) return static_cast<int>(dpi);
    HDC screen = ::GetDC(nullptr);
    const int system = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return system > 0 ? system : 96;
}

// The system's message font at the window's dpi.
static HFONT message_font(int dpi) {
    static SystemParametersInfoForDpiProc for_dpi = find_proc_address<SystemParametersInfoForDpiProc>(
        ::GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics;
    ZeroMemory(&metrics, sizeof metrics);
    metrics.cbSize = sizeof metrics;
    bool read = for_dpi && for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi));
    if (!read && ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        HDC screen = ::GetDC(nullptr);
        const int system = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
        metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, system > 0 ? system : 96);
        read = true;
    }
    if (!read) return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    return ::CreateFontIndirectW(&metrics.lfMessageFont);
}

// The new font is made and sent to every direct child before the old one is deleted, so no child
// is left with a deleted font. The stock font is never deleted.
static void use_font(LibraryWindow* library) {
    HFONT old = library->font;
    library->font = message_font(library->dpi);
    for (HWND child = ::GetWindow(library->window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(library->font), TRUE);
    }
    if (old && old != ::GetStockObject(DEFAULT_GUI_FONT)) ::DeleteObject(old);
}

// Apps in dark mode get a dark title bar: the system's setting, or light
// where it says nothing.
static bool apps_use_dark_mode() {
    // Starts at light, so a missing value or a failed read keeps a light title bar.
    DWORD light = 1;
    DWORD bytes = sizeof light;
    const LSTATUS read = ::RegGetValueW(HKEY_CURRENT_USER,
                                        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &bytes);
    return read == ERROR_SUCCESS && light == 0;
}

// NOTE: DWMWA_USE_IMMERSIVE_DARK_MODE is 20 from Windows 10 20H1 on and
// was 19 before it; a system that knows neither refuses both.
static void follow_app_mode(HWND window) {
    const BOOL dark = apps_use_dark_mode() ? TRUE : FALSE;
    if (FAILED(::DwmSetWindowAttribute(window, 20, &dark, sizeof dark))) ::DwmSetWindowAttribute(window, 19, &dark, sizeof dark);
}

// ---- the window's parts

static HWND make_child(HWND parent, DWORD ex_style, const wchar_t* window_class, const wchar_t* text, DWORD style, int id) {
    return ::CreateWindowExW(ex_style, window_class, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

static HWND make_button(HWND parent, const wchar_t* text, int id) {
    return make_child(parent, 0, L"BUTTON", text, WS_TABSTOP | BS_PUSHBUTTON, id);
}

static void add_tab(HWND tabs, int index, const wchar_t* text) {
    TCITEMW item;
    ZeroMemory(&item, sizeof item);
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(text);
    ::SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// In Tab order: the tabs, the filter, the tiles, the settings beside the
// preview, the buttons.
static void make_parts(LibraryWindow* library) {
    HWND window = library->window;
    // Creation order sets the Tab order. The tabs are pushed to the bottom of the z-order later,
    // in open_library.
    library->tabs = make_child(window, 0, WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS, IDC_LIBRARY_TABS);
    add_tab(library->tabs, kTabWallpapers, L"Wallpapers");
    add_tab(library->tabs, kTabSettings, L"Settings");
    add_tab(library->tabs, kTabScreensaver, L"Screensaver");
    library->filter_label = make_child(window, 0, L"STATIC", L"&Filter:", SS_LEFT, IDC_LIBRARY_FILTER_LABEL);
    library->filter = make_child(window, WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, IDC_LIBRARY_FILTER);
    ::SendMessageW(library->filter, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(L"Type to narrow the sets"));
    library->list = make_child(window, WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"Sets",
                               WS_TABSTOP | LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE,
                               IDC_LIBRARY_TILES);
    library->pane = create_preview_pane(window, IDC_LIBRARY_PREVIEW);
    library->set_name = make_child(window, 0, L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, IDC_LIBRARY_SET_NAME);
    create_tuning_panel(&library->tuning, window, IDC_LIBRARY_TUNING);
    library->play = make_button(window, L"&Set as wallpaper", IDC_LIBRARY_PLAY);
    library->monitor = make_child(window, 0, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_LIBRARY_MONITOR);
    library->playlist = make_button(window, L"Play folder as &playlist", IDC_LIBRARY_PLAYLIST);
    library->edit = make_button(window, L"&Edit", IDC_LIBRARY_EDIT);
    library->show = make_button(window, L"Show in f&older", IDC_LIBRARY_SHOW);
    library->erase = make_button(window, L"&Delete", IDC_LIBRARY_DELETE);
    library->import = make_button(window, L"&Import...", IDC_LIBRARY_IMPORT);
    library->add = make_button(window, L"&Add folder...", IDC_LIBRARY_ADD_FOLDER);
    library->status = make_child(window, 0, L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, IDC_LIBRARY_STATUS);
}

// An empty line leaves the previous status text as it was.
static void say(LibraryWindow* library, const std::string& line) {
    if (!line.empty()) set_window_text(library->status, line.c_str());
}

// "Monitor 2 (1024 × 768)", as the tray menu names them; with one monitor
// there is nothing to choose.
static void list_monitors(LibraryWindow* library) {
    const MonitorList& monitors = known_monitors();
    library->monitors_listed = monitors.count;
    const LRESULT chosen = ::SendMessageW(library->monitor, CB_GETCURSEL, 0, 0);
    ::SendMessageW(library->monitor, CB_RESETCONTENT, 0, 0);
    ::SendMessageW(library->monitor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"All monitors"));
    for (int number = 1; number <= monitors.count; ++number) {
        wchar_t label[64];
        _snwprintf(label, 64, L"Monitor %d (%d \u00D7 %d)", number, monitors.monitors[number - 1].width,
                   monitors.monitors[number - 1].height);
        // _snwprintf leaves the buffer unterminated when it truncates, so the last character is
        // set to a terminator here.
        label[63] = L'\0';
        ::SendMessageW(library->monitor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
    }
    const bool several = monitors.count >= 2;
    ::SendMessageW(library->monitor, CB_SETCURSEL, static_cast<WPARAM>(several && chosen > 0 && chosen <= monitors.count ? chosen : 0), 0);
    ::ShowWindow(library->monitor, several && library->tab == kTabWallpapers ? SW_SHOWNA : SW_HIDE);
}

// 0 means all monitors; otherwise the 1-based monitor number, which is the box's index.
static int chosen_monitor(const LibraryWindow& library) {
    if (library.monitors_listed < 2) return 0;
    const LRESULT chosen = ::SendMessageW(library.monitor, CB_GETCURSEL, 0, 0);
    return chosen > 0 ? static_cast<int>(chosen) : 0;
}

// ---- layout

static void place(HWND control, int x, int y, int width, int height) {
    if (control) ::SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The buttons in a row, wrapped into a second where the window is narrow;
// returns the rows' height.
static int lay_out_buttons(LibraryWindow* library, int left, int bottom, int width) {
    const int dpi = library->dpi;
    struct Part {
        HWND control;
        int width;
        bool right;  // Import and Add folder keep to the right
    };
    const Part parts[] = {{library->play, 128, false},     {library->monitor, 176, false}, {library->playlist, 150, false},
                          {library->edit, 64, false},      {library->show, 104, false},    {library->erase, 72, false},
                          {library->import, 84, true},     {library->add, 100, true}};
    const int height = scaled(26, dpi);
    const int gap = scaled(6, dpi);
    int rows = 1;
    int x = 0;
    for (const Part& part : parts) {
        if (part.control == library->monitor && library->monitors_listed < 2) continue;
        const int part_width = scaled(part.width, dpi);
        if (x > 0 && x + part_width > width) {
            ++rows;
            x = 0;
        }
        x += part_width + gap;
    }
    const int top = bottom - rows * height - (rows - 1) * gap;
    int row = 0;
    x = 0;
    for (const Part& part : parts) {
        if (part.control == library->monitor && library->monitors_listed < 2) continue;
        const int part_width = scaled(part.width, dpi);
        if (x > 0 && x + part_width > width) {
            ++row;
            x = 0;
        }
        const int y = top + row * (height + gap);
        // The combo box sits 2 px lower and gets 200 px of height, because a drop-down list's
        // window height includes its open list.
        place(part.control, left + x, y + (part.control == library->monitor ? scaled(2, dpi) : 0), part_width,
              part.control == library->monitor ? scaled(200, dpi) : height);
        x += part_width + gap;
    }
    return bottom - top;
}

// The preview's size and the screen position of its top-left corner are taken from the pane's
// client area; it runs after every layout and move.
static void follow_pane_place(LibraryWindow* library) {
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(library->pane, &client);
    POINT corner = {0, 0};
    ::ClientToScreen(library->pane, &corner);
    library->preview.width = client.right - client.left;
    library->preview.height = client.bottom - client.top;
    library->preview.screen_left = corner.x;
    library->preview.screen_top = corner.y;
}

// Does nothing until the parts exist, or when the client area is empty (minimised). The bottom is
// laid out first (status line, then buttons), so the middle gets what remains. The side column is
// 38% of the width, clamped to 260..460 px scaled: 1000 px gives 380, 500 px gives 260. The pane
// is 16:9 of that width, so 380 gives 213.
static void lay_out(LibraryWindow* library) {
    if (!library->made) return;
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(library->window, &client);
    if (client.right <= 0 || client.bottom <= 0) return;
    const int dpi = library->dpi;
    const int margin = scaled(8, dpi);
    // The tab control covers the whole client, and its display area, found by TabCtrl_AdjustRect,
    // holds the pages.
    place(library->tabs, 0, 0, client.right, client.bottom);
    RECT area = client;
    TabCtrl_AdjustRect(library->tabs, FALSE, &area);
    const int left = area.left + margin;
    const int top = area.top + margin;
    const int width = area.right - area.left - 2 * margin;
    const int bottom = area.bottom - margin;
    // The other pages take the whole area.
    place(library->pages.settings, left, top, width, bottom - top);
    place(library->pages.screensaver, left, top, width, bottom - top);

    const int line = scaled(22, dpi);
    place(library->status, left, bottom - line + scaled(4, dpi), width, line);
    const int buttons_bottom = bottom - line - margin / 2;
    const int buttons_height = lay_out_buttons(library, left, buttons_bottom, width);
    const int middle_bottom = buttons_bottom - buttons_height - margin;
    const int label_width = scaled(48, dpi);
    place(library->filter_label, left, top + scaled(4, dpi), label_width, line);
    const int side_width = width * 38 / 100 < scaled(260, dpi) ? scaled(260, dpi) : width * 38 / 100 > scaled(460, dpi) ? scaled(460, dpi) : width * 38 / 100;
    const int list_width = width - side_width - margin;
    place(library->filter, left + label_width, top, list_width - label_width, line + scaled(2, dpi));
    const int list_top = top + line + margin;
    place(library->list, left, list_top, list_width, middle_bottom - list_top);
    const int side_left = left + list_width + margin;
    const int pane_height = side_width * 9 / 16;
    place(library->pane, side_left, top, side_width, pane_height);
    place(library->set_name, side_left, top + pane_height + scaled(4, dpi), side_width, line);
    const int tuning_top = top + pane_height + line + scaled(8, dpi);
    place(library->tuning.panel, side_left, tuning_top, side_width, middle_bottom - tuning_top);
    // The tuning panel gets the current dpi and font as well as its new size.
    lay_out_tuning(&library->tuning, dpi, library->font);
    follow_pane_place(library);
}

static bool preview_visible(const LibraryWindow& library) {
    return library.tab == kTabWallpapers && ::IsWindowVisible(library.window) && !::IsIconic(library.window) &&
           !library.closing;
}

// All wallpaper parts are shown or hidden together, with SW_SHOWNA so nothing is activated. The
// monitor box is not among them, because list_monitors decides its visibility by the monitor
// count. The preview stops drawing on other tabs.
static void show_tab(LibraryWindow* library, int tab) {
    library->tab = tab;
    TabCtrl_SetCurSel(library->tabs, tab);
    const HWND parts[] = {library->filter_label, library->filter, library->list, library->pane, library->set_name,
                          library->tuning.panel, library->play, library->playlist, library->edit, library->show,
                          library->erase, library->import, library->add, library->status};
    for (HWND part : parts) {
        if (part) ::ShowWindow(part, tab == kTabWallpapers ? SW_SHOWNA : SW_HIDE);
    }
    library->preview.shown = preview_visible(*library);
    list_monitors(library);
    if (library->pages.settings) ::ShowWindow(library->pages.settings, tab == kTabSettings ? SW_SHOWNA : SW_HIDE);
    if (library->pages.screensaver) ::ShowWindow(library->pages.screensaver, tab == kTabScreensaver ? SW_SHOWNA : SW_HIDE);
    if (tab == kTabSettings) show_player_settings(&library->pages);
    lay_out(library);
}

// ---- the sets

static int library_folders(const LibraryWindow& library, const LibraryPlaces& places, LibraryFolder* folders,
                           int capacity) {
    // The order is always the library folder, the examples, then each added place, cut off at
    // `capacity`. The folder strings are borrowed from `library` and `places`, so they are valid
    // only while those live.
    int count = 0;
    if (count < capacity) folders[count++] = LibraryFolder{library.library_folder, LibraryOrigin::UserLibrary};
    if (count < capacity) folders[count++] = LibraryFolder{library.examples, LibraryOrigin::Example};
    for (int index = 0; index < places.count && count < capacity; ++index) {
        folders[count++] = LibraryFolder{places.paths[index], LibraryOrigin::AddedFolder};
    }
    return count;
}

static void stop_watches(LibraryWindow* library) {
    for (int index = 0; index < library->watch_count; ++index) {
        ::FindCloseChangeNotification(library->watches[index]);
        library->watched[index].clear();
    }
    library->watch_count = 0;
}

// The folder of a path: a set's Main file's, or the path itself.
static std::string folder_of(const char* path) {
    // A path with no separator that is not a folder gives an empty string, which watch ignores.
    if (is_folder(path)) return path;
    const std::string file = path;
    const size_t separator = file.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : file.substr(0, separator);
}

// Skips empty folders, a full table, and a folder already watched under same_set_path. `below`
// makes the watch cover the whole subtree. A folder whose watch cannot be made is left out.
static void watch(LibraryWindow* library, const std::string& folder, bool below) {
    if (folder.empty() || library->watch_count >= kMostWatches) return;
    for (int index = 0; index < library->watch_count; ++index) {
        if (same_set_path(library->watched[index].c_str(), folder.c_str())) return;
    }
    wchar_t* wide = wide_of(folder.c_str());
    const DWORD changes = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                          FILE_NOTIFY_CHANGE_SIZE;
    HANDLE handle = wide ? ::FindFirstChangeNotificationW(wide, below ? TRUE : FALSE, changes) : INVALID_HANDLE_VALUE;
    free(wide);
    if (handle == INVALID_HANDLE_VALUE) return;
    library->watched[library->watch_count] = folder;
    library->watched_below[library->watch_count] = below;
    library->watches[library->watch_count++] = handle;
}

// A set added or removed anywhere below the Library's folders, and a set
// saved in its own folder.
// NOTE: Wine reports a file written in place only to a watch of the folder
// it is in, not to one of a folder above it; every set's folder is watched
// on its own too.
static void watch_folders(LibraryWindow* library, const LibraryFolder* folders, int count) {
    // Every watch is closed and made again on each read of the sets. The library folders come
    // first, so when a set's folder equals one of them the dedup in watch keeps the subtree watch.
    stop_watches(library);
    for (int index = 0; index < count; ++index) {
        if (folders[index].folder) watch(library, folder_of(folders[index].folder), true);
    }
    const LibraryTiles& tiles = library->tiles;
    for (int index = 0; index < tiles.order_count; ++index) {
        const Tile& tile = tiles.tiles[tiles.order[index]];
        if (tile.path) watch(library, folder_of(tile.path), false);
    }
}

// What every monitor plays now, as one text: a change of it changes the
// marks.
static std::string playing_now_text() {
    // Two monitors, the first playing nothing and the second a set at path P, give "2|-|P"; "+"
    // stands where a monitor plays with a null set.
    MonitorPlaying playing[kMonitorLimit];
    const int count = monitors_playing(playing, kMonitorLimit);
    std::string text = std::to_string(count);
    for (int index = 0; index < count; ++index) {
        text += '|';
        text += playing[index].nothing ? "-" : playing[index].set ? playing[index].set : "+";
    }
    return text;
}

static void update_buttons(LibraryWindow* library);

// The arrays borrow the tiles' strings in display order. calloc's extra zeroed slot leaves a null
// after the last entry. The arrays are freed after the call and the strings are not.
static void offer_sets_to_screensaver(LibraryWindow* library) {
    const LibraryTiles& tiles = library->tiles;
    const char** names = static_cast<const char**>(calloc(static_cast<size_t>(tiles.order_count + 1), sizeof(char*)));
    const char** paths = static_cast<const char**>(calloc(static_cast<size_t>(tiles.order_count + 1), sizeof(char*)));
    for (int index = 0; names && paths && index < tiles.order_count; ++index) {
        names[index] = tiles.tiles[tiles.order[index]].name;
        paths[index] = tiles.tiles[tiles.order[index]].path;
    }
    if (names && paths) show_screensaver_choice(&library->pages, names, paths, tiles.order_count);
    free(names);
    free(paths);
}

// look_again is cleared before the read. The watches are made after the tiles are updated, so the
// folder of each new set is watched too. The catalog and places are freed once the tiles hold
// their own copies.
static void look_at_sets(LibraryWindow* library) {
    library->look_again = false;
    library->looked_ms = now_ms();
    LibraryPlaces places = read_library_places(*player_settings_store());
    LibraryFolder folders[kMostFolders];
    const int folder_count = library_folders(*library, places, folders, kMostFolders);
    MonitorPlaying playing[kMonitorLimit];
    const int monitor_count = monitors_playing(playing, kMonitorLimit);
    library->playing_seen = playing_now_text();
    LibraryCatalog catalog = gather_library(folders, folder_count, playing, monitor_count);
    // The pictures are asked for again: what they cost is counted from here.
    take_longest_stretch();
    show_catalog(&library->tiles, catalog, known_monitors().count);
    watch_folders(library, folders, folder_count);
    library->set_count = catalog.count;
    free_library(&catalog);
    free_library_places(&places);
    offer_sets_to_screensaver(library);
    update_buttons(library);
}

// The selected set's buttons, name, settings and preview.
static void update_buttons(LibraryWindow* library) {
    const Tile* tile = selected_tile(library->tiles);
    const bool any = tile != nullptr;
    ::EnableWindow(library->play, any);
    ::EnableWindow(library->playlist, any && tile->path);
    ::EnableWindow(library->edit, any && tile->path);
    ::EnableWindow(library->show, any && tile->path);
    const LibraryEntry entry = any ? LibraryEntry{tile->path, tile->name, tile->origin, 0} : LibraryEntry{};
    ::EnableWindow(library->erase, any && library_entry_deletable(entry));
    set_window_text(library->set_name, any ? tile->name : "");
    const bool other = any != library->tuning.has_set || (any && !same_set_path(tile->path, library->tuning.path)) ||
                       (any && !tile->path && library->tuning.path);
    if (other) show_set_tuning(&library->tuning, any, any ? tile->path : nullptr);
    choose_preview_set(&library->preview, any, any ? tile->path : nullptr);
}

// ---- commands

static std::string selected_path(const LibraryWindow& library, bool* any) {
    // The built-in set and no selection both give an empty string; the callers pass null for it.
    const Tile* tile = selected_tile(library.tiles);
    *any = tile != nullptr;
    return tile && tile->path ? tile->path : std::string();
}

static void play_selected(LibraryWindow* library) {
    const Tile* tile = selected_tile(library->tiles);
    // The built-in set passes its null path; a monitor of 0 plays on all monitors.
    if (tile) say(library, play_set(tile->path, tile->name, chosen_monitor(*library)));
}

static void play_selected_folder(LibraryWindow* library) {
    const Tile* tile = selected_tile(library->tiles);
    // The folder played is chosen by playlist_folder_for from the set's path and the library's
    // folders, and freed after the call.
    if (!tile || !tile->path) return;
    LibraryPlaces places = read_library_places(*player_settings_store());
    LibraryFolder folders[kMostFolders];
    const int count = library_folders(*library, places, folders, kMostFolders);
    char* folder = playlist_folder_for(tile->path, folders, count);
    say(library, play_folder(folder, chosen_monitor(*library)));
    free(folder);
    free_library_places(&places);
}

// The built-in set and the examples are refused before any dialog. The path and name are copied
// into strings before the call. The sets are read again only when the set was deleted.
static void delete_selected(LibraryWindow* library) {
    const Tile* tile = selected_tile(library->tiles);
    if (!tile) return;
    const LibraryEntry entry = {tile->path, tile->name, tile->origin, 0};
    if (!library_entry_deletable(entry)) {
        say(library, "The built-in set and the examples stay.");
        return;
    }
    bool deleted = false;
    const std::string path = tile->path;
    const std::string name = tile->name;
    say(library, delete_set(library->window, path.c_str(), name.c_str(), &deleted));
    if (deleted) look_at_sets(library);
}

// A set written or added: the sets looked at again and the new one shown.
static void after_bringing_in(LibraryWindow* library, const std::string& message, const std::string& written, bool added) {
    say(library, message);
    if (written.empty() && !added) return;
    look_at_sets(library);
    if (!written.empty()) select_tile(&library->tiles, written.c_str());
    update_buttons(library);
}

static void paste(LibraryWindow* library) {
    std::string written;
    const std::string message = paste_set(library->window, library->library_folder, &written);
    after_bringing_in(library, message, written, false);
}

static void close_window(LibraryWindow* library) {
    // Gone from the screen at once; the loop frees it outside any message.
    library->closing = true;
    library->preview.shown = false;
    ::ShowWindow(library->window, SW_HIDE);
}

// IDOK and IDCANCEL come from IsDialogMessageW for Enter and Esc. The filter is applied on every
// change of its text, and the buttons follow because the selection may have been filtered out.
static void on_command(LibraryWindow* library, int id, HWND control, UINT code) {
    std::string written;
    bool added = false;
    switch (id) {
        case IDOK:
        case IDC_LIBRARY_PLAY:
            play_selected(library);
            return;
        case IDCANCEL:
            close_window(library);
            return;
        case IDC_LIBRARY_PLAYLIST:
            play_selected_folder(library);
            return;
        case IDC_LIBRARY_EDIT: {
            bool any = false;
            const std::string path = selected_path(*library, &any);
            say(library, edit_set(path.empty() ? nullptr : path.c_str()));
            return;
        }
        case IDC_LIBRARY_SHOW: {
            bool any = false;
            const std::string path = selected_path(*library, &any);
            say(library, show_set_in_folder(path.empty() ? nullptr : path.c_str()));
            return;
        }
        case IDC_LIBRARY_DELETE:
            delete_selected(library);
            return;
        case IDC_LIBRARY_IMPORT: {
            const std::string message = import_exports(library->window, library->library_folder, &written);
            after_bringing_in(library, message, written, false);
            return;
        }
        case IDC_LIBRARY_ADD_FOLDER: {
            const std::string message = add_folder(library->window, &added);
            after_bringing_in(library, message, std::string(), added);
            return;
        }
        case IDC_LIBRARY_PASTE:
            paste(library);
            return;
        case IDC_LIBRARY_REFRESH:
            // Only flagged here; carry_out_library_work reads the sets, at most once every
            // kLookAgainAfterMs.
            library->look_again = true;
            return;
        case IDC_LIBRARY_FILTER:
            if (code == EN_CHANGE) {
                char* filter = window_text(control);
                filter_tiles(&library->tiles, filter);
                free(filter);
                update_buttons(library);
            }
            return;
    }
}

// ---- notifications

static LRESULT on_notify(LibraryWindow* library, NMHDR* header) {
    // Switching tabs shows that tab's parts. Beyond that, only notifications from the list view
    // are handled.
    if (header->hwndFrom == library->tabs && header->code == TCN_SELCHANGE) {
        show_tab(library, TabCtrl_GetCurSel(library->tabs));
        return 0;
    }
    if (header->hwndFrom != library->list) return 0;
    switch (header->code) {
        case LVN_ITEMCHANGED: {
            const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(header);
            // Only state changes, such as selection, update the buttons; other item changes are
            // ignored.
            if (change->uChanged & LVIF_STATE) update_buttons(library);
            return 0;
        }
        case LVN_ITEMACTIVATE:
            play_selected(library);
            return 0;
        case LVN_GETINFOTIPW:
            tile_tooltip(library->tiles, reinterpret_cast<NMLVGETINFOTIPW*>(header));
            return 0;
    }
    return 0;
}

// ---- what the system and the timers say

// Pictures are asked for again a little after a change, once however many
// changes come meanwhile (a slider dragged, a folder where a log is written).
static void ask_for_pictures_soon(LibraryWindow* library) {
    // The flag keeps one pending timer however many changes arrive; on_timer kills the timer and
    // clears the flag.
    if (library->pictures_timer_set) return;
    library->pictures_timer_set = true;
    ::SetTimer(library->window, kPicturesTimer, kPicturesAfterChangeMs, nullptr);
}

// A change below one of the Library's folders may be a set that came or
// went; one in a set's own folder, a set saved, whose picture the queue
// finds changed or not.
static void look_around(LibraryWindow* library) {
    for (int index = 0; index < library->watch_count; ++index) {
        if (::WaitForSingleObject(library->watches[index], 0) != WAIT_OBJECT_0) continue;
        ::FindNextChangeNotification(library->watches[index]);
        if (library->watched_below[index]) library->look_again = true;
        if (!library->watched_below[index]) ask_for_pictures_soon(library);
    }
    if (known_monitors().count != library->monitors_listed) {
        list_monitors(library);
        lay_out(library);
    }
    if (playing_now_text() != library->playing_seen) library->look_again = true;
    const unsigned generation = player_settings_store()->generation;
    if (generation == library->seen_generation) return;
    library->seen_generation = generation;
    refresh_set_tuning(&library->tuning);
    if (library->tab == kTabSettings) show_player_settings(&library->pages);
    ask_for_pictures_soon(library);
}

static void on_timer(LibraryWindow* library, UINT_PTR timer) {
    if (timer == kLookTimer) look_around(library);
    // The pictures timer fires once: it is killed and the flag cleared, the stretch measure
    // restarts, and every picture is asked for again.
    if (timer != kPicturesTimer) return;
    ::KillTimer(library->window, kPicturesTimer);
    library->pictures_timer_set = false;
    take_longest_stretch();
    ask_for_pictures(&library->tiles);
}

// The dpi and font change first, so the WM_SIZE that the move to the suggested rectangle sends
// already lays out at the new dpi. Then the pictures are remade at the new size and everything is
// laid out again.
static void on_dpi_changed(LibraryWindow* library, int dpi, const RECT* suggested) {
    library->dpi = dpi;
    use_font(library);
    ::SetWindowPos(library->window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    resize_pictures(&library->tiles, dpi);
    lay_out(library);
}

// The normal rectangle is recorded only for a restored, unzoomed window, so the remembered place
// is the restored size. Minimising hides the preview and skips layout.
static void on_size(LibraryWindow* library, UINT state) {
    library->preview.shown = state != SIZE_MINIMIZED && preview_visible(*library);
    if (state == SIZE_RESTORED && !::IsZoomed(library->window)) ::GetWindowRect(library->window, &library->normal);
    if (state != SIZE_MINIMIZED) lay_out(library);
}

static void on_move(LibraryWindow* library) {
    // Only the restored place is recorded; the pane's screen position follows every move.
    if (!::IsIconic(library->window) && !::IsZoomed(library->window)) ::GetWindowRect(library->window, &library->normal);
    follow_pane_place(library);
}

static void on_drop(LibraryWindow* library, HDROP drop) {
    // take_drop decides from the dropped items and the library's folders what is written or added;
    // the places are freed before the sets are read again.
    LibraryPlaces places = read_library_places(*player_settings_store());
    LibraryFolder folders[kMostFolders];
    const int count = library_folders(*library, places, folders, kMostFolders);
    std::string written;
    bool added = false;
    const std::string message = take_drop(drop, folders, count, library->library_folder, &written, &added);
    free_library_places(&places);
    after_bringing_in(library, message, written, added);
}

// What making them cost the player: its longest stretch without a look at
// its messages since they were asked for.
static void on_pictures_made(LibraryWindow* library) {
    // take_pictures is true only once the queue has no more pictures, so the log line and the
    // reset of the stretch come once per round of pictures.
    if (!take_pictures(&library->tiles)) return;
    log_message("library: the player's longest stretch without messages meanwhile: %llu ms", take_longest_stretch());
}

static void on_min_max_info(LibraryWindow* library, MINMAXINFO* info) {
    // The library's minimum size is given at 96 dpi and scaled to the window's dpi.
    info->ptMinTrackSize.x = scaled(kLibraryMinimumWidth, library->dpi);
    info->ptMinTrackSize.y = scaled(kLibraryMinimumHeight, library->dpi);
}

// The pages lie on the tab's body, which is the window's colour: the
// labels are drawn on it.
static HBRUSH on_colour_static(HDC device_context) {
    ::SetBkMode(device_context, TRANSPARENT);
    ::SetTextColor(device_context, ::GetSysColor(COLOR_WINDOWTEXT));
    // Static text is drawn transparently in the window text colour over the window brush.
    return ::GetSysColorBrush(COLOR_WINDOW);
}

static void on_setting_change(LibraryWindow* library, const wchar_t* area) {
    // Only a change of the colour set makes the title bar follow the light or dark setting again.
    if (area && wcscmp(area, L"ImmersiveColorSet") == 0) follow_app_mode(library->window);
}

static LRESULT CALLBACK library_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages for any other window, before the parts exist or after closing starts, go to
    // DefWindowProcW, except WM_CLOSE for this window, which is swallowed so the system does not
    // destroy it.
    LibraryWindow* library = the_library && the_library->window == window ? the_library : nullptr;
    if (!library || !library->made || library->closing) {
        // Closed from its menu or Alt+F4 while its parts are made: hidden
        // now, freed by the loop.
        if (library && message == WM_CLOSE) return 0;
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    switch (message) {
        case WM_COMMAND:
            on_command(library, LOWORD(wparam), reinterpret_cast<HWND>(lparam), HIWORD(wparam));
            return 0;
        case WM_NOTIFY:
            return on_notify(library, reinterpret_cast<NMHDR*>(lparam));
        case WM_SIZE:
            on_size(library, static_cast<UINT>(wparam));
            return 0;
        case WM_MOVE:
            on_move(library);
            return 0;
        case WM_GETMINMAXINFO:
            on_min_max_info(library, reinterpret_cast<MINMAXINFO*>(lparam));
            return 0;
        case WM_DPICHANGED:
            // The high word of wparam is the new vertical dpi.
            on_dpi_changed(library, HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
            return 0;
        case WM_SETTINGCHANGE:
            on_setting_change(library, reinterpret_cast<const wchar_t*>(lparam));
            return 0;
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<LRESULT>(on_colour_static(reinterpret_cast<HDC>(wparam)));
        case WM_TIMER:
            on_timer(library, wparam);
            return 0;
        case WM_DROPFILES:
            on_drop(library, reinterpret_cast<HDROP>(wparam));
            return 0;
        case WM_CLOSE:
            close_window(library);
            return 0;
        case kPicturesMade:
            on_pictures_made(library);
            return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

// ---- opening and closing

static BOOL CALLBACK note_work_area(HMONITOR monitor, HDC, LPRECT, LPARAM user) {
    // shcore.dll is loaded once, when the callback first runs, and kept. Each work area is stored
    // as raw bytes in the string, with the primary monitor's inserted at the front. The dpi falls
    // back to 96 when the function is missing or fails.
    static GetDpiForMonitorProc get_dpi =
        find_proc_address<GetDpiForMonitorProc>(::LoadLibraryW(L"shcore.dll"), "GetDpiForMonitor");
    std::string* areas = reinterpret_cast<std::string*>(user);
    MONITORINFO info;
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(monitor, &info)) return TRUE;
    UINT dpi_x = 96;
    UINT dpi_y = 96;
    if (!get_dpi || FAILED(get_dpi(monitor, 0, &dpi_x, &dpi_y))) dpi_x = 96;
    const WorkArea area = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom,
                           static_cast<int>(dpi_x)};
    const std::string bytes(reinterpret_cast<const char*>(&area), sizeof area);
    // The primary first: the window opens there when nothing else holds.
    if (info.dwFlags & MONITORINFOF_PRIMARY) areas->insert(0, bytes);
    if (!(info.dwFlags & MONITORINFOF_PRIMARY)) areas->append(bytes);
    return TRUE;
}

// The byte string is read back as an array of WorkArea, and the count is its size over
// sizeof(WorkArea).
static LibraryWindowPlace opening_place() {
    std::string areas;
    ::EnumDisplayMonitors(nullptr, nullptr, note_work_area, reinterpret_cast<LPARAM>(&areas));
    const int count = static_cast<int>(areas.size() / sizeof(WorkArea));
    return place_library_window(read_library_window_place(*player_settings_store()),
                                reinterpret_cast<const WorkArea*>(areas.data()), count);
}

static void remember_place(const LibraryWindow& library) {
    const RECT& normal = library.normal;
    // A rectangle never filled (zero width) is not saved. The dpi and the maximised state are
    // saved with it.
    if (normal.right <= normal.left) return;
    remember_library_window_place(player_settings_store(),
                                  LibraryWindowPlace{true, normal.left, normal.top, normal.right - normal.left,
                                                     normal.bottom - normal.top, library.dpi,
                                                     ::IsZoomed(library.window) != FALSE});
}

// Called on the queue's own thread; PostMessageW hands the news to the window's thread.
static void pictures_made(void* user) { ::PostMessageW(static_cast<HWND>(user), kPicturesMade, 0, 0); }

// Logs when the tool's path is missing or no file is there. The queue starts whenever both paths
// exist, and null means tiles keep their placeholders. Both strings are freed here.
static ThumbnailQueue* start_pictures(HWND window) {
    char* cache = pictures_folder();
    char* tool = render_tool_path();
    if (!tool || !file_exists(tool)) {
        log_message("library: lumenfold-render.exe is not beside the player; the tiles show placeholders");
    }
    ThumbnailQueue* queue = nullptr;
    if (cache && tool) {
        const ThumbnailPlace place = {cache, tool, kPictureLimitMs, kPictureSeconds, kPictureFramesPerSecond};
        queue = start_thumbnail_queue(place, pictures_made, window);
    }
    free(cache);
    free(tool);
    return queue;
}

static bool register_library_class(HINSTANCE instance) {
    WNDCLASSEXW window_class;
    ZeroMemory(&window_class, sizeof window_class);
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = library_proc;
    window_class.hInstance = instance;
    window_class.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.hIcon = ::LoadIconW(instance, L"GLFW_ICON");
    window_class.lpszClassName = kWindowClass;
    // A class already registered by an earlier window is accepted, so the Library can open again.
    return ::RegisterClassExW(&window_class) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The window and the wallpapers' parts, hidden; the loop's next turns do
// the rest.
static void open_library(LibraryPage page) {
    const double started = now_ms();
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES |
                                                          ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (!register_library_class(instance)) {
        log_message("library: the window's class cannot be registered (error %lu)", ::GetLastError());
        return;
    }
    const LibraryWindowPlace place = opening_place();
    LibraryWindow* library = new LibraryWindow();
    library->opened_ms = started;
    library->opening_page = page;
    library->library_folder = documents_library_folder();
    library->examples = examples_folder();
    library->seen_generation = player_settings_store()->generation;
    the_library = library;
    library->window = ::CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, kWindowTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                        place.left, place.top, place.width, place.height, nullptr, nullptr, instance,
                                        nullptr);
    if (!library->window) {
        log_message("library: the window cannot be made (error %lu)", ::GetLastError());
        the_library = nullptr;
        free(library->library_folder);
        free(library->examples);
        delete library;
        return;
    }
    ::GetWindowRect(library->window, &library->normal);
    library->dpi = window_dpi(library->window);
    make_parts(library);
    // Below its pages' parts, so a click on them reaches them; Tab comes to
    // it last.
    ::SetWindowPos(library->tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    library->made = true;
    library->tab = kTabWallpapers;
    library->opening_stage = kMakingSettingsPage;
    library->opens_maximised = place.maximised;
    use_font(library);
    follow_app_mode(library->window);
    ::DragAcceptFiles(library->window, TRUE);
    lay_out(library);
}

// The pages, then the sets, then the window on the screen, one a turn.
static void go_on_opening(LibraryWindow* library) {
    // Stage 1 gives the new pages' controls the font and puts the tabs back at the bottom, because
    // the pages were made after them. Stage 2 starts the picture thread before reading the sets,
    // so the first read asks for pictures. Stage 3 shows the window, focuses the list or the tabs,
    // and starts the look timer.
    const LibraryPage page = library->opening_page;
    switch (library->opening_stage) {
        case kMakingSettingsPage:
            create_settings_page(&library->pages, library->window);
            break;
        case kMakingScreensaverPage:
            create_screensaver_page(&library->pages, library->window);
            use_font(library);
            ::SetWindowPos(library->tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            show_tab(library, page == LibraryPage::Screensaver ? kTabScreensaver : kTabWallpapers);
            break;
        case kLookingAtSets:
            make_tiles(&library->tiles, library->list, library->dpi, start_pictures(library->window));
            look_at_sets(library);
            break;
        case kShowing:
            ::ShowWindow(library->window, library->opens_maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
            ::SetForegroundWindow(library->window);
            ::SetFocus(page == LibraryPage::Screensaver ? library->tabs : library->list);
            library->preview.shown = preview_visible(*library);
            ::SetTimer(library->window, kLookTimer, kLookEveryMs, nullptr);
            log_message("library: opened in %.0f ms with %d sets", now_ms() - library->opened_ms, library->set_count);
            // Showing the window costs the loop once, whatever the pictures
            // do: what they cost is counted from here.
            take_longest_stretch();
            break;
    }
    ++library->opening_stage;
}

// The page is kept for later. Before the window is open it is only stored, and the kShowing stage
// focuses by it. Once open, the window is restored, raised and switched to the screensaver tab
// when that page is asked for.
static void bring_to_front(LibraryWindow* library, LibraryPage page) {
    library->opening_page = page;
    const bool open = library->opening_stage == kOpen;
    // Still opening: it comes to the front on the page asked for when shown.
    if (!open) return;
    if (::IsIconic(library->window)) ::ShowWindow(library->window, SW_RESTORE);
    ::ShowWindow(library->window, SW_SHOW);
    ::SetForegroundWindow(library->window);
    if (page == LibraryPage::Screensaver) show_tab(library, kTabScreensaver);
    library->preview.shown = preview_visible(*library);
}

// Everything the window held goes: the preview's set and targets, the
// pictures' thread and its tool, the image list, the watches.
static void free_library_window(LibraryWindow* library) {
    library->closing = true;
    remember_place(*library);
    ::KillTimer(library->window, kLookTimer);
    ::KillTimer(library->window, kPicturesTimer);
    free_tiles(&library->tiles);
    close_preview(&library->preview);
    destroy_tuning_panel(&library->tuning);
    destroy_library_pages(&library->pages);
    stop_watches(library);
    ::DestroyWindow(library->window);
    destroy_preview_pane(nullptr);
    if (library->font && library->font != ::GetStockObject(DEFAULT_GUI_FONT)) ::DeleteObject(library->font);
    free(library->library_folder);
    free(library->examples);
    the_library = nullptr;
    delete library;
    log_message("library: closed");
}

// A request that arrives while a window is closing finishes freeing it first, then opens a new
// one, and the same call runs the new window's first opening stage. After opening, a flagged read
// of the sets waits until kLookAgainAfterMs have passed since the last one.
void carry_out_library_work() {
    LibraryPage page = LibraryPage::Wallpapers;
    if (take_library_request(&page)) {
        if (the_library && the_library->closing) free_library_window(the_library);
        if (the_library) bring_to_front(the_library, page);
        if (!the_library) open_library(page);
    }
    LibraryWindow* library = the_library;
    if (!library) return;
    if (library->closing) {
        free_library_window(library);
        return;
    }
    if (library->opening_stage != kOpen) {
        go_on_opening(library);
        return;
    }
    // At most once a second: a folder where files are written all the time
    // does not keep the player listing it.
    if (library->look_again && now_ms() - library->looked_ms >= kLookAgainAfterMs) look_at_sets(library);
    follow_preview(&library->preview);
}

void draw_library_preview() {
    LibraryWindow* library = the_library;
    if (!library || library->closing || !library->pane) return;
    const double now = now_ms();
    // Nothing is drawn until a frame is due.
    if (!preview_frame_due(library->preview, now)) return;
    present_preview(library->pane, &library->preview, now);
}

// Returns 0 while opening or closing, so the next stage runs at once. Otherwise the shorter of the
// given wait and the time to the next preview frame: a wait of 100 with a frame due in 16 returns
// 16, and a negative time (no frame) returns 100.
DWORD library_wait_ms(DWORD wait_ms) {
    const LibraryWindow* library = the_library;
    if (!library) return wait_ms;
    // The next step of opening, or the end of a closed window, comes at once.
    if (library->closing || library->opening_stage != kOpen) return 0;
    const int until = ms_until_preview_frame(library->preview, now_ms());
    if (until < 0) return wait_ms;
    return static_cast<DWORD>(until) < wait_ms ? static_cast<DWORD>(until) : wait_ms;
}

// Any control whose class name is "Edit", in any case, counts as a text box.
static LibraryFocus focus_kind(const LibraryWindow& library, HWND focus) {
    if (focus == library.list) return LibraryFocus::Tiles;
    wchar_t name[16] = L"";
    ::GetClassNameW(focus, name, 16);
    return _wcsicmp(name, L"Edit") == 0 ? LibraryFocus::TextBox : LibraryFocus::OtherControl;
}

// Only messages for the window or its children are considered. library_key maps a key press by
// key, Ctrl state and focus. Play and Paste act only on the wallpapers tab and otherwise fall
// through to IsDialogMessageW; Delete, Refresh and Close act on any tab.
bool library_takes_message(MSG* message) {
    LibraryWindow* library = the_library;
    if (!library || library->closing) return false;
    if (message->hwnd != library->window && !::IsChild(library->window, message->hwnd)) return false;
    if (message->message == WM_KEYDOWN) {
        const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const LibraryFocus focus = focus_kind(*library, ::GetFocus());
        const bool on_wallpapers = library->tab == kTabWallpapers;
        switch (library_key(static_cast<unsigned>(message->wParam), control, focus)) {
            case LibraryKey::Play:
                if (!on_wallpapers) break;
                play_selected(library);
                return true;
            case LibraryKey::Delete:
                delete_selected(library);
                return true;
            case LibraryKey::Refresh:
                library->look_again = true;
                return true;
            case LibraryKey::Paste:
                if (!on_wallpapers) break;
                paste(library);
                return true;
            case LibraryKey::Close:
                close_window(library);
                return true;
            case LibraryKey::None:
                break;
        }
    }
    // Tab, the arrows and the mnemonics between the window's controls.
    return ::IsDialogMessageW(library->window, message) != FALSE;
}

void close_library() {
    // Frees the window at once, whether or not it was closing.
    if (the_library) free_library_window(the_library);
}
