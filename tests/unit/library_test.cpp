// The Library's decisions: which sets it holds and how it shows them, the
// keys of its kept pictures, and what a text brought in becomes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "library/library_catalog.h"
#include "library/library_keys.h"
#include "library/tuning_steps.h"
#include "library/pasted_text.h"
#include "library/thumbnail_keys.h"
#include "tests/support/temp_folder.h"

// The smallest text treated as a set: one mainImage that writes white.
static const char kSet[] = "void mainImage(out vec4 o, in vec2 p) { o = vec4(1.0); }\n";

// Returns the names in the catalog's order.
static std::vector<std::string> names_of(const LibraryCatalog& catalog) {
    std::vector<std::string> names;
    for (int index = 0; index < catalog.count; ++index) names.push_back(catalog.entries[index].name);
    return names;
}

TEST(LibraryCatalog, HoldsEverySetOnceSortedAsPeopleReadWithTheBuiltInFirst) {
    TempFolder examples("lumenfold-examples");
    examples.make_folder("coral");
    // coral.a.glsl sits beside coral.glsl, and the catalog shows a single coral entry.
    examples.write("coral/coral.glsl", kSet);
    examples.write("coral/coral.a.glsl", kSet);
    TempFolder mine("lumenfold-library");
    mine.write("Aurora.glsl", kSet);
    mine.write("zebra.glsl", kSet);
    // notes.txt does not end in .glsl and yields no entry.
    mine.write("notes.txt", "");
    // The user added their own library folder as well: still once.
    const LibraryFolder folders[] = {
        {examples.path.c_str(), LibraryOrigin::Example},
        {mine.path.c_str(), LibraryOrigin::UserLibrary},
        {mine.path.c_str(), LibraryOrigin::AddedFolder},
        {nullptr, LibraryOrigin::AddedFolder},
    };
    // The null folder adds nothing. The folder listed twice gives each of its sets once, with the
    // origin of its first listing, UserLibrary.
    LibraryCatalog catalog = gather_library(folders, 4, nullptr, 0);
    // Sorting ignores letter case, giving Aurora, coral, zebra, and the Built-in entry comes first
    // with a null path.
    EXPECT_EQ(names_of(catalog), (std::vector<std::string>{"Built-in", "Aurora", "coral", "zebra"}));
    EXPECT_EQ(catalog.entries[0].path, nullptr);
    EXPECT_EQ(catalog.entries[0].origin, LibraryOrigin::BuiltIn);
    EXPECT_EQ(catalog.entries[1].origin, LibraryOrigin::UserLibrary);
    EXPECT_EQ(catalog.entries[2].origin, LibraryOrigin::Example);
    // Of these three, only the entry from the user's library is deletable; the built-in and
    // example ones are not.
    EXPECT_FALSE(library_entry_deletable(catalog.entries[0]));
    EXPECT_TRUE(library_entry_deletable(catalog.entries[1]));
    EXPECT_FALSE(library_entry_deletable(catalog.entries[2]));
    free_library(&catalog);
    // free_library leaves the count at 0.
    EXPECT_EQ(catalog.count, 0);
}

