// The GPU budget's governor over made-up frames: a set costs `full_ms` of
// GPU time per frame at 100 %, its cost follows the pixel count, and frames
// come as fast as the cap and the GPU let them.
#include <gtest/gtest.h>

#include <vector>

#include "player/gpu_governor.h"

namespace {

// One move of the governor: the bench time it was reported at and the level it moved to.
struct Change {
    double at;
    GovernorLevel level;
};

// The simulated run. It holds the governor, the bench time in seconds, every change reported, and
// the noise generator's state. The generator starts from a fixed seed, so every run is the same.
struct Bench {
    GpuGovernor governor;
    double now = 0.0;
    std::vector<Change> changes;
    unsigned noise_seed = 12345;
};

// Gives a frame's GPU time in milliseconds at 100 % scale, for a bench time in seconds.
typedef double (*FullCost)(double now);

double noise(Bench* bench, double spread) {
    // A linear congruential step; the unsigned arithmetic wraps modulo 2^32.
    bench->noise_seed = bench->noise_seed * 1103515245u + 12345u;
    // Bits 8 to 23 become a fraction from 0 to 1, so the returned factor lies between 1 - spread
    // and 1 + spread. A spread of 0 gives exactly 1, and 0.05 gives 0.95 to 1.05.
    const double unit = ((bench->noise_seed >> 8) & 0xffff) / 65535.0;
    return 1.0 + spread * (2.0 * unit - 1.0);
}

// Frames until `until`; each result reaches the governor one frame late,
// as the player reads its queries.
void play(Bench* bench, double until, FullCost full_ms, double spread = 0.0) {
    // Stays negative until the first frame has been played, so nothing is reported on the first
    // pass.
    double pending_at = -1.0;
    double pending_ms = 0.0;
    while (bench->now < until) {
        const GovernorLevel level = governed_level(bench->governor);
        // The cost follows the pixel count, which is the square of the scale: at 50 % a frame
        // costs a quarter of full_ms.
        const double pixels = level.scale_percent / 100.0 * level.scale_percent / 100.0;
        const double frame_ms = full_ms(bench->now) * pixels * noise(bench, spread);
        GovernorChange change;
        if (pending_at >= 0.0 && govern_frame(&bench->governor, pending_at, pending_ms, bench->now, &change)) {
            bench->changes.push_back(Change{bench->now, change.level});
        }
        pending_at = bench->now;
        pending_ms = frame_ms;
        const double period_ms = 1000.0 / level.frames_per_second;
        // A frame lasts its GPU time or the cap's period, whichever is longer. For example, 40 ms
        // against 16.7 ms at 60 frames per second advances the bench by 0.04 s.
        bench->now += (frame_ms > period_ms ? frame_ms : period_ms) / 1000.0;
    }
}

int changes_between(const Bench& bench, double from, double to) {
    int count = 0;
    // The range is half-open, [from, to), so a change at exactly 5.0 counts only in the later
    // window.
    for (const Change& change : bench.changes) count += change.at >= from && change.at < to;
    return count;
}

double steady_40(double) { return 40.0; }
double quadruples_at_20_and_falls_back_at_40(double now) { return now >= 20.0 && now < 40.0 ? 40.0 : 10.0; }
// A quarter of the GPU's time at 60 frames per second.
double at_the_budget(double) { return 0.25 * 1000.0 / 60.0; }
double very_heavy(double) { return 5000.0; }

}  // namespace

TEST(GpuGovernor, ASteadyCostSettlesWithinFiveSecondsAndStaysPut) {
    Bench bench;
    start_gpu_governor(&bench.governor, 25, 100, 60, 0.0);
    play(&bench, 65.0, steady_40);
    ASSERT_GE(changes_between(bench, 0.0, 5.0), 1);
    EXPECT_EQ(changes_between(bench, 5.0, 65.0), 0);
    const GovernorLevel settled = governed_level(bench.governor);
    // This is the fraction of each second the GPU is busy: 40 ms × (scale/100)² × frames per
    // second / 1000. At 25 % and 60 it is 40 × 0.0625 × 60 / 1000 = 0.15. At 50 % it would be 0.6,
    // over the 0.25 checked.
    const double share = 40.0 * settled.scale_percent * settled.scale_percent / 1.0e4 * settled.frames_per_second / 1000.0;
    EXPECT_LE(share, 0.25) << settled.scale_percent << " %";
    EXPECT_GT(share / 0.7056, 0.8 * 0.25) << "one step up would not have fitted: it settled as high as it could";
}

