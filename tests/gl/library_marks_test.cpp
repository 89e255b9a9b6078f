// The Library's marks on the sets that play now: each monitor, numbered as
// the tray numbers them, shows its own set, the one picture over every
// monitor, the primary's copied, or nothing but the primary's.
#include <gtest/gtest.h>

#include <string>

#include "desktop/monitor_watch.h"
#include "library/playing_now.h"
#include "player/desk_arrangement.h"
#include "player/monitor_choices.h"
#include "player/monitor_sets.h"
#include "player/settings_store.h"
#include "render/render_resources.h"
#include "tests/support/fake_platform.h"
#include "tests/support/gl_test.h"
#include "tests/support/temp_folder.h"

namespace {

// A 48 × 32 primary and a 32 × 32 monitor left of it, which the users'
// order makes monitor 2.
MonitorList two_monitors() {
    MonitorList list = {};
    list.count = 2;
    list.monitors[0] = Monitor{0, 0, 48, 32, true, 96, "\\\\.\\DISPLAY1", "primary-panel"};
    list.monitors[1] = Monitor{-32, -16, 32, 32, false, 96, "\\\\.\\DISPLAY2", "left-panel"};
    return list;
}

SettingsRead no_file(char**, void*) { return SettingsRead::Missing; }
uint32_t keep_nothing(const char*, void*) { return 0; }

class LibraryMarks : public GlTest {
  protected:
    void SetUp() override {
        set_fake_time_milliseconds(5000);
        set_fake_counter(1000, 1000);
        set_monitor_source(two_monitors);
        follow_monitors();
        use_settings_storage(SettingsStorage{no_file, keep_nothing, nullptr});
        create_render_resources();
        resize_player_sets(64, 64);
        create_player_sets();
    }

    void TearDown() override {
        forget_monitor_choices();
        destroy_player_sets();
        destroy_render_resources();
        set_monitor_source(nullptr);
        follow_monitors();
        use_settings_storage(SettingsStorage{});
    }

    // "path of monitor 1|path of monitor 2", "-" for nothing, "B" for the built-in set.
    static std::string shown() {
        MonitorPlaying playing[4];
        const int count = monitors_playing(playing, 4);
        std::string text;
        for (int index = 0; index < count; ++index) {
            if (index > 0) text += "|";
            text += playing[index].nothing ? "-" : playing[index].set ? playing[index].set : "B";
        }
        return text;
    }

    TempFolder folder{"lumenfold-marks"};
};

}  // namespace

TEST_F(LibraryMarks, EachMonitorShowsItsOwnTheOnePictureTheCopyOrNothing) {
    const std::string green = folder.write("green.glsl", "void mainImage(out vec4 o, in vec2 p) { o = vec4(0, 1, 0, 1); }\n");
    remember_monitor_choice("left-panel", green.c_str());
    arrange_monitors(MonitorLayout::Each);
    EXPECT_EQ(shown(), "B|" + green);
    arrange_monitors(MonitorLayout::Span);
    EXPECT_EQ(shown(), "B|B") << "one picture over both";
    arrange_monitors(MonitorLayout::Duplicate);
    EXPECT_EQ(shown(), "B|B") << "the primary's, copied";
    arrange_monitors(MonitorLayout::Primary);
    EXPECT_EQ(shown(), "B|-");

    // Gathered, the marks say so: monitor 2 shows nothing of ours.
    MonitorPlaying playing[4];
    const int count = monitors_playing(playing, 4);
    LibraryCatalog catalog = gather_library(nullptr, 0, playing, count);
    ASSERT_EQ(catalog.count, 1);
    EXPECT_EQ(catalog.entries[0].playing_monitors, 1u);
    free_library(&catalog);
}
