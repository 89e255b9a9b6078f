/*
 * Checks that every framebuffer of a playing set is complete, logs the first one that is not, and
 * records the result in the set. check_render_targets walks the buffer targets with their scratch
 * twins, then each face of both cube framebuffers, then Main, and stops at the first failure.
 * render_targets_allocated reads that stored result later without asking the GL again.
 */
#include "render/target_allocation.h"

#include <GL/glew.h>

#include "base/log.h"
#include "gl/gl_diagnostics.h"
#include "render/playing_set_record.h"

// The error flag is taken only when an allocation failed: it belongs to that
// failure, and a renderer that checks it later must not see it again.
static const char* failure_reason(GLenum status) {
    GLenum error = glGetError();
    const GLenum first_error = error;
    while (error != GL_NO_ERROR) error = glGetError();
    // With no recorded error, the framebuffer status itself names the failure instead.
    return first_error != GL_NO_ERROR ? gl_enum_name(first_error) : gl_enum_name(status);
}

static bool framebuffer_complete(GLuint framebuffer, const char* name, int width, int height) {
    // A zero name means the target has no such framebuffer, and that counts as complete.
    if (!framebuffer) return true;
    const GLenum status = glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    log_message("render target %s of %dx%d could not be allocated: %s", name, width, height, failure_reason(status));
    return false;
}

bool check_render_targets(PlayingSet* set) {
    static const char* const kNames[kRenderTargetCount] = {"BufferA", "BufferB", "BufferC", "BufferD"};
    bool complete = true;
    // The `&& complete` in the condition ends the walk after the first incomplete framebuffer, so
    // only one failure is logged.
    for (int index = 0; index < kRenderTargetCount && complete; ++index) {
        const RenderTarget& target = set->targets[index];
        complete = framebuffer_complete(target.framebuffer, kNames[index], target.width, target.height) &&
                   framebuffer_complete(set->scratch[index].framebuffer, kNames[index], target.width, target.height);
    }
    for (int face = 0; face < kCubeFaceCount && complete; ++face) {
        const int size = set->cube_target.size;
        complete = framebuffer_complete(set->cube_target.face_framebuffers[face], "CubeA", size, size) &&
                   framebuffer_complete(set->cube_scratch.face_framebuffers[face], "CubeA", size, size);
    }
    const RenderTarget& main_target = set->main_target;
    complete = complete && framebuffer_complete(main_target.framebuffer, "Main", main_target.width, main_target.height);
    set->targets_missing = !complete;
    // Success clears allocation_given_up, but a failure leaves that flag as it was.
    if (complete) set->allocation_given_up = false;
    return complete;
}

bool render_targets_allocated(const PlayingSet& set) { return !set.targets_missing; }
