// A set's programs drawn once where the set compiled, with stand-ins for
// the targets its install makes anew: what each pass will draw into and
// what each channel will read is described from the set it goes to, and
// the draws change nothing that set then shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/first_draws.h"
#include "render/frame_rendering.h"
#include "render/pass_set_install.h"
#include "render/render_resources.h"
#include "tests/support/fake_platform.h"
#include "tests/support/gl_test.h"
#include "tests/support/recording_log.h"
#include "tests/support/temp_folder.h"

// Width and height differ, so a width and height taken the wrong way round fail the checks below.
static const int kWidth = 19;
static const int kHeight = 23;

// Main reads a buffer the set draws, one it does not, the cube nobody
// draws and an image; BufferA reads nothing named.
static const char kMain[] =
    "#pragma iChannel0 BufferA\n"
    "#pragma iChannel1 BufferB\n"
    "#pragma iChannel2 CubeA\n"
    "#pragma iChannel3 organic1.jpg\n"
    "void mainImage(out vec4 o, in vec2 p) {\n"
    "    o = texelFetch(iChannel0, ivec2(p), 0) * 0.5 + texture(iChannel1, p) + texture(iChannel2, vec3(1, 0, 0))\n"
    "        + texture(iChannel3, p / 64.0) * 0.25;\n"
    "}\n";
// Its blue grows with iFrame. A first draw that moved the frame on, or left a picture in the
// buffer, would change what Main shows.
static const char kBufferA[] =
    "void mainImage(out vec4 o, in vec2 p) { o = vec4(p / iResolution.xy, 0.5 + 0.1 * float(iFrame), 1.0); }\n";

class FirstDraws : public GlTest {
  protected:
    void SetUp() override {
        set_fake_time_milliseconds(5000);
        set_fake_counter(1000, 1000);
        set_fake_cursor(0.0, 0.0);
        create_render_resources();
        create_playing_set(&set, kWidth, kHeight, kFullRenderScale);
        path = folder.write("set.glsl", kMain);
        folder.write("set.a.glsl", kBufferA);
    }

    void TearDown() override {
        destroy_playing_set(&set);
        destroy_render_resources();
    }

    // Frame n at n/60 seconds. Both sets get the very same inputs for each frame.
    static FrameInputs inputs_of(int frame) {
        FrameInputs inputs = {};
        inputs.timing.frame = frame;
        inputs.timing.time = frame / 60.0;
        return inputs;
    }

    // All 19 × 23 texels of the Main target as RGBA bytes: 1,748 bytes.
    static std::vector<unsigned char> picture_of(const PlayingSet& played) {
        std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        glGetTextureImage(played.main_target.colour_texture, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          static_cast<GLsizei>(pixels.size()), pixels.data());
        return pixels;
    }

    PlayingSet set;
    std::string path;
    TempFolder folder{"lumenfold-first-draws"};
    RecordingLog log;
};

TEST_F(FirstDraws, WhereEachPassWillDrawAndWhatEachChannelWillReadComeFromTheSetItGoesTo) {
    PendingInstall install;
    // The draw shape is taken from the set as it is now: full scale, 19 × 23.
    prepare_install(&install, set, path.c_str());
    const PassDrawShape& shape = install.prepared.draw_shape;
    EXPECT_EQ(shape.width, kWidth);
    EXPECT_EQ(shape.height, kHeight);
    EXPECT_TRUE(shape.main_into_window) << "at full scale at its window's corner";
    EXPECT_EQ(shape.channels[0], DrawnChannel::Buffer) << "BufferA, which the set draws";
    EXPECT_EQ(shape.channels[1], DrawnChannel::UndrawnBuffer) << "BufferB keeps a texel";
    EXPECT_EQ(shape.channels[2], DrawnChannel::Cube);
    EXPECT_EQ(shape.cube_size, 1) << "no pass draws the cube";
    EXPECT_EQ(shape.channels[3], DrawnChannel::AsNamed) << "an image is read as it is";
    EXPECT_EQ(shape.channels[kChannelsPerPass * kBufferAPass], DrawnChannel::AsNamed) << "a channel nothing names";
    // The prepared set is freed before install is prepared again at the new scale.
    discard_prepared_pass_set(&install.prepared);

    set_render_scale(&set, 50);
    prepare_install(&install, set, path.c_str());
    EXPECT_FALSE(install.prepared.draw_shape.main_into_window) << "a scaled picture has a target of its own";
    // A scaled set draws at the size its scale gives it, not the window's size.
    EXPECT_EQ(install.prepared.draw_shape.width, render_width(set));
    EXPECT_EQ(install.prepared.draw_shape.height, render_height(set));
    discard_prepared_pass_set(&install.prepared);
}

TEST_F(FirstDraws, DrawingEachPassOnceBeforeTheInstallChangesNothingTheSetShows) {
    PlayingSet plain;
    // The same text, installed the usual way with no first draws, gives the picture to compare
    // with.
    create_playing_set(&plain, kWidth, kHeight, kFullRenderScale);
    for (PlayingSet* played : {&set, &plain}) set_main_offscreen(played, true);
    ASSERT_TRUE(install_pass_set(&plain, path.c_str()));

    PendingInstall install;
    prepare_install(&install, set, path.c_str());
    compile_prepared_pass_set(&install.prepared);
    // Here on the loop's own context: what it leaves bound must not matter.
    draw_each_pass_once(install.prepared);
    // Only Main must build here, unlike the fixtures that ask for every pass.
    ASSERT_TRUE(finish_install(&set, &install, path.c_str(), InstallRule::MainMustBuild));
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(render_frame_with(&plain, inputs_of(frame)));
        ASSERT_TRUE(render_frame_with(&set, inputs_of(frame)));
        // Equal bytes on both frames show that the first draws left nothing in BufferA or in the
        // frame count.
        EXPECT_EQ(picture_of(set), picture_of(plain)) << "frame " << frame;
    }
    EXPECT_EQ(log.count_prefix("GL:"), 0) << log.joined();
    // TearDown frees only the fixture's set, so the second set is freed here.
    destroy_playing_set(&plain);
}
