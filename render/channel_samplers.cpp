/*
 * Turns each channel's sampling options into GL sampler objects and, for buffers read with
 * mipmaps, keeps a mipmapped copy of each such buffer to read in its place. At an install,
 * use_channel_sampling drops the previous set's samplers and copies and makes new samplers. At
 * each draw, bind_channel_samplers runs after the units were bound and may swap a unit's texture
 * for an unflipped image or a buffer's copy, creating the copy on first use.
 * refresh_buffer_mipmaps fills that copy after its buffer is drawn. All of this lives in the set's
 * samplers record and is freed by delete_channel_samplers.
 */
#include "render/channel_samplers.h"

#include <cstring>

#include "render/builtin_images.h"
#include "render/render_resources.h"
#include "render/texture_loading.h"
#include "shader/channel_table.h"

// mipmapped_buffers is indexed by the same buffer index as targets, so it needs one slot per
// render target.
static_assert(kSampledBufferCount == kRenderTargetCount, "a copy per buffer");

// Name 0 never matches, so an empty unit is never taken for an image; on a match `image` receives
// the image's index.
static bool is_builtin_image(GLuint texture, int* image) {
    for (int index = 0; index < kBuiltinImageCount; ++index) {
        if (texture && RenderResources.image_textures[index] == texture) {
            *image = index;
            return true;
        }
    }
    return false;
}

// The buffer whose colour texture is bound on a unit, or -1 for anything else, texture 0 included.
static int buffer_of(const PlayingSet& set, GLuint texture) {
    for (int index = 0; index < kRenderTargetCount; ++index) {
        if (texture && set.targets[index].colour_texture == texture) return index;
    }
    return -1;
}

static GLint min_filter(ChannelFilter filter) {
    if (filter == ChannelFilter::Nearest) return GL_NEAREST;
    if (filter == ChannelFilter::Linear) return GL_LINEAR;
    return GL_LINEAR_MIPMAP_LINEAR;
}

// What a texture is read with before a directive says otherwise.
struct SamplingDefaults {
    bool mipmapped;
    bool repeats;
};

// Images and volumes are mipmapped and repeat, cubemaps are mipmapped and
// clamped (the edges are the cube's own), buffers and the keyboard linear
// and clamped.
static SamplingDefaults defaults_of(GLuint texture) {
    int image = 0;
    if (is_builtin_image(texture, &image)) return SamplingDefaults{true, true};
    // Only table entries from kFirstVolumeEntry on are checked for volumes and cubemaps; a texture
    // found nowhere, such as a buffer, gets the linear, clamped default.
    for (int entry = kFirstVolumeEntry; entry < kChannelTableSize; ++entry) {
        if (texture == 0 || ChannelTable[entry].texture != texture) continue;
        if (ChannelTable[entry].target == GL_TEXTURE_3D) return SamplingDefaults{true, true};
        if (ChannelTable[entry].target == GL_TEXTURE_CUBE_MAP) return SamplingDefaults{true, false};
    }
    return SamplingDefaults{false, false};
}

// A sampler object replaces every setting of the texture, so what the
// directive left unset keeps the texture's own.
static GLuint create_sampler(const ChannelSampling& sampling, SamplingDefaults defaults) {
    // A directive that sets only wrap=clamp on a builtin image still gets a mipmap filter here,
    // the image's default.
    const ChannelFilter filter = sampling.filter != ChannelFilter::Unset ? sampling.filter
                                 : defaults.mipmapped                    ? ChannelFilter::Mipmap
                                                                         : ChannelFilter::Linear;
    const ChannelWrap wrap = sampling.wrap != ChannelWrap::Unset ? sampling.wrap
                             : defaults.repeats                  ? ChannelWrap::Repeat
                                                                 : ChannelWrap::Clamp;
    GLuint sampler = 0;
    glCreateSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min_filter(filter));
    // Magnification has no mipmap mode, so a Mipmap filter magnifies linearly.
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter == ChannelFilter::Nearest ? GL_NEAREST : GL_LINEAR);
    const GLint wrap_mode = wrap == ChannelWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap_mode);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap_mode);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrap_mode);
    return sampler;
}

static void delete_samplers(ChannelSamplerSet* samplers) {
    for (GLuint& sampler : samplers->samplers) {
        if (sampler) glDeleteSamplers(1, &sampler);
        sampler = 0;
    }
}

static void delete_mipmapped_copies(ChannelSamplerSet* samplers) {
    for (MipmappedCopy& copy : samplers->mipmapped_buffers) {
        if (copy.texture) glDeleteTextures(1, &copy.texture);
        copy = MipmappedCopy{0, 0, 0};
    }
}

