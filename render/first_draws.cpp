#include "render/first_draws.h"

#include <GL/glew.h>

#include "render/render_resources.h"

void describe_first_draws(PreparedPassSet* prepared, const PlayingSet& set,
                          const GLuint buffers_named[kRenderTargetCount], GLuint cube_named) {
    PassDrawShape& shape = prepared->draw_shape;
    shape.width = render_width(set);
    shape.height = render_height(set);
    // A cube no pass of the new set draws keeps a texel a face.
    shape.cube_size = prepared->assembled_texts[kCubeAPass] ? drawn_cube_face_size(set) : 1;
    shape.main_into_window = main_draws_into_window(set);
    for (int unit = 0; unit < kChannelBindingCount; ++unit) {
        const GLuint named = prepared->result.channels[unit];
        shape.channels[unit] = DrawnChannel::AsNamed;
        if (named && named == cube_named) shape.channels[unit] = DrawnChannel::Cube;
        for (int index = 0; index < kRenderTargetCount; ++index) {
            if (!named || named != buffers_named[index]) continue;
            // A buffer no pass of the new set draws keeps a texel.
            const bool drawn = prepared->assembled_texts[index + 1] != nullptr;
            shape.channels[unit] = drawn ? DrawnChannel::Buffer : DrawnChannel::UndrawnBuffer;
        }
    }
}

// What the driver sees of a texture's size is whether each side is a power
// of two: a stand-in has a side of 1 where the target's is one, 3 where not.
static int stand_in_side(int side) { return side > 0 && (side & (side - 1)) == 0 ? 1 : 3; }

struct StandIns {
    GLuint buffer;
    GLuint undrawn_buffer;
    GLuint cube;
    GLuint float_target;  // a texel of a buffer's format, drawn into
    GLuint float_framebuffer;
    GLuint byte_target;  // a texel of Main's own target's format
    GLuint byte_framebuffer;
    GLuint vertex_array;
};

static GLuint float_texture(GLenum target, int width, int height) {
    GLuint texture = 0;
    glCreateTextures(target, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA32F, width, height);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return texture;
}

static GLuint framebuffer_of(GLuint texture) {
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    const GLenum draw_buffer = GL_COLOR_ATTACHMENT0;
    glNamedFramebufferDrawBuffers(framebuffer, 1, &draw_buffer);
    return framebuffer;
}

// Vertex arrays are a context's own: this one reads the loop's quad as the
// loop's does.
static GLuint quad_vertex_array() {
    GLuint vertex_array = 0;
    glCreateVertexArrays(1, &vertex_array);
    glVertexArrayVertexBuffer(vertex_array, 0, RenderResources.vertex_buffer, 0, 5 * sizeof(float));
    for (GLuint attribute = 0; attribute < 2; ++attribute) {
        glEnableVertexArrayAttrib(vertex_array, attribute);
        glVertexArrayAttribBinding(vertex_array, attribute, 0);
    }
    glVertexArrayAttribFormat(vertex_array, 0, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribFormat(vertex_array, 1, 2, GL_FLOAT, GL_FALSE, 3 * sizeof(float));
    return vertex_array;
}

static StandIns make_stand_ins(const PassDrawShape& shape) {
    StandIns made = {};
    made.buffer = float_texture(GL_TEXTURE_2D, stand_in_side(shape.width), stand_in_side(shape.height));
    made.undrawn_buffer = float_texture(GL_TEXTURE_2D, 1, 1);
    const int cube_side = stand_in_side(shape.cube_size);
    made.cube = float_texture(GL_TEXTURE_CUBE_MAP, cube_side, cube_side);
    made.float_target = float_texture(GL_TEXTURE_2D, 1, 1);
    made.float_framebuffer = framebuffer_of(made.float_target);
    glCreateTextures(GL_TEXTURE_2D, 1, &made.byte_target);
    glTextureStorage2D(made.byte_target, 1, GL_RGBA8, 1, 1);
    made.byte_framebuffer = framebuffer_of(made.byte_target);
    made.vertex_array = quad_vertex_array();
    return made;
}

static void delete_stand_ins(StandIns* made) {
    glDeleteVertexArrays(1, &made->vertex_array);
    glDeleteFramebuffers(1, &made->float_framebuffer);
    glDeleteFramebuffers(1, &made->byte_framebuffer);
    const GLuint textures[] = {made->buffer, made->undrawn_buffer, made->cube, made->float_target, made->byte_target};
    glDeleteTextures(sizeof textures / sizeof textures[0], textures);
}

static GLuint texture_read(const PreparedPassSet& prepared, const StandIns& made, int unit) {
    switch (prepared.draw_shape.channels[unit]) {
        case DrawnChannel::Buffer:
            return made.buffer;
        case DrawnChannel::UndrawnBuffer:
            return made.undrawn_buffer;
        case DrawnChannel::Cube:
            return made.cube;
        case DrawnChannel::AsNamed:
            break;
    }
    const GLuint named = prepared.result.channels[unit];
    return named ? named : default_channel_texture();
}

// The window's own framebuffer where Main draws into the window and this
// context has one; false where there is none to draw into.
static bool bind_target_of(int pass, const PassDrawShape& shape, const StandIns& made) {
    if (pass != kMainPass) {
        glBindFramebuffer(GL_FRAMEBUFFER, made.float_framebuffer);
        return true;
    }
    if (!shape.main_into_window) {
        glBindFramebuffer(GL_FRAMEBUFFER, made.byte_framebuffer);
        return true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void draw_each_pass_once(const PreparedPassSet& prepared) {
    if (!prepared.result.programs[kMainPass] || !RenderResources.vertex_buffer) return;
    // The loop binds its vertex array once for good: one that draws here
    // finds it bound again afterwards.
    GLint vertex_array_before = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array_before);
    StandIns made = make_stand_ins(prepared.draw_shape);
    glBindVertexArray(made.vertex_array);
    // The loop draws bands: a scissored draw, here of one pixel.
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, 1, 1);
    glScissor(0, 0, 1, 1);
    for (int pass = 0; pass < kPassCount; ++pass) {
        const GLuint program = prepared.result.programs[pass];
        if (!program || !bind_target_of(pass, prepared.draw_shape, made)) continue;
        for (int channel = 0; channel < kChannelsPerPass; ++channel) {
            const int unit = kChannelsPerPass * pass + channel;
            glBindTextureUnit(static_cast<GLuint>(unit), texture_read(prepared, made, unit));
        }
        glUseProgram(program);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(static_cast<GLuint>(vertex_array_before));
    for (int unit = 0; unit < kChannelBindingCount; ++unit) glBindTextureUnit(static_cast<GLuint>(unit), 0);
    // The compile is done once the draws were made; the GL frees the
    // stand-ins once it has drawn with them, and nothing waits for that.
    delete_stand_ins(&made);
}
