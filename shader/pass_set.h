#pragma once
// A pass set's sources, from files or from the built-in set, built into
// programs and channel textures.

#include <GL/glew.h>

#include <cstddef>

#include "shader/parameter_directives.h"
#include "shader/pass_layout.h"

// What a channel reads where the set's own targets will be made anew at
// the install: a stand-in of the target's shape takes its place in a first
// draw (render/first_draws.h).
enum class DrawnChannel : unsigned char { AsNamed, Buffer, UndrawnBuffer, Cube };

// How the loop will draw a set's passes, as far as a first draw made where
// the set compiles needs it; all zero where nobody said.
struct PassDrawShape {
    int width;  // the render size
    int height;
    int cube_size;
    bool main_into_window;  // else into a target of its own
    DrawnChannel channels[kChannelBindingCount];
};

// A set read and assembled: its directives resolved through the channel
// table, which only the loop's thread touches, and each pass's whole text.
// Its compile needs only a context that shares objects, on any thread.
struct PreparedPassSet {
    PassSetResult result;  // no programs yet
    // Owned; null where the set has no such pass.
    char* assembled_texts[kPassCount];
    PassDrawShape draw_shape;
    // The settings the set declares, each a uniform of every pass.
    ParameterList parameters;
};

PassSetResult build_pass_set(const PassSetSources& sources);
PassSetResult load_pass_set_files(const char* path);

// The same in two steps: what needs the loop's thread, then the compile.
PreparedPassSet prepare_pass_set(const PassSetSources& sources);
PreparedPassSet prepare_pass_set_files(const char* path);
// Builds the passes in order, Main first: without Main the buffers have
// nothing to feed and are not built. The texts are freed.
void compile_prepared_pass_set(PreparedPassSet* prepared);
// Deletes whatever the compile built and frees what it left.
void discard_prepared_pass_set(PreparedPassSet* prepared);

// The companion file of `path` with `suffix` ("a.glsl" …), formed in a
// per-thread buffer that the next call replaces. Null when there is no path
// (or no memory for the name).
const char* companion_path(const char* path, const char* suffix);

// The whole file as a zero-terminated text the caller frees, or null when it
// cannot be read whole; `size` (when given) receives its bytes, zero bytes
// within it included.
char* read_whole_file(const char* path, size_t* size = nullptr);

// The longest pass text a file may hold: a longer one is refused by name.
constexpr size_t kPassTextLimit = 0x100000;
