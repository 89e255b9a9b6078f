// The player's decisions that once lived in the Windows program, on any
// desk the test presents: the desk's arrangement, the settings applied, and
// a playlist's turns.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktop/monitor_watch.h"
#include "player/desk_arrangement.h"
#include "player/frame_rate_cap.h"
#include "player/monitor_choices.h"
#include "player/monitor_playlists.h"
#include "player/monitor_sets.h"
#include "player/set_builds.h"
#include "player/settings_apply.h"
#include "player/settings_store.h"
#include "render/render_resources.h"
#include "tests/support/fake_platform.h"
#include "tests/support/gl_test.h"
#include "tests/support/recording_log.h"
#include "tests/support/temp_folder.h"

// Read by present_desk on each call; a test lowers it and calls follow_monitors to unplug the left
// monitor, and SetUp puts it back to 2 so every test starts with both.
static int desk_monitors = 2;

// A 48 × 32 primary and a 32 × 32 monitor left of and 16 px above it.
static MonitorList present_desk() {
    // Zero-initialised, so when desk_monitors is 1 the second slot stays empty rather than holding
    // the left monitor.
    MonitorList list = {};
    list.count = desk_monitors;
    list.monitors[0] = Monitor{0, 0, 48, 32, true, 96, "\\\\.\\DISPLAY1", "primary-panel"};
    if (desk_monitors > 1) list.monitors[1] = Monitor{-32, -16, 32, 32, false, 96, "\\\\.\\DISPLAY2", "left-panel"};
    return list;
}

// Settings storage for the tests: the read reports every settings file as Missing, and the other
// callback answers 0 whatever name it is given, so each test starts from what a missing file
// gives.
static SettingsRead no_file(char**, void*) { return SettingsRead::Missing; }
static uint32_t keep_nothing(const char*, void*) { return 0; }

// Builds a shader that paints one constant colour; %.1f writes 1 as "1.0", a valid GLSL float
// literal, and the 160-byte buffer holds the whole line with three such values.
static std::string colour_text(float red, float green, float blue) {
    char text[160];
    snprintf(text, sizeof text, "void mainImage(out vec4 o, in vec2 p) { o = vec4(%.1f, %.1f, %.1f, 1.0); }\n", red,
             green, blue);
    return text;
}

class PlayerDecisions : public GlTest {
  protected:
    // The order matters: the fake clock comes first, the monitor source is followed before any set
    // exists, storage is replaced before settings are applied, and the size is given before the
    // sets are created so they are made at 64 × 64; red then plays on the one set that exists
    // before any arrangement.
    void SetUp() override {
        set_fake_time_milliseconds(5000);
        set_fake_counter(1000, 1000);
        desk_monitors = 2;
        set_monitor_source(present_desk);
        follow_monitors();
        use_settings_storage(SettingsStorage{no_file, keep_nothing, nullptr});
        red = folder.write("red.glsl", colour_text(1, 0, 0));
        create_render_resources();
        resize_player_sets(64, 64);
        create_player_sets();
        install_on_every_set(red.c_str(), InstallRule::MainMustBuild);
    }

    // The monitor source, playlists, choices and settings storage are held outside the fixture, so
    // each is undone here and does not carry into the next test.
    void TearDown() override {
        stop_playlists();
        forget_monitor_choices();
        destroy_player_sets();
        destroy_render_resources();
        set_monitor_source(nullptr);
        follow_monitors();
        use_settings_storage(SettingsStorage{});
    }

    // Returns what follows the prefix on each matching log line, in log order; compare(0, n,
    // prefix) is simply unequal for lines shorter than the prefix.
    std::vector<std::string> lines_starting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : log.lines) {
            if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line.substr(prefix.size()));
        }
        return found;
    }

    TempFolder folder{"lumenfold-decisions"};
    RecordingLog log;
    std::string red;
};

