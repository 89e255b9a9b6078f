// What a later start asks and how the running player reads it: arguments,
// payloads from any process, and the UTF-8 they carry inside the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/text_encoding.h"
#include "player/forwarded_request.h"
#include "player/player_arguments.h"

// Puts a program name in front as argv[0]. parse_player_arguments returns null on success; the
// tests treat any non-null result as a refusal with a message.
static const char* parse(std::vector<const char*> words, PlayerArguments* arguments) {
    words.insert(words.begin(), "lumenfold.exe");
    return parse_player_arguments(static_cast<int>(words.size()), words.data(), arguments);
}

// No words means Play on monitor 0 with no path. A word after the path is ignored, and --monitor N
// may come before a path.
TEST(PlayerArguments, EveryFormGivesItsRequest) {
    PlayerArguments a;
    ASSERT_EQ(parse({}, &a), nullptr);
    EXPECT_TRUE(a.action == PlayerAction::Play && a.monitor == 0 && a.path == nullptr);
    ASSERT_EQ(parse({"disc.glsl", "ignored"}, &a), nullptr);
    EXPECT_STREQ(a.path, "disc.glsl");
    ASSERT_EQ(parse({"--monitor", "2", "C:\\w\\disc.glsl"}, &a), nullptr);
    EXPECT_EQ(a.monitor, 2);
    EXPECT_STREQ(a.path, "C:\\w\\disc.glsl");
    ASSERT_EQ(parse({"--monitor", "3"}, &a), nullptr);
    EXPECT_TRUE(a.monitor == 3 && a.path == nullptr) << "the built-in set on monitor 3";
    ASSERT_EQ(parse({"--resume"}, &a), nullptr);
    EXPECT_TRUE(a.action == PlayerAction::Resume);
    ASSERT_EQ(parse({"--quit"}, &a), nullptr);
    EXPECT_TRUE(a.action == PlayerAction::Quit);
}

TEST(PlayerArguments, WhatMakesNoSenseIsNamed) {
    PlayerArguments a;
    // Each form must be refused: --monitor with no number, 0, 65 followed by a path, "2x", -1,
    // --resume with a path, --quit with --monitor, --resume with --quit, and an unknown option. 2
    // and 3 are accepted above.
    for (const std::vector<const char*>& words :
         std::vector<std::vector<const char*>>{{"--monitor"}, {"--monitor", "0"}, {"--monitor", "65", "x"},
                                               {"--monitor", "2x"}, {"--monitor", "-1"}, {"--resume", "x.glsl"},
                                               {"--quit", "--monitor", "2"}, {"--resume", "--quit"}, {"--fast"}}) {
        EXPECT_NE(parse(words, &a), nullptr) << words[0] << " " << (words.size() > 1 ? words[1] : "");
    }
}

TEST(PlayerArguments, TheLibraryOpensAloneOrWithTheResumeAndOnItsScreensaverPage) {
    PlayerArguments a;
    // --library alone opens the Wallpapers page.
    ASSERT_EQ(parse({"--library"}, &a), nullptr);
    EXPECT_TRUE(a.action == PlayerAction::Library && a.library_page == LibraryPage::Wallpapers);
    // The Start-menu entry: either order.
    for (const std::vector<const char*>& words : std::vector<std::vector<const char*>>{
             {"--resume", "--library"}, {"--library", "--resume"}}) {
        ASSERT_EQ(parse(words, &a), nullptr) << words[0];
        EXPECT_TRUE(a.action == PlayerAction::Library && a.path == nullptr) << words[0];
    }
    // --screensaver alongside --library, in any order and even after --resume, selects the
    // Screensaver page.
    for (const std::vector<const char*>& words : std::vector<std::vector<const char*>>{
             {"--library", "--screensaver"}, {"--screensaver", "--library"}, {"--resume", "--screensaver", "--library"}}) {
        ASSERT_EQ(parse(words, &a), nullptr) << words[0] << " " << words[1];
        EXPECT_TRUE(a.action == PlayerAction::Library && a.library_page == LibraryPage::Screensaver) << words[1];
    }
    // Refused: --screensaver without --library, --library twice, --library with --quit, with a
    // path or with --monitor, and --screensaver twice.
    for (const std::vector<const char*>& words : std::vector<std::vector<const char*>>{
             {"--screensaver"}, {"--resume", "--screensaver"}, {"--library", "--library"},
             {"--library", "--quit"}, {"--quit", "--library"}, {"--library", "x.glsl"},
             {"--library", "--monitor", "2"}, {"--library", "--screensaver", "--screensaver"}}) {
        EXPECT_NE(parse(words, &a), nullptr) << words[0] << " " << words[1];
    }
}

