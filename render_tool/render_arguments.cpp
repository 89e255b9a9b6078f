/*
 * Turns the render tool's argv into a RenderArguments, starting from defaults and returning the
 * first problem as a constant text, or null. Bare flags are matched first. Any other argument
 * starting with '-' takes the next one as its value, and anything else is the single pass set
 * path. After the loop, an output is required unless stats or a listing is asked for, and the
 * frame count must fit in iFrame.
 */
#include "render_tool/render_arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

const char kRenderUsage[] =
    "usage: lumenfold-render [PATH] -o OUT.png [--size WxH] [--time SECONDS] [--fps N] [--stats] "
    "[--parameter NAME=VALUE ...] [--parameters]";

// iFrame is a 32-bit integer that must not wrap within one render.
static const double kLargestFrameNumber = 2147483647.0;
// Beyond any display's rate; also keeps iTimeDelta well inside a float.
static const int kLargestFramesPerSecond = 1000;

// Digits only, no sign and no blanks, at most `largest`: strtol alone would
// take " 12", "+12" and "12abc".
static bool parse_count(const char* text, const char* end, int largest, int* value) {
    // An empty range is no number. The check after each digit keeps long from overflowing: 16385
    // with largest 16384 fails at its last digit.
    if (text == end) return false;
    long number = 0;
    for (const char* cursor = text; cursor < end; ++cursor) {
        if (*cursor < '0' || *cursor > '9') return false;
        number = number * 10 + (*cursor - '0');
        if (number > largest) return false;
    }
    *value = static_cast<int>(number);
    // Zero passes the digit checks but fails here, so a size of 0x720 is refused.
    return number > 0;
}

static bool parse_size(const char* text, int* width, int* height) {
    // The first 'x' splits the sides: 1920x10x80 leaves 10x80 for the height, which then fails on
    // its 'x'.
    const char* cross = strchr(text, 'x');
    if (!cross) return false;
    return parse_count(text, cross, kLargestRenderSide, width) &&
           parse_count(cross + 1, cross + strlen(cross), kLargestRenderSide, height);
}

static bool parse_seconds(const char* text, double* seconds) {
    // strtod on an empty text returns 0 with end at the terminator, so an empty text would pass
    // the checks below.
    if (*text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const double value = strtod(text, &end);
    // Trailing text, overflow reported through errno, inf, nan and negatives are all refused.
    if (*end != '\0' || errno != 0 || !std::isfinite(value) || value < 0.0) return false;
    *seconds = value;
    return true;
}

static double frames_to_render(double seconds, int frames_per_second) {
    // 2.5 s at 60 fps gives 150; 0.01 s at 60 fps gives 0.6, which rounds to 1.
    return std::round(seconds * frames_per_second);
}

static RenderArguments default_render_arguments() {
    RenderArguments arguments = {};
    arguments.width = kDefaultRenderWidth;
    arguments.height = kDefaultRenderHeight;
    arguments.frames_per_second = kDefaultFramesPerSecond;
    return arguments;
}

// Each option takes the argument after it.
static const char* parse_option(const char* option, const char* value, RenderArguments* arguments) {
    // An option given as the last argument has no value to take.
    if (!value) return "an option without its value";
    if (strcmp(option, "-o") == 0) {
        arguments->output_path = value;
        return nullptr;
    }
    if (strcmp(option, "--size") == 0) {
        return parse_size(value, &arguments->width, &arguments->height)
                   ? nullptr
                   : "a bad --size: W and H are whole numbers from 1 to 16384";
    }
    if (strcmp(option, "--time") == 0) {
        return parse_seconds(value, &arguments->seconds) ? nullptr : "a bad --time: seconds, 0 or more";
    }
    if (strcmp(option, "--parameter") == 0) {
        const char* equals = strchr(value, '=');
        if (!equals || equals == value) return "a bad --parameter: NAME=VALUE";
        if (arguments->parameter_count == kMostParameterArguments) return "more than 64 --parameter options";
        arguments->parameters[arguments->parameter_count++] = value;
        return nullptr;
    }
    if (strcmp(option, "--fps") == 0) {
        return parse_count(value, value + strlen(value), kLargestFramesPerSecond, &arguments->frames_per_second)
                   ? nullptr
                   : "a bad --fps: a whole number from 1 to 1000";
    }
    return "an unknown option";
}

// A lone '-' is not an option, so it is taken as a path.
static bool is_option(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }

const char* parse_render_arguments(int argc, const char* const* argv, RenderArguments* arguments) {
    *arguments = default_render_arguments();
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        // --stats and --parameters take no value, so they are matched before is_option would
        // consume the next argument.
        if (strcmp(argument, "--stats") == 0) {
            arguments->stats = true;
        } else if (strcmp(argument, "--parameters") == 0) {
            arguments->list_parameters = true;
        } else if (is_option(argument)) {
            const char* problem = parse_option(argument, index + 1 < argc ? argv[index + 1] : nullptr, arguments);
            if (problem) return problem;
            // Skips the value just used, even when it looks like an option: "-o --stats" writes to
            // a file named --stats.
            ++index;
        } else if (arguments->pass_set_path) {
            return "more than one path";
        } else {
            arguments->pass_set_path = argument;
        }
    }
    if (!arguments->output_path && !arguments->stats && !arguments->list_parameters) return "no -o OUT.png";
    // Compared as a double before last_frame_number casts it, so the cast to int32_t stays in
    // range.
    if (frames_to_render(arguments->seconds, arguments->frames_per_second) > kLargestFrameNumber) {
        return "more frames than iFrame can count";
    }
    return nullptr;
}

int32_t last_frame_number(const RenderArguments& arguments) {
    return static_cast<int32_t>(frames_to_render(arguments.seconds, arguments.frames_per_second));
}
