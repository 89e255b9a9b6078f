#pragma once
// The shape every pass set has: its passes, their channels, and the records
// a set's sources and built programs are kept in. What reads a pass text
// (its directives, its assembly) and what builds it share these.

#include <GL/glew.h>

#include "shader/channel_sampling.h"

constexpr int kPassCount = 6;        // Main, BufferA..BufferD, CubeA
constexpr int kChannelsPerPass = 4;  // iChannel0..iChannel3
constexpr int kChannelBindingCount = kPassCount * kChannelsPerPass;
constexpr int kCommonPartIndex = kPassCount;  // after the passes in PassSetSources

// CubeA draws the six faces of a cubemap with mainCubemap, after the
// buffers and before Main.
enum PassIndex {
    kMainPass = 0,
    kBufferAPass = 1,
    kBufferBPass = 2,
    kBufferCPass = 3,
    kBufferDPass = 4,
    kCubeAPass = 5
};

// Main, BufferA, BufferB, BufferC, BufferD, CubeA, then the common part; any
// may be null.
struct PassSetSources {
    const char* texts[kPassCount + 1];
};

// Programs in pass order; channel c of pass p at 4p + c. 0 means none.
struct PassSetResult {
    GLuint programs[kPassCount];
    GLuint channels[kChannelBindingCount];
    // The options each directive gave, at the same places.
    ChannelSampling sampling[kChannelBindingCount];
    // What kind of texture each channel reads; 0 (as unnamed channels have
    // it) reads a 2D one.
    GLenum channel_targets[kChannelBindingCount];
    // Passes whose text was there but did not build.
    int failed_passes;
};

extern const char* const kPassNames[kPassCount];

// Companions of BufferA..BufferD, CubeA and of the common part, in source
// order.
extern const char* const kCompanionSuffixes[kPassCount];