// Encodes with reply thread 77, copies the payload into a vector and frees it. The message kind
// comes back through `kind`.
static std::vector<unsigned char> encode(const PlayerArguments& arguments, uint32_t* kind) {
    size_t size = 0;
    void* payload = encode_forwarded_request(arguments, 77, kind, &size);
    std::vector<unsigned char> bytes(static_cast<unsigned char*>(payload), static_cast<unsigned char*>(payload) + size);
    free(payload);
    return bytes;
}

TEST(ForwardedRequest, EveryRequestSurvivesTheWayThrough) {
    // A path of multi-byte UTF-8 characters must decode byte for byte, together with monitor 2 and
    // reply thread 77.
    const char* unicode = "C:\\\xC3\x9Cn\xC3\xAF\x63\xC3\xB8\x64\xC3\xA9 \xE5\xA3\x81\xE7\xBA\xB8\\\xF0\x9F\x8C\x8A.glsl";
    uint32_t kind = 0;
    std::vector<unsigned char> bytes = encode(PlayerArguments{PlayerAction::Play, 2, unicode}, &kind);
    EXPECT_EQ(kind, kForwardPlayKind);
    ForwardedRequest request = decode_forwarded_request(kind, bytes.data(), bytes.size());
    ASSERT_EQ(request.problem, nullptr);
    EXPECT_STREQ(request.path, unicode);
    EXPECT_EQ(request.monitor, 2);
    EXPECT_EQ(request.reply_thread, 77u);
    free_forwarded_request(&request);

    // A null path encodes and decodes as null, meaning the built-in set.
    bytes = encode(PlayerArguments{PlayerAction::Play, 0, nullptr}, &kind);
    request = decode_forwarded_request(kind, bytes.data(), bytes.size());
    EXPECT_TRUE(request.problem == nullptr && request.path == nullptr) << "no path: the built-in set";

    // Quit has its own kind and decodes to the Quit action.
    bytes = encode(PlayerArguments{PlayerAction::Quit, 0, nullptr}, &kind);
    EXPECT_EQ(kind, kForwardQuitKind);
    request = decode_forwarded_request(kind, bytes.data(), bytes.size());
    EXPECT_TRUE(request.problem == nullptr && request.action == PlayerAction::Quit);
}

TEST(ForwardedRequest, ALibraryRequestCarriesItsPageAndNothingElse) {
    // Each page survives the round trip, with the Library kind, no path and reply thread 77.
    for (LibraryPage page : {LibraryPage::Wallpapers, LibraryPage::Screensaver}) {
        uint32_t kind = 0;
        const std::vector<unsigned char> bytes =
            encode(PlayerArguments{PlayerAction::Library, 0, nullptr, page}, &kind);
        EXPECT_EQ(kind, kForwardLibraryKind);
        ForwardedRequest request = decode_forwarded_request(kind, bytes.data(), bytes.size());
        ASSERT_EQ(request.problem, nullptr);
        EXPECT_TRUE(request.action == PlayerAction::Library && request.library_page == page);
        EXPECT_EQ(request.path, nullptr);
        EXPECT_EQ(request.reply_thread, 77u);
    }
    // A header without its page, and a page the player does not have.
    const uint32_t no_page[2] = {0, 5};
    // Two words alone are refused.
    EXPECT_NE(decode_forwarded_request(kForwardLibraryKind, no_page, sizeof no_page).problem, nullptr);
    const uint32_t unknown_page[3] = {0, 5, 2};
    // A third word of 2 is refused as a page.
    EXPECT_NE(decode_forwarded_request(kForwardLibraryKind, unknown_page, sizeof unknown_page).problem, nullptr);
    // A fourth word past the page is ignored; the page word of 1 reads as Screensaver.
    const uint32_t with_more[4] = {0, 5, 1, 0xFFFFFFFFu};
    const ForwardedRequest request = decode_forwarded_request(kForwardLibraryKind, with_more, sizeof with_more);
    EXPECT_TRUE(request.problem == nullptr && request.library_page == LibraryPage::Screensaver);
}

