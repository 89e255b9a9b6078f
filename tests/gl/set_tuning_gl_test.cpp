// A set's own settings on a real context: a value changed in its section
// reaches the running programs at the next frame without a new program,
// the pace of its time changes without a jump, and a still cursor reads 0.
// BufferA writes what it sees into RGBA32F texels, read back exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/file_access.h"
#include "player/set_tuning.h"
#include "player/settings_store.h"
#include "render/frame_rendering.h"
#include "render/pass_set_install.h"
#include "render/render_resources.h"
#include "tests/support/fake_platform.h"
#include "tests/support/gl_test.h"
#include "tests/support/recording_log.h"
#include "tests/support/temp_folder.h"

// Main only gives opaque black, so every value the tests look for comes from the buffer pass and
// its probe text.
static const char kPlainMain[] = "void mainImage(out vec4 o, in vec2 p) { o = vec4(0.0, 0.0, 0.0, 1.0); }\n";

// Texel 0: the colour setting and the bool; texel 1: iTime and iTimeDelta;
// texel 2: iMouse.
static const char kProbe[] =
    "#pragma parameter color tint 1.0 0.5 0.25 \"Tint\"\n"
    "#pragma parameter bool glow on\n"
    "void mainImage(out vec4 o, in vec2 p) {\n"
    "    int x = int(p.x);\n"
    "    o = vec4(0.0);\n"
    "    if (x == 0) o = vec4(tint, glow ? 1.0 : 0.0);\n"
    "    if (x == 1) o = vec4(iTime, iTimeDelta, 0.0, 0.0);\n"
    "    if (x == 2) o = iMouse;\n"
    "}\n";

// Stands in for the settings store: read_saved hands out a copy of it and write_saved replaces it.
// SetUp clears it, so each test starts with nothing saved.
static std::string saved_text;

// Returns a strdup copy, never the string itself, and always reports Text, so the store reads back
// whatever the last write left.
static SettingsRead read_saved(char** text, void*) {
    *text = strdup(saved_text.c_str());
    return SettingsRead::Text;
}

// Keeps the whole text the store writes, with no file behind it, and returns 0 each time.
static uint32_t write_saved(const char* text, void*) {
    saved_text = text;
    return 0;
}

// One RGBA32F texel as glGetTextureImage returns it, channels in order.
struct Texel {
    float r, g, b, a;
};

class SetTuningOnGl : public GlTest {
  protected:
    // Order matters here: the settings storage, counter and cursor are set before the set is
    // created and installed, so install and the AfterInstall tuning already read them. The counter
    // starts at 1000 ticks at 1000 per second, so the set starts its clock at 1 s. Both texts are
    // written before install, and the log is cleared last so each test sees only what its own
    // saves and frames write.
    void SetUp() override {
        saved_text.clear();
        use_settings_storage(SettingsStorage{read_saved, write_saved, nullptr});
        set_fake_counter(counter, 1000);
        set_fake_cursor(0.0, 0.0);
        create_render_resources();
        create_playing_set(&set, 4, 4, 100);
        set_main_offscreen(&set, true);
        path = folder.write("set.glsl", kPlainMain);
        folder.write("set.a.glsl", kProbe);
        ASSERT_TRUE(install_pass_set(&set, path.c_str()));
        tune_playing_set(&set, path.c_str(), Tuning::AfterInstall);
        log.lines.clear();
    }

    // Teardown runs in the reverse order of SetUp. An empty SettingsStorage detaches the callbacks
    // that point at saved_text.
    void TearDown() override {
        destroy_playing_set(&set);
        destroy_render_resources();
        use_settings_storage(SettingsStorage{});
    }

    // At a frequency of 1000, ticks are milliseconds. frame_at(2000) is therefore one second after
    // the set's start at 1000.
    void frame_at(int64_t milliseconds) {
        counter = milliseconds;
        set_fake_counter(counter, 1000);
        render_frame(&set);
    }

    // Reads back the whole 4×4 image, 64 floats or 256 bytes, and returns texel x of the first row
    // at float offset x*4. In the probe, int(p.x) gives the same x for that column.
    Texel texel(int x) const {
        std::vector<float> pixels(4 * 4 * 4);
        glGetTextureImage(set.targets[0].colour_texture, 0, GL_RGBA, GL_FLOAT,
                          static_cast<GLsizei>(pixels.size() * sizeof(float)), pixels.data());
        const float* at = &pixels[static_cast<size_t>(x) * 4];
        return Texel{at[0], at[1], at[2], at[3]};
    }

    // Each change is followed by an AfterChange tune, so the running set holds the new value
    // before the next frame_at renders.
    void save(const char* name, const char* text) {
        ASSERT_TRUE(change_set_setting(path.c_str(), set.parameters, name, text)) << name;
        tune_playing_set(&set, path.c_str(), Tuning::AfterChange);
    }

