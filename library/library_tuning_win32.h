#pragma once
// Beside the preview: the selected set's declared settings as controls (a
// slider with its value for a float or an int, a check box for a bool, a
// button that opens the system's colour dialog for a colour), then Speed
// and Mouse, every set's own, and Reset. A change is checked, clamped and
// saved in the set's section at once; the player applies it to every
// monitor that plays the set, and the preview follows the settings too.

#include <windows.h>

#include "player/set_tuning.h"

struct TuningRow {
    HWND label;
    HWND control;
    HWND value;   // the value as text, or a colour's swatch
    HBRUSH swatch;
};

struct TuningPanel {
    HWND panel;  // scrolls when the rows are more than it holds
    int dpi;
    HFONT font;
    bool has_set;
    char* path;  // malloc'd; null: the built-in set
    ParameterList declared;
    SetTuning tuning;
    TuningRow rows[kMostParameters];
    int row_count;
    HWND speed_label;
    HWND speed;
    HWND speed_value;
    HWND mouse;
    HWND reset;
    int content_height;
    int scroll;
};

HWND create_tuning_panel(TuningPanel* panel, HWND parent, int id);
void destroy_tuning_panel(TuningPanel* panel);

// The controls of the set at `path` (null: the built-in set); without a set
// the panel is empty.
void show_set_tuning(TuningPanel* panel, bool has_set, const char* path);
// The saved values again (a hand edit of the settings file).
void refresh_set_tuning(TuningPanel* panel);

void lay_out_tuning(TuningPanel* panel, int dpi, HFONT font);