TEST(LibraryCatalog, MarksWhatEachMonitorPlaysAndTakesInSetsFromElsewhere) {
    TempFolder mine("lumenfold-library");
    const std::string disc = mine.write("disc.glsl", kSet);
    TempFolder elsewhere("lumenfold-elsewhere");
    const std::string far = elsewhere.write("far.glsl", kSet);
    std::string disc_other_case = disc;
    // Windows matches paths without letter case: the same set.
    for (char& c : disc_other_case) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    const LibraryFolder folders[] = {{mine.path.c_str(), LibraryOrigin::UserLibrary}};
    // Monitor i's bit is 1 << i. Monitor 2 plays the built-in (a null path), monitors 0 and 3 play
    // disc, and monitor 1 plays far, which lies outside every folder given.
    const MonitorPlaying playing[] = {{disc.c_str()}, {far.c_str()}, {nullptr}, {disc.c_str()}};
    LibraryCatalog catalog = gather_library(folders, 1, playing, 4);
    ASSERT_EQ(names_of(catalog), (std::vector<std::string>{"Built-in", "disc", "far"}));
    EXPECT_EQ(catalog.entries[0].playing_monitors, 1u << 2);
    EXPECT_EQ(catalog.entries[1].playing_monitors, (1u << 0) | (1u << 3));
    EXPECT_EQ(catalog.entries[2].playing_monitors, 1u << 1);
    // far is taken in only because a monitor plays it, and its origin records that.
    EXPECT_EQ(catalog.entries[2].origin, LibraryOrigin::Playing);
    EXPECT_TRUE(same_set_path(disc.c_str(), disc_other_case.c_str()));
    // Letter case and the kind of slash are both ignored, but a longer name is another set.
    EXPECT_TRUE(same_set_path("C:\\sets/disc.glsl", "c:/SETS\\disc.glsl"));
    EXPECT_FALSE(same_set_path("C:\\sets\\disc.glsl", "C:\\sets\\disc.glsl2"));
    free_library(&catalog);
}

TEST(LibraryCatalog, TheFilterNarrowsByEveryWordInNameOrPath) {
    LibraryEntry entry = {const_cast<char*>("C:\\Users\\a\\Documents\\Lumenfold\\ocean\\Deep Sea.glsl"),
                          const_cast<char*>("Deep Sea"), LibraryOrigin::UserLibrary, 0};
    // An empty or null filter matches every entry.
    EXPECT_TRUE(library_entry_matches(entry, ""));
    EXPECT_TRUE(library_entry_matches(entry, nullptr));
    EXPECT_TRUE(library_entry_matches(entry, "deep"));
    // The filter is split into words on spaces, and each word must match without regard to case,
    // in any order.
    EXPECT_TRUE(library_entry_matches(entry, "  SEA  deep "));
    // A word may match the path alone: ocean is a folder name.
    EXPECT_TRUE(library_entry_matches(entry, "ocean"));
    // forest matches nothing, so the filter fails even though deep matches.
    EXPECT_FALSE(library_entry_matches(entry, "deep forest"));
    LibraryEntry builtin = {nullptr, const_cast<char*>("Built-in"), LibraryOrigin::BuiltIn, 0};
    EXPECT_TRUE(library_entry_matches(builtin, "built"));
    // The built-in has no path, so only its name can match.
    EXPECT_FALSE(library_entry_matches(builtin, "ocean"));
}

// Every subject here has two file stamps, a height of 108 and a moment of 8.0 s; only the path,
// stamps, values and width vary.
static ThumbnailSubject subject(const char* path, const FileStamp* files, const char* values, int width = 192) {
    return ThumbnailSubject{path, files, 2, values, width, 108, 8.0};
}

