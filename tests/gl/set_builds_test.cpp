// A set's new text compiles first in a process of its own, which the player
// ends when it has not finished in time; what the player gave up on is not
// tried again until one of its files changes, and costs nothing meanwhile.
// A stand-in program plays the check process, as drivers can behave.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "player/monitor_sets.h"
#include "player/set_builds.h"
#include "render/compile_check.h"
#include "render/render_resources.h"
#include "tests/support/fake_platform.h"
#include "tests/support/gl_test.h"
#include "tests/support/recording_log.h"
#include "tests/support/temp_folder.h"

#ifndef LUMENFOLD_CHECK_STAND_IN
#error the tests need the stand-in check program
#endif

struct Answer {
    bool given;
    bool installed;
    int install_count;
    unsigned first_serial;
};
static Answer answer;

static void note_answer(const SetBuild& build, bool installed) {
    answer = Answer{true, installed, build.install_count, build.install_count > 0 ? build.set_serials[0] : 0u};
}

static double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A stand-in check that is quick under Wine too; those that never end wait
// for less.
static const double kPatienceMs = 20000.0;
static const double kShortPatienceMs = 1500.0;

class SetBuilds : public GlTest {
  protected:
    void SetUp() override {
        set_fake_time_milliseconds(5000);
        set_fake_counter(1000, 1000);
        red = folder.write("red.glsl", "void mainImage(out vec4 o, in vec2 p) { o = vec4(1.0, 0.0, 0.0, 1.0); }\n");
        create_render_resources();
        resize_player_sets(8, 8);
        create_player_sets();
        ASSERT_TRUE(install_on_every_set(red.c_str(), InstallRule::MainMustBuild));
        ASSERT_TRUE(start_background_builds());
        use_compile_check_program(LUMENFOLD_CHECK_STAND_IN, kPatienceMs);
        log.lines.clear();
    }

    void TearDown() override {
        stop_set_builds(10000);
        use_compile_check_program(nullptr, 0.0);
        destroy_player_sets();
        destroy_render_resources();
    }

    // Main's text, made unlike any other run's: the checks' memory lasts as
    // long as the process.
    std::string write_set(const std::string& name, const std::string& body) {
        const std::string text = "// " + name + " " + std::to_string(unique()) + "\n" + body +
                                 "void mainImage(out vec4 o, in vec2 p) { o = vec4(0.0, 1.0, 0.0, 1.0); }\n";
        return folder.write(name + ".glsl", text);
    }

    static long long unique() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

    // As a save of the same bytes: only the file's time changes.
    static void touch(const std::string& path, int seconds) {
        namespace fs = std::filesystem;
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
    }

