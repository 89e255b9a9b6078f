// The screensaver's sets: nothing compiles while the plan is made, every
// monitor then plays what the screensaver's choice gives it, built beside
// the picture; a set that does not build leaves the built-in one there, and
// a folder is a playlist of each monitor's own.
#include <gtest/gtest.h>

#include <string>

#include "player/monitor_choices.h"
#include "player/monitor_playlists.h"
#include "player/monitor_sets.h"
#include "player/set_builds.h"
#include "render/render_resources.h"
#include "screensaver/screensaver_plan.h"
#include "screensaver/screensaver_sets.h"
#include "tests/support/fake_platform.h"
#include "tests/support/gl_test.h"
#include "tests/support/recording_log.h"
#include "tests/support/temp_folder.h"

// A 32 × 32 primary and a 32 × 32 monitor left of and 16 px above it.
static const MonitorRect kTwoMonitors[] = {{0, 0, 32, 32, true}, {-32, -16, 32, 32, false}};
// A 64 × 64 rectangle marked not primary, given to the plan as its last argument; its size matches
// the 64 × 64 player sets that SetUp makes.
static const MonitorRect kNoMonitor = {0, 0, 64, 64, false};
// Indexed by monitor number in kTwoMonitors, so "left-panel" names index 1, the monitor the first
// test remembers a choice for.
static const char* const kIdentities[] = {"primary-panel", "left-panel"};

// Returns a mainImage that fills every pixel with one colour; "1.0, 0.0, 0.0" gives a pixel that
// colour_at reads as 'r'.
static std::string colour_set(const char* rgb) {
    return std::string("void mainImage(out vec4 o, in vec2 p) { o = vec4(") + rgb + ", 1.0); }\n";
}

class ScreensaverSets : public GlTest {
  protected:
    void SetUp() override {
        set_fake_time_milliseconds(5000);
        set_fake_counter(1000, 1000);
        red = folder.write("red.glsl", colour_set("1.0, 0.0, 0.0"));
        green = folder.write("green.glsl", colour_set("0.0, 1.0, 0.0"));
        create_render_resources();
        resize_player_sets(64, 64);
        create_player_sets();
    }

    void TearDown() override {
        // Pending builds are finished before the playlists stop and the sets are destroyed, and
        // the monitor choices a test remembered are forgotten last.
        finish_set_builds();
        stop_playlists();
        destroy_player_sets();
        destroy_render_resources();
        forget_monitor_choices();
    }

    void arrange(MonitorLayout layout, const ScreensaverChoice& choice) {
        const PicturePlan plan = plan_screensaver_pictures(layout, kTwoMonitors, 2, kNoMonitor);
        // Holds one identity per picture, so the plan's picture_count must not exceed
        // kMostMonitors.
        const char* identities[kMostMonitors];
        for (int picture = 0; picture < plan.picture_count; ++picture) {
            const int monitor = plan.monitor_of_picture[picture];
            // A picture whose monitor is negative gets an empty identity instead of indexing
            // kIdentities.
            identities[picture] = monitor >= 0 ? kIdentities[monitor] : "";
        }
        arrange_screensaver_sets(plan, identities, choice);
    }

    // Without a build thread every compile is done when it is asked for;
    // the sets get them between frames.
    static void between_frames() {
        // At most four rounds, stopping early once nothing is pending, so a build that queues
        // another cannot keep the loop going.
        for (int round = 0; round < 4 && set_builds_pending(); ++round) finish_set_builds();
    }