TEST(ThumbnailKeys, EverythingThatChangesThePictureChangesTheKeyAndNothingElse) {
    const FileStamp files[2] = {{true, 120, 1000}, {false, 0, 0}};
    const uint64_t key = thumbnail_key(subject("C:\\sets\\disc.glsl", files, "speed=1"));
    // The key stays the same with another letter case and other slashes, as same_set_path treats
    // them.
    EXPECT_EQ(key, thumbnail_key(subject("c:/SETS/disc.glsl", files, "speed=1")));
    std::set<uint64_t> keys = {key};
    // Each variant changes one thing: the first stamp's third field, the second stamp's first
    // field, the first stamp's second field, the values, the width, the path, a null path, or the
    // seconds. Nine distinct keys in the set mean each change altered the key.
    const FileStamp saved[2] = {{true, 120, 1001}, {false, 0, 0}};
    const FileStamp companion[2] = {{true, 120, 1000}, {true, 0, 0}};
    const FileStamp longer[2] = {{true, 121, 1000}, {false, 0, 0}};
    keys.insert(thumbnail_key(subject("C:\\sets\\disc.glsl", saved, "speed=1")));
    keys.insert(thumbnail_key(subject("C:\\sets\\disc.glsl", companion, "speed=1")));
    keys.insert(thumbnail_key(subject("C:\\sets\\disc.glsl", longer, "speed=1")));
    keys.insert(thumbnail_key(subject("C:\\sets\\disc.glsl", files, "speed=2")));
    keys.insert(thumbnail_key(subject("C:\\sets\\disc.glsl", files, "speed=1", 256)));
    keys.insert(thumbnail_key(subject("C:\\sets\\disc2.glsl", files, "speed=1")));
    keys.insert(thumbnail_key(subject(nullptr, files, "speed=1")));
    ThumbnailSubject later = subject("C:\\sets\\disc.glsl", files, "speed=1");
    later.seconds = 9.0;
    keys.insert(thumbnail_key(later));
    EXPECT_EQ(keys.size(), 9u);
}

TEST(ThumbnailKeys, FileNamesCarryTheKeyAndNothingElseReadsAsOne) {
    const uint64_t key = 0x0123456789abcdefull;
    // The file name is sixteen lower-case hexadecimal digits, zero-padded, then .png.
    EXPECT_STREQ(thumbnail_file_name(key).text, "0123456789abcdef.png");
    uint64_t read = 0;
    ASSERT_TRUE(thumbnail_key_from_file_name("0123456789abcdef.png", &read));
    EXPECT_EQ(read, key);
    // Refused here: upper-case digits, fifteen digits, another extension, a non-hexadecimal g, an
    // unrelated name and an empty one.
    for (const char* other : {"0123456789ABCDEF.png", "0123456789abcde.png", "0123456789abcdef.jpg",
                              "0123456789abcdeg.png", "desktop.ini", ""}) {
        EXPECT_FALSE(thumbnail_key_from_file_name(other, &read)) << other;
    }
}

// Classifies by data and size, so a text with an embedded NUL is read whole.
static PastedKind kind_of(const std::string& text) { return classify_pasted_text(text.data(), text.size()).kind; }

TEST(PastedText, ExportsAndSinglePassTextsAreTakenAndAnythingElseIsSaidInOneLine) {
    const std::string export_text =
        "{ \"Shader\": { \"info\": { \"name\": \"Blue: a test.v2\" }, \"renderpass\": [ { \"type\": \"image\", "
        "\"code\": \"void mainImage(out vec4 o, in vec2 p) { o = vec4(0,0,1,1); }\", \"inputs\": [], \"outputs\": "
        "[] } ] } }";
    // A JSON export whose Shader holds a renderpass array counts as an export.
    EXPECT_EQ(kind_of(export_text), PastedKind::ShaderExport);
    // Leading blank lines and comments, and a space before the parenthesis, still make a
    // single-pass text.
    EXPECT_EQ(kind_of("  \n// Waves\nvoid mainImage (out vec4 o, in vec2 p) { o = vec4(1.0); }"),
              PastedKind::SinglePass);
    // Refused: empty text, prose, a renderpass that is not an array, broken JSON, a variable and a
    // function whose names merely contain mainImage, and a 17-byte text holding a NUL. Each comes
    // with a refusal message.
    const std::string refused[] = {
        "", "shopping list: milk, bread", "{ \"renderpass\": 3 }", "{ not json", "float mainImageScale = 1.0;",
        "void my_mainImage(out vec4 o, in vec2 p) {}", std::string("void mainImage(\0)", 17),
    };
    for (const std::string& text : refused) {
        const PastedText pasted = classify_pasted_text(text.data(), text.size());
        EXPECT_EQ(pasted.kind, PastedKind::Neither) << text;
        EXPECT_NE(pasted.refusal, nullptr) << text;
    }
    // The export's info name loses its colon, and its dot becomes a space.
    const SetName name = name_from_pasted_text(export_text.data(), export_text.size(), PastedKind::ShaderExport);
    EXPECT_STREQ(name.text, "Blue a test v2");
}

