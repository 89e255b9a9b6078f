// lumenfold-render: renders a pass set into a PNG without a desktop, the same
// core on every platform.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/command_line.h"
#include "base/log.h"
#include "gl/headless_context.h"
#include "player/set_tuning.h"
#include "render/frame_clock.h"
#include "render_tool/compiler_stack.h"
#include "render_tool/offscreen_render.h"
#include "render_tool/render_arguments.h"

// Never drawn into: Main has a target of its own.
static const int kUnusedFramebufferSide = 16;

static std::string held_log;

static void hold_line(const char* line, void*) {
    held_log += line;
    held_log += '\n';
}

// The core reports every program it builds; on success that is noise.
static void hold_log_lines() {
    set_log_stream(nullptr);
    set_log_observer(hold_line, nullptr);
}

// The held lines, the compiler's messages among them, then why it failed.
static int fail_showing_held_log(const char* reason) {
    set_log_observer(nullptr, nullptr);
    fputs(held_log.c_str(), stderr);
    set_log_stream(stderr);
    if (reason) log_message("lumenfold-render: %s", reason);
    return 1;
}

static int fail_with_usage(const char* problem) {
    log_message("lumenfold-render: %s; %s", problem, kRenderUsage);
    return 2;
}

// Every --parameter names a setting of the set with a value of its form.
static const char* check_parameter_arguments(const RenderArguments& arguments, const ParameterList& declared) {
    for (int index = 0; index < arguments.parameter_count; ++index) {
        const char* argument = arguments.parameters[index];
        const char* equals = strchr(argument, '=');
        const std::string name(argument, static_cast<size_t>(equals - argument));
        ParameterText written = {};
        if (!tuning_value_text(declared, name.c_str(), equals + 1, &written)) {
            log_message("lumenfold-render: --parameter %s: the set has no such setting, or the value is not of its form",
                        outside_text(argument).text);
            return "a --parameter the set does not take";
        }
    }
    return nullptr;
}

// One line a setting, as the log's "parameter:" lines say it, then the two
// every set has.
static void list_parameters(const ParameterList& declared) {
    for (int index = 0; index < declared.count; ++index) {
        const DeclaredParameter& parameter = declared.items[index];
        const ParameterText value = parameter_value_text(parameter.type, parameter.default_value);
        if (parameter.type == ParameterType::Float || parameter.type == ParameterType::Int) {
            printf("%s %s = %s (%g to %g) \"%s\"\n", parameter_type_name(parameter.type), parameter.name, value.text,
                   parameter.minimum, parameter.maximum, parameter.label);
        } else {
            printf("%s %s = %s \"%s\"\n", parameter_type_name(parameter.type), parameter.name, value.text,
                   parameter.label);
        }
    }
    printf("float time_scale = 1 (0 to %g) \"Speed\"\n", kHighestTimeScale);
    printf("choice mouse = cursor (cursor or still) \"Mouse\"\n");
}

static int render(int argc, char** argv) {
    // Paths as UTF-8, whatever the system's code page: the file calls take
    // them so.
    int utf8_argc = 0;
    char** utf8_argv = utf8_arguments(argc, argv, &utf8_argc);
    RenderArguments arguments;
    const char* problem = parse_render_arguments(utf8_argc, utf8_argv, &arguments);
    if (problem) return fail_with_usage(problem);
    ParameterList declared = {};
    if (!read_declared_parameters(arguments.pass_set_path, &declared)) {
        log_message("lumenfold-render: cannot read %s", outside_text(arguments.pass_set_path).text);
        return 1;
    }
    problem = check_parameter_arguments(arguments, declared);
    if (problem) return fail_with_usage(problem);
    if (arguments.list_parameters) list_parameters(declared);
    if (!arguments.output_path && !arguments.stats) return 0;

    hold_log_lines();
    if (!open_headless_context(kUnusedFramebufferSide, kUnusedFramebufferSide)) {
        return fail_showing_held_log("no OpenGL 4.5 core context could be created");
    }
    RenderStats stats;
    const bool written = render_pass_set_to_png(arguments, &stats);
    close_headless_context();
    if (!written) return fail_showing_held_log(nullptr);
    if (arguments.stats) {
        set_log_observer(nullptr, nullptr);
        set_log_stream(stdout);
        log_render_stats(stats, arguments);
    }
    return 0;
}

int main(int argc, char** argv) { return run_on_compiler_stack(render, argc, argv); }
