/*
 * Builds the tuning panel, a scrolling child window with one row of controls for each declared
 * parameter of the selected set, followed by Speed, Mouse and Reset. show_set_tuning removes the
 * old rows, reads the declared parameters and the saved tuning, makes the rows and calls
 * lay_out_tuning, which places every control at an offset set by `scroll`. tuning_proc sends
 * slider moves, clicks and the colour dialog through change(), which saves the new value and reads
 * the saved tuning back. The panel pointer lives in the window's GWLP_USERDATA, so
 * create_tuning_panel must run before anything else, and destroy_tuning_panel clears the pointer
 * before the window goes.
 */
#include "library/library_tuning_win32.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "library/library_ids.h"
#include "library/library_text_win32.h"
#include "library/tuning_steps.h"

// Registered by create_tuning_panel and unregistered by destroy_tuning_panel.
static const wchar_t kPanelClass[] = L"LumenfoldLibraryTuning";

// Turns a length given at 96 dpi into one at `dpi`, rounded by MulDiv: 30 at 144 dpi becomes 45.
static int scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

// Null before create_tuning_panel stores the pointer and after destroy_tuning_panel clears it;
// tuning_proc then hands the message to DefWindowProcW.
static TuningPanel* panel_of(HWND window) {
    return reinterpret_cast<TuningPanel*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The text is converted from UTF-8 to UTF-16; when wide_of gives null the control gets empty text.
// Each control starts at 10×10 at the origin and only gets its real place from lay_out_tuning. The
// font is set here only once the panel knows one, and lay_out_tuning sends it to every child again
// anyway.
static HWND make_control(TuningPanel* panel, const wchar_t* window_class, const char* text, DWORD style, int id) {
    wchar_t* wide = wide_of(text);
    HWND control = ::CreateWindowExW(0, window_class, wide ? wide : L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10,
                                     panel->panel, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                     ::GetModuleHandleW(nullptr), nullptr);
    free(wide);
    if (control && panel->font) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(panel->font), FALSE);
    return control;
}

// The value's text comes from the saved value, not from the slider position, so it shows any
// clamping the save applied.
static void show_value(HWND value, const DeclaredParameter& parameter, const ParameterValue& number) {
    set_window_text(value, parameter_value_text(parameter.type, number).text);
}

// The old brush is deleted before the new one is made, so each row holds at most one brush.
// Invalidating the swatch makes it repaint through WM_CTLCOLORSTATIC, where on_colour_static
// returns this brush.
static void paint_swatch(TuningRow* row, const ParameterValue& value) {
    unsigned char bytes[3];
    colour_bytes(value, bytes);
    if (row->swatch) ::DeleteObject(row->swatch);
    row->swatch = ::CreateSolidBrush(RGB(bytes[0], bytes[1], bytes[2]));
    ::InvalidateRect(row->value, nullptr, TRUE);
}

// The controls show the values in `panel->tuning`.
static void show_values(TuningPanel* panel) {
    // The loop walks declared.items, tuning.values and rows with the same index; make_row filled
    // rows in that order.
    for (int index = 0; index < panel->row_count; ++index) {
        const DeclaredParameter& parameter = panel->declared.items[index];
        const ParameterValue& value = panel->tuning.values[index];
        TuningRow& row = panel->rows[index];
        switch (parameter.type) {
            case ParameterType::Float:
            case ParameterType::Int:
                ::SendMessageW(row.control, TBM_SETPOS, TRUE, slider_position(parameter, value));
                show_value(row.value, parameter, value);
                break;
            case ParameterType::Bool:
                Button_SetCheck(row.control, value.number[0] != 0.0 ? BST_CHECKED : BST_UNCHECKED);
                break;
            case ParameterType::Color:
                paint_swatch(&row, value);
                break;
        }
    }
    // Speed, its value, Mouse and Reset are made together, only when the declared parameters could
    // be read, so a null `speed` means none of them exist.
    if (!panel->speed) return;
    ::SendMessageW(panel->speed, TBM_SETPOS, TRUE, speed_slider_position(panel->tuning.time_scale));
    char pace[32];
    // %g gives the shortest form: 1.5 shows as "1.5" and 2.0 as "2".
    snprintf(pace, sizeof pace, "%g", panel->tuning.time_scale);
    set_window_text(panel->speed_value, pace);
    Button_SetCheck(panel->mouse, panel->tuning.mouse == MouseMode::Cursor ? BST_CHECKED : BST_UNCHECKED);
}

