// What a compile check stands on: the file of texts the check process
// reads, the memory of texts by their key (in the process and on disk), and
// processes that end as they end, or are ended.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/child_process.h"
#include "render/compile_check.h"
#include "render/text_verdicts.h"
#include "tests/support/temp_folder.h"

// Texts of Main and a buffer, each as `tag` makes it unlike any other test's.
static PreparedPassSet texts(const std::string& tag, const char* buffer = nullptr) {
    PreparedPassSet prepared = {};
    // Main begins with two blank lines so the file test can check that leading blank lines
    // survive. The tag sits in a GLSL comment, so each tag gives a different text and key.
    prepared.assembled_texts[kMainPass] = strdup(("\n\n// " + tag + "\nvoid main() {}\n").c_str());
    if (buffer) prepared.assembled_texts[kBufferBPass] = strdup(buffer);
    return prepared;
}

// Binary mode gives the file's bytes unchanged, which the cut-file cases depend on.
static std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

TEST(PassTextsFile, HoldsEveryPassInItsPlaceAndIsReadOnlyWhole) {
    TempFolder folder{"lumenfold-texts"};
    PreparedPassSet written = texts("file", "1 2\nlooks like a heading\n\nend\n");
    const std::string path = folder.file("texts.txt");
    ASSERT_TRUE(write_pass_texts_file(path.c_str(), written));

    PreparedPassSet read = {};
    ASSERT_TRUE(read_pass_texts_file(path.c_str(), &read));
    // A pass that was never written must read back as null, not as an empty text.
    for (int pass = 0; pass < kPassCount; ++pass) {
        if (!written.assembled_texts[pass]) {
            EXPECT_EQ(read.assembled_texts[pass], nullptr) << pass;
            continue;
        }
        ASSERT_NE(read.assembled_texts[pass], nullptr) << pass;
        EXPECT_STREQ(read.assembled_texts[pass], written.assembled_texts[pass]) << "leading blank lines kept too";
    }
    // The texts read back must give the same key as the texts written.
    EXPECT_EQ(pass_texts_key(read), pass_texts_key(written));
    discard_prepared_pass_set(&read);

    const std::string whole = read_all(path);
    // Cuts at 0, at 10, at half and at one byte short of the whole. Each must fail and leave every
    // pass pointer null.
    for (size_t cut : {size_t{0}, size_t{10}, whole.size() / 2, whole.size() - 1}) {
        const std::string cut_path = folder.write("cut.txt", whole.substr(0, cut));
        PreparedPassSet partial = {};
        EXPECT_FALSE(read_pass_texts_file(cut_path.c_str(), &partial)) << "cut at " << cut;
        for (char* text : partial.assembled_texts) EXPECT_EQ(text, nullptr) << "nothing of it is kept";
    }
    // The length on the second line, 1e20, is past the file and past any 64-bit size; reading must
    // fail.
    const std::string bad_path = folder.write("bad.txt", "lumenfold pass texts 1\n0 99999999999999999999\nx\nend\n");
    PreparedPassSet bad = {};
    EXPECT_FALSE(read_pass_texts_file(bad_path.c_str(), &bad)) << "a length past the file";
    // A file that does not exist also fails to read.
    EXPECT_FALSE(read_pass_texts_file(folder.file("none.txt").c_str(), &bad));
    discard_prepared_pass_set(&written);
}

TEST(TextVerdicts, AKeyTellsEveryByteAndEveryPlaceApart) {
    // One changed byte ("y" to "z") and the same text in another pass must each give a different
    // key.
    PreparedPassSet one = texts("key");
    PreparedPassSet same = texts("key");
    PreparedPassSet other_byte = texts("kez");
    PreparedPassSet other_place = {};
    other_place.assembled_texts[kBufferAPass] = strdup(one.assembled_texts[kMainPass]);
    EXPECT_EQ(pass_texts_key(one), pass_texts_key(same));
    EXPECT_NE(pass_texts_key(one), pass_texts_key(other_byte));
    EXPECT_NE(pass_texts_key(one), pass_texts_key(other_place));
    for (PreparedPassSet* prepared : {&one, &same, &other_byte, &other_place}) discard_prepared_pass_set(prepared);
}

