// The clock behind iTime and iFrame: months of uptime and rests must not
// show in the animation.
#include <gtest/gtest.h>

#include <cstdint>

#include "render/frame_clock.h"
#include "tests/support/fake_platform.h"
#include "tests/support/recording_log.h"

// Sets the fake millisecond time and the fake counter to the same moment. With a counter frequency
// of 1000, each tick is one millisecond, so both sources agree whichever one the clock reads.
static void at(uint32_t milliseconds) {
    set_fake_time_milliseconds(milliseconds);
    set_fake_counter(milliseconds, 1000);
}

// Instead of wrapping to a negative or zero frame, INT32_MAX steps on to 1 << 30. The last check
// traces why that value: INT32_MAX % 4096 is 4095, so the next count modulo 4096 is 0, and (1 <<
// 30) % 4096 is 0 too. Any iFrame taken modulo a power of two up to 4096 therefore steps on
// without a break.
TEST(FrameClock, IFrameNeverTurnsNegativeNorZeroAfterMonths) {
    EXPECT_EQ(frame_after(0), 1);
    EXPECT_EQ(frame_after(INT32_MAX - 1), INT32_MAX);
    EXPECT_EQ(frame_after(INT32_MAX), 1 << 30);
    EXPECT_EQ(frame_after(INT32_MAX) % 4096, (INT32_MAX % 4096 + 1) % 4096) << "powers of two run on";
}

// The clock starts at 5000 ms, so iTime is 1.0 at 6000 and 1.02 at 6020. Each next_frame_timing is
// followed by count_frame, and that is what brings the frame count to 2 before the rest.
TEST(FrameClock, TimeStandsStillWhileRestingAndGoesOnWithAnOrdinaryStep) {
    at(5000);
    FrameClock clock;
    start_frame_clock(&clock);
    at(6000);
    next_frame_timing(&clock);
    count_frame(&clock);
    at(6020);
    EXPECT_DOUBLE_EQ(next_frame_timing(&clock).time, 1.02);
    count_frame(&clock);

    pause_frame_clock(&clock);
    at(66020);  // a minute covered by a window
    // The 60000 ms between the pause at 6020 and this resume are left out, so 20 ms later iTime
    // reads 1.04 rather than 61.04.
    resume_frame_clock(&clock);
    EXPECT_FALSE(clock.paused);
    at(66040);
    const FrameTiming after = next_frame_timing(&clock);
    EXPECT_DOUBLE_EQ(after.time, 1.04) << "iTime does not jump";
    EXPECT_DOUBLE_EQ(after.time_delta, 0.02) << "the first step is the last ordinary one";
    EXPECT_EQ(after.frame, 2) << "iFrame continues";

    pause_frame_clock(&clock);
    at(70000);
    restart_frame_count_and_time(&clock);  // a set installed while resting
    at(90000);
    // The restart at 70000 does not set the zero point; resuming at 90000 does. The first frame
    // after it therefore reads 0.0 instead of 20.0.
    resume_frame_clock(&clock);
    EXPECT_DOUBLE_EQ(next_frame_timing(&clock).time, 0.0) << "its time starts when the rest ends";
}

TEST(FrameClock, OneSetRestingLeavesAnotherSetsTimeAndFramesGoing) {
    at(1000);
    FrameClock resting;
    FrameClock playing;
    start_frame_clock(&resting);
    start_frame_clock(&playing);
    pause_frame_clock(&resting);
    // Steps of 20 ms from 1020 to 2000 inclusive make (2000 - 1020) / 20 + 1 = 50 counted frames,
    // all on the playing clock.
    for (uint32_t now = 1020; now <= 2000; now += 20) {
        at(now);
        next_frame_timing(&playing);
        count_frame(&playing);
    }
    at(3000);
    resume_frame_clock(&resting);
    // The resting clock was paused right after starting at 1000 and resumed at 3000, so it has run
    // for no time and counted no frame. The playing one reads (3000 - 1000) ms = 2.0 s.
    EXPECT_DOUBLE_EQ(next_frame_timing(&resting).time, 0.0) << "its rest is left out";
    EXPECT_EQ(resting.frame, 0);
    EXPECT_DOUBLE_EQ(next_frame_timing(&playing).time, 2.0);
    EXPECT_EQ(playing.frame, 50);
}

