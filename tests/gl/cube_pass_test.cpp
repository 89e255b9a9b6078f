// CubeA on a real context: its faces are read back whole and compared with
// the directions GL's cubemap lookups use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/builtin_cubemaps.h"
#include "render/frame_rendering.h"
#include "render/pass_bands.h"
#include "render/pass_set_install.h"
#include "render/render_resources.h"
#include "tests/support/fake_platform.h"
#include "tests/support/gl_test.h"
#include "tests/support/recording_log.h"
#include "tests/support/temp_folder.h"

// Its direction in rgb, and in alpha one more than its last frame there.
static const char kCubeCounter[] =
    "#pragma iChannel0 CubeA\n"
    "void mainCubemap(out vec4 o, in vec2 p, in vec3 ro, in vec3 rd) {\n"
    "    o = vec4(rd + ro, texture(iChannel0, rd).a + 1.0);\n"
    "}\n";
// Drawn before the cube: its last frame's count, and its resolution.
static const char kBufferProbe[] =
    "#pragma iChannel2 CubeA\n"
    "void mainImage(out vec4 o, in vec2 p) {\n"
    "    o = vec4(texture(iChannel2, vec3(0.0, 0.0, -1.0)).a, iChannelResolution[2]);\n"
    "}\n";
// Drawn after it: this frame's count, a tenth of it.
static const char kMainProbe[] =
    "#pragma iChannel1 CubeA\n"
    "void mainImage(out vec4 o, in vec2 p) { o = vec4(texture(iChannel1, vec3(0.0, 1.0, 0.0)).a / 10.0); }\n";

// Always answers false, whatever user data it is given, so the loop is told not to give way at any
// look between bands.
static bool never_give_way(void*) { return false; }

// Each test gets a 16 × 8 playing set whose Main draws offscreen, so its targets can be read back.
class CubePass : public GlTest {
  protected:
    void SetUp() override {
        set_fake_time_milliseconds(5000);
        set_fake_counter(1000, 1000);
        create_render_resources();
        create_playing_set(&set, 16, 8, kFullRenderScale);
        set_main_offscreen(&set, true);
    }

    void TearDown() override {
        // Clears the band hook and the counter step, so a test that fails midway leaves neither of
        // them behind for the next test.
        look_between_bands(nullptr, nullptr);
        set_fake_counter_step(0);
        destroy_playing_set(&set);
        destroy_render_resources();
    }

    // Main's text is written as set.glsl, BufferA's as set.a.glsl and CubeA's as set.cube.glsl
    // beside it, and every pass must build.
    void install(const char* main_text, const char* a_text, const char* cube_text) {
        const std::string path = folder.write("set.glsl", main_text);
        if (a_text) folder.write("set.a.glsl", a_text);
        if (cube_text) folder.write("set.cube.glsl", cube_text);
        ASSERT_TRUE(install_pass_set(&set, path.c_str(), InstallRule::EveryPassMustBuild)) << log.joined();
    }

    void frame() {
        // Moves the fake counter 20 steps on before each frame, so time passes between frames.
        counter += 20;
        set_fake_counter(counter, 1000);
        render_frame(&set);
    }

    std::vector<float> cube_texels() const {
        const int size = set.cube_target.size;
        // Holds every face whole, with four floats a texel. The layout is face, then row, then
        // column. At size 256 this is 256 × 256 × 6 × 4 = 1,572,864 floats.
        std::vector<float> texels(static_cast<size_t>(size) * size * 6 * 4);
        glGetTextureImage(set.cube_target.colour_texture, 0, GL_RGBA, GL_FLOAT,
                          static_cast<GLsizei>(texels.size() * sizeof(float)), texels.data());
        return texels;
    }

    PlayingSet set;
    int64_t counter = 1000;
    TempFolder folder{"lumenfold-cube"};
    RecordingLog log;
};