    // Asks for the set on every monitor and waits for its answer; how long
    // the answer took, in ms.
    double build(const std::string& path, InstallRule rule = InstallRule::MainMustBuild) {
        answer = Answer{false, false, 0, 0};
        const auto started = std::chrono::steady_clock::now();
        begin_set_build(new_set_build(path.c_str(), rule, SetBuildReach::EverySet, note_answer));
        while (set_builds_pending() && ms_since(started) < 3 * kPatienceMs) {
            finish_set_builds();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ms_since(started);
    }

    bool plays(const std::string& path) { return player_set_path(0) && path == player_set_path(0); }

    TempFolder folder{"lumenfold-set-builds"};
    RecordingLog log;
    std::string red;
};

TEST_F(SetBuilds, ATextIsCheckedOnceThenCompiledHereAndItsNextBuildIsNotChecked) {
    const std::string path = write_set("plain", "");
    build(path);
    ASSERT_TRUE(answer.given);
    EXPECT_TRUE(answer.installed) << log.joined();
    EXPECT_TRUE(plays(path));
    EXPECT_EQ(log.count_prefix("build: " + path + " checked in "), 1) << log.joined();
    EXPECT_EQ(log.count_prefix("---------- build shader part:Main"), 1) << "compiled here once";

    touch(path, 2);
    build(path, InstallRule::EveryPassMustBuild);
    EXPECT_TRUE(answer.installed);
    EXPECT_EQ(log.count_prefix("build: " + path + " checked in "), 1) << "a text known to end is not checked again";
    EXPECT_EQ(log.count_prefix("---------- build shader part:Main"), 2);

    // A broken text ends its compile too: it is compiled here, and its
    // messages are the player's as before.
    const std::string broken = write_set("broken", "this is no GLSL\n");
    build(broken);
    EXPECT_FALSE(answer.installed);
    EXPECT_EQ(log.count_prefix("build: " + broken + " checked in "), 1);
    EXPECT_TRUE(log.has_prefix("Compile Error:")) << log.joined();
    EXPECT_TRUE(plays(path));
}

TEST_F(SetBuilds, ACompileThatNeverEndsIsEndedAndNotTriedAgainUntilAFileChanges) {
    use_compile_check_program(LUMENFOLD_CHECK_STAND_IN, kShortPatienceMs);
    const std::string path = write_set("endless", "// stand-in: never ends\n");
    const double first_ms = build(path);
    ASSERT_TRUE(answer.given);
    EXPECT_FALSE(answer.installed);
    EXPECT_GE(first_ms, kShortPatienceMs);
    EXPECT_LT(first_ms, kShortPatienceMs + 5000.0) << "the check was ended, not waited for";
    EXPECT_TRUE(log.has_prefix("build: " + path + " has not compiled after ")) << log.joined();
    EXPECT_EQ(log.count_prefix("---------- build shader part:"), 0) << "never compiled here";
    EXPECT_TRUE(plays(red)) << "the set that played plays on";
    EXPECT_EQ(answer.install_count, player_set_count()) << "each of its sets is told, a playlist's too";
    EXPECT_EQ(answer.first_serial, player_set_serial(0));

    // The same files again, as a playlist's next round or a later start.
    EXPECT_LT(build(path), 1000.0);
    EXPECT_FALSE(answer.installed);
    EXPECT_TRUE(log.has_prefix("build: " + path + " has not changed since its compile did not end; it is not built"));
    EXPECT_EQ(answer.install_count, player_set_count());

    // Saved again as it was: tried, but the text is known.
    touch(path, 2);
    EXPECT_LT(build(path, InstallRule::EveryPassMustBuild), 1000.0);
    EXPECT_FALSE(answer.installed);
    EXPECT_TRUE(log.has_prefix("build: " + path + " is a text whose compile did not end before")) << log.joined();
    EXPECT_EQ(log.count_prefix("build: " + path + " checked in "), 0);

    // Mended: checked again, and plays.
    const std::string mended = write_set("endless", "");
    build(mended, InstallRule::EveryPassMustBuild);
    EXPECT_TRUE(answer.installed) << log.joined();
    EXPECT_TRUE(plays(mended));
    EXPECT_EQ(log.count_prefix("---------- build shader part:"), 1);
}

TEST_F(SetBuilds, ATextThatCrashesItsCheckIsNeverCompiledHere) {
    const std::string path = write_set("crashing", "// stand-in: crashes\n");
    build(path);
    EXPECT_FALSE(answer.installed);
    EXPECT_TRUE(log.has_prefix("build: " + path + " crashed the compiler (code ")) << log.joined();
    EXPECT_EQ(log.count_prefix("---------- build shader part:"), 0);
    EXPECT_TRUE(plays(red));
    EXPECT_LT(build(path), 1000.0);
    EXPECT_TRUE(log.has_prefix("build: " + path + " has not changed since its compile did not end"));
}

TEST_F(SetBuilds, WithoutACheckSetsCompileHereAsTheyDidAndThatIsSaidOnce) {
    const std::string missing = folder.file("no-such-program");
    use_compile_check_program(missing.c_str(), kPatienceMs);
    const std::string first = write_set("first", "");
    const std::string second = write_set("second", "");
    build(first);
    EXPECT_TRUE(answer.installed) << log.joined();
    build(second);
    EXPECT_TRUE(answer.installed);
    EXPECT_EQ(log.count_prefix("compile check: " + missing + " cannot be started (error "), 1) << log.joined();

    // A check process that cannot make a context cannot say: checks stop.
    use_compile_check_program(LUMENFOLD_CHECK_STAND_IN, kPatienceMs);
    const std::string blind = write_set("blind", "// stand-in: no context\n");
    build(blind);
    EXPECT_TRUE(answer.installed);
    EXPECT_TRUE(log.has_prefix("compile check: the check process has no OpenGL context"));
    const std::string after = write_set("after", "");
    build(after);
    EXPECT_TRUE(answer.installed);
    EXPECT_EQ(log.count_prefix("build: " + after + " checked in "), 0);
}

TEST_F(SetBuilds, ACheckUnderWayIsEndedWhenTheBuildsStop) {
    const std::string path = write_set("stopped", "// stand-in: never ends\n");
    begin_set_build(new_set_build(path.c_str(), InstallRule::MainMustBuild, SetBuildReach::EverySet, note_answer));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    finish_set_builds();
    EXPECT_TRUE(set_build_pending_for(player_set_serial(0))) << "a playlist's turn waits for it";
    EXPECT_FALSE(set_build_pending_for(player_set_serial(0) + 1));
    const auto stopping = std::chrono::steady_clock::now();
    stop_set_builds(10000);
    EXPECT_LT(ms_since(stopping), 3000.0);
    EXPECT_FALSE(log.has_prefix("build thread: a build still runs")) << log.joined();
}
