/*
 * Turns the text of a set's settings section into values for its declared parameters, its time
 * scale and its mouse mode, and writes them back. read_set_tuning starts from the defaults and
 * reads each name through the caller's TuningText callback. saved_set_tuning supplies that
 * callback from the player's settings store, and tune_playing_set pushes only the values that
 * differ into a playing set. change_set_setting and reset_set_settings write or remove entries in
 * that store. The thread-local quiet_reading flag, set only for the length of one saved read,
 * decides whether bad values are logged.
 */
#include "player/set_tuning.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file_access.h"
#include "base/log.h"
#include "player/settings_store.h"
#include "render/frame_clock.h"
#include "render/parameter_uniforms.h"
#include "shader/builtin_pass_set.h"
#include "shader/pass_set.h"

static const ParameterType kTimeScaleType = ParameterType::Float;
// The pace as a setting: a float from 0 to the highest pace, 1 by default.
static const DeclaredParameter kTimeScaleSetting = {
    kTimeScaleType, "time_scale", "Speed", {{1.0, 0.0, 0.0}}, 0.0, kHighestTimeScale};

// Whether a reading says what is wrong with a value.
static thread_local bool quiet_reading = false;

const char* mouse_mode_name(MouseMode mode) { return mode == MouseMode::Still ? "still" : "cursor"; }

// Accepts exactly one word, ignoring case and surrounding blanks: " Still " passes, while "still
// now" fails because the second scan finds a second word. A word longer than 15 characters fails
// too, since the second scan reads its sixteenth character as the rest.
static bool read_mouse_mode(const char* text, MouseMode* mode) {
    char word[16] = {};
    if (sscanf(text, " %15s", word) != 1) return false;
    char rest[2] = {};
    if (sscanf(text, " %*15s %1s", rest) == 1) return false;
    for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const bool still = strcmp(word, "still") == 0;
    if (!still && strcmp(word, "cursor") != 0) return false;
    *mode = still ? MouseMode::Still : MouseMode::Cursor;
    return true;
}

// Entries beyond declared.count stay zeroed by the brace initialisation.
SetTuning default_set_tuning(const ParameterList& declared) {
    SetTuning tuning = {};
    for (int index = 0; index < declared.count; ++index) tuning.values[index] = declared.items[index].default_value;
    tuning.time_scale = 1.0;
    tuning.mouse = MouseMode::Cursor;
    return tuning;
}

// A value of the parameter's type, clamped; a bad one leaves `*value` and is
// said.
static void read_value(const DeclaredParameter& parameter, const char* set_name, const char* text,
                       ParameterValue* value) {
    ParameterValue read = {};
    // Taken before the read, so the log line can name the value that stands when the text is
    // rejected.
    const ParameterText kept = parameter_value_text(parameter.type, *value);
    if (!read_parameter_value(parameter.type, text, &read)) {
        if (quiet_reading) return;
        log_message("parameter: %s: %s=%s is no %s; %s is used", set_name, parameter.name, outside_text(text).text,
                    parameter_type_name(parameter.type), kept.text);
        return;
    }
    // Whenever clamping changes the value, the log names the clamped value that is used; the
    // clamped value is stored either way.
    const ParameterValue clamped = clamped_parameter_value(parameter, read);
    if (!same_parameter_value(parameter.type, clamped, read) && !quiet_reading) {
        log_message("parameter: %s: %s=%s is outside its range; %s is used", set_name, parameter.name,
                    outside_text(text).text, parameter_value_text(parameter.type, clamped).text);
    }
    *value = clamped;
}

SetTuning read_set_tuning(const ParameterList& declared, const char* set_name, TuningText text_of, void* user) {
    SetTuning tuning = default_set_tuning(declared);
    for (int index = 0; index < declared.count; ++index) {
        // Each callback text is malloc'd and is freed here whether or not it was read. A null text
        // leaves the default in place.
        char* text = text_of(declared.items[index].name, user);
        if (text) read_value(declared.items[index], set_name, text, &tuning.values[index]);
        free(text);
    }
    char* pace = text_of(kTimeScaleName, user);
    if (pace) {
        // The time scale goes through the same reader as a one-number Float parameter, so it is
        // clamped to 0..kHighestTimeScale and logged the same way.
        ParameterValue value = {{tuning.time_scale, 0.0, 0.0}};
        read_value(kTimeScaleSetting, set_name, pace, &value);
        tuning.time_scale = value.number[0];
    }
    free(pace);
    char* mouse = text_of(kMouseName, user);
    // A bad mouse text leaves tuning.mouse at Cursor, because read_mouse_mode writes only on
    // success.
    if (mouse && !read_mouse_mode(mouse, &tuning.mouse) && !quiet_reading) {
        log_message("parameter: %s: mouse=%s is neither cursor nor still; cursor is used", set_name,
                    outside_text(mouse).text);
    }
    free(mouse);
    return tuning;
}

