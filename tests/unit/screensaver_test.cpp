// The screensaver's command line in every form Windows sends it, the rule
// that ends it when the user comes back, where its pictures go, and what it
// plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "player/monitor_choices.h"
#include "player/settings_store.h"
#include "screensaver/end_on_input.h"
#include "screensaver/screensaver_arguments.h"
#include "screensaver/screensaver_choice.h"
#include "screensaver/screensaver_plan.h"
#include "tests/support/recording_log.h"
#include "tests/support/temp_folder.h"

// The words are taken by value so the program name can go in front without touching the case's
// vector.
static const char* parse(std::vector<const char*> words, ScreensaverArguments* arguments) {
    words.insert(words.begin(), "lumenfold.scr");
    return parse_screensaver_arguments(static_cast<int>(words.size()), words.data(), arguments);
}

// Switches may start with / or -, in either case. The handle may follow a colon or come as the
// next word. No words at all means Configure.
TEST(ScreensaverArguments, EveryFormWindowsSendsIsRead) {
    struct Case {
        std::vector<const char*> words;
        ScreensaverMode mode;
        // 64 bits, so the largest handle in the last case fits.
        uint64_t window;
    };
    const Case cases[] = {
        {{}, ScreensaverMode::Configure, 0},
        {{"/s"}, ScreensaverMode::Play, 0},
        {{"/S"}, ScreensaverMode::Play, 0},
        {{"-s"}, ScreensaverMode::Play, 0},
        {{"/p", "1234"}, ScreensaverMode::Preview, 1234},
        {{"/P", "66010"}, ScreensaverMode::Preview, 66010},
        {{"/p:98765"}, ScreensaverMode::Preview, 98765},
        {{"-p", "42"}, ScreensaverMode::Preview, 42},
        {{"/c"}, ScreensaverMode::Configure, 0},
        {{"/C:4567"}, ScreensaverMode::Configure, 4567},
        {{"/c", "4567"}, ScreensaverMode::Configure, 4567},
        {{"/a", "77"}, ScreensaverMode::ChangePassword, 77},
        // A handle of 64 bits, as a 64-bit Windows may hand out.
        {{"/p", "18446744073709551615"}, ScreensaverMode::Preview, UINT64_MAX},
    };
    for (const Case& c : cases) {
        // Seeding Play and 99 shows that every form overwrites both fields, including a window of
        // 0 when no handle is given.
        ScreensaverArguments arguments = {ScreensaverMode::Play, 99};
        const char* problem = parse(c.words, &arguments);
        const char* first = c.words.empty() ? "(none)" : c.words[0];
        EXPECT_EQ(problem, nullptr) << first;
        EXPECT_EQ(arguments.mode, c.mode) << first;
        EXPECT_EQ(arguments.window, c.window) << first;
    }
}

TEST(ScreensaverArguments, APreviewWithoutAWindowAndUnknownSwitchesAreRefused) {
    // Refused here: a preview with no handle, a handle of 0, one with letters, an empty one after
    // the colon, one past UINT64_MAX, an unknown switch, a word without / or -, a bare slash, and
    // text after the colon of /s.
    const std::vector<const char*> refused[] = {
        {"/p"}, {"/p", "0"}, {"/p", "12ab"}, {"/p:"}, {"/p", "18446744073709551616"},
        {"/x"}, {"s"}, {"/"}, {"/s:abc"},
    };
    for (const auto& words : refused) {
        ScreensaverArguments arguments;
        EXPECT_NE(parse(words, &arguments), nullptr) << words[0] << (words.size() > 1 ? words[1] : "");
    }
    // What follows a switch that needs no window is not its business.
    ScreensaverArguments arguments;
    // The word after /s is ignored and the window stays 0.
    EXPECT_EQ(parse({"/s", "extra"}, &arguments), nullptr);
    EXPECT_EQ(arguments.window, 0u);
}

