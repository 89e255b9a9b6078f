#include "shader/parameter_directives.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "shader/channel_table.h"

namespace {

// A half-open span into the caller's text with no terminator, so every comparison goes through its
// length.
struct TextRange {
    const char* begin;
    const char* end;
};

// What a directive line said, before it is judged.
struct DirectiveWords {
    // A directive needs at most five words (type, name and a color's three numbers). The spare
    // room lets too many words be reported rather than lost.
    TextRange words[8];
    int word_count;
    TextRange label;
    bool labelled;
    bool too_many_words;
    bool label_unclosed;
};

}  // namespace

// '\r' counts as blank too, so a stray carriage return inside a line separates words like a space.
static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }
static bool is_line_end(char c) { return c == '\n' || c == '\r'; }
static size_t length_of(TextRange range) { return static_cast<size_t>(range.end - range.begin); }
static bool is_empty(TextRange range) { return range.begin == range.end; }

static bool equals_ignoring_case(TextRange range, const char* word) {
    return names_equal_ignoring_case(range.begin, length_of(range), word);
}

static bool equals_exactly(TextRange range, const char* word) {
    return length_of(range) == strlen(word) && memcmp(range.begin, word, length_of(range)) == 0;
}

static TextRange skip_blanks(TextRange rest) {
    while (rest.begin < rest.end && is_blank(*rest.begin)) ++rest.begin;
    return rest;
}

// A line comment ends the directive, but not inside the label's quotes.
static TextRange without_line_comment(TextRange line) {
    bool quoted = false;
    for (const char* cursor = line.begin; cursor < line.end; ++cursor) {
        // A quote toggles quoting. In `"a // b"` the slashes stay, while `1.0 // note` ends at
        // them. An unclosed quote hides every comment after it.
        if (*cursor == '"') quoted = !quoted;
        if (!quoted && cursor + 1 < line.end && cursor[0] == '/' && cursor[1] == '/') {
            return TextRange{line.begin, cursor};
        }
    }
    return line;
}

static TextRange take_word(TextRange* rest) {
    *rest = skip_blanks(*rest);
    TextRange word = {rest->begin, rest->begin};
    while (word.end < rest->end && !is_blank(*word.end) && *word.end != '"') ++word.end;
    rest->begin = word.end;
    return word;
}

// The words after "#pragma parameter", and a label in quotes at the end.
static DirectiveWords split_directive(TextRange rest) {
    DirectiveWords said = {};
    for (;;) {
        rest = skip_blanks(rest);
        if (rest.begin == rest.end) break;
        if (*rest.begin == '"') {
            // The search starts after the opening quote; rest is not empty here, so the length
            // minus one cannot wrap.
            const char* close = static_cast<const char*>(memchr(rest.begin + 1, '"', length_of(rest) - 1));
            if (!close) {
                said.label_unclosed = true;
                break;
            }
            said.label = TextRange{rest.begin + 1, close};
            said.labelled = true;
            // Anything after the label is one word too many.
            if (!is_empty(skip_blanks(TextRange{close + 1, rest.end}))) said.too_many_words = true;
            break;
        }
        const TextRange word = take_word(&rest);
        // A ninth word marks the directive as too long instead of being dropped.
        if (said.word_count == static_cast<int>(sizeof said.words / sizeof said.words[0])) {
            said.too_many_words = true;
            break;
        }
        said.words[said.word_count++] = word;
    }
    return said;
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }
static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// A plain decimal number: a sign, digits with at most one point, an
// exponent. Never "inf", "nan" or hexadecimal, which strtod would take.
static bool read_number(TextRange word, double* value) {
    const char* at = word.begin;
    if (at < word.end && (*at == '-' || *at == '+')) ++at;
    int digits = 0;
    while (at < word.end && is_digit(*at)) ++at, ++digits;
    if (at < word.end && *at == '.') {
        ++at;
        while (at < word.end && is_digit(*at)) ++at, ++digits;
    }
    // Digits on either side of the point count, so ".5" and "5." pass, while "." or a lone sign do
    // not.
    if (digits == 0) return false;
    if (at < word.end && (*at == 'e' || *at == 'E')) {
        ++at;
        if (at < word.end && (*at == '-' || *at == '+')) ++at;
        // An exponent needs at least one digit: "1e" and "2e+" are refused.
        if (at == word.end || !is_digit(*at)) return false;
        while (at < word.end && is_digit(*at)) ++at;
    }
    // Longer words are refused so the copy, with its terminator, fits the 64-byte buffer.
    if (at != word.end || length_of(word) > 63) return false;
    char copy[64];
    memcpy(copy, word.begin, length_of(word));
    copy[length_of(word)] = '\0';
    *value = strtod(copy, nullptr);
    // Overflow is refused here: "1e999" reads as infinity.
    return std::isfinite(*value);
}