TEST(TextVerdicts, TheMemoryKeepsTheNewestAndNeverEndingOutweighsEnding) {
    const uint64_t base = 0x5eed000000000000ull;
    // Indexes 0 to kTextsKnownToEnd store kTextsKnownToEnd + 1 keys, one more than the memory
    // holds, so base is the one dropped.
    for (uint64_t index = 0; index <= kTextsKnownToEnd; ++index) remember_text_verdict(base + index, TextVerdict::Ends);
    EXPECT_EQ(text_verdict(base), TextVerdict::Unknown) << "the oldest gave way";
    EXPECT_EQ(text_verdict(base + 1), TextVerdict::Ends);
    EXPECT_EQ(text_verdict(base + kTextsKnownToEnd), TextVerdict::Ends);

    // Ends given after NeverEnds for the same key does not replace NeverEnds.
    remember_text_verdict(base + 7, TextVerdict::NeverEnds);
    remember_text_verdict(base + 7, TextVerdict::Ends);
    EXPECT_EQ(text_verdict(base + 7), TextVerdict::NeverEnds);
    // The never-ending memory is filled with kTextsKnownNeverToEnd other keys, which pushes base+7
    // out of it. Its Ends verdict then shows again.
    for (uint64_t index = 0; index < kTextsKnownNeverToEnd; ++index) {
        remember_text_verdict(base + 0x100000 + index, TextVerdict::NeverEnds);
    }
    EXPECT_EQ(text_verdict(base + 7), TextVerdict::Ends) << "bounded too; what it was said to be before stays";
}