static std::string named(const std::string& text) {
    return name_from_pasted_text(text.data(), text.size(), PastedKind::SinglePass).text;
}

TEST(PastedText, TheFirstCommentNamesTheSetAsAFileNameMayHoldIt) {
    EXPECT_EQ(named("// Glowing rings\nvoid mainImage(out vec4 o, in vec2 p) {}"), "Glowing rings");
    // Blank star lines in a block comment are skipped. The colon, question mark and angle brackets
    // are dropped, and the dot becomes a space.
    EXPECT_EQ(named("/*\n * \n * Sea: at night? <v1.2>\n */\nvoid mainImage(out vec4 o, in vec2 p) {}"),
              "Sea at night v1 2");
    // A line of dashes is not taken as a name; the next comment line is.
    EXPECT_EQ(named("//----------\n// Fire\nvoid mainImage(out vec4 o, in vec2 p) {}"), "Fire");
    // A comment after code names nothing.
    EXPECT_EQ(named("void mainImage(out vec4 o, in vec2 p) {} // late"), "");
    // con and COM7 on their own are refused as names, but COM7 ring is kept.
    EXPECT_EQ(named("// con\nvoid mainImage(out vec4 o, in vec2 p) {}"), "");
    EXPECT_EQ(named("// COM7\nvoid mainImage(out vec4 o, in vec2 p) {}"), "");
    EXPECT_EQ(named("// COM7 ring\nvoid mainImage(out vec4 o, in vec2 p) {}"), "COM7 ring");
    // A long name is cut, never inside a character.
    std::string long_name = "// ";
    // Thirty two-byte characters make 60 bytes, which the test expects to be cut.
    for (int index = 0; index < 30; ++index) long_name += "\xC3\xA9";  // é, two bytes each
    const std::string cut = named(long_name + "\nvoid mainImage(out vec4 o, in vec2 p) {}");
    // The cut name is exactly kLongestSetName bytes long and still starts with a whole é.
    EXPECT_EQ(cut.size(), kLongestSetName);
    EXPECT_EQ(cut.substr(0, 2), "\xC3\xA9");
}

// A name counts as taken when the std::set passed as user holds it.
static bool taken_in(const char* name, void* user) {
    return static_cast<std::set<std::string>*>(user)->count(name) > 0;
}

TEST(PastedText, ANameInUseGetsANumberAndATextWithoutOneGetsTheTime) {
    // Month, day, hour, minute and second are zero-padded to two digits, and the time of day is
    // written without separators.
    EXPECT_STREQ(name_from_time(2026, 12, 3, 6, 5, 9).text, "pasted 2026-12-03 060509");
    std::set<std::string> taken = {"waves", "waves (2)"};
    SetName waves = {};
    snprintf(waves.text, sizeof waves.text, "waves");
    // waves and waves (2) are taken, so the first free number is 3. A name that is not taken comes
    // back unchanged.
    EXPECT_STREQ(first_free_name(waves, taken_in, &taken).text, "waves (3)");
    SetName fresh = {};
    snprintf(fresh.text, sizeof fresh.text, "fresh");
    EXPECT_STREQ(first_free_name(fresh, taken_in, &taken).text, "fresh");
    SetName longest = {};
    // A name already kLongestSetName bytes long is shortened so that " (2)" fits, and the result
    // keeps that length.
    memset(longest.text, 'x', kLongestSetName);
    taken.insert(longest.text);
    const std::string numbered = first_free_name(longest, taken_in, &taken).text;
    EXPECT_EQ(numbered.size(), kLongestSetName);
    EXPECT_EQ(numbered.substr(numbered.size() - 4), " (2)");
}