TEST(FrameClock, ITimeIsExactAcrossMonthsAndASetStartsAfreshAtARestOnceItsStepIsCoarse) {
    const int64_t frequency = 10000000;  // the counter's usual 10 MHz
    const int64_t day = 86400 * frequency;
    set_fake_counter(0, frequency);
    FrameClock clock;
    start_frame_clock(&clock);
    set_fake_counter(50 * day + 1, frequency);  // past the 32-bit millisecond wrap
    // As a double, iTime keeps the single extra counter tick on top of 50 days, 1e-7 s.
    EXPECT_DOUBLE_EQ(next_frame_timing(&clock).time, 50 * 86400.0 + 1e-7);
    // A float has a 24-bit significand. Between 65536 s and 131072 s its step is 2^16 / 2^23 =
    // 2^-7 s = 7.8125 ms. At 16383 s the step is 2^-10 s, about 0.98 ms, and from 16384 s it
    // doubles to about 1.95 ms. The test places kCoarsestTimeStep between those two steps.
    EXPECT_NEAR(float_time_step_at(86400.0), 0.0078125, 1e-9) << "7.8 ms after a day";
    EXPECT_LT(float_time_step_at(16383.0), kCoarsestTimeStep);

    RecordingLog log;
    set_fake_counter(0, frequency);
    // Restarting at counter 0 makes iTime equal the counter's seconds. The rest at 16383 s
    // therefore finds the step still fine: rest_frame_clock pauses the clock but returns false.
    restart_frame_count_and_time(&clock);
    count_frame(&clock);
    set_fake_counter(16383 * frequency, frequency);
    EXPECT_FALSE(rest_frame_clock(&clock)) << "not yet coarse";
    EXPECT_TRUE(clock.paused);
    set_fake_counter(16400 * frequency, frequency);
    // Resuming at 16400 s drops the 17 s rest. One second later iTime is 16384 s, the first value
    // with the coarser step, so the next rest returns true and logs once.
    resume_frame_clock(&clock);
    set_fake_counter(16400 * frequency + frequency, frequency);  // iTime 16384 s: 1.95 ms steps
    EXPECT_TRUE(rest_frame_clock(&clock));
    EXPECT_FALSE(rest_frame_clock(&clock)) << "one fresh start per rest";
    EXPECT_TRUE(log.has_prefix("iTime reached 16384 s, where its float step is 2.0 ms")) << log.joined();
    set_fake_counter(20000 * frequency, frequency);
    // The fresh start takes effect at this resume. iTime and the frame count are both zero here,
    // not 3599 s on.
    resume_frame_clock(&clock);
    const FrameTiming fresh = next_frame_timing(&clock);
    EXPECT_DOUBLE_EQ(fresh.time, 0.0) << "time starts again when the rest ends";
    EXPECT_EQ(fresh.frame, 0);
}

TEST(FrameClock, APaceChangeNeverMakesTimeJumpAndScalesTheStepAlong) {
    at(1000);
    FrameClock clock;
    start_frame_clock(&clock);
    at(2000);
    // One second after the start at 1000 ms.
    EXPECT_DOUBLE_EQ(next_frame_timing(&clock).time, 1.0);
    // The pace change at 2000 keeps iTime at 1.0. From then on each real second adds two: 0.5 s
    // later iTime reads 1.0 + 2 × 0.5 = 2.0. frame_rate stays 1 / 0.5 s = 2.0 because it follows
    // real time.
    set_time_scale(&clock, 2.0);
    at(2000);
    EXPECT_DOUBLE_EQ(next_frame_timing(&clock).time, 1.0) << "no jump at the change";
    at(2500);
    const FrameTiming doubled = next_frame_timing(&clock);
    EXPECT_DOUBLE_EQ(doubled.time, 2.0) << "twice the pace";
    EXPECT_DOUBLE_EQ(doubled.time_delta, 2.0 * 0.5) << "the step of iTime, not of the clock";
    EXPECT_DOUBLE_EQ(doubled.frame_rate, 2.0) << "the frame rate is the real one";

    // With the scale at 0, the 7 s up to 9500 add nothing to iTime. Meanwhile clock_seconds
    // reports (9500 - 1000) ms = 8.5 s since the start.
    set_time_scale(&clock, 0.0);
    at(9500);
    EXPECT_DOUBLE_EQ(next_frame_timing(&clock).time, 2.0) << "a still picture's time stands";
    EXPECT_DOUBLE_EQ(clock_seconds(clock), 8.5) << "while the clock's own seconds go on";

    // A rest with a pace change inside it goes on where it stood.
    set_time_scale(&clock, 1.0);
    // The clock is paused at 9500 and resumed at 20000, with the pace halved during the rest.
    // iTime picks up at 2.0, and the second to 21000 adds 0.5.
    pause_frame_clock(&clock);
    at(20000);
    set_time_scale(&clock, 0.5);
    resume_frame_clock(&clock);
    at(21000);
    EXPECT_DOUBLE_EQ(next_frame_timing(&clock).time, 2.5);
    // A scale above kHighestTimeScale is clamped to it, and a negative one to 0.
    set_time_scale(&clock, 9.0);
    EXPECT_DOUBLE_EQ(clock.time_scale, kHighestTimeScale);
    set_time_scale(&clock, -1.0);
    EXPECT_DOUBLE_EQ(clock.time_scale, 0.0);

    // An install starts iTime at 0 and keeps the pace.
    set_time_scale(&clock, 3.0);
    // The restart happens at 21000, the last moment set. One real second at pace 3 then gives 3.0.
    restart_frame_count_and_time(&clock);
    at(22000);
    EXPECT_DOUBLE_EQ(next_frame_timing(&clock).time, 3.0);
}