    PlayingSet set;
    std::string path;
    int64_t counter = 1000;
    TempFolder folder{"lumenfold-tuning"};
    RecordingLog log;
};

TEST_F(SetTuningOnGl, ADefaultThenAChangedValueShowAtTheNextFrameWithTheSameProgram) {
    frame_at(1020);
    Texel seen = texel(0);
    EXPECT_FLOAT_EQ(seen.r, 1.0f);
    EXPECT_FLOAT_EQ(seen.g, 0.5f);
    EXPECT_FLOAT_EQ(seen.b, 0.25f);
    EXPECT_FLOAT_EQ(seen.a, 1.0f) << "glow is on by default";
    // The program and frame count are kept so the test can show that the change arrives without a
    // rebuild or a restart.
    const GLuint program = set.programs[kBufferAPass];
    const int frames = set.clock.frame;

    // After "0 1 0" and "off", texel 0 must read r 0, g 1 and a 0.
    save("tint", "0 1 0");
    save("glow", "off");
    frame_at(1040);
    seen = texel(0);
    EXPECT_FLOAT_EQ(seen.r, 0.0f);
    EXPECT_FLOAT_EQ(seen.g, 1.0f);
    EXPECT_FLOAT_EQ(seen.a, 0.0f);
    EXPECT_EQ(set.programs[kBufferAPass], program) << "no new program";
    // Exactly one frame, the one at 1040, has been rendered since the frame count was kept.
    EXPECT_EQ(set.clock.frame, frames + 1) << "nothing started afresh";
    // full_path_of returns a heap string, freed below; the log lines name the set by this full
    // path.
    char* full = full_path_of(path.c_str());
    EXPECT_TRUE(log.has_prefix(std::string("parameter: ") + full + ": tint = 0 1 0")) << log.joined();
    EXPECT_TRUE(log.has_prefix(std::string("parameter: ") + full + ": glow = off")) << log.joined();
    free(full);
    // find_prefix gives -1 when no log line starts with the build heading.
    EXPECT_EQ(log.find_prefix("---------- build shader part"), -1) << "no build";

    // The next install of the set plays its saved values from the start.
    ASSERT_TRUE(install_pass_set(&set, path.c_str()));
    // The install and tuning run again, and g = 1 shows that the saved "0 1 0" outlives the
    // install.
    tune_playing_set(&set, path.c_str(), Tuning::AfterInstall);
    frame_at(1060);
    EXPECT_FLOAT_EQ(texel(0).g, 1.0f);
}

TEST_F(SetTuningOnGl, ThePaceOfTimeChangesWithoutAJumpAndZeroStandsStill) {
    // Traced: the counter goes from 1000 to 2000 ticks, so iTime = 1.0 s. With a scale of 2, 500
    // ms adds 1.0, giving 2.0, and iTimeDelta is 0.5 × 2 = 1.0. With a scale of 0, the 1.5 s up to
    // 4000 adds nothing. With a scale of 1, 100 ms gives 2.1, checked within 1e-5 for float
    // rounding.
    frame_at(2000);
    EXPECT_FLOAT_EQ(texel(1).r, 1.0f);
    save("time_scale", "2");
    frame_at(2500);
    Texel seen = texel(1);
    EXPECT_FLOAT_EQ(seen.r, 2.0f) << "1 s, then half a second at twice the pace";
    EXPECT_FLOAT_EQ(seen.g, 1.0f) << "iTimeDelta at the pace too";
    save("time_scale", "0");
    frame_at(4000);
    EXPECT_FLOAT_EQ(texel(1).r, 2.0f) << "a still picture's time stands";
    save("time_scale", "1");
    frame_at(4100);
    EXPECT_NEAR(texel(1).r, 2.1f, 1e-5f);
}

TEST_F(SetTuningOnGl, AStillMouseReadsZeroWhereTheCursorIs) {
    // With the cursor at (3, 1) in a 4-pixel-high picture, y is counted from the bottom: 4 − 1 =
    // 3.
    set_fake_cursor(3.0, 1.0);
    frame_at(1020);
    const Texel following = texel(2);
    EXPECT_FLOAT_EQ(following.r, 3.0f);
    EXPECT_FLOAT_EQ(following.g, 3.0f) << "from the bottom of a 4-pixel picture";
    // After "still", all four iMouse components must read 0 even though the cursor has not moved.
    save("mouse", "still");
    frame_at(1040);
    const Texel still = texel(2);
    EXPECT_FLOAT_EQ(still.r, 0.0f);
    EXPECT_FLOAT_EQ(still.g, 0.0f);
    EXPECT_FLOAT_EQ(still.b, 0.0f);
    EXPECT_FLOAT_EQ(still.a, 0.0f);
}