TEST(GpuGovernor, ACostThatQuadruplesIsAnsweredWithinTwoSecondsAndOneThatFallsBackWithinSix) {
    Bench bench;
    start_gpu_governor(&bench.governor, 25, 100, 60, 0.0);
    play(&bench, 60.0, quadruples_at_20_and_falls_back_at_40);
    EXPECT_EQ(changes_between(bench, 10.0, 20.0), 0) << "settled before the change";
    ASSERT_GE(changes_between(bench, 20.0, 22.0), 1);
    // This is the last change of the whole run, after the cost fell back to 10 ms. At 100 % and 60
    // frames per second that cost is 10 × 60 / 1000 = 0.6 of the GPU, so the scale must stay below
    // 100 %.
    EXPECT_LT(bench.changes[bench.changes.size() - 1].level.scale_percent, 100);
    ASSERT_GE(changes_between(bench, 40.0, 46.0), 1);
    // before_fall keeps the scale of the last change before 40 s; after_fall keeps that of the
    // first change at or after it.
    int before_fall = 100;
    int after_fall = 0;
    for (const Change& change : bench.changes) {
        if (change.at < 40.0) before_fall = change.level.scale_percent;
        if (change.at >= 40.0 && !after_fall) after_fall = change.level.scale_percent;
    }
    EXPECT_GT(after_fall, before_fall) << "stepped back up";
}

TEST(GpuGovernor, ACostJustAtTheBudgetDoesNotOscillate) {
    Bench bench;
    start_gpu_governor(&bench.governor, 25, 100, 60, 0.0);
    // At full scale, 4.17 ms per frame at 60 frames per second fills 0.25 of each second. The ±5 %
    // noise then puts each frame on one side or the other of that line.
    play(&bench, 60.0, at_the_budget, 0.05);
    EXPECT_LE(bench.changes.size(), 2u);
}

TEST(GpuGovernor, TheFrameRateGoesDownOnlyAtTheSmallestScaleAndNoFurtherThanFifteen) {
    Bench bench;
    start_gpu_governor(&bench.governor, 10, 100, 60, 0.0);
    // At 5000 ms a frame, even 25 % scale costs 312.5 ms, so the governor has to lower the rate
    // too.
    play(&bench, 120.0, very_heavy);
    ASSERT_FALSE(bench.changes.empty());
    for (const Change& change : bench.changes) {
        if (change.level.frames_per_second < 60) {
            EXPECT_EQ(change.level.scale_percent, 25);
        }
    }
    EXPECT_EQ(governed_level(bench.governor).frames_per_second, kLowestGovernedFrameRate);

    GpuGovernor off;
    // With a first argument of 0, the governor reports no change over 599 frames of 5000 ms each.
    start_gpu_governor(&off, 0, 100, 60, 0.0);
    GovernorChange change;
    for (int frame = 1; frame < 600; ++frame) EXPECT_FALSE(govern_frame(&off, frame * 0.1, 5000.0, frame * 0.1 + 0.1, &change));
}

namespace {
// The frames grow dearer the more of them come (on the bench's software
// GPU, the rasteriser's threads compete with everything else): the step up
// that the pixel count predicts to fit, at 32 %, takes 57 %.
double dearer_with_the_rate(const GpuGovernor& governor) {
    const double rate = governed_level(governor).frames_per_second;
    // At 15 frames per second a frame costs 16 ms; at 20 it costs 16 × (20/15)² ≈ 28.4 ms. That is
    // more than the rise in rate alone predicts.
    return 16.0 * (rate / 15.0) * (rate / 15.0);
}
}  // namespace

TEST(GpuGovernor, AStepUpThatHadToBeTakenBackIsNotTriedAgainAndAgain) {
    Bench bench;
    start_gpu_governor(&bench.governor, 50, 25, 20, 0.0);
    double pending_at = -1.0;
    double pending_ms = 0.0;
    while (bench.now < 120.0) {
        GovernorChange change;
        if (pending_at >= 0.0 && govern_frame(&bench.governor, pending_at, pending_ms, bench.now, &change)) {
            bench.changes.push_back(Change{bench.now, change.level});
        }
        pending_at = bench.now;
        // The cost is read from the level the governor holds now, and time advances by the rate
        // alone. Frames therefore never run slower than the chosen rate.
        pending_ms = dearer_with_the_rate(bench.governor);
        bench.now += 1.0 / governed_level(bench.governor).frames_per_second;
    }
    EXPECT_GE(changes_between(bench, 0.0, 20.0), 2) << "it did try the step up";
    EXPECT_LE(changes_between(bench, 20.0, 120.0), 2) << bench.changes.size() << " changes in all";
}