TEST(LibraryCatalog, AMainFileAddedOnItsOwnIsThatOneSetAndAPlaylistIsTheFolderThatReachesIt) {
    TempFolder far("lumenfold-dropped");
    const std::string wave = far.write("wave.glsl", kSet);
    far.write("wave.a.glsl", kSet);
    far.write("other.glsl", kSet);
    const std::string companion = far.file("wave.a.glsl");
    const LibraryFolder folders[] = {{wave.c_str(), LibraryOrigin::AddedFolder},
                                     {companion.c_str(), LibraryOrigin::AddedFolder}};
    // A main file added on its own gives only that set. Its companion wave.a.glsl, though added
    // too, adds nothing, and other.glsl in the same folder is not listed.
    LibraryCatalog catalog = gather_library(folders, 2, nullptr, 0);
    EXPECT_EQ(names_of(catalog), (std::vector<std::string>{"Built-in", "wave"}));
    free_library(&catalog);

    // A folder reaches a set that lies in it or one folder down, matched without case or slash
    // kind, and a trailing separator is allowed. A set two folders down, a mere name prefix, or a
    // null folder does not match.
    EXPECT_TRUE(folder_reaches_set("C:\\lib", "C:\\lib\\disc.glsl"));
    EXPECT_TRUE(folder_reaches_set("c:/LIB/", "C:\\lib\\disc\\disc.glsl"));
    EXPECT_FALSE(folder_reaches_set("C:\\lib", "C:\\lib\\a\\b\\disc.glsl"));
    EXPECT_FALSE(folder_reaches_set("C:\\li", "C:\\lib\\disc.glsl"));
    EXPECT_FALSE(folder_reaches_set(nullptr, "C:\\lib\\disc.glsl"));
    const LibraryFolder shown[] = {{"C:\\examples", LibraryOrigin::Example}, {"C:\\lib", LibraryOrigin::UserLibrary}};
    // A set under a shown folder, even one level down, gives that folder; any other set gives its
    // own folder. The result is a heap string freed with free, and a null path gives null.
    char* folder = playlist_folder_for("C:\\lib\\waves\\waves.glsl", shown, 2);
    EXPECT_STREQ(folder, "C:\\lib");
    free(folder);
    folder = playlist_folder_for("D:\\far\\away\\disc.glsl", shown, 2);
    EXPECT_STREQ(folder, "D:\\far\\away");
    free(folder);
    EXPECT_EQ(playlist_folder_for(nullptr, shown, 2), nullptr);
}

TEST(LibraryKeys, TheWindowsKeysComeFirstWhereNoControlNeedsThem) {
    // Enter plays from the tiles and from the text box, but is left to any other focused control.
    EXPECT_EQ(library_key(kKeyReturn, false, LibraryFocus::Tiles), LibraryKey::Play);
    EXPECT_EQ(library_key(kKeyReturn, false, LibraryFocus::TextBox), LibraryKey::Play) << "typed a name, Enter";
    EXPECT_EQ(library_key(kKeyReturn, false, LibraryFocus::OtherControl), LibraryKey::None) << "a button's own";
    // Delete, and V with the flag set, are left to the text box, where they edit text. V without
    // the flag does nothing.
    EXPECT_EQ(library_key(kKeyDelete, false, LibraryFocus::Tiles), LibraryKey::Delete);
    EXPECT_EQ(library_key(kKeyDelete, false, LibraryFocus::TextBox), LibraryKey::None) << "deletes text";
    EXPECT_EQ(library_key(kKeyV, true, LibraryFocus::Tiles), LibraryKey::Paste);
    EXPECT_EQ(library_key(kKeyV, true, LibraryFocus::OtherControl), LibraryKey::Paste);
    EXPECT_EQ(library_key(kKeyV, true, LibraryFocus::TextBox), LibraryKey::None) << "pastes into the box";
    EXPECT_EQ(library_key(kKeyV, false, LibraryFocus::Tiles), LibraryKey::None);
    // F5 and Escape work whatever has the focus.
    for (LibraryFocus focus : {LibraryFocus::Tiles, LibraryFocus::TextBox, LibraryFocus::OtherControl}) {
        EXPECT_EQ(library_key(kKeyF5, false, focus), LibraryKey::Refresh);
        EXPECT_EQ(library_key(kKeyEscape, false, focus), LibraryKey::Close);
    }
}

