/*
 * Keeps the process's one Sound texture. Pushed samples go into a ring, and each fill analyses the
 * ring into an R8 image and uploads it. When nothing was heard, a fill uploads the silent image
 * once instead. The heard flag ties push, silence and fill together. create_sound_texture must run
 * before fill does anything, since fill returns early while no texture exists.
 */
#include "render/sound_texture.h"

#include "render/sound_analysis.h"
#include "render/texture_loading.h"
#include "shader/channel_table.h"

struct SoundTextureState {
    GLuint texture;
    SoundRing ring;
    SoundAnalysis analysis;
    // Samples came since the last silence; the texture then needs filling.
    bool heard;
    // True while the texture holds the silent image, so a silent fill uploads only on the first
    // frame after sound stops.
    bool texture_silent;
};

static SoundTextureState SoundChannel;

void push_sound_samples(const float* interleaved, int frames, int channels, int rate) {
    // Empty pushes leave heard unset, so they cannot wake the analysis.
    if (frames <= 0 || channels <= 0) return;
    push_to_sound_ring(&SoundChannel.ring, interleaved, frames, channels, rate);
    SoundChannel.heard = true;
}

void silence_sound() {
    // Called every frame no set listens: nothing heard, nothing to forget.
    if (!SoundChannel.heard) return;
    clear_sound_ring(&SoundChannel.ring);
    clear_sound_analysis(&SoundChannel.analysis);
    SoundChannel.heard = false;
}

static void upload(const unsigned char image[kSoundImageBytes]) {
    glTextureSubImage2D(SoundChannel.texture, 0, 0, 0, kSoundImageWidth, kSoundImageHeight, GL_RED, GL_UNSIGNED_BYTE,
                        image);
}

static void upload_silence() {
    unsigned char image[kSoundImageBytes];
    silent_sound_image(image);
    upload(image);
    SoundChannel.texture_silent = true;
}

void create_sound_texture() {
    glCreateTextures(GL_TEXTURE_2D, 1, &SoundChannel.texture);
    glTextureStorage2D(SoundChannel.texture, 1, GL_R8, kSoundImageWidth, kSoundImageHeight);
    set_texture_sampling(SoundChannel.texture, GL_LINEAR, GL_CLAMP_TO_EDGE);
    // Rows of 512 single bytes: the default 4-byte alignment fits them.
    silence_sound();
    upload_silence();
    ChannelTable[kSoundEntry] = ChannelTableEntry{"Sound", SoundChannel.texture};
}

void destroy_sound_texture() {
    if (SoundChannel.texture) glDeleteTextures(1, &SoundChannel.texture);
    SoundChannel.texture = 0;
    silence_sound();
}

GLuint sound_texture() { return SoundChannel.texture; }

void fill_sound_texture() {
    if (!SoundChannel.texture) return;
    if (!SoundChannel.heard) {
        if (!SoundChannel.texture_silent) upload_silence();
        return;
    }
    unsigned char image[kSoundImageBytes];
    // The analysis state carries across frames and is cleared only by silence_sound.
    analyse_sound(&SoundChannel.analysis, SoundChannel.ring, image);
    upload(image);
    SoundChannel.texture_silent = false;
}
