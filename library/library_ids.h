#pragma once
// The Library window's controls and the pages' dialog templates, shared
// with library_pages.rc: plain numbers, so the resource compiler reads them.

// The window's own controls; the tuning panel numbers its own from
// IDC_TUNING_FIRST.
#define IDC_LIBRARY_TABS 200
#define IDC_LIBRARY_FILTER_LABEL 201
#define IDC_LIBRARY_FILTER 202
#define IDC_LIBRARY_TILES 203
#define IDC_LIBRARY_PREVIEW 204
#define IDC_LIBRARY_SET_NAME 205
#define IDC_LIBRARY_TUNING 206
#define IDC_LIBRARY_PLAY 210
#define IDC_LIBRARY_MONITOR 211
#define IDC_LIBRARY_PLAYLIST 212
#define IDC_LIBRARY_EDIT 213
#define IDC_LIBRARY_SHOW 214
#define IDC_LIBRARY_DELETE 215
#define IDC_LIBRARY_IMPORT 216
#define IDC_LIBRARY_ADD_FOLDER 217
#define IDC_LIBRARY_STATUS 218
#define IDC_LIBRARY_PASTE 219
#define IDC_LIBRARY_REFRESH 220

#define IDC_TUNING_SPEED 300
#define IDC_TUNING_MOUSE 301
#define IDC_TUNING_RESET 302
// Each declared setting n takes IDC_TUNING_FIRST + 4 * n (its control) and
// the three after it (label, value, colour swatch).
#define IDC_TUNING_FIRST 400

// The settings page.
#define IDD_LIBRARY_SETTINGS 600
#define IDC_SETTINGS_FRAME_RATE 601
#define IDC_SETTINGS_RENDER_SCALE 602
#define IDC_SETTINGS_GPU_BUDGET 603
#define IDC_SETTINGS_PAUSE_COVERED 604
#define IDC_SETTINGS_PAUSE_BATTERY 605
#define IDC_SETTINGS_MONITORS 606
#define IDC_SETTINGS_TURN 607
#define IDC_SETTINGS_ORDER 608
#define IDC_SETTINGS_FADE 609
#define IDC_SETTINGS_FADE_SPIN 610
#define IDC_SETTINGS_START 611

// The screensaver page.
#define IDD_LIBRARY_SCREENSAVER 700
#define IDC_SAVER_WALLPAPER 701
#define IDC_SAVER_SET 702
#define IDC_SAVER_SET_CHOICE 703
#define IDC_SAVER_FOLDER 704
#define IDC_SAVER_FOLDER_PATH 705
#define IDC_SAVER_FOLDER_CHOOSE 706
#define IDC_SAVER_USE 707
#define IDC_SAVER_WINDOWS_SETTINGS 708
#define IDC_SAVER_STATE 709