bool tuning_value_text(const ParameterList& declared, const char* name, const char* text, ParameterText* written) {
    if (strcmp(name, kMouseName) == 0) {
        MouseMode mode = MouseMode::Cursor;
        if (!read_mouse_mode(text, &mode)) return false;
        snprintf(written->text, sizeof written->text, "%s", mouse_mode_name(mode));
        return true;
    }
    // time_scale is matched before the declared list, so a declared parameter of that name is
    // never reached. Any other name goes to find_parameter, where a negative index means the set
    // does not declare it.
    const DeclaredParameter* parameter = strcmp(name, kTimeScaleName) == 0 ? &kTimeScaleSetting : nullptr;
    const int index = parameter ? -1 : find_parameter(declared, name);
    if (index >= 0) parameter = &declared.items[index];
    ParameterValue value = {};
    if (!parameter || !read_parameter_value(parameter->type, text, &value)) return false;
    *written = parameter_value_text(parameter->type, clamped_parameter_value(*parameter, value));
    return true;
}

bool read_declared_parameters(const char* path, ParameterList* declared) {
    *declared = ParameterList{};
    if (!path) {
        const PassSetSources sources = builtin_pass_set_sources();
        // The built-in sources' texts at indices 0 through kPassCount are parsed in order; nothing
        // is read from disk.
        for (int index = 0; index <= kPassCount; ++index) {
            parse_parameter_directives(sources.texts[index], "", declared, false);
        }
        return true;
    }
    char* main_text = read_whole_file(path);
    // Only the Main file must exist. A companion that cannot be read gives a null text, which is
    // handed to parse_parameter_directives as is.
    if (!main_text) return false;
    // The common part's first, then the passes', as a build declares them.
    char* common = read_whole_file(companion_path(path, kCompanionSuffixes[kCommonPartIndex - 1]));
    parse_parameter_directives(common, "", declared, false);
    free(common);
    parse_parameter_directives(main_text, "", declared, false);
    free(main_text);
    for (int pass = 1; pass < kPassCount; ++pass) {
        char* text = read_whole_file(companion_path(path, kCompanionSuffixes[pass - 1]));
        parse_parameter_directives(text, "", declared, false);
        free(text);
    }
    return true;
}

// The user pointer section_text receives: the store to read and the set's full path, null for the
// built-in set.
struct SectionReading {
    const SettingsStore* store;
    const char* full_path;
};

static char* section_text(const char* name, void* user) {
    const SectionReading* reading = static_cast<const SectionReading*>(user);
    return set_setting_text(*reading->store, reading->full_path, name);
}

// The set's name in the log: its path, or "built-in".
static const char* set_name_of(const char* full_path) { return full_path ? full_path : "built-in"; }

// quiet_reading is set only for this one call and cleared afterwards. Because it is thread_local,
// a read on another thread keeps its own flag.
SetTuning saved_set_tuning(const ParameterList& declared, const char* path, bool quiet) {
    char* full = path ? full_path_of(path) : nullptr;
    SectionReading reading = {player_settings_store(), full};
    quiet_reading = quiet;
    const SetTuning tuning = read_set_tuning(declared, outside_text(set_name_of(full)).text, section_text, &reading);
    quiet_reading = false;
    free(full);
    return tuning;
}

static void say_change(const char* path, const char* name, const char* value) {
    log_message("parameter: %s: %s = %s", path ? outside_text(path).text : "built-in", name, value);
}

void tune_playing_set(PlayingSet* set, const char* path, Tuning moment, bool quiet) {
    // Nothing is logged after an install, or when quiet is set.
    const bool say = moment == Tuning::AfterChange && !quiet;
    const SetTuning tuning = saved_set_tuning(set->parameters, path, quiet);
    for (int index = 0; index < set->parameters.count; ++index) {
        const DeclaredParameter& parameter = set->parameters.items[index];
        // A value equal to what already plays is skipped, so an unchanged setting causes neither
        // an apply nor a log line.
        if (same_parameter_value(parameter.type, tuning.values[index], set->parameter_values[index])) continue;
        apply_parameter_value(set->programs, parameter, tuning.values[index]);
        set->parameter_values[index] = tuning.values[index];
        if (say) say_change(path, parameter.name, parameter_value_text(parameter.type, tuning.values[index]).text);
    }
    if (tuning.time_scale != set->clock.time_scale) {
        set_time_scale(&set->clock, tuning.time_scale);
        const ParameterText pace = parameter_value_text(ParameterType::Float, {{tuning.time_scale, 0.0, 0.0}});
        if (say) say_change(path, kTimeScaleName, pace.text);
    }
    const bool still = tuning.mouse == MouseMode::Still;
    if (still != set->mouse_still) {
        set->mouse_still = still;
        if (say) say_change(path, kMouseName, mouse_mode_name(tuning.mouse));
    }
}

bool change_set_setting(const char* path, const ParameterList& declared, const char* name, const char* text) {
    ParameterText written = {};
    if (!tuning_value_text(declared, name, text, &written)) return false;
    char* full = path ? full_path_of(path) : nullptr;
    // A set whose full path cannot be formed is not saved. The built-in set (null path) is written
    // with a null section path.
    const bool saved = (!path || full) && write_set_setting(player_settings_store(), full, name, written.text);
    free(full);
    return saved;
}

void reset_set_settings(const char* path, const ParameterList& declared) {
    char* full = path ? full_path_of(path) : nullptr;
    if (path && !full) return;
    SettingsStore* store = player_settings_store();
    // Writing null removes a name. Only the declared names, time_scale and mouse are removed;
    // other names in the section stay.
    for (int index = 0; index < declared.count; ++index) write_set_setting(store, full, declared.items[index].name, nullptr);
    write_set_setting(store, full, kTimeScaleName, nullptr);
    write_set_setting(store, full, kMouseName, nullptr);
    free(full);
}
