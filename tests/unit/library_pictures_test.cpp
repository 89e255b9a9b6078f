// The Library's pictures: rendered once by the player's own render tool in
// a process of its own, then kept; a set that does not build keeps its
// first compiler error; a picture that takes too long is given up on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "library/thumbnail_queue.h"
#include "tests/support/recording_log.h"
#include "tests/support/temp_folder.h"

#ifndef LUMENFOLD_RENDER_TOOL
#error the tests need the render tool
#endif

// first_compiler_error keeps only the first line after a "Compile Error:" marker and strips the
// marker. It prefixes the line with the pass named by the preceding "build shader part:" line, and
// cuts off CRLF endings as well.
TEST(ThumbnailRenders, TheFirstCompileErrorOfTheToolsOutputIsWhatTheTileSays) {
    const char* mesa =
        "render targets: 160 bytes\nload shader:broken.glsl\n---------- build shader part:Main\n"
        "Compile Error:0:1(57): error: `undefined_thing' undeclared\n0:1(45): error: operands\n\nLinking program...\n"
        "Linking Error:\nerror: linking with uncompiled/unspecialized shader\nload_shader failed:broken.glsl\n"
        "lumenfold-render: broken.glsl does not build in every pass\n";
    EXPECT_EQ(first_compiler_error(mesa), "Main: 0:1(57): error: `undefined_thing' undeclared");
    EXPECT_EQ(first_compiler_error("---------- build shader part:BufferB\r\nCompile Error:ERROR: 0:3: 'x' : "
                                   "undeclared identifier\r\n"),
              "BufferB: ERROR: 0:3: 'x' : undeclared identifier");
    // Output with no pass header comes back as the error line alone.
    EXPECT_EQ(first_compiler_error("0(12) : error C1008: undefined variable \"x\"\n"),
              "0(12) : error C1008: undefined variable \"x\"");
    // Link errors on their own give an empty string, and so does a null text.
    EXPECT_EQ(first_compiler_error("Linking Error:\nerror: linking failed\n"), "");
    EXPECT_EQ(first_compiler_error(nullptr), "");
}

TEST(ThumbnailRenders, TheToolIsAskedForTheSizeTheMomentAndTheValuesTheSetStillDeclares) {
    ParameterList declared = {};
    parse_parameter_directives("#pragma parameter float speed 1 0 4\n", "Main", &declared, false);
    // The place's fields here are the cache folder, the tool, a 1000 ms limit, 8.0 s and 30 frames
    // per second. The last two reach the tool as --time 8 and --fps 30.
    const ThumbnailPlace place = {"cache", "tool", 1000, 8.0, 30};
    const ThumbnailOrder order = {"C:\\sets\\disc.glsl", "speed=2\ngone=3\ntime_scale=0.5\nmouse=still\n", 192, 108};
    // A value becomes a --parameter only when the set still declares its name, here speed, or when
    // it is time_scale or mouse, which need no declaration. gone is dropped.
    const std::vector<std::string> arguments = thumbnail_tool_arguments(place, order, declared, "out.png");
    EXPECT_EQ(arguments, (std::vector<std::string>{"C:\\sets\\disc.glsl", "-o", "out.png", "--size", "192x108",
                                                   "--time", "8", "--fps", "30", "--parameter", "speed=2",
                                                   "--parameter", "time_scale=0.5", "--parameter", "mouse=still"}));
    // With no path, meaning the built-in set, the argument list starts at -o.
    const ThumbnailOrder builtin = {nullptr, "", 16, 9};
    EXPECT_EQ(thumbnail_tool_arguments(place, builtin, ParameterList{}, "b.png")[0], "-o");
}

namespace {

// Owns two temporary folders and a thumbnail queue started on the cache folder, with a 1.0 s
// moment at 10 frames per second. The queue is stopped when the fixture is destroyed.
struct Pictures {
    TempFolder sets{"lumenfold-sets"};
    TempFolder cache{"lumenfold-cache"};
    ThumbnailQueue* queue = nullptr;

    explicit Pictures(int limit_ms, const char* tool = LUMENFOLD_RENDER_TOOL) {
        const ThumbnailPlace place = {cache.path.c_str(), tool, limit_ms, 1.0, 10};
        queue = start_thumbnail_queue(place, nullptr, nullptr);
    }
    ~Pictures() { stop_thumbnail_queue(queue); }