static bool read_switch(TextRange word, double* value) {
    // Words match in any case; the digits must be exactly "1" or "0".
    if (equals_ignoring_case(word, "on") || equals_ignoring_case(word, "true") || equals_exactly(word, "1")) {
        *value = 1.0;
        return true;
    }
    if (equals_ignoring_case(word, "off") || equals_ignoring_case(word, "false") || equals_exactly(word, "0")) {
        *value = 0.0;
        return true;
    }
    return false;
}

static const char* const kTypeNames[] = {"float", "int", "bool", "color"};
static const char* const kGlslTypes[] = {"float", "int", "bool", "vec3"};

// Both tables are indexed by the enum's value, and read_type casts an index back to the enum, so
// their order must follow ParameterType.
const char* parameter_type_name(ParameterType type) { return kTypeNames[static_cast<int>(type)]; }
const char* parameter_glsl_type(ParameterType type) { return kGlslTypes[static_cast<int>(type)]; }

static bool read_type(TextRange word, ParameterType* type) {
    for (int index = 0; index < 4; ++index) {
        if (equals_ignoring_case(word, kTypeNames[index])) {
            *type = static_cast<ParameterType>(index);
            return true;
        }
    }
    // The spelling the rest of GLSL uses is as welcome.
    if (equals_ignoring_case(word, "colour")) {
        *type = ParameterType::Color;
        return true;
    }
    return false;
}

// What every pass already declares, and what the player's own text uses.
static const char* const kTakenNames[] = {
    "iResolution", "iTime", "iTimeDelta", "iFrameRate", "iFrame", "iMouse", "iDate", "iChannelTime",
    "iChannelResolution", "iSampleRate", "iChannel0", "iChannel1", "iChannel2", "iChannel3",
    "main", "mainImage", "mainCubemap", "FragColor", "fragColor", "fragCoord", "rayOri", "rayDir",
    "LumenfoldBlock", "lumenfoldCubeFace", "CHNBASE", "HW_PERFORMANCE", "vPos", "vUV",
    // The player's own settings of every set share its section.
    "time_scale", "mouse",
};

// GLSL 4.50's keywords and reserved words that are no type pattern below.
static const char* const kGlslWords[] = {
    "attribute", "const", "uniform", "varying", "buffer", "shared", "coherent", "volatile", "restrict",
    "readonly", "writeonly", "atomic_uint", "layout", "centroid", "flat", "smooth", "noperspective", "patch",
    "sample", "break", "continue", "do", "for", "while", "switch", "case", "default", "if", "else",
    "subroutine", "in", "out", "inout", "float", "double", "int", "void", "bool", "true", "false", "invariant",
    "precise", "discard", "return", "uint", "lowp", "mediump", "highp", "precision", "struct", "common",
    "partition", "active", "asm", "class", "union", "enum", "typedef", "template", "this", "resource", "goto",
    "inline", "noinline", "public", "static", "extern", "external", "interface", "long", "short", "half",
    "fixed", "unsigned", "superp", "input", "output", "filter", "sizeof", "cast", "namespace", "using",
    "packed", "row_major", "column_major", "std140", "std430", "defined",
};

