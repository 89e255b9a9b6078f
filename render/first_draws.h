#pragma once
// A driver may compile a program only at its first draw, for the state it
// draws with (llvmpipe does: a long text then takes as long there as the
// link, or far longer), and on the loop's thread that is a stretch without
// messages that no band can cut. So each program of a set that built is
// drawn once, a pixel, where the set compiled, with the state the loop will
// draw it with: the target's format and the channels' textures. The driver
// keeps what it compiled (Mesa in its shader cache, unless that is turned
// off), and the loop's first draw finds it there.
//
// Where the state differs, the loop's first draw compiles as it would have:
// a channel with sampling options, an image not decoded yet, a set that
// fades in or whose Main moves to a target of its own later.

#include "render/playing_set.h"
#include "shader/pass_set.h"

// On the loop's thread, when the set is prepared for `set`: how its passes
// will draw, given the textures its directives named among `set`'s buffers
// and cube.
void describe_first_draws(PreparedPassSet* prepared, const PlayingSet& set,
                          const GLuint buffers_named[kRenderTargetCount], GLuint cube_named);

// Where the set compiled, once it has: draws each program once. Needs the
// objects the loop's context shares and a context with the pixel format of
// the loop's window, which the build contexts have.
void draw_each_pass_once(const PreparedPassSet& prepared);