    // Waits for the next picture, for at most a minute.
    bool next(unsigned* serial, ThumbnailPicture* picture) {
        // Polls every 20 ms until a picture is taken; if the minute runs out first, it returns
        // false.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (take_thumbnail(queue, serial, picture)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

// kOrange paints every pixel (1, 0.5, 0, 1). kBroken uses an undeclared name, so its build fails.
const char kOrange[] = "void mainImage(out vec4 o, in vec2 p) { o = vec4(1.0, 0.5, 0.0, 1.0); }\n";
const char kBroken[] = "void mainImage(out vec4 o, in vec2 p) { o = vec4(1.0) + undefined_thing; }\n";

}  // namespace

TEST(ThumbnailQueue, APictureIsRenderedOnceThenKeptAndABrokenSetKeepsItsError) {
    Pictures pictures(60000);
    const std::string orange = pictures.sets.write("orange.glsl", kOrange);
    const std::string broken = pictures.sets.write("broken.glsl", kBroken);
    RecordingLog log;
    // The second round orders the same two sets again, and both answers come from what the first
    // round kept. So rendered is true only in round 0, and the log holds one render and one build
    // error in all.
    for (int round = 0; round < 2; ++round) {
        order_thumbnail(pictures.queue, 1, ThumbnailOrder{orange.c_str(), "", 32, 18});
        order_thumbnail(pictures.queue, 2, ThumbnailOrder{broken.c_str(), "", 32, 18});
        unsigned serial = 0;
        ThumbnailPicture picture = {};
        ASSERT_TRUE(pictures.next(&serial, &picture));
        EXPECT_EQ(serial, 1u);
        ASSERT_EQ(picture.outcome, ThumbnailOutcome::Picture) << (picture.message ? picture.message : "");
        EXPECT_EQ(picture.rendered, round == 0) << round;
        // The green byte check below allows 126 to 129 around 0.5 × 255 = 127.5.
        ASSERT_TRUE(picture.width == 32 && picture.height == 18 && picture.pixels);
        // Blue, green, red: orange, opaque.
        EXPECT_TRUE(picture.pixels[0] == 0 && picture.pixels[1] >= 126 && picture.pixels[1] <= 129 &&
                    picture.pixels[2] == 255 && picture.pixels[3] == 255);
        free_thumbnail_picture(&picture);
        ASSERT_TRUE(pictures.next(&serial, &picture));
        EXPECT_EQ(serial, 2u);
        EXPECT_EQ(picture.outcome, ThumbnailOutcome::Broken);
        EXPECT_EQ(picture.rendered, round == 0);
        ASSERT_NE(picture.message, nullptr);
        // The message carries the compiler's first error, which names the undeclared identifier.
        EXPECT_NE(std::string(picture.message).find("undefined_thing"), std::string::npos) << picture.message;
        free_thumbnail_picture(&picture);
    }
    EXPECT_EQ(log.count_prefix("library: rendered "), 1) << log.joined();
    EXPECT_EQ(log.count_prefix("library: " + broken + " does not build: Main: "), 1) << log.joined();
    // Both orders of both rounds have been answered, so nothing is left to come.
    EXPECT_EQ(thumbnails_to_come(pictures.queue), 0);

    // The picture a tile shows already is not read again.
    unsigned serial = 0;
    ThumbnailPicture picture = {};
    order_thumbnail(pictures.queue, 1, ThumbnailOrder{orange.c_str(), "", 32, 18});
    ASSERT_TRUE(pictures.next(&serial, &picture));
    // The key of the picture just taken stands for the tile's current picture in the next order.
    const uint64_t shown = picture.key;
    free_thumbnail_picture(&picture);
    // With that key in the order and nothing changed, the answer is Unchanged and carries no
    // pixels.
    order_thumbnail(pictures.queue, 1, ThumbnailOrder{orange.c_str(), "", 32, 18, shown});
    ASSERT_TRUE(pictures.next(&serial, &picture));
    EXPECT_EQ(picture.outcome, ThumbnailOutcome::Unchanged);
    EXPECT_EQ(picture.pixels, nullptr);

    // Other values make another picture.
    order_thumbnail(pictures.queue, 1, ThumbnailOrder{orange.c_str(), "speed=2\n", 32, 18, shown});
    ASSERT_TRUE(pictures.next(&serial, &picture));
    EXPECT_TRUE(picture.rendered);
    EXPECT_NE(picture.key, shown);
    free_thumbnail_picture(&picture);
}

TEST(ThumbnailQueue, APictureThatTakesTooLongOrAToolThatIsMissingLeavesAPlaceholder) {
    RecordingLog log;
    {
        // A 1 ms limit makes the render give up; the log states that limit as 0 s.
        Pictures pictures(1);
        const std::string orange = pictures.sets.write("orange.glsl", kOrange);
        order_thumbnail(pictures.queue, 7, ThumbnailOrder{orange.c_str(), "", 32, 18});
        unsigned serial = 0;
        ThumbnailPicture picture = {};
        ASSERT_TRUE(pictures.next(&serial, &picture));
        EXPECT_EQ(picture.outcome, ThumbnailOutcome::TooSlow);
        EXPECT_EQ(picture.pixels, nullptr);
        // rendered is true because the tool was run, even though no picture came of it.
        EXPECT_TRUE(picture.rendered);
        free_thumbnail_picture(&picture);
        EXPECT_EQ(log.count_prefix("library: the picture of " + orange + " took longer than 0 s"), 1) << log.joined();
        // Given up on once, not again until the set changes.
        order_thumbnail(pictures.queue, 7, ThumbnailOrder{orange.c_str(), "", 32, 18});
        ASSERT_TRUE(pictures.next(&serial, &picture));
        EXPECT_EQ(picture.outcome, ThumbnailOutcome::TooSlow);
        // The second order is answered TooSlow without running the tool, and the log gains no
        // second line.
        EXPECT_FALSE(picture.rendered);
        free_thumbnail_picture(&picture);
        EXPECT_EQ(log.count_prefix("library: the picture of "), 1);
    }
    // A tool path that does not exist gives NotRendered with a message instead of a picture.
    Pictures pictures(60000, "/no/such/lumenfold-render");
    const std::string orange = pictures.sets.write("orange.glsl", kOrange);
    order_thumbnail(pictures.queue, 8, ThumbnailOrder{orange.c_str(), "", 32, 18});
    unsigned serial = 0;
    ThumbnailPicture picture = {};
    ASSERT_TRUE(pictures.next(&serial, &picture));
    EXPECT_EQ(picture.outcome, ThumbnailOutcome::NotRendered);
    EXPECT_NE(picture.message, nullptr);
    free_thumbnail_picture(&picture);
}