static bool starts_with(const char* text, const char* start) { return strncmp(text, start, strlen(start)) == 0; }

// vec2..4 with any prefix, mat2..4 and matNxM, sampler and image types.
static bool is_type_word(const char* name) {
    const char* rest = name;
    // One prefix letter is skipped before "vec": "ivec3" and "dvec2" are types, "bvec5" is not.
    if (*rest == 'b' || *rest == 'i' || *rest == 'u' || *rest == 'd' || *rest == 'h' || *rest == 'f') {
        if (starts_with(rest + 1, "vec")) rest += 1;
    }
    if (starts_with(rest, "vec") && rest[3] >= '2' && rest[3] <= '4' && rest[4] == '\0') return true;
    // "dmat3x2" is a type, while "mat5" and "mat3x1" are not.
    rest = name[0] == 'd' ? name + 1 : name;
    if (starts_with(rest, "mat") && rest[3] >= '2' && rest[3] <= '4') {
        if (rest[4] == '\0') return true;
        if (rest[4] == 'x' && rest[5] >= '2' && rest[5] <= '4' && rest[6] == '\0') return true;
    }
    // Covers "usampler2D" and "iimage3D", along with any name that merely starts with "sampler" or
    // "image".
    rest = (name[0] == 'i' || name[0] == 'u') ? name + 1 : name;
    return starts_with(rest, "sampler") || starts_with(rest, "image");
}

static const char* why_name_is_refused(const char* name) {
    // A name starts with a letter or an underscore, since is_letter includes '_'.
    if (!is_letter(name[0])) return "is no name";
    for (const char* at = name; *at; ++at) {
        if (!is_letter(*at) && !is_digit(*at)) return "is no name";
    }
    // A double underscore anywhere in the name refuses it, not only at the start.
    if (starts_with(name, "gl_") || strstr(name, "__")) return "is a name GLSL keeps for itself";
    for (const char* taken : kTakenNames) {
        if (strcmp(name, taken) == 0) return "is a name the player gives every pass";
    }
    for (const char* word : kGlslWords) {
        if (strcmp(name, word) == 0) return "is a GLSL keyword";
    }
    if (is_type_word(name)) return "is a GLSL keyword";
    return nullptr;
}

static void copy_range(TextRange range, char* out, size_t size) {
    size_t length = length_of(range);
    // Cut to fit, always terminated; `size` must be at least 1.
    if (length >= size) length = size - 1;
    memcpy(out, range.begin, length);
    out[length] = '\0';
}

// Whether this reading logs what it finds.
static thread_local bool saying = true;

static void say_left_out(const char* part, TextRange line, const char* why) {
    if (!saying) return;
    char text[512];
    copy_range(line, text, sizeof text);
    log_message("parameter: %s: %s; left out: %s", part, why, outside_text(text).text);
}

static double clamp(double value, double minimum, double maximum) {
    return value < minimum ? minimum : (value > maximum ? maximum : value);
}

ParameterValue clamped_parameter_value(const DeclaredParameter& parameter, const ParameterValue& value) {
    ParameterValue clamped = {};
    switch (parameter.type) {
        case ParameterType::Float:
            clamped.number[0] = clamp(value.number[0], parameter.minimum, parameter.maximum);
            break;
        case ParameterType::Int:
            // Ints round half up: 2.5 gives 3 and -2.5 gives -2, then clamp to the range.
            clamped.number[0] = clamp(std::floor(value.number[0] + 0.5), parameter.minimum, parameter.maximum);
            break;
        case ParameterType::Bool:
            clamped.number[0] = value.number[0] != 0.0 ? 1.0 : 0.0;
            break;
        case ParameterType::Color:
            // Colors clamp each channel to 0..1, whatever the parameter's own minimum and maximum
            // say.
            for (int channel = 0; channel < 3; ++channel) clamped.number[channel] = clamp(value.number[channel], 0.0, 1.0);
            break;
    }
    return clamped;
}