// Parses one directive for the Main pass and expects exactly one parameter from it.
static DeclaredParameter declared_one(const char* directive) {
    ParameterList list = {};
    parse_parameter_directives(directive, "Main", &list, false);
    EXPECT_EQ(list.count, 1) << directive;
    return list.items[0];
}

TEST(TuningSteps, SlidersCoverEachRangeAndComeBackToTheSameValue) {
    const DeclaredParameter speed = declared_one("#pragma parameter float speed 1.0 0.5 4.5\n");
    // The default 1.0 sits (1.0 - 0.5) / (4.5 - 0.5) = 0.125 along the range, at position 125, so
    // kSliderSteps works out as 1000.
    EXPECT_EQ(slider_range(speed).low, 0);
    EXPECT_EQ(slider_range(speed).high, kSliderSteps);
    EXPECT_EQ(slider_position(speed, speed.default_value), 125);
    EXPECT_DOUBLE_EQ(value_at_slider(speed, 125).number[0], 1.0);
    EXPECT_DOUBLE_EQ(value_at_slider(speed, kSliderSteps).number[0], 4.5);
    // Positions outside the slider clamp to the ends of the range.
    EXPECT_DOUBLE_EQ(value_at_slider(speed, -5).number[0], 0.5) << "clamped";
    // Each position maps to a value that maps back to the same position.
    for (int position : {0, 1, 333, 999, 1000}) {
        EXPECT_EQ(slider_position(speed, value_at_slider(speed, position)), position) << position;
    }
    const DeclaredParameter rings = declared_one("#pragma parameter int rings 5 1 12\n");
    // A small integer range uses the values themselves as positions, one per whole number.
    EXPECT_TRUE(slider_range(rings).low == 1 && slider_range(rings).high == 12);
    EXPECT_DOUBLE_EQ(value_at_slider(rings, 7).number[0], 7.0);
    const DeclaredParameter wide = declared_one("#pragma parameter int seed 0 0 100000\n");
    // A range wider than kSliderSteps is spread over the 1000 positions: position 500 is 50000,
    // and position 1 is 100, a whole number.
    EXPECT_EQ(slider_range(wide).high, kSliderSteps);
    EXPECT_DOUBLE_EQ(value_at_slider(wide, 500).number[0], 50000.0);
    EXPECT_DOUBLE_EQ(value_at_slider(wide, 1).number[0], 100.0) << "a whole number";

    // Speed positions are hundredths: 150 is 1.5 and 1.0 is 100. 9.0 clamps to kSpeedSteps, and -1
    // clamps to 0.
    EXPECT_DOUBLE_EQ(speed_at_slider(150), 1.5);
    EXPECT_EQ(speed_slider_position(1.0), 100);
    EXPECT_EQ(speed_slider_position(9.0), kSpeedSteps);
    EXPECT_DOUBLE_EQ(speed_at_slider(-1), 0.0);

    unsigned char bytes[3];
    // Channels from 0 to 1 are scaled by 255, so 0.6 gives 153 and 0.2 gives 51. colour_of_bytes
    // divides back to the same values.
    colour_bytes(ParameterValue{{1.0, 0.6, 0.2}}, bytes);
    EXPECT_TRUE(bytes[0] == 255 && bytes[1] == 153 && bytes[2] == 51);
    const ParameterValue back = colour_of_bytes(255, 153, 51);
    EXPECT_DOUBLE_EQ(back.number[1], 0.6);
    EXPECT_DOUBLE_EQ(back.number[2], 0.2);
}
