// What a text or a file brought into the Library becomes: a set of its own
// in the library folder under a free name, a place added where it is, or
// nothing written and one line saying why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "import_tool/pass_set_writing.h"
#include "library/set_import.h"
#include "tests/support/recording_log.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

// Feeds the stamp of the "pasted" name. The month field counts from zero: 2 is written as 03 in
// the name.
static const LocalDateTime kNoon = {2026, 2, 14, 12, 5, 9, 0};

static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// fallback is the name used when the text carries none, as a dropped file's stem would be.
static BroughtIn bring(const std::string& text, const std::string& folder, const char* fallback = nullptr) {
    return bring_in_text(text.data(), text.size(), folder.c_str(), kNoon, fallback);
}

TEST(SetImport, ASinglePassTextBecomesASetOfItsOwnUnderAFreeName) {
    TempFolder documents("lumenfold-documents");
    const std::string library = documents.file("Lumenfold");
    const std::string text = "// Glowing rings\nvoid mainImage(out vec4 o, in vec2 p) { o = vec4(1.0); }\n";
    RecordingLog log;
    // The library folder does not exist yet. The leading comment names both the set's folder and
    // its main file.
    const BroughtIn first = bring(text, library);
    ASSERT_TRUE(first.written) << first.message;
    EXPECT_EQ(first.main_path, (fs::path(library) / "Glowing rings" / "Glowing rings.glsl").string());
    EXPECT_EQ(contents(first.main_path), text) << "the text as it came, in a folder made when first needed";
    EXPECT_EQ(first.message, "Added Glowing rings.");
    EXPECT_TRUE(log.has_prefix("library: wrote "));

    // The same text again finds that name taken and gets " (2)".
    const BroughtIn second = bring(text, library);
    ASSERT_TRUE(second.written);
    EXPECT_EQ(fs::path(second.main_path).filename().string(), "Glowing rings (2).glsl");
    // A set's file of that name beside the folders takes the name too.
    documents.write("Lumenfold/pasted 2026-03-14 120509.glsl", text);
    // A nameless text gets the pasted stamp. The loose .glsl of that name written just before
    // already takes it, so " (2)" is added.
    const BroughtIn unnamed = bring("void mainImage(out vec4 o, in vec2 p) {}", library);
    EXPECT_EQ(fs::path(unnamed.main_path).filename().string(), "pasted 2026-03-14 120509 (2).glsl");
    // The fallback's dot becomes a space in the name.
    const BroughtIn dropped = bring("void mainImage(out vec4 o, in vec2 p) {}", library, "ocean.v2");
    EXPECT_EQ(fs::path(dropped.main_path).filename().string(), "ocean v2.glsl");
}

TEST(SetImport, AnExportIsWrittenAsTheImporterWritesItAndNothingElseIsWritten) {
    TempFolder documents("lumenfold-documents");
    const std::string library = documents.file("Lumenfold");
    // Two passes: a buffer writing output id 257, and an image reading id 257 on channel 0.
    const std::string export_text =
        "{ \"Shader\": { \"info\": { \"name\": \"Blue\" }, \"renderpass\": [ "
        "{ \"type\": \"buffer\", \"name\": \"Buffer A\", \"code\": \"void mainImage(out vec4 o, in vec2 p) { o = "
        "vec4(1.0); }\", \"inputs\": [], \"outputs\": [ { \"id\": 257 } ] }, "
        "{ \"type\": \"image\", \"code\": \"void mainImage(out vec4 o, in vec2 p) { o = texture(iChannel0, p); }\", "
        "\"inputs\": [ { \"channel\": 0, \"ctype\": \"buffer\", \"id\": 257 } ], \"outputs\": [] } ] } }";
    const BroughtIn brought = bring(export_text, library);
    ASSERT_TRUE(brought.written) << brought.message;
    EXPECT_EQ(fs::path(brought.main_path).filename().string(), "Blue.glsl");
    EXPECT_TRUE(fs::exists(fs::path(library) / "Blue" / "Blue.a.glsl"));
    EXPECT_NE(contents(brought.main_path).find("#pragma iChannel0 BufferA"), std::string::npos);

    RecordingLog log;
    // Plain text, a renderpass that is not a list, and broken JSON are each refused.
    for (const std::string& refused : {std::string("shopping list: milk"), std::string("{ \"renderpass\": 3 }"),
                                       std::string("{ nope")}) {
        const BroughtIn nothing = bring(refused, library);
        EXPECT_FALSE(nothing.written) << refused;
        EXPECT_EQ(nothing.message.rfind("Nothing was written: ", 0), 0u) << nothing.message;
    }
    // Each refusal logs one line, so three in all.
    EXPECT_EQ(log.count_prefix("library: nothing was written: "), 3) << log.joined();
    int entries = 0;
    // Counts only subfolders. The refused texts left no folder beside Blue.
    for (const auto& entry : fs::directory_iterator(library)) entries += entry.is_directory() ? 1 : 0;
    EXPECT_EQ(entries, 1) << "only Blue";
}