bool same_parameter_value(ParameterType type, const ParameterValue& a, const ParameterValue& b) {
    // Only the channels the type uses are compared, so leftover values in unused channels never
    // count.
    const int channels = type == ParameterType::Color ? 3 : 1;
    for (int channel = 0; channel < channels; ++channel) {
        if (a.number[channel] != b.number[channel]) return false;
    }
    return true;
}

// The magnitude bound keeps a whole number within a 32-bit int.
static bool is_whole(double value) { return std::floor(value) == value && std::fabs(value) < 2147483647.0; }

// Reads the default and the range after the name; null when they are
// well-formed, else why not.
static const char* read_values(const DirectiveWords& said, DeclaredParameter* parameter) {
    // words[0] is the type and words[1] the name; the values start at words[2].
    const TextRange* values = said.words + 2;
    const int count = said.word_count - 2;
    switch (parameter->type) {
        case ParameterType::Bool:
            if (count != 1) return "a bool takes on or off and nothing more";
            if (!read_switch(values[0], &parameter->default_value.number[0])) return "a bool is on or off";
            parameter->minimum = 0.0;
            parameter->maximum = 1.0;
            return nullptr;
        case ParameterType::Color:
            if (count != 3) return "a color takes red, green and blue";
            for (int channel = 0; channel < 3; ++channel) {
                if (!read_number(values[channel], &parameter->default_value.number[channel])) {
                    return "a color's red, green and blue are numbers";
                }
            }
            parameter->minimum = 0.0;
            parameter->maximum = 1.0;
            return nullptr;
        case ParameterType::Float:
        case ParameterType::Int:
            break;
    }
    // Two values, a default with only a minimum, are refused along with every count other than 1
    // or 3.
    if (count != 1 && count != 3) return "a number takes a default and, if any, a minimum and a maximum";
    double numbers[3] = {};
    for (int index = 0; index < count; ++index) {
        if (!read_number(values[index], &numbers[index])) return "its default and range are no numbers";
        if (parameter->type == ParameterType::Int && !is_whole(numbers[index])) {
            return "an int's default and range are whole numbers";
        }
    }
    parameter->default_value.number[0] = numbers[0];
    if (count == 3) {
        // Equal minimum and maximum are allowed.
        if (numbers[1] > numbers[2]) return "its minimum exceeds its maximum";
        parameter->minimum = numbers[1];
        parameter->maximum = numbers[2];
        return nullptr;
    }
    // Without a range: from 0 to twice the default, either side of 0.
    const double twice = 2.0 * numbers[0];
    // Worked examples: default 0.5 gives 0 to 1; default -2 gives -4 to 0; default 0 gives 0 to 1,
    // so the range is never empty.
    parameter->minimum = twice < 0.0 ? twice : 0.0;
    parameter->maximum = twice > 0.0 ? twice : (numbers[0] == 0.0 ? 1.0 : 0.0);
    return nullptr;
}

ParameterText parameter_value_text(ParameterType type, const ParameterValue& value) {
    ParameterText out = {};
    switch (type) {
        case ParameterType::Float:
            snprintf(out.text, sizeof out.text, "%g", value.number[0]);
            break;
        case ParameterType::Int:
            // Ints print with no decimals: 3.0 prints "3".
            snprintf(out.text, sizeof out.text, "%.0f", value.number[0]);
            break;
        case ParameterType::Bool:
            snprintf(out.text, sizeof out.text, "%s", value.number[0] != 0.0 ? "on" : "off");
            break;
        case ParameterType::Color:
            snprintf(out.text, sizeof out.text, "%g %g %g", value.number[0], value.number[1], value.number[2]);
            break;
    }
    return out;
}

