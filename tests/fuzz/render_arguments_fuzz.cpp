// The render tool's command line, whatever an author or a script types.
#include <cstring>

#include "render_tool/render_arguments.h"
#include "tests/fuzz/fuzz_input.h"

// Logging is silenced once, before any input runs, so the parser's messages do not flood the
// fuzzer's output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silence_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input's zero bytes cut it into pieces, and each piece becomes one argument after the
    // program name.
    std::vector<std::string> pieces = split_at_zeros(data, size, 32);
    std::vector<const char*> argv;
    // A real command line has the program name as argument zero, so the parser sees the pieces
    // from argument one onward.
    argv.push_back("lumenfold-render");
    for (const std::string& piece : pieces) argv.push_back(piece.c_str());
    RenderArguments arguments;
    const char* problem = parse_render_arguments(static_cast<int>(argv.size()), argv.data(), &arguments);
    // A rejected command line ends the run; the checks below hold only for a parse that succeeded.
    if (problem) return 0;
    // A successful parse must ask for some work: an output path, stats, or the list of parameters.
    if (!arguments.output_path && !arguments.stats && !arguments.list_parameters) __builtin_trap();
    if (arguments.parameter_count < 0 || arguments.parameter_count > kMostParameterArguments) __builtin_trap();
    for (int index = 0; index < arguments.parameter_count; ++index) {
        const char* equals = strchr(arguments.parameters[index], '=');
        // Every parameter must hold '=' after a name that is not empty, so both "x" and "=x" trap.
        if (!equals || equals == arguments.parameters[index]) __builtin_trap();
    }
    if (arguments.width < 1 || arguments.width > kLargestRenderSide) __builtin_trap();
    if (arguments.height < 1 || arguments.height > kLargestRenderSide) __builtin_trap();
    if (arguments.frames_per_second < 1 || last_frame_number(arguments) < 0) __builtin_trap();
    return 0;
}