void use_channel_sampling(PlayingSet* set, const ChannelSampling sampling[kChannelBindingCount]) {
    ChannelSamplerSet* samplers = &set->samplers;
    // Each sampler name is zeroed after deletion, so a unit without options keeps 0, and binding 0
    // falls back on the texture's own parameters.
    delete_samplers(samplers);
    // Copies of the last pass set's buffers would show its pictures for a frame.
    delete_mipmapped_copies(samplers);
    for (int unit = 0; unit < kChannelBindingCount; ++unit) {
        samplers->sampling[unit] = sampling[unit];
        // CubeA has no mipmapped copy: it is read linearly, as a mipmap
        // filter on its one level would read nothing.
        ChannelFilter& filter = samplers->sampling[unit].filter;
        if (filter == ChannelFilter::Mipmap && set->channels[unit] == set->cube_target.colour_texture) {
            filter = ChannelFilter::Linear;
        }
        // A unit whose directive gave no option gets no sampler, which also makes
        // bind_channel_samplers skip its replacements.
        if (!sampling_given(samplers->sampling[unit])) continue;
        samplers->samplers[unit] = create_sampler(samplers->sampling[unit], defaults_of(set->channels[unit]));
    }
}

// Levels down to 1 along the longer side: 800 by 600 halves 800 nine times to reach 1, giving 10
// levels; a 1 by 1 buffer gets one.
static int full_chain_levels(int width, int height) {
    int longer = width > height ? width : height;
    int levels = 1;
    while (longer > 1) {
        longer >>= 1;
        ++levels;
    }
    return levels;
}

// A copy of the buffer's size, cleared, as the buffer is after an install.
static GLuint mipmapped_copy(PlayingSet* set, int index) {
    const RenderTarget& target = set->targets[index];
    MipmappedCopy& copy = set->samplers.mipmapped_buffers[index];
    // The storage is immutable, so a resized buffer needs a new texture; a copy of the same size
    // is reused as it stands.
    if (copy.texture && copy.width == target.width && copy.height == target.height) return copy.texture;
    if (copy.texture) glDeleteTextures(1, &copy.texture);
    const int levels = full_chain_levels(target.width, target.height);
    glCreateTextures(GL_TEXTURE_2D, 1, &copy.texture);
    glTextureStorage2D(copy.texture, levels, GL_RGBA32F, target.width, target.height);
    // Null data clears every level to zeros, so mipmap reads before the buffer's first refresh see
    // zeros.
    for (int level = 0; level < levels; ++level) glClearTexImage(copy.texture, level, GL_RGBA, GL_FLOAT, nullptr);
    copy.width = target.width;
    copy.height = target.height;
    return copy.texture;
}

void bind_channel_samplers(PlayingSet* set) {
    // One call binds every unit's sampler, 0 included, which also unbinds what the previous set
    // left on units without options.
    glBindSamplers(0, kChannelBindingCount, set->samplers.samplers);
    for (int unit = 0; unit < kChannelBindingCount; ++unit) {
        if (!set->samplers.samplers[unit]) continue;
        const ChannelSampling& sampling = set->samplers.sampling[unit];
        int image = 0;
        // This replaces the texture the unit was given, so it has to run after the units were
        // bound.
        if (sampling.unflipped && is_builtin_image(set->channels[unit], &image)) {
            glBindTextureUnit(static_cast<GLuint>(unit), unflipped_image_texture(image));
        }
        const int buffer = buffer_of(*set, set->channels[unit]);
        // The unit reads the copy instead of the buffer, so it sees the buffer as of its last
        // refresh_buffer_mipmaps.
        if (sampling.filter == ChannelFilter::Mipmap && buffer >= 0) {
            glBindTextureUnit(static_cast<GLuint>(unit), mipmapped_copy(set, buffer));
        }
    }
}

void refresh_buffer_mipmaps(PlayingSet* set, int index) {
    const MipmappedCopy& copy = set->samplers.mipmapped_buffers[index];
    const RenderTarget& target = set->targets[index];
    // No copy exists until a unit reading this buffer with mipmaps was bound, and a copy of
    // another size waits for the next bind to be remade; in either case nothing is copied.
    if (!copy.texture || copy.width != target.width || copy.height != target.height) return;
    glCopyImageSubData(target.colour_texture, GL_TEXTURE_2D, 0, 0, 0, 0, copy.texture, GL_TEXTURE_2D, 0, 0, 0, 0,
                       target.width, target.height, 1);
    // Only level 0 is copied; the GL generates the smaller levels from it.
    glGenerateTextureMipmap(copy.texture);
}

void delete_channel_samplers(PlayingSet* set) {
    // Samplers are unbound from every unit first so none keeps a deleted name; the zeroed samplers
    // then make bind_channel_samplers skip every unit.
    for (int unit = 0; unit < kChannelBindingCount; ++unit) glBindSampler(static_cast<GLuint>(unit), 0);
    delete_samplers(&set->samplers);
    delete_mipmapped_copies(&set->samplers);
    memset(set->samplers.sampling, 0, sizeof set->samplers.sampling);
}
