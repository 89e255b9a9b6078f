/*
 * Gives each pass its name for log lines and each companion text its file suffix.
 */
#include "shader/pass_layout.h"

const char* const kPassNames[kPassCount] = {"Main", "BufferA", "BufferB", "BufferC", "BufferD", "CubeA"};

// Entry i is the suffix for source i + 1, so "0.glsl" holds the common part.
const char* const kCompanionSuffixes[kPassCount] = {"a.glsl", "b.glsl", "c.glsl", "d.glsl", "cube.glsl",
                                                       "0.glsl"};