TEST(ForwardedRequest, TodaysCodePageFormIsStillRead) {
    const char payload[] = "C:\\walls\\disc.glsl\0garbage";
    // The older form is a NUL-ended path: what follows the first NUL is ignored, and path_is_ansi
    // marks the form.
    ForwardedRequest request = decode_forwarded_request(kForwardAnsiKind, payload, sizeof payload);
    EXPECT_TRUE(request.path_is_ansi);
    EXPECT_STREQ(request.path, "C:\\walls\\disc.glsl");
    free_forwarded_request(&request);
    // The vector's storage ends at its last byte: a read past it shows under
    // the address sanitizer.
    const std::vector<char> unterminated = {'d', 'i', 's', 'c'};
    // Four bytes with no NUL still give "disc".
    request = decode_forwarded_request(kForwardAnsiKind, unterminated.data(), unterminated.size());
    EXPECT_STREQ(request.path, "disc");
    free_forwarded_request(&request);
    // No data gives no path.
    EXPECT_EQ(decode_forwarded_request(kForwardAnsiKind, nullptr, 64).path, nullptr);
}

TEST(ForwardedRequest, GarbageIsRefusedWithAReason) {
    const std::vector<char> mebibyte(1 << 20, 'M');
    // A mebibyte of 'M' is refused in both the old form and the new.
    EXPECT_NE(decode_forwarded_request(kForwardAnsiKind, mebibyte.data(), mebibyte.size()).problem, nullptr);
    EXPECT_NE(decode_forwarded_request(kForwardPlayKind, mebibyte.data(), mebibyte.size()).problem, nullptr);
    // Seven bytes are too short for a header.
    const unsigned char short_header[7] = {1, 0, 0, 0, 0, 0, 0};
    EXPECT_NE(decode_forwarded_request(kForwardPlayKind, short_header, sizeof short_header).problem, nullptr);
    // A first word of 65 is refused, as --monitor 65 is on the command line.
    const uint32_t too_high[2] = {65, 0};
    EXPECT_NE(decode_forwarded_request(kForwardPlayKind, too_high, sizeof too_high).problem, nullptr);
    // An unknown kind is refused.
    EXPECT_NE(decode_forwarded_request(0x1234, "x", 1).problem, nullptr);
    // An odd byte count and an unpaired surrogate still decode safely.
    const unsigned char odd[11] = {0, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 0xD8};
    // An eight-byte header, then 'a' as one UTF-16 unit, then a lone odd byte: the path is just
    // "a".
    ForwardedRequest request = decode_forwarded_request(kForwardPlayKind, odd, sizeof odd);
    EXPECT_STREQ(request.path, "a");
    free_forwarded_request(&request);
}

TEST(TextEncoding, BadInputBecomesReplacementCharacters) {
    // A lone low surrogate and a high surrogate with nothing after it each become U+FFFD, encoded
    // as EF BF BD.
    const uint16_t lone[] = {'a', 0xDC00, 'b', 0xD800};
    char* text = utf8_from_utf16(lone, 4);
    EXPECT_STREQ(text, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    free(text);
    // An overlong form, a cut sequence (each byte of it) and an encoded
    // surrogate are no characters.
    uint16_t* units = utf16_from_utf8("\xC0\xAFx\xE5\xA3\xED\xA0\x80", nullptr);
    // The overlong pair gives one U+FFFD. The cut sequence gives one per byte, so two, and the
    // encoded surrogate gives one; a 0 ends the units.
    const uint16_t expected[] = {0xFFFD, 'x', 0xFFFD, 0xFFFD, 0xFFFD, 0};
    for (size_t index = 0; index < sizeof expected / sizeof expected[0]; ++index) {
        EXPECT_EQ(units[index], expected[index]) << index;
    }
    free(units);
}

TEST(OutsideText, ControlCharactersCannotForgeALineAndLengthIsBounded) {
    // \n, \r and 0x7F are shown as \x0A, \x0D and \x7F, so outside text cannot begin a log line of
    // its own.
    EXPECT_STREQ(outside_text("a\nfirst frame presented: x\r\x7F").text, "a\\x0Afirst frame presented: x\\x0D\\x7F");
    const std::string long_text(5000, 'q');
    const std::string shown = outside_text(long_text.c_str()).text;
    // 5000 − 3976 = 1024 is the limit that this expected text implies, and the rest is counted
    // rather than shown.
    EXPECT_EQ(shown, std::string(kOutsideTextLimit, 'q') + "... (3976 bytes more)");
    const std::string all_control(5000, '\x01');
    // Each control byte is shown as four characters, so even 5000 of them stay under four times
    // the limit plus 64.
    EXPECT_LT(strlen(outside_text(all_control.c_str()).text), 4 * kOutsideTextLimit + 64);
}