static void say_declared(const DeclaredParameter& parameter, const char* part) {
    if (!saying) return;
    const ParameterText value = parameter_value_text(parameter.type, parameter.default_value);
    // Only numbers have a range worth logging; bool and color ranges are fixed.
    if (parameter.type == ParameterType::Float || parameter.type == ParameterType::Int) {
        log_message("parameter: %s %s %s = %s (%g to %g) \"%s\"", part, parameter_type_name(parameter.type),
                    parameter.name, value.text, parameter.minimum, parameter.maximum,
                    outside_text(parameter.label).text);
        return;
    }
    log_message("parameter: %s %s %s = %s \"%s\"", part, parameter_type_name(parameter.type), parameter.name,
                value.text, outside_text(parameter.label).text);
}

int find_parameter(const ParameterList& list, const char* name) {
    for (int index = 0; index < list.count; ++index) {
        // Names compare case-sensitively, as GLSL does.
        if (strcmp(list.items[index].name, name) == 0) return index;
    }
    return -1;
}

// Null when the directive's words make a parameter, else why not.
static const char* read_directive(const DirectiveWords& said, DeclaredParameter* parameter) {
    if (said.label_unclosed) return "its label has no closing quote";
    if (said.too_many_words) return "it has more words than a parameter takes";
    if (said.word_count < 3) return "it needs a type, a name and a default";
    if (!read_type(said.words[0], &parameter->type)) return "its type is none of float, int, bool, color";
    // A name of exactly kParameterNameBytes bytes is refused too, leaving room for the terminator.
    if (length_of(said.words[1]) >= kParameterNameBytes) return "its name is too long";
    copy_range(said.words[1], parameter->name, sizeof parameter->name);
    const char* refused = why_name_is_refused(parameter->name);
    if (refused) return refused;
    return read_values(said, parameter);
}

static void clamp_default(DeclaredParameter* parameter, const char* part) {
    const ParameterValue clamped = clamped_parameter_value(*parameter, parameter->default_value);
    if (same_parameter_value(parameter->type, clamped, parameter->default_value)) return;
    if (saying) {
        log_message("parameter: %s: the default of %s is outside its range; %s is used", part, parameter->name,
                    parameter_value_text(parameter->type, clamped).text);
    }
    parameter->default_value = clamped;
}

// True when the line was a parameter directive, well-formed or not.
static bool read_directive_line(TextRange line, const char* part, ParameterList* list) {
    static const char kPragma[] = "#pragma";
    const TextRange whole = line;
    line = skip_blanks(without_line_comment(line));
    if (length_of(line) < sizeof kPragma || memcmp(line.begin, kPragma, sizeof kPragma - 1) != 0) return false;
    TextRange rest = {line.begin + sizeof kPragma - 1, line.end};
    if (!is_blank(*rest.begin)) return false;
    if (!equals_ignoring_case(take_word(&rest), "parameter")) return false;

    const DirectiveWords said = split_directive(rest);
    DeclaredParameter parameter = {};
    const char* refused = read_directive(said, &parameter);
    if (refused) {
        say_left_out(part, whole, refused);
        return true;
    }
    // Without a quoted label the name serves as the label.
    copy_range(said.labelled ? said.label : said.words[1], parameter.label, sizeof parameter.label);
    // Clamping comes before the duplicate check, so a repeated name may log its clamp and then be
    // dropped.
    clamp_default(&parameter, part);
    const int earlier = find_parameter(*list, parameter.name);
    // The first declaration of a name wins. A repeat with the same type is ignored silently; one
    // with another type is logged.
    if (earlier >= 0) {
        if (list->items[earlier].type != parameter.type) {
            say_left_out(part, whole, "its name was declared before with another type");
        }
        return true;
    }
    if (list->count == kMostParameters) {
        say_left_out(part, whole, "a set declares at most 32 parameters");
        return true;
    }
    list->items[list->count++] = parameter;
    say_declared(parameter, part);
    return true;
}