// Each row is zeroed after its windows and brush go, and the five shared controls are set to null,
// so a second call (show_set_tuning, then destroy_tuning_panel) finds nothing to destroy twice.
static void destroy_rows(TuningPanel* panel) {
    for (int index = 0; index < panel->row_count; ++index) {
        TuningRow& row = panel->rows[index];
        if (row.label) ::DestroyWindow(row.label);
        if (row.control) ::DestroyWindow(row.control);
        if (row.value) ::DestroyWindow(row.value);
        if (row.swatch) ::DeleteObject(row.swatch);
        row = TuningRow{};
    }
    panel->row_count = 0;
    for (HWND* control : {&panel->speed_label, &panel->speed, &panel->speed_value, &panel->mouse, &panel->reset}) {
        if (*control) ::DestroyWindow(*control);
        *control = nullptr;
    }
}

// Each row takes four ids from IDC_TUNING_FIRST + 4 * index: the control, then id + 1 for the
// label, id + 2 for the value text and id + 3 for the swatch, so row 2's control is
// IDC_TUNING_FIRST + 8. Events are matched to rows by window handle in row_of_control, not by id.
static void make_row(TuningPanel* panel, int index) {
    const DeclaredParameter& parameter = panel->declared.items[index];
    TuningRow& row = panel->rows[index];
    const int id = IDC_TUNING_FIRST + 4 * index;
    switch (parameter.type) {
        case ParameterType::Float:
        case ParameterType::Int: {
            row.label = make_control(panel, L"STATIC", parameter.label, SS_LEFT | SS_NOPREFIX, id + 1);
            row.control = make_control(panel, TRACKBAR_CLASSW, "", WS_TABSTOP | TBS_HORZ | TBS_NOTICKS, id);
            // The page step (Page Up/Down, a click on the track) is a tenth of the range, at least
            // 1: a range of 0..50 steps by 5, and 0..5 would give 0, so it steps by 1.
            const SliderRange range = slider_range(parameter);
            ::SendMessageW(row.control, TBM_SETRANGEMIN, FALSE, range.low);
            ::SendMessageW(row.control, TBM_SETRANGEMAX, FALSE, range.high);
            ::SendMessageW(row.control, TBM_SETPAGESIZE, 0, (range.high - range.low) / 10 > 0 ? (range.high - range.low) / 10 : 1);
            row.value = make_control(panel, L"STATIC", "", SS_RIGHT | SS_NOPREFIX, id + 2);
            break;
        }
        case ParameterType::Bool:
            // A bool row has no separate label, because the check box carries the parameter's
            // label as its own text.
            row.control = make_control(panel, L"BUTTON", parameter.label, WS_TABSTOP | BS_AUTOCHECKBOX, id);
            break;
        case ParameterType::Color: {
            row.label = make_control(panel, L"STATIC", parameter.label, SS_LEFT | SS_NOPREFIX, id + 1);
            row.control = make_control(panel, L"BUTTON", "Colour...", WS_TABSTOP | BS_PUSHBUTTON, id);
            // This static has no text; its whole face is filled with the row's swatch brush when
            // it paints.
            row.value = make_control(panel, L"STATIC", "", SS_NOTIFY, id + 3);
            break;
        }
    }
}

// Always starts from empty: old rows go, the path is replaced, and the declared list and scroll
// are reset. Rows, Speed, Mouse and Reset are made only when there is a set and its parameters can
// be read. Otherwise the panel stays empty, and refresh_set_tuning does nothing because `speed` is
// null. Layout runs in every case, so the scroll range shrinks with the content.
void show_set_tuning(TuningPanel* panel, bool has_set, const char* path) {
    destroy_rows(panel);
    free(panel->path);
    // The panel keeps its own copy of the path, freed on the next call or by destroy_tuning_panel.
    panel->path = has_set && path ? strdup(path) : nullptr;
    panel->has_set = has_set;
    panel->declared = ParameterList{};
    panel->scroll = 0;
    if (has_set && read_declared_parameters(path, &panel->declared)) {
        panel->tuning = saved_set_tuning(panel->declared, path);
        panel->row_count = panel->declared.count;
        for (int index = 0; index < panel->row_count; ++index) make_row(panel, index);
        panel->speed_label = make_control(panel, L"STATIC", "Speed", SS_LEFT, IDC_TUNING_SPEED + 1000);
        panel->speed = make_control(panel, TRACKBAR_CLASSW, "", WS_TABSTOP | TBS_HORZ | TBS_NOTICKS, IDC_TUNING_SPEED);
        ::SendMessageW(panel->speed, TBM_SETRANGEMIN, FALSE, 0);
        ::SendMessageW(panel->speed, TBM_SETRANGEMAX, FALSE, kSpeedSteps);
        ::SendMessageW(panel->speed, TBM_SETPAGESIZE, 0, 25);
        panel->speed_value = make_control(panel, L"STATIC", "", SS_RIGHT, IDC_TUNING_SPEED + 1001);
        panel->mouse = make_control(panel, L"BUTTON", "Follows the cursor", WS_TABSTOP | BS_AUTOCHECKBOX, IDC_TUNING_MOUSE);
        panel->reset = make_control(panel, L"BUTTON", "Reset", WS_TABSTOP | BS_PUSHBUTTON, IDC_TUNING_RESET);
        show_values(panel);
    }
    lay_out_tuning(panel, panel->dpi, panel->font);
}