TEST(SetImport, ADropIsImportedAddedWhereItIsOrSeenAsThereAlready) {
    const LibraryFolder shown[] = {{"C:\\Users\\a\\Documents\\Lumenfold", LibraryOrigin::UserLibrary},
                                   {"C:\\Program Files\\Lumenfold\\examples", LibraryOrigin::Example}};
    // Each verdict is judged against the two shown library folders.
    const auto kind = [&](const char* path, bool folder) { return what_a_drop_is(path, folder, shown, 2).kind; };
    // The extension is matched without regard to case.
    EXPECT_EQ(kind("D:\\downloads\\waves.JSON", false), DropKind::ImportExport);
    EXPECT_EQ(kind("D:\\downloads\\waves.glsl", false), DropKind::AddSet);
    EXPECT_EQ(kind("D:\\downloads", true), DropKind::AddFolder);
    // Already there: a shown folder, a set folder directly in it, or a file in such a set folder.
    // deep\er, two levels down, is added as a new folder instead.
    EXPECT_EQ(kind("C:\\Users\\a\\Documents\\Lumenfold\\waves\\waves.glsl", false), DropKind::AlreadyThere);
    EXPECT_EQ(kind("C:\\Users\\a\\Documents\\Lumenfold\\waves", true), DropKind::AlreadyThere);
    EXPECT_EQ(kind("C:\\Users\\a\\Documents\\Lumenfold", true), DropKind::AlreadyThere);
    EXPECT_EQ(kind("C:\\Users\\a\\Documents\\Lumenfold\\deep\\er", true), DropKind::AddFolder);
    // Refused: a file that is not a set, a companion file, and an empty path. Each comes with a
    // refusal text.
    for (const char* refused : {"D:\\notes.txt", "D:\\waves.a.glsl", ""}) {
        const DropVerdict verdict = what_a_drop_is(refused, false, shown, 2);
        EXPECT_EQ(verdict.kind, DropKind::Refused) << refused;
        EXPECT_NE(verdict.refusal, nullptr);
    }
    // Only the last extension and the folders are dropped; a dot in a folder name does not count.
    EXPECT_EQ(file_stem("C:\\x.y\\waves.v2.json"), "waves.v2");
    EXPECT_EQ(file_stem("waves"), "waves");
}

TEST(PassSetWriting, EveryFileIsWrittenAndACompanionLeftFromBeforeGoes) {
    TempFolder folder("lumenfold-writing");
    const std::string deep = folder.file("a/b/disc");
    // The only file in a/b/disc beforehand is an old companion the new set does not have.
    folder.write("a/b/disc/disc.c.glsl", "old");
    ImportedPassSet set = single_pass_set("main text", 9);
    set.texts[1] = "buffer a";
    // Marks the buffer-a companion as part of the set, beside the main text.
    set.present[1] = true;
    std::string main_path;
    std::string unwritten;
    // The trailing slash is accepted, and the files take the folder's last name, disc.
    ASSERT_TRUE(write_pass_set_folder((deep + "/").c_str(), set, &main_path, &unwritten));
    EXPECT_EQ(main_path, (fs::path(deep) / "disc.glsl").string());
    EXPECT_EQ(contents(main_path), "main text");
    EXPECT_EQ(contents(folder.file("a/b/disc/disc.a.glsl")), "buffer a");
    // The stale disc.c.glsl is not in the set, so writing the folder removes it.
    EXPECT_FALSE(fs::exists(folder.file("a/b/disc/disc.c.glsl")));
    // A file where the folder should be.
    folder.write("blocked", "");
    // A file stands where the folder should be, so writing fails and unwritten names that path.
    EXPECT_FALSE(write_pass_set_folder(folder.file("blocked").c_str(), set, &main_path, &unwritten));
    EXPECT_EQ(unwritten, folder.file("blocked"));
}
