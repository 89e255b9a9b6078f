#pragma once
// A set's own settings as the player applies them: a value for everything
// the set declares, and the player's own two for every set (the pace of its
// time, and whether it follows the cursor), read from the set's section of
// the settings file, "[set <path of its Main file>]".

#include "render/playing_set.h"
#include "shader/parameter_directives.h"

enum class MouseMode { Cursor, Still };

struct SetTuning {
    // One a declared setting, in the declared order.
    ParameterValue values[kMostParameters];
    double time_scale;  // 0 .. kHighestTimeScale; 0 is a still picture
    MouseMode mouse;
};

// Every declared setting at its default, time at its own pace, the cursor
// followed.
SetTuning default_set_tuning(const ParameterList& declared);

// A malloc'd text for one name of the set's section, or null.
typedef char* (*TuningText)(const char* name, void* user);

// The set's tuning from its section. A value out of range is clamped, one
// of the wrong form ignored (the default stands); each is named in a line
// "parameter: <set>: ...". Names the set does not declare are left alone.
SetTuning read_set_tuning(const ParameterList& declared, const char* set_name, TuningText text_of, void* user);

// The player's own settings of every set, by the names a section holds.
constexpr char kTimeScaleName[] = "time_scale";
constexpr char kMouseName[] = "mouse";
const char* mouse_mode_name(MouseMode mode);

// Whether `name` is one of the set's, and the text a value of it is written
// as; false (and nothing written) for a name the set has not or a text of
// the wrong form. The value is clamped into its range first.
bool tuning_value_text(const ParameterList& declared, const char* name, const char* text, ParameterText* written);

// What the set at `path` (null: the built-in set) declares, read from its
// files without building it and without a word in the log; false when its
// Main file cannot be read.
bool read_declared_parameters(const char* path, ParameterList* declared);

// The set's tuning as the player's settings file keeps it, for `path` (null:
// the built-in set) in its full form; a bad value is said unless `quiet`.
SetTuning saved_set_tuning(const ParameterList& declared, const char* path, bool quiet = false);

// A playing set takes its saved tuning: each value that differs reaches its
// programs (no rebuild, no clearing), its clock takes the pace and its
// mouse the mode. After an install it is silent; after a change it says
// each value that changed, "parameter: <set>: name = value", unless
// `quiet` (a second monitor playing the same set).
enum class Tuning { AfterInstall, AfterChange };
void tune_playing_set(PlayingSet* set, const char* path, Tuning moment, bool quiet = false);

// A change from the Library: `name` (a declared setting, time_scale or
// mouse) set to `text`, clamped, saved in the set's section, and applied
// before the next frame to every set that plays it. False when the name or
// the text is none of the set's.
bool change_set_setting(const char* path, const ParameterList& declared, const char* name, const char* text);
// Every value of the set's section goes, its settings back to their
// defaults; values of names it no longer declares stay.
void reset_set_settings(const char* path, const ParameterList& declared);