void refresh_set_tuning(TuningPanel* panel) {
    // Returns at once when no rows were made.
    if (!panel->has_set || !panel->speed) return;
    panel->tuning = saved_set_tuning(panel->declared, panel->path);
    show_values(panel);
}

static void place(HWND control, int x, int y, int width, int height) {
    if (control) ::SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The range runs 0..content_height-1 and the page is the client height, so the thumb covers the
// visible share. The scroll is clamped first: with 600 px of content in a 400 px client the
// highest position is 200, so a scroll of 250 becomes 200.
static void set_scroll_bar(TuningPanel* panel, int height) {
    SCROLLINFO info;
    ZeroMemory(&info, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = panel->content_height > 0 ? panel->content_height - 1 : 0;
    info.nPage = static_cast<UINT>(height > 0 ? height : 0);
    const int highest = panel->content_height - height > 0 ? panel->content_height - height : 0;
    if (panel->scroll > highest) panel->scroll = highest;
    info.nPos = panel->scroll;
    ::SetScrollInfo(panel->panel, SB_VERT, &info, TRUE);
}

// Rows of a label, its control and its value; the player's own two and
// Reset after them.
void lay_out_tuning(TuningPanel* panel, int dpi, HFONT font) {
    // The dpi and font are stored before the early return, so WM_SIZE and scroll_to can lay out
    // again with them later.
    panel->dpi = dpi;
    panel->font = font;
    RECT client = {0, 0, 0, 0};
    if (!panel->panel) return;
    ::GetClientRect(panel->panel, &client);
    const int width = client.right - client.left;
    const int row_height = scaled(30, dpi);
    // Row columns: the label gets 35% of the width, the value 56 px scaled, and the control what
    // is left less an 8 px gap. At 400 px and 96 dpi that is 140, 56 and 196.
    const int label_width = width * 35 / 100;
    const int value_width = scaled(56, dpi);
    const int control_width = width - label_width - value_width - scaled(8, dpi);
    const int control_height = scaled(24, dpi);
    // Scrolling works by placing children higher: every row starts at minus the scroll offset, and
    // each scroll lays the panel out again.
    int y = -panel->scroll;
    for (int index = 0; index < panel->row_count; ++index) {
        const TuningRow& row = panel->rows[index];
        const bool check = panel->declared.items[index].type == ParameterType::Bool;
        const bool colour = panel->declared.items[index].type == ParameterType::Color;
        place(row.label, 0, y + scaled(4, dpi), label_width - scaled(4, dpi), control_height);
        // A check box spans the full width, since its text is its label. A colour button is 96 px
        // wide, and its swatch sits 104 px after the label column, 40 px wide.
        if (check) place(row.control, 0, y, width, control_height);
        if (!check) place(row.control, label_width, y, colour ? scaled(96, dpi) : control_width, control_height);
        if (colour) place(row.value, label_width + scaled(104, dpi), y + scaled(2, dpi), scaled(40, dpi), control_height - scaled(4, dpi));
        if (!colour && !check) place(row.value, width - value_width, y + scaled(4, dpi), value_width, control_height);
        y += row_height;
    }
    if (panel->speed) {
        place(panel->speed_label, 0, y + scaled(4, dpi), label_width - scaled(4, dpi), control_height);
        place(panel->speed, label_width, y, control_width, control_height);
        place(panel->speed_value, width - value_width, y + scaled(4, dpi), value_width, control_height);
        y += row_height;
        place(panel->mouse, 0, y, width, control_height);
        y += row_height;
        place(panel->reset, 0, y, scaled(88, dpi), scaled(26, dpi));
        y += row_height;
    }
    // Adding the scroll back gives the total content height whatever the position: 4 rows plus
    // Speed, Mouse and Reset is 7 × 30 = 210 px at 96 dpi.
    panel->content_height = y + panel->scroll;
    // The font goes to every child, including controls made before the panel knew a font.
    for (HWND child = ::GetWindow(panel->panel, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    set_scroll_bar(panel, client.bottom - client.top);
}

// A change saved in the set's section; the value shown is what was saved.
static void change(TuningPanel* panel, const char* name, const char* text) {
    // The tuning is read back from what was saved, so panel->tuning holds the stored value,
    // clamped or refused, rather than what the control asked for.
    change_set_setting(panel->path, panel->declared, name, text);
    panel->tuning = saved_set_tuning(panel->declared, panel->path);
}

// A linear search by handle. Speed, Mouse, Reset and any unknown handle give -1.
static int row_of_control(const TuningPanel& panel, HWND control) {
    for (int index = 0; index < panel.row_count; ++index) {
        if (panel.rows[index].control == control) return index;
    }
    return -1;
}

// Runs on every WM_HSCROLL, so each step of a drag saves. For Speed, the position is turned into a
// time scale, saved as text, and all values are shown again. For other sliders only that row's
// text is updated, from the saved value, and the slider stays where the user left it.
static void slider_moved(TuningPanel* panel, HWND slider) {
    const int position = static_cast<int>(::SendMessageW(slider, TBM_GETPOS, 0, 0));
    if (slider == panel->speed) {
        char pace[32];
        snprintf(pace, sizeof pace, "%g", speed_at_slider(position));
        change(panel, kTimeScaleName, pace);
        show_values(panel);
        return;
    }
    const int index = row_of_control(*panel, slider);
    if (index < 0) return;
    const DeclaredParameter& parameter = panel->declared.items[index];
    const ParameterValue value = value_at_slider(parameter, position);
    change(panel, parameter.name, parameter_value_text(parameter.type, value).text);
    show_value(panel->rows[index].value, parameter, panel->tuning.values[index]);
}

// The custom colours are static, so they persist between dialogs for the life of the process and
// are shared by every colour row. The dialog's owner is the top-level window, so it is modal to
// it. Cancelling saves nothing.
static void choose_colour(TuningPanel* panel, int index) {
    static COLORREF custom[16];
    unsigned char bytes[3];
    colour_bytes(panel->tuning.values[index], bytes);
    CHOOSECOLORW dialog;
    ZeroMemory(&dialog, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = ::GetAncestor(panel->panel, GA_ROOT);
    dialog.rgbResult = RGB(bytes[0], bytes[1], bytes[2]);
    dialog.lpCustColors = custom;
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!::ChooseColorW(&dialog)) return;
    const ParameterValue value =
        colour_of_bytes(GetRValue(dialog.rgbResult), GetGValue(dialog.rgbResult), GetBValue(dialog.rgbResult));
    const DeclaredParameter& parameter = panel->declared.items[index];
    change(panel, parameter.name, parameter_value_text(ParameterType::Color, value).text);
    // The swatch shows the saved colour, not the one picked in the dialog.
    paint_swatch(&panel->rows[index], panel->tuning.values[index]);
}

// Only clicks are handled here; sliders report through WM_HSCROLL. Reset does not go through
// change(), so refresh_set_tuning reads and shows everything again. Mouse saves "cursor" or
// "still" and a bool saves "on" or "off"; the check box has already toggled itself.
static void on_command(TuningPanel* panel, int id, HWND control, UINT code) {
    if (code != BN_CLICKED) return;
    if (id == IDC_TUNING_RESET) {
        reset_set_settings(panel->path, panel->declared);
        refresh_set_tuning(panel);
        return;
    }
    if (id == IDC_TUNING_MOUSE) {
        change(panel, kMouseName, Button_GetCheck(control) == BST_CHECKED ? "cursor" : "still");
        return;
    }
    const int index = row_of_control(*panel, control);
    if (index < 0) return;
    if (panel->declared.items[index].type == ParameterType::Bool) {
        change(panel, panel->declared.items[index].name, Button_GetCheck(control) == BST_CHECKED ? "on" : "off");
    } else if (panel->declared.items[index].type == ParameterType::Color) {
        choose_colour(panel, index);
    }
}

// The target is clamped to 0..content height minus client height. When the content is shorter than
// the client the upper bound is negative, so the result is 0. An unchanged position returns before
// laying out again.
static void scroll_to(TuningPanel* panel, int position) {
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(panel->panel, &client);
    const int highest = panel->content_height - (client.bottom - client.top);
    if (position > highest) position = highest;
    if (position < 0) position = 0;
    if (position == panel->scroll) return;
    panel->scroll = position;
    lay_out_tuning(panel, panel->dpi, panel->font);
}

// A line is one row (30 px scaled) and a page is the client height. The thumb position is read
// with SIF_TRACKPOS, because the message itself carries only 16 bits of position.
static void on_vscroll(TuningPanel* panel, UINT code) {
    const int line = scaled(30, panel->dpi);
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(panel->panel, &client);
    const int page = client.bottom - client.top;
    SCROLLINFO info;
    ZeroMemory(&info, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    ::GetScrollInfo(panel->panel, SB_VERT, &info);
    switch (code) {
        case SB_LINEUP: scroll_to(panel, panel->scroll - line); break;
        case SB_LINEDOWN: scroll_to(panel, panel->scroll + line); break;
        case SB_PAGEUP: scroll_to(panel, panel->scroll - page); break;
        case SB_PAGEDOWN: scroll_to(panel, panel->scroll + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: scroll_to(panel, info.nTrackPos); break;
    }
}

// The swatch static of a colour row gets its row's brush as background. Every other static is
// drawn transparently over the window brush.
static HBRUSH on_colour_static(TuningPanel* panel, HDC device_context, HWND control) {
    for (int index = 0; index < panel->row_count; ++index) {
        if (panel->rows[index].value == control && panel->rows[index].swatch) return panel->rows[index].swatch;
    }
    ::SetBkMode(device_context, TRANSPARENT);
    return ::GetSysColorBrush(COLOR_WINDOW);
}

static LRESULT CALLBACK tuning_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    TuningPanel* panel = panel_of(window);
    if (!panel) return ::DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
        case WM_HSCROLL:
            // A null lparam means the message came from no control, so nothing is moved.
            if (lparam) slider_moved(panel, reinterpret_cast<HWND>(lparam));
            return 0;
        case WM_VSCROLL:
            on_vscroll(panel, LOWORD(wparam));
            return 0;
        case WM_MOUSEWHEEL:
            // One wheel notch (WHEEL_DELTA) scrolls one row, and turning away from the user
            // scrolls up: a delta of 120 at 96 dpi gives scroll - 30.
            scroll_to(panel, panel->scroll - GET_WHEEL_DELTA_WPARAM(wparam) * scaled(30, panel->dpi) / WHEEL_DELTA);
            return 0;
        case WM_COMMAND:
            on_command(panel, LOWORD(wparam), reinterpret_cast<HWND>(lparam), HIWORD(wparam));
            return 0;
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<LRESULT>(
                on_colour_static(panel, reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam)));
        case WM_SIZE:
            lay_out_tuning(panel, panel->dpi, panel->font);
            return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

// Zeroes the whole struct and assumes 96 dpi until the first layout. The pointer is stored only
// after CreateWindowExW returns, so messages during creation reach DefWindowProcW through
// panel_of.
HWND create_tuning_panel(TuningPanel* panel, HWND parent, int id) {
    *panel = TuningPanel{};
    panel->dpi = 96;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class;
    ZeroMemory(&window_class, sizeof window_class);
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = tuning_proc;
    window_class.hInstance = instance;
    window_class.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = kPanelClass;
    ::RegisterClassExW(&window_class);
    // A control parent: Tab goes on into its controls.
    panel->panel = ::CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL |
                                     WS_CLIPCHILDREN, 0, 0, 10, 10, parent,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (panel->panel) ::SetWindowLongPtrW(panel->panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(panel));
    return panel->panel;
}

// Rows go first, then the stored pointer is cleared, so messages sent while the window is
// destroyed no longer reach the struct. Then the struct is zeroed and the class unregistered.
void destroy_tuning_panel(TuningPanel* panel) {
    destroy_rows(panel);
    if (panel->panel) {
        ::SetWindowLongPtrW(panel->panel, GWLP_USERDATA, 0);
        ::DestroyWindow(panel->panel);
    }
    free(panel->path);
    *panel = TuningPanel{};
    ::UnregisterClassW(kPanelClass, ::GetModuleHandleW(nullptr));
}