// The choice is remembered before arranging, so the left monitor's new set is built from green
// rather than from the red the first set plays.
TEST_F(PlayerDecisions, TheDeskIsArrangedPerLayoutAndAMonitorsOwnChoiceComesBackWithIt) {
    const std::string green = folder.write("green.glsl", colour_text(0, 1, 0));
    remember_monitor_choice("left-panel", green.c_str());
    DeskArrangement arranged = arrange_monitors(MonitorLayout::Each);
    ASSERT_EQ(player_set_count(), 2);
    EXPECT_EQ(arranged.sets_made, 1) << "the set before the plan goes to the primary";
    EXPECT_TRUE(arranged.covers_screen);
    // The covered rectangle is the union of (0, 0, 48, 32) and (-32, -16, 32, 32): x from -32 to
    // 48 is 80 wide, y from -16 to 32 is 48 high.
    EXPECT_EQ(arranged.covered.x, -32);
    EXPECT_EQ(arranged.covered.y, -16);
    EXPECT_EQ(arranged.covered.width, 80);
    EXPECT_EQ(arranged.covered.height, 48);
    EXPECT_EQ(std::string(player_set_path(1)), green) << "the left monitor's own choice";

    // Unplugging: follow_monitors rereads present_desk, and the layout last arranged is arranged
    // again over the primary's 48 px alone.
    desk_monitors = 1;
    follow_monitors();
    arranged = arrange_monitors(arranged_layout());
    EXPECT_EQ(player_set_count(), 1);
    EXPECT_EQ(arranged.covered.width, 48);
    desk_monitors = 2;
    follow_monitors();
    arranged = arrange_monitors(arranged_layout());
    EXPECT_EQ(arranged.sets_made, 1);
    EXPECT_EQ(std::string(player_set_path(1)), green) << "plugged back, it plays its choice again";

    // The Primary layout drops the left monitor even though it is present, and arranged_layout
    // reports the layout just used.
    arranged = arrange_monitors(MonitorLayout::Primary);
    EXPECT_EQ(player_set_count(), 1);
    EXPECT_EQ(arranged.covered.x, 0);
    EXPECT_EQ(arranged.covered.width, 48);
    EXPECT_EQ(arranged_layout(), MonitorLayout::Primary);
}

// With the default frame_rate the cap follows the display rate passed in; once a rate is set,
// display changes leave the cap alone.
TEST_F(PlayerDecisions, AppliedSettingsCapTheFramesAndFollowTheDisplayUntilARateIsAsked) {
    PlayerSettings settings = kDefaultPlayerSettings;
    settings.gpu_budget = 0;
    apply_player_settings(settings, 75);
    EXPECT_EQ(frame_rate_cap_now(), 75) << "the display's rate";
    follow_display_refresh_rate(144);
    EXPECT_EQ(frame_rate_cap_now(), 144);
    settings.frame_rate = 30;
    apply_player_settings(settings, 144);
    EXPECT_EQ(frame_rate_cap_now(), 30);
    follow_display_refresh_rate(60);
    EXPECT_EQ(frame_rate_cap_now(), 30) << "a rate asked for stays";
    // Three lines, not five: the second apply logs the asked-for 30, not the display's 144, and
    // the change to 60 logs nothing because the cap stays at 30.
    EXPECT_EQ(lines_starting("frame rate: at most "),
              (std::vector<std::string>{"75 per second", "144 per second", "30 per second"}));
}

TEST_F(PlayerDecisions, APlaylistsTurnsComeInNameOrderEachAfterItsTurnOfPlay) {
    TempFolder list_folder("lumenfold-turns");
    list_folder.write("a.glsl", colour_text(1, 0, 0));
    list_folder.write("b.glsl", colour_text(0, 1, 0));
    list_folder.write("c.glsl", colour_text(0, 0, 1));
    PlayerSettings settings = kDefaultPlayerSettings;
    settings.gpu_budget = 0;
    settings.playlist_seconds = 5;
    settings.playlist_order = PlaylistOrder::Name;
    settings.transition_seconds = 0;
    apply_player_settings(settings, 60);
    // One monitor, so a single set takes the turns and every "next:" line is that set's.
    desk_monitors = 1;
    follow_monitors();
    arrange_monitors(MonitorLayout::Each);
    // Cleared here so the "next:" lines counted below are only this playlist's.
    log.lines.clear();

    ASSERT_TRUE(play_playlist_everywhere(list_folder.path.c_str()));
    std::vector<double> turns_at;
    // Counts the "next:" lines already given a time; each new one gets the step at which it first
    // appeared.
    size_t seen = 0;
    // A quarter second a step, a minute long: the builds run on this thread.
    for (int64_t now = 1000; now <= 61000; now += 250) {
        set_fake_counter(now, 1000);
        finish_set_builds();
        advance_playlists();
        const std::vector<std::string> turns = lines_starting("next: ");
        for (; seen < turns.size(); ++seen) turns_at.push_back((now - 1000) / 1000.0);
    }
    const std::vector<std::string> turns = lines_starting("next: ");
    // At 5 s a turn, a minute gives about twelve turns; ten leaves room at either end.
    ASSERT_GE(turns.size(), 10u) << log.joined();
    for (size_t index = 0; index < turns.size(); ++index) {
        const std::string& path = turns[index];
        ASSERT_GE(path.size(), 6u);
        // For a line ending "…/b.glsl", the character six from the end is 'b', the letter before
        // ".glsl"; index % 3 makes turns 0, 1, 2, 3 expect a, b, c, a.
        EXPECT_EQ(path[path.size() - 6], static_cast<char>('a' + index % 3)) << path;
    }
    for (size_t index = 1; index < turns_at.size(); ++index) {
        const double gap = turns_at[index] - turns_at[index - 1];
        // The half-second slack on each side allows for the 250 ms steps at which a turn is seen.
        EXPECT_GE(gap, 4.5) << "turn " << index;
        EXPECT_LE(gap, 5.5) << "turn " << index;
    }
}