TEST(EndOnInput, TheFirstMoveNeverEndsItAndLaterOnesOnlyBeyondTheSlack) {
    // Starts with the cursor at 500,300 on a 96 DPI monitor.
    EndOnInput rule = start_end_on_input(500, 300, 96);
    // The move a new window gets under the cursor, wherever it says it is.
    EXPECT_FALSE(input_ends_screensaver(&rule, ScreensaverInput::MouseMove, 900, 900));
    // Later moves are measured from the start point 500,300, not from the first move's 900,900. 4
    // pixels straight down stays inside the slack, 5 pixels down ends it, and so does 20 to the
    // right.
    EXPECT_FALSE(input_ends_screensaver(&rule, ScreensaverInput::MouseMove, 501, 300));
    EXPECT_FALSE(input_ends_screensaver(&rule, ScreensaverInput::MouseMove, 502, 297));
    EXPECT_FALSE(input_ends_screensaver(&rule, ScreensaverInput::MouseMove, 500, 304));
    EXPECT_TRUE(input_ends_screensaver(&rule, ScreensaverInput::MouseMove, 500, 305));
    EXPECT_TRUE(input_ends_screensaver(&rule, ScreensaverInput::MouseMove, 520, 300));
}

TEST(EndOnInput, AKeyOrAClickEndsItAtOnceEvenBeforeAnyMove) {
    EndOnInput keys = start_end_on_input(0, 0, 96);
    // A key or a click needs no position and ends it even though no move has been seen yet.
    EXPECT_TRUE(input_ends_screensaver(&keys, ScreensaverInput::Key));
    EndOnInput clicks = start_end_on_input(0, 0, 96);
    EXPECT_TRUE(input_ends_screensaver(&clicks, ScreensaverInput::Click));
}

TEST(EndOnInput, TheSlackGrowsWithTheMonitorsPixelsPerInch) {
    EndOnInput rule = start_end_on_input(0, 0, 192);
    // The slack scales as DPI / 96, so 192 DPI doubles it.
    EXPECT_EQ(rule.slack_pixels, 2 * kMouseSlackAt96Dpi);
    // Spends the first move, whose result is not checked, so the next two are judged against the
    // slack.
    input_ends_screensaver(&rule, ScreensaverInput::MouseMove, 0, 0);
    EXPECT_FALSE(input_ends_screensaver(&rule, ScreensaverInput::MouseMove, 2 * kMouseSlackAt96Dpi, 0));
    EXPECT_TRUE(input_ends_screensaver(&rule, ScreensaverInput::MouseMove, 2 * kMouseSlackAt96Dpi + 1, 0));
    // Below 96 DPI it stays what it is at 96.
    EXPECT_EQ(start_end_on_input(0, 0, 72).slack_pixels, kMouseSlackAt96Dpi);
}

TEST(EndOnInput, TheSlackIsTheMonitorsUnderTheCursor) {
    MonitorList list = {};
    list.count = 2;
    list.monitors[0] = Monitor{0, 0, 1920, 1080, true, 144, "", ""};
    list.monitors[1] = Monitor{-1280, 0, 1280, 1024, false, 0, "", ""};
    // Rects are x, y, width, height, so the primary covers 0..1919 by 0..1079 and both corners
    // give its 144. The second covers -1280..-1 but reports 0, and 1920 lies on no monitor. Both
    // fall back to 96.
    EXPECT_EQ(dpi_under_cursor(list, 100, 100), 144);
    EXPECT_EQ(dpi_under_cursor(list, 1919, 1079), 144);
    EXPECT_EQ(dpi_under_cursor(list, -1, 500), 96) << "a monitor that cannot tell";
    EXPECT_EQ(dpi_under_cursor(list, 1920, 0), 96) << "beside every monitor";
}

// A 1024 x 768 monitor left of and 300 px above a 1280 x 720 primary.
static const MonitorRect kDesk[] = {{0, 0, 1280, 720, true}, {-1024, -300, 1024, 768, false}};
// The window rectangle used when the plan is given no monitors.
static const MonitorRect kNoDesk = {0, 0, 640, 360, true};