    // Reads one pixel of the bound framebuffer with loose thresholds: (255, 0, 0) gives 'r', the
    // black clear colour gives '-'.
    static char colour_at(int x, int y) {
        unsigned char pixel[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        if (pixel[0] > 200 && pixel[1] < 50) return 'r';
        if (pixel[1] > 200 && pixel[0] < 50) return 'g';
        return '-';
    }

    static void draw() {
        // Clearing framebuffer 0 first means only what the sets draw shows; binding it again
        // afterwards makes colour_at read that same framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_player_sets();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    TempFolder folder{"lumenfold-saver-sets"};
    RecordingLog log;
    std::string red;
    std::string green;
};

TEST_F(ScreensaverSets, EveryMonitorPlaysTheWallpapersOwnSetBuiltBesideThePicture) {
    // The left monitor remembers green while the wallpaper's set is red, so the two monitors must
    // end up showing different colours.
    remember_monitor_choice("left-panel", green.c_str());
    ScreensaverChoice choice = {ScreensaverSource::Wallpaper, nullptr, const_cast<char*>(red.c_str()), nullptr};
    arrange(MonitorLayout::Each, choice);
    ASSERT_EQ(player_set_count(), 2);
    EXPECT_FALSE(every_screensaver_set_plays()) << "the plan installs nothing itself";
    // Program 0 means nothing is compiled yet, and the sets are not playing until between_frames
    // runs the queued builds.
    EXPECT_EQ(player_set(0).programs[kMainPass], 0u);
    EXPECT_TRUE(set_builds_pending());
    between_frames();
    EXPECT_TRUE(every_screensaver_set_plays());
    draw();
    // The test expects (40, 8) to lie in the primary's part of the picture and (8, 40) in the left
    // monitor's.
    EXPECT_EQ(colour_at(40, 8), 'r') << "the primary plays what every monitor plays";
    EXPECT_EQ(colour_at(8, 40), 'g') << "the left monitor its own choice";

    // A plan again (a display change) builds nothing for the sets it keeps.
    const GLuint primary_program = player_set(0).programs[kMainPass];
    // The same layout and choice again; the sets must keep their program objects and queue no
    // build.
    arrange(MonitorLayout::Each, choice);
    EXPECT_FALSE(set_builds_pending());
    EXPECT_EQ(player_set(0).programs[kMainPass], primary_program);
    // find_prefix gives -1 when no logged line starts with "GL:".
    EXPECT_EQ(log.find_prefix("GL:"), -1) << log.joined();
}

TEST_F(ScreensaverSets, ASetThatDoesNotBuildLeavesTheBuiltInSetThere) {
    // "nonsense" is never declared, so this text cannot compile.
    const std::string broken = folder.write("broken.glsl", "void mainImage(out vec4 o, in vec2 p) { o = nonsense; }\n");
    ScreensaverChoice choice = {ScreensaverSource::Set, const_cast<char*>(broken.c_str()), nullptr, nullptr};
    // Span makes a single picture, hence a single set.
    arrange(MonitorLayout::Span, choice);
    ASSERT_EQ(player_set_count(), 1);
    // Run the queued build now so that its failure is in the log before the check below.
    finish_set_builds();
    EXPECT_TRUE(log.has_prefix("screensaver: " + broken + " does not build; the built-in set plays on every monitor"))
        << log.joined();
    between_frames();
    EXPECT_TRUE(every_screensaver_set_plays());
    // A null path is how the built-in set shows.
    EXPECT_EQ(player_set_path(0), nullptr) << "the built-in set";
}

TEST_F(ScreensaverSets, AFolderIsAPlaylistOfEachMonitorsOwn) {
    TempFolder playlist("lumenfold-saver-playlist");
    playlist.write("one.glsl", colour_set("1.0, 0.0, 0.0"));
    playlist.write("two.glsl", colour_set("0.0, 1.0, 0.0"));
    ScreensaverChoice choice = {ScreensaverSource::Playlist, const_cast<char*>(playlist.path.c_str()), nullptr,
                                nullptr};
    arrange(MonitorLayout::Each, choice);
    ASSERT_EQ(player_set_count(), 2);
    between_frames();
    EXPECT_TRUE(every_screensaver_set_plays());
    ASSERT_NE(player_set_playlist(0), nullptr);
    ASSERT_NE(player_set_playlist(1), nullptr);
    EXPECT_NE(player_set_playlist(0), player_set_playlist(1));
    // Each of the two monitors loads the folder on its own, so every line shows up twice.
    EXPECT_EQ(log.count_prefix("playlist: " + playlist.path + ", 2 sets"), 2) << log.joined();
    EXPECT_EQ(log.count_prefix("next: " + playlist.path), 2);
}
