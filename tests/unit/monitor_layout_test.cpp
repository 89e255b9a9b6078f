// Pictures on desks of monitors: negative origins, an L of three, a primary
// that is not the first the system lists.
#include <gtest/gtest.h>

#include "player/picture_plan.h"

// A 1024 × 768 monitor left of and 300 px above a 1280 × 720 primary.
static const MonitorRect kLeftAndAbove[] = {{0, 0, 1280, 720, true}, {-1024, -300, 1024, 768, false}};
// The rectangle plan_pictures falls back on when no monitors are given; the fallback case below
// shows it becoming the single 800 × 600 picture.
static const MonitorRect kNoMonitor = {0, 0, 800, 600, false};

// Compares all four fields separately, so a failure reports which coordinate is off rather than
// only that two places differ.
static void expect_place(const WindowPlace& place, int x, int y, int width, int height) {
    EXPECT_EQ(place.x, x);
    EXPECT_EQ(place.y, y);
    EXPECT_EQ(place.width, width);
    EXPECT_EQ(place.height, height);
}

TEST(MonitorLayoutPlan, EachMonitorGetsItsOwnPictureAtItsPlaceFromTheWindowsBottomLeft) {
    const PicturePlan plan = plan_pictures(MonitorLayout::Each, kLeftAndAbove, 2, kNoMonitor);
    // The window is the bounding box of both monitors: x runs from -1024 to 1280, giving a width
    // of 2304, and y runs from -300 to 720, giving a height of 1020.
    EXPECT_EQ(plan.window_x, -1024) << "the window covers the virtual screen from its top-left";
    EXPECT_EQ(plan.window_y, -300);
    EXPECT_EQ(plan.window_width, 2304);
    EXPECT_EQ(plan.window_height, 1020);
    ASSERT_EQ(plan.picture_count, 2);
    // Places are measured from the window's bottom-left. The primary starts 0 - (-1024) = 1024
    // across, and its bottom at 720 sits on the window's bottom at 720, so its y is 0.
    expect_place(plan.pictures[0], 1024, 0, 1280, 720);
    // The left monitor's bottom edge is at -300 + 768 = 468, which is 720 - 468 = 252 above the
    // window's bottom edge.
    expect_place(plan.pictures[1], 0, 252, 1024, 768);
    // monitor_of_picture holds the index into the monitor array, so the second picture belongs to
    // the second monitor.
    EXPECT_EQ(plan.monitor_of_picture[1], 1);
    EXPECT_EQ(plan.copy_count, 0);
}

TEST(MonitorLayoutPlan, SpanPrimaryAndDuplicateOnAnLOfThreeWithThePrimaryListedLast) {
    const MonitorRect l_of_three[] = {
        {-1920, 0, 1920, 1080, false}, {-1920, 1080, 1080, 1920, false}, {0, 0, 1920, 1080, true}};
    // Span makes one picture over the whole bounding box: x from -1920 to 1920 gives 3840, and y
    // from 0 to 1080 + 1920 gives 3000.
    const PicturePlan span = plan_pictures(MonitorLayout::Span, l_of_three, 3, kNoMonitor);
    ASSERT_EQ(span.picture_count, 1);
    expect_place(span.pictures[0], 0, 0, 3840, 3000);
    // A spanned picture belongs to no single monitor, which the plan marks with -1.
    EXPECT_EQ(span.monitor_of_picture[0], -1);

    const PicturePlan primary = plan_pictures(MonitorLayout::Primary, l_of_three, 3, kNoMonitor);
    EXPECT_EQ(primary.window_x, 0);
    EXPECT_EQ(primary.window_width, 1920);
    ASSERT_EQ(primary.picture_count, 1);
    // The primary is chosen by its flag and not by its position, so index 2, the last entry, is
    // the one picked.
    EXPECT_EQ(primary.monitor_of_picture[0], 2);
    expect_place(primary.pictures[0], 0, 0, 1920, 1080);

    const PicturePlan duplicate = plan_pictures(MonitorLayout::Duplicate, l_of_three, 3, kNoMonitor);
    ASSERT_EQ(duplicate.picture_count, 1);
    // Under Duplicate the picture sits on the primary. The window still covers all three monitors:
    // x is 0 - (-1920) = 1920, and y is 3000 - 1080 = 1920 from the window's bottom.
    expect_place(duplicate.pictures[0], 1920, 1920, 1920, 1080);
    ASSERT_EQ(duplicate.copy_count, 2);
    // Copies follow the monitor list with the primary skipped. The first monitor's bottom at 1080
    // gives y = 3000 - 1080 = 1920.
    expect_place(duplicate.copies[0], 0, 1920, 1920, 1080);
    // The tall monitor reaches the window's bottom edge at 3000, so its y is 0 and it keeps its
    // own 1080 × 1920 size.
    expect_place(duplicate.copies[1], 0, 0, 1080, 1920);
}

TEST(MonitorLayoutPlan, ADeskThatCannotBeReadFallsBackToOnePicture) {
    // A null monitor array with a count of 0 stands for a desk that could not be read.
    const PicturePlan plan = plan_pictures(MonitorLayout::Each, nullptr, 0, kNoMonitor);
    ASSERT_EQ(plan.picture_count, 1);
    expect_place(plan.pictures[0], 0, 0, 800, 600);
    // Only this fallback plan is checked for following the window.
    EXPECT_TRUE(plan.follows_window);
}

TEST(MonitorLayoutPlan, ACopyCoversItsPlaceCentredWithoutStretching) {
    // The first pair is the picture and the second is the place to fill. A 4:3 place takes the
    // full 720 of height and 720 × 4 / 3 = 960 of width, centred at (1280 - 960) / 2 = 160.
    expect_place(cover_crop(1280, 720, 1024, 768), 160, 0, 960, 720);
    // A 32:9 place keeps the full width of 1280 and takes 1280 × 9 / 32 = 360 of height, centred
    // at (720 - 360) / 2 = 180.
    expect_place(cover_crop(1280, 720, 1920, 540), 0, 180, 1280, 360);
    // When the aspect ratios already match, the whole picture is used with no offset.
    expect_place(cover_crop(1280, 720, 2560, 1440), 0, 0, 1280, 720);
}

TEST(MonitorLayoutPlan, NamesReadAsTheSettingsFileWritesThem) {
    MonitorLayout layout = MonitorLayout::Primary;
    EXPECT_TRUE(monitor_layout_from_name("span", &layout));
    EXPECT_EQ(layout, MonitorLayout::Span);
    EXPECT_STREQ(monitor_layout_name(MonitorLayout::Duplicate), "duplicate");
    // Names must match exactly, so a trailing space is enough for the name to be refused.
    EXPECT_FALSE(monitor_layout_from_name("Span ", &layout));
    // A null name is refused rather than read.
    EXPECT_FALSE(monitor_layout_from_name(nullptr, &layout));
}