// Compares only the four geometry fields.
static bool same_place(const WindowPlace& a, const WindowPlace& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(ScreensaverPlan, TheWindowCoversEveryMonitorWhateverTheLayout) {
    for (MonitorLayout layout : {MonitorLayout::Each, MonitorLayout::Span, MonitorLayout::Duplicate,
                                 MonitorLayout::Primary}) {
        const PicturePlan plan = plan_screensaver_pictures(layout, kDesk, 2, kNoDesk);
        // The window is the union of both monitors. The left edge is -1024 and the right 1280, so
        // 2304 wide. The top is -300 and the bottom is max(720, -300 + 768) = 720, so 1020 high.
        EXPECT_EQ(plan.window_x, -1024) << monitor_layout_name(layout);
        EXPECT_EQ(plan.window_y, -300) << monitor_layout_name(layout);
        EXPECT_EQ(plan.window_width, 2304) << monitor_layout_name(layout);
        EXPECT_EQ(plan.window_height, 1020) << monitor_layout_name(layout);
    }
    // The layouts that cover the desk already keep their pictures where they were.
    const PicturePlan each = plan_screensaver_pictures(MonitorLayout::Each, kDesk, 2, kNoDesk);
    // plan_pictures is the wallpaper's planner. With Each, the screensaver's picture places match
    // it.
    const PicturePlan wallpapers = plan_pictures(MonitorLayout::Each, kDesk, 2, kNoDesk);
    ASSERT_EQ(each.picture_count, 2);
    EXPECT_TRUE(same_place(each.pictures[1], wallpapers.pictures[1]));
}

TEST(ScreensaverPlan, ThePrimaryAlonePlaysAtItsPlaceInTheWindowOverTheDesk) {
    const PicturePlan plan = plan_screensaver_pictures(MonitorLayout::Primary, kDesk, 2, kNoDesk);
    ASSERT_EQ(plan.picture_count, 1);
    // The primary sits 1024 from the window's left edge. Its top is 300 below the window's top, so
    // its bottom is 300 + 720 = 1020, the window's height, leaving 0 rows under it.
    EXPECT_EQ(plan.monitor_of_picture[0], 0);
    // GL's rows count from the window's bottom, 1020 - (0 + 720) below the primary.
    EXPECT_TRUE(same_place(plan.pictures[0], WindowPlace{1024, 0, 1280, 720}))
        << plan.pictures[0].x << " " << plan.pictures[0].y;
    // Stacked: the second monitor lower than the primary moves it up.
    const MonitorRect below[] = {{0, 0, 1280, 720, true}, {0, 720, 800, 600, false}};
    const PicturePlan stacked = plan_screensaver_pictures(MonitorLayout::Primary, below, 2, kNoDesk);
    // The window spans 720 + 600 = 1320 rows. The primary is at the top, so 1320 - 720 = 600 rows
    // lie below it.
    EXPECT_TRUE(same_place(stacked.pictures[0], WindowPlace{0, 600, 1280, 720}));
    EXPECT_EQ(stacked.window_height, 1320);
}

TEST(ScreensaverPlan, AWindowWithoutMonitorsIsOnePictureThatFollowsIt) {
    const PicturePlan plan = plan_screensaver_pictures(MonitorLayout::Primary, nullptr, 0, kNoDesk);
    ASSERT_EQ(plan.picture_count, 1);
    // Without monitors the one picture takes kNoDesk's size and follows_window is set.
    EXPECT_TRUE(plan.follows_window);
    EXPECT_TRUE(same_place(plan.pictures[0], WindowPlace{0, 0, 640, 360}));
}

namespace {

struct SettingsText {
    std::string text;
};

// Reader for the settings store: hands back a strdup copy of the test's text and reports it as
// Text.
SettingsRead read_text(char** text, void* user) {
    *text = strdup(static_cast<SettingsText*>(user)->text.c_str());
    return SettingsRead::Text;
}

// The player's own store reads `text`, and writes nothing, as the screensaver's.
struct ScreensaverSettings {
    SettingsText file;
    RecordingLog log;
    ScreensaverChoice choice = {};
    // The members are built before this body runs, so log already records what
    // read_screensaver_choice writes. The storage must be installed before that read, or the
    // choice would not see this text.
    explicit ScreensaverSettings(const std::string& text) {
        file.text = text;
        use_settings_storage(SettingsStorage{read_text, nullptr, &file});
        read_screensaver_choice(&choice);
    }
    // Undoes the constructor: frees the choice, forgets monitor choices, and installs an empty
    // storage so the next test does not read this text.
    ~ScreensaverSettings() {
        free_screensaver_choice(&choice);
        forget_monitor_choices();
        use_settings_storage(SettingsStorage{});
    }
    std::string path_for(const char* identity) const {
        const char* path = screensaver_path_for(choice, identity);
        // A null path means the built-in set, shown as "(built-in)" so it can be compared as a
        // string.
        return path ? path : "(built-in)";
    }
};

}  // namespace

TEST(ScreensaverChoice, ASetOrAFolderOfItsOwnPlaysOnEveryMonitor) {
    TempFolder folder("lumenfold-saver");
    const std::string set = folder.write("saver.glsl", "void mainImage(out vec4 o, in vec2 p) { o = vec4(1.0); }\n");
    const std::string playlist = folder.make_folder("playlist");
    // wall.glsl is only named, never written.
    const std::string wallpaper = "[pass_sets]\r\nall=" + folder.file("wall.glsl") + "\r\n";
    {
        ScreensaverSettings s(wallpaper + "[screensaver]\r\nplay=" + set + "\r\n");
        EXPECT_EQ(s.choice.source, ScreensaverSource::Set);
        // A chosen set file plays for any monitor identity, the empty one included.
        EXPECT_EQ(s.path_for("\\\\.\\DISPLAY2"), set);
        EXPECT_EQ(s.path_for(""), set);
        EXPECT_TRUE(s.log.has_prefix("screensaver: plays " + set)) << s.log.joined();
    }
    // A folder given as play= is read as a playlist.
    ScreensaverSettings s(wallpaper + "[screensaver]\r\nplay=" + playlist + "\r\n");
    EXPECT_EQ(s.choice.source, ScreensaverSource::Playlist);
    EXPECT_EQ(s.path_for("\\\\.\\DISPLAY1"), playlist);
    EXPECT_TRUE(s.log.has_prefix("screensaver: plays the playlist " + playlist)) << s.log.joined();
}

TEST(ScreensaverChoice, TheWallpapersIsWhatResumePlaysOnEachMonitor) {
    TempFolder folder("lumenfold-saver");
    const std::string every = folder.write("every.glsl", "x");
    const std::string own = folder.write("own.glsl", "x");
    const std::string sets = "[pass_sets]\r\nall=" + every + "\r\nmonitor-two=" + own + "\r\nmonitor-three=\r\n";
    // Both a missing [screensaver] section and an empty play= fall back to the wallpaper's sets.
    for (const char* play : {"", "[screensaver]\r\nplay=\r\n"}) {
        ScreensaverSettings s(sets + play);
        EXPECT_EQ(s.choice.source, ScreensaverSource::Wallpaper);
        EXPECT_EQ(s.path_for("monitor-one"), every);
        EXPECT_EQ(s.path_for("monitor-two"), own) << "a monitor's own choice";
        // monitor-three= left empty picks the built-in set, so its path is null.
        EXPECT_EQ(s.path_for("monitor-three"), "(built-in)") << "the built-in set chosen for it";
        EXPECT_EQ(s.path_for(""), every) << "one picture over every monitor";
        // The preview plays what a monitor plays.
        play_monitor_on_unplaced_picture(&s.choice, "monitor-two");
        EXPECT_EQ(s.path_for(""), own);
        EXPECT_TRUE(s.log.has_prefix("screensaver: plays what the wallpaper plays")) << s.log.joined();
    }
}

TEST(ScreensaverChoice, AChoiceThatIsGoneGivesWayToTheWallpapers) {
    TempFolder folder("lumenfold-saver");
    const std::string every = folder.write("every.glsl", "x");
    const std::string gone = folder.file("gone.glsl");
    // gone.glsl is named but never written, so the choice gives way to Wallpaper and logs why.
    ScreensaverSettings s("[pass_sets]\r\nall=" + every + "\r\n[screensaver]\r\nplay=" + gone + "\r\n");
    EXPECT_EQ(s.choice.source, ScreensaverSource::Wallpaper);
    EXPECT_EQ(s.path_for("monitor-one"), every);
    EXPECT_TRUE(s.log.has_prefix("screensaver: " + gone + " is gone")) << s.log.joined();
    EXPECT_TRUE(s.log.has_prefix("screensaver: plays what the wallpaper plays"));
}