TEST(TextVerdicts, TextsKnownToEndAreKeptOnDiskForTheSameDriverOnly) {
    TempFolder folder{"lumenfold-verdicts"};
    const std::string path = folder.file("compile_checks.txt");
    const uint64_t kept = 0x4b45505400000001ull;
    // The verdict memory is bound to this file and this driver text. Verdicts remembered
    // afterwards are written to the file.
    ASSERT_TRUE(keep_text_verdicts_in(path.c_str(), "Mesa | llvmpipe | 4.5 Mesa 22.3.6"));
    remember_text_verdict(kept, TextVerdict::Ends);
    remember_text_verdict(kept + 1, TextVerdict::NeverEnds);
    const std::string file = read_all(path);
    // A kept key appears as 16 hex digits and a newline. The NeverEnds key must not appear at all.
    EXPECT_NE(file.find("4b45505400000001\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("4b45505400000002"), std::string::npos) << "only what ends goes to disk";

    // As a later start finds it, with a line cut short by an end mid-write.
    const uint64_t from_disk = 0x4b45505400000010ull;
    // A whole line plus a line cut short: the reload must still load the whole one.
    folder.write("compile_checks.txt", file + "4b45505400000010\n4b455054000\n");
    ASSERT_TRUE(keep_text_verdicts_in(path.c_str(), "Mesa | llvmpipe | 4.5 Mesa 22.3.6"));
    EXPECT_EQ(text_verdict(from_disk), TextVerdict::Ends);

    const uint64_t other_driver = 0x4b45505400000020ull;
    // The same lines under a different driver text are not loaded, and the file is rewritten with
    // a heading for the new driver.
    folder.write("compile_checks.txt", file + "4b45505400000020\n");
    ASSERT_TRUE(keep_text_verdicts_in(path.c_str(), "Mesa | llvmpipe | 4.5 Mesa 23.0.0"));
    EXPECT_EQ(text_verdict(other_driver), TextVerdict::Unknown) << "an update may compile otherwise";
    EXPECT_NE(read_all(path).find("driver Mesa | llvmpipe | 4.5 Mesa 23.0.0\n"), std::string::npos)
        << "written anew for this driver";

    // A file that grew past twice the memory is written anew from it.
    for (uint64_t index = 0; index < 2 * kTextsKnownToEnd + 10; ++index) {
        remember_text_verdict(0x4b45505500000000ull + index, TextVerdict::Ends);
    }
    int lines = 0;
    for (char c : read_all(path)) lines += c == '\n';
    EXPECT_LE(lines, 2 * kTextsKnownToEnd + 2);

    // A path inside a folder that does not exist must be refused.
    EXPECT_FALSE(keep_text_verdicts_in(folder.file("no/such/folder/file.txt").c_str(), "any"));
}

#ifndef LUMENFOLD_CHECK_STAND_IN
#error the tests need the stand-in check program
#endif

// Milliseconds on the monotonic clock, so a change of wall-clock time cannot distort the timing
// checks.
static double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The stand-in run on a texts file whose Main holds `text`.
struct StandInRun {
    // The folder name holds a space, so the child's argument must reach it as one word.
    TempFolder folder{"lumenfold child"};  // a space in the path, as a user's may have
    std::string texts_path;
    // A handle of 0 means no process; the tests check it after ending a child and after a failed
    // start.
    ChildProcess child = {0};

    bool start(const std::string& text) {
        PreparedPassSet prepared = {};
        prepared.assembled_texts[kMainPass] = strdup(text.c_str());
        texts_path = folder.file("texts of the check.txt");
        const bool written = write_pass_texts_file(texts_path.c_str(), prepared);
        discard_prepared_pass_set(&prepared);
        const char* const arguments[] = {kCompileCheckOption, texts_path.c_str(), "0", nullptr};
        unsigned long error = 0;
        return written && start_child_process(&child, LUMENFOLD_CHECK_STAND_IN, arguments, &error);
    }
    // Ending the child here means a failed assertion does not leave a process running.
    ~StandInRun() { end_child_process(&child); }
};

TEST(ChildProcesses, EndAsTheyEndOrAreEndedAndAMissingProgramIsSaid) {
    StandInRun bad_text;
    // Text that is not GLSL still exits with 0, because the check reports that compiling finished,
    // not whether it built.
    ASSERT_TRUE(bad_text.start("#version 450 core\nvoid main() { this is no GLSL }\n"));
    // The 60 s limit leaves room for a slow headless context start.
    ChildStatus status = wait_for_child_process(&bad_text.child, 60000);
    EXPECT_EQ(status.state, ChildState::Exited);
    EXPECT_EQ(status.code, 0u) << "a compile that ends ends the check, whatever it built";

    StandInRun crashing;
    ASSERT_TRUE(crashing.start("// stand-in: crashes\n"));
    status = wait_for_child_process(&crashing.child, 60000);
    EXPECT_EQ(status.state, ChildState::Crashed) << status.code;

    StandInRun endless;
    ASSERT_TRUE(endless.start("// stand-in: never ends\n"));
    // A 300 ms wait on the endless child returns Running. Ending it must then take under 3 s and
    // reset the handle to 0.
    EXPECT_EQ(wait_for_child_process(&endless.child, 300).state, ChildState::Running);
    const auto ending = std::chrono::steady_clock::now();
    end_child_process(&endless.child);
    EXPECT_LT(ms_since(ending), 3000.0);
    EXPECT_EQ(endless.child.handle, 0) << "let go of";

    ChildProcess missing = {0};
    const char* const arguments[] = {nullptr};
    unsigned long error = 0;
    TempFolder folder;
    // Starting a path with no program behind it returns false, sets a nonzero error and leaves the
    // handle at 0.
    EXPECT_FALSE(start_child_process(&missing, folder.file("no-such-program").c_str(), arguments, &error));
    EXPECT_NE(error, 0u);
    EXPECT_EQ(missing.handle, 0);
}