TEST_F(CubePass, DrawsItsSixFacesAlongGlsDirectionsAndReadsItsPreviousFrame) {
    // 25 % makes the faces the built-in cubemaps' size, whose directions
    // cubemap_texel_direction gives.
    set_render_scale(&set, 25);
    install(kMainProbe, kBufferProbe, kCubeCounter);
    EXPECT_TRUE(log.has_prefix("---------- build shader part:CubeA"));
    EXPECT_NE(set.cube_scratch.colour_texture, 0u) << "it samples itself";
    look_between_bands(never_give_way, nullptr);
    // Every look at the clock finds it 50 ms on, as a dear pass would.
    set_fake_counter_step(50);
    frame();
    set_fake_counter_step(0);
    // With every look at the clock finding a pass dear, each of the six faces is cut into bands of
    // a block of rows.
    EXPECT_EQ(set.band_counts[kCubeAPass], kCubeFaceCount * bands_of(set.cube_target.size, kBandBlockRows))
        << "unmeasured, its first band was measured dear: every face in bands of a block";
    // With the hook and the step gone, the next two frames draw without being cut into bands.
    look_between_bands(nullptr, nullptr);
    frame();
    frame();

    ASSERT_EQ(set.cube_target.size, kBuiltinCubemapFaceSize);
    const std::vector<float> texels = cube_texels();
    const int size = set.cube_target.size;
    // The centre and two places near opposite edges. The face must be wider than 250 texels for
    // these to fall inside it.
    const int places[3][2] = {{size / 2, size / 2}, {3, 200}, {250, 17}};
    for (int face = 0; face < kCubeFaceCount; ++face) {
        for (const int* at : places) {
            float direction[3];
            cubemap_texel_direction(face, at[0], at[1], direction);
            // The shader writes rd + ro, which is compared with the unit direction, so the
            // expected value is the direction divided by its length.
            const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                           direction[2] * direction[2]);
            // Face, then row, then column. For face 1 at (3,200) with size 256, the index is ((256
            // + 200) × 256 + 3) × 4 = 466,956.
            const float* texel = &texels[((static_cast<size_t>(face) * size + at[1]) * size + at[0]) * 4];
            for (int component = 0; component < 3; ++component) {
                EXPECT_NEAR(texel[component], direction[component] / length, 1e-5f)
                    << "face " << face << " texel " << at[0] << "," << at[1];
            }
            // Each frame adds one to the alpha it read from the frame before, starting from zero:
            // 1, 2, then 3.
            EXPECT_EQ(texel[3], 3.0f) << "three frames counted, each on the last";
        }
    }
    float buffer_texel[4] = {};
    glGetTextureSubImage(set.targets[0].colour_texture, 0, 0, 0, 0, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof buffer_texel,
                         buffer_texel);
    // BufferA draws before the cube, so on the third frame it reads the count of 2 left by the
    // second frame.
    EXPECT_EQ(buffer_texel[0], 2.0f) << "BufferA reads the cube of the frame before";
    // The probe's yzw hold iChannelResolution[2]: the face is 256 wide and 256 high, with a depth
    // of 1.
    EXPECT_EQ(buffer_texel[1], 256.0f) << "iChannelResolution";
    EXPECT_EQ(buffer_texel[2], 256.0f);
    EXPECT_EQ(buffer_texel[3], 1.0f);
    unsigned char main_texel[4] = {};
    glGetTextureSubImage(set.main_target.colour_texture, 0, 0, 0, 0, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                         sizeof main_texel, main_texel);
    // Main reads this frame's count of 3, a tenth of it: 0.3 × 255 = 76.5, which gives 77.
    EXPECT_NEAR(main_texel[0], 77, 1) << "Main reads this frame's";
    collect_pass_timings(&set.timings);
    EXPECT_EQ(set.timings.passes[kCubeAPass].count, 3) << "timed as a pass";
    // No GL debug message was logged at any point in the run.
    EXPECT_EQ(log.find_prefix("GL:"), -1) << log.joined();
}

TEST_F(CubePass, FacesFollowTheRenderScaleKeepingTheirPictureAndTakeStorageOnlyWhenDrawn) {
    install(kMainProbe, nullptr, kCubeCounter);
    // Six faces of 1024 × 1024 texels, at 16 bytes a texel: 100,663,296 bytes.
    const uint64_t cube_bytes = 6ull * 1024 * 1024 * 16;
    EXPECT_EQ(set.cube_target.size, kCubeFaceSize);
    // Two cubes, Main's 16 × 8 texels at 4 bytes each, and 4 × 16 bytes for the buffers.
    EXPECT_EQ(render_target_bytes(set), 2 * cube_bytes + 16ull * 8 * 4 + 4 * 16) << "cube, scratch cube, Main, buffers";
    frame();
    frame();
    // Halving the scale halves the faces but carries their picture over, so the count goes on from
    // 2 to 3.
    rescale_keeping_pictures(&set, 50);
    frame();
    EXPECT_EQ(set.cube_target.size, kCubeFaceSize / 2);
    EXPECT_EQ(cube_texels()[3], 3.0f) << "the count went on at the new size";

    // A set with no cube pass, installed over the one that had it.
    ASSERT_TRUE(install_pass_set(&set, folder.write("plain.glsl", kMainProbe).c_str()));
    EXPECT_EQ(set.cube_target.size, 1) << "named but not drawn: a texel a face";
    frame();
    EXPECT_EQ(cube_texels()[3], 0.0f) << "cleared by the install, and read as zeros";
}

// A cube pass whose text ends with macros on its own entry point's words.
TEST_F(CubePass, MacrosAfterMainCubemapDoNotReachThePlayersEntryPoint) {
    set_render_scale(&set, 25);
    // The macros come after the author's mainCubemap. If they reached the player's own entry
    // point, alpha would be 1.0 and not 0.5.
    install(kMainProbe, nullptr,
            "void mainCubemap(out vec4 o, in vec2 p, in vec3 ro, in vec3 rd) { o = vec4(rd + ro, 0.5); }\n"
            "#define mainCubemap(o, p, ro, rd) o = vec4(1.0)\n"
            "#define main cube_entry\n#define FragColor colour\n#define rayDir ro\n");
    frame();
    ASSERT_EQ(set.cube_target.size, kBuiltinCubemapFaceSize);
    const std::vector<float> texels = cube_texels();
    EXPECT_EQ(texels[3], 0.5f) << "drawn by the author's mainCubemap";
    // The first texel of face 0 lies in a corner of the face, where each component of the unit
    // direction is near 1/√3 in size.
    EXPECT_NEAR(texels[0], 1.0f / std::sqrt(3.0f), 0.01f) << "along the texel's direction";
}
