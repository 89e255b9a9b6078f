// The Library's preview: the selected set built beside the picture into a
// set of its own, drawn at the pane's size with its saved settings, tuned
// without a build, and freed with everything it held.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <string>

#include "library/library_preview.h"
#include "player/settings_store.h"
#include "render/render_resources.h"
#include "tests/support/fake_platform.h"
#include "tests/support/gl_test.h"
#include "tests/support/recording_log.h"
#include "tests/support/temp_folder.h"

namespace {

// The settings storage's whole text: read_text hands it out and write_text replaces it. SetUp
// empties it, so each test starts with nothing saved.
std::string settings_text;

SettingsRead read_text(char** text, void*) {
    *text = strdup(settings_text.c_str());
    return SettingsRead::Text;
}

uint32_t write_text(const char* text, void*) {
    settings_text = text;
    return 0;
}

// Declares a colour parameter tint that defaults to 1 0 0, so the set draws red unless a saved
// value says otherwise.
const char kTinted[] =
    "#pragma parameter color tint 1 0 0 \"Tint\"\n"
    "void mainImage(out vec4 o, in vec2 p) { o = vec4(tint, 1.0); }\n";

class LibraryPreviewTest : public GlTest {
  protected:
    void SetUp() override {
        set_fake_time_milliseconds(5000);
        set_fake_counter(1000, 1000);
        settings_text.clear();
        use_settings_storage(SettingsStorage{read_text, write_text, nullptr});
        create_render_resources();
        preview = LibraryPreview{};
        preview.width = 16;
        preview.height = 8;
        // A 16 × 8 pane that is shown, so frames fall due.
        preview.shown = true;
    }

    void TearDown() override {
        // The preview is closed first, and only then are the set builds stopped.
        close_preview(&preview);
        stop_set_builds(10000);
        destroy_render_resources();
        use_settings_storage(SettingsStorage{});
    }

    // Follows until the chosen set's build has ended, as the loop would.
    void follow_until_built() {
        follow_preview(&preview);
        // Up to 100 turns, each finishing the builds that are done and following again. A build
        // that never ends leaves building true for the test to see.
        for (int turn = 0; turn < 100 && preview.building; ++turn) {
            finish_set_builds();
            follow_preview(&preview);
        }
        // One more follow, after the last build has ended.
        follow_preview(&preview);
    }

    // The colour the preview draws at the pane's centre, "r,g,b".
    std::string drawn() {
        // Draws at 10,000 ms; the frame-due checks below count from this time.
        EXPECT_TRUE(draw_preview_frame(&preview, 10000.0));
        unsigned char pixel[4] = {};
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // (8, 4) is the centre of the 16 × 8 pane, read from the default framebuffer the preview
        // draws into.
        glReadPixels(8, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," + std::to_string(pixel[2]);
    }

    TempFolder folder{"lumenfold-preview"};
    RecordingLog log;
    LibraryPreview preview = {};
};

}  // namespace

TEST_F(LibraryPreviewTest, TheChosenSetPlaysWithItsSavedValuesAndAChangeNeedsNoBuild) {
    const std::string tinted = folder.write("tinted.glsl", kTinted);
    ParameterList declared = {};
    ASSERT_TRUE(read_declared_parameters(tinted.c_str(), &declared));
    // Saved as green before the set is chosen, so the very first build already draws with this
    // value.
    ASSERT_TRUE(change_set_setting(tinted.c_str(), declared, "tint", "0 1 0"));
    choose_preview_set(&preview, true, tinted.c_str());
    follow_until_built();
    ASSERT_TRUE(preview.built);
    EXPECT_EQ(render_width(preview.set), 16);
    EXPECT_EQ(drawn(), "0,255,0") << "its saved value, not the default";

    const int builds = log.count_prefix("load shader:");
    ASSERT_TRUE(change_set_setting(tinted.c_str(), declared, "tint", "0 0 1"));
    follow_preview(&preview);
    EXPECT_EQ(drawn(), "0,0,255");
    // No new "load shader:" line appears, so the change of value was applied without a build.
    EXPECT_EQ(log.count_prefix("load shader:"), builds) << log.joined();

    // The next frame falls due one frame period, 1000 / kPreviewFramesPerSecond ms, after the draw
    // at 10,000.
    EXPECT_TRUE(preview_frame_due(preview, 10000.0 + 1000.0 / kPreviewFramesPerSecond));
    EXPECT_FALSE(preview_frame_due(preview, 10001.0)) << "at most its own rate";
    preview.shown = false;
    // A hidden pane has no frame due, and -1 says so.
    EXPECT_EQ(ms_until_preview_frame(preview, 20000.0), -1) << "nothing drawn while hidden";
}

TEST_F(LibraryPreviewTest, AnotherSetReplacesItASetThatDoesNotBuildShowsNothingAndASaveBuildsAgain) {
    const std::string tinted = folder.write("tinted.glsl", kTinted);
    choose_preview_set(&preview, true, tinted.c_str());
    follow_until_built();
    EXPECT_EQ(drawn(), "255,0,0");

    const std::string broken = folder.write("broken.glsl", "void mainImage(out vec4 o, in vec2 p) { o = nothing; }\n");
    choose_preview_set(&preview, true, broken.c_str());
    follow_until_built();
    EXPECT_FALSE(preview.built);
    EXPECT_EQ(drawn(), "0,0,0") << "not the set chosen before";
    follow_preview(&preview);
    EXPECT_FALSE(preview.building) << "a set that did not build is not built again unchanged";

    // Saved so that it builds: built again, once the look for saves comes.
    folder.write("broken.glsl", "void mainImage(out vec4 o, in vec2 p) { o = vec4(1.0, 1.0, 0.0, 1.0); }\n");
    // The clock goes 4 seconds past SetUp's 5,000 ms.
    set_fake_time_milliseconds(9000);
    follow_until_built();
    EXPECT_TRUE(preview.built);
    EXPECT_EQ(drawn(), "255,255,0");

    close_preview(&preview);
    // Closing frees the preview's own set, so set_made is false again.
    EXPECT_FALSE(preview.set_made);
}
