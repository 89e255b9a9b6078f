#pragma once
// Settings a pass set declares for itself: "#pragma parameter float speed
// 1.0 0.0 4.0 "Speed"" on a line of its own, in any pass or the common part.
// The player declares each as a uniform in every pass of the set, so every
// pass reads the same value, and keeps a value per set that it can change
// without building the set again.

#include <cstddef>

enum class ParameterType { Float, Int, Bool, Color };

// More than a person tunes by hand; the rest are named once and left out.
constexpr int kMostParameters = 32;
constexpr size_t kParameterNameBytes = 64;
constexpr size_t kParameterLabelBytes = 96;

// A float or an int in `number[0]` (an int is whole), a bool as 0 or 1 in
// `number[0]`, a colour's red, green and blue in `number[0..2]`, each 0 to 1.
struct ParameterValue {
    double number[3];
};

struct DeclaredParameter {
    ParameterType type;
    char name[kParameterNameBytes];
    char label[kParameterLabelBytes];  // the name when the directive has none
    ParameterValue default_value;
    // Float and int only; a colour's channels and a bool are 0 to 1.
    double minimum;
    double maximum;
};

struct ParameterList {
    int count;
    DeclaredParameter items[kMostParameters];
};

// Adds the well-formed directives of one text to `list`, in the order they
// come, with a "parameter: ..." line for each. A malformed one is named in
// one line and left out; `part` ("Main", "common part" ...) says where it
// was. A name declared before with the same type is the same setting (the
// first declaration stands); with another type it is left out. Without
// `say` nothing is logged: a reader that only looks, not a build.
void parse_parameter_directives(const char* text, const char* part, ParameterList* list, bool say = true);

// -1 when the list declares no such name (names are compared exactly, as
// GLSL does).
int find_parameter(const ParameterList& list, const char* name);

const char* parameter_type_name(ParameterType type);
// The GLSL type the player declares for it.
const char* parameter_glsl_type(ParameterType type);

// `value` brought into the parameter's range: a float or colour clamped, an
// int rounded to the nearest whole number and clamped, a bool to 0 or 1.
ParameterValue clamped_parameter_value(const DeclaredParameter& parameter, const ParameterValue& value);
bool same_parameter_value(ParameterType type, const ParameterValue& a, const ParameterValue& b);

// The value as the settings file and the directive write it: "1.5", "5",
// "on", "1 0.6 0.2". Always terminated.
struct ParameterText {
    char text[96];
};
ParameterText parameter_value_text(ParameterType type, const ParameterValue& value);

// Reads a value of `type` written as parameter_value_text writes it (a
// bool also as "true", "false", "1" or "0", letter case not mattering);
// blanks around it are no part of it. False when the text is of another
// form; the range is not looked at.
bool read_parameter_value(ParameterType type, const char* text, ParameterValue* value);

// "uniform float speed = 1.0;" for each, one a line, into `out` (at most
// `size` bytes, always terminated); the length the whole text needs, as
// snprintf counts it.
size_t parameter_uniform_declarations(const ParameterList& list, char* out, size_t size);