void parse_parameter_directives(const char* text, const char* part, ParameterList* list, bool say) {
    if (!text) return;
    // The flag stays as set after the call, until the next parse sets it again.
    saying = say;
    const char* cursor = text;
    while (*cursor) {
        while (*cursor && is_line_end(*cursor)) ++cursor;
        const char* line_begin = cursor;
        while (*cursor && !is_line_end(*cursor)) ++cursor;
        if (cursor > line_begin) read_directive_line(TextRange{line_begin, cursor}, part, list);
    }
}

bool read_parameter_value(ParameterType type, const char* text, ParameterValue* value) {
    if (!text) return false;
    DirectiveWords said = split_directive(TextRange{text, text + strlen(text)});
    // A value given elsewhere carries no label and no extra words. No range or wholeness check is
    // made here: an Int may read as 2.7.
    if (said.labelled || said.label_unclosed || said.too_many_words) return false;
    ParameterValue read = {};
    if (type == ParameterType::Color) {
        if (said.word_count != 3) return false;
        for (int channel = 0; channel < 3; ++channel) {
            if (!read_number(said.words[channel], &read.number[channel])) return false;
        }
    } else {
        if (said.word_count != 1) return false;
        const bool read_well = type == ParameterType::Bool ? read_switch(said.words[0], &read.number[0])
                                                           : read_number(said.words[0], &read.number[0]);
        if (!read_well) return false;
    }
    *value = read;
    return true;
}

// A float literal GLSL reads as a float: "%g" may leave out the point.
static void float_literal(double number, char* out, size_t size) {
    // Nine significant digits keep a float default close to the double it came from.
    snprintf(out, size, "%.9g", number);
    // Without a point, exponent or 'n', a '.0' is added: 1 becomes "1.0", while "1e+20" stays as
    // it is. The 'n' test leaves "inf" and "nan" untouched.
    if (!strpbrk(out, ".eEn")) strncat(out, ".0", size - strlen(out) - 1);
}

static int declaration(const DeclaredParameter& parameter, char* out, size_t size) {
    const ParameterValue& value = parameter.default_value;
    char numbers[3][40];
    for (int channel = 0; channel < 3; ++channel) float_literal(value.number[channel], numbers[channel], 40);
    const char* glsl_type = parameter_glsl_type(parameter.type);
    switch (parameter.type) {
        case ParameterType::Float:
            return snprintf(out, size, "uniform %s %s = %s;\n", glsl_type, parameter.name, numbers[0]);
        case ParameterType::Int:
            // Ints use %.0f, printing the stored whole number with no point.
            return snprintf(out, size, "uniform %s %s = %.0f;\n", glsl_type, parameter.name, value.number[0]);
        case ParameterType::Bool:
            return snprintf(out, size, "uniform %s %s = %s;\n", glsl_type, parameter.name,
                            value.number[0] != 0.0 ? "true" : "false");
        case ParameterType::Color:
            return snprintf(out, size, "uniform %s %s = vec3(%s, %s, %s);\n", glsl_type, parameter.name, numbers[0],
                            numbers[1], numbers[2]);
    }
    return 0;
}

size_t parameter_uniform_declarations(const ParameterList& list, char* out, size_t size) {
    // Works like snprintf: it returns the bytes the whole text needs, without the terminator, and
    // writes as much as fits.
    size_t needed = 0;
    if (out && size > 0) out[0] = '\0';
    for (int index = 0; index < list.count; ++index) {
        // Once the buffer is full, the room is 0 and a null pointer goes to snprintf, which then
        // only counts. Calling with a null buffer and size 0 measures, so the caller can allocate
        // that much plus one.
        const size_t room = needed < size ? size - needed : 0;
        const int written = declaration(list.items[index], room ? out + needed : nullptr, room);
        if (written > 0) needed += static_cast<size_t>(written);
    }
    return needed;
}
