// The Library's part of the settings file: the places a person added, and
// where its window opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/file_access.h"
#include "library/library_settings.h"

namespace {

struct MemoryFile {
    std::string text;
};

// Hands over a heap copy of the in-memory text, as a file read would, and reports it as text.
SettingsRead read_memory(char** text, void* user) {
    *text = strdup(static_cast<MemoryFile*>(user)->text.c_str());
    return SettingsRead::Text;
}

// Replaces the whole in-memory text with what the store writes, and returns 0.
uint32_t write_memory(const char* text, void* user) {
    static_cast<MemoryFile*>(user)->text = text;
    return 0;
}

struct Store {
    MemoryFile file;
    SettingsStore store = {};
    // Opens a settings store whose reads and writes go to the in-memory file; the destructor
    // closes it.
    explicit Store(const std::string& text) {
        file.text = text;
        open_settings_store(&store, SettingsStorage{read_memory, write_memory, &file});
    }
    ~Store() { close_settings_store(&store); }
};

std::string full(const char* path) {
    // full_path_of returns a heap string, which is copied into a std::string and then freed.
    char* full_path = full_path_of(path);
    const std::string result = full_path;
    free(full_path);
    return result;
}

}  // namespace

TEST(LibrarySettings, PlacesAreAddedOnceEachUnderAFreeKeyAndReadInTheFilesOrder) {
    // Keys are read without letter case, so ADDED7 counts. added9 has no value and is skipped,
    // which leaves two places in file order.
    Store store("[library]\r\nadded2=C:\\shaders\r\nADDED7=D:\\far\\wave.glsl\r\nadded9=\r\nwindow=1 2 3 4 96\r\n");
    LibraryPlaces places = read_library_places(store.store);
    ASSERT_EQ(places.count, 2);
    EXPECT_STREQ(places.paths[0], "C:\\shaders");
    EXPECT_STREQ(places.paths[1], "D:\\far\\wave.glsl");
    free_library_places(&places);

    const std::string mine = full("mine");
    // A relative path is stored as its full path under the lowest free number, added1, with the
    // file's CRLF line ending.
    EXPECT_EQ(add_library_place(&store.store, "mine"), PlaceAdded::Added);
    EXPECT_NE(store.file.text.find("added1=" + mine + "\r\n"), std::string::npos) << store.file.text;
    // That full path is already there, so nothing is added.
    EXPECT_EQ(add_library_place(&store.store, mine.c_str()), PlaceAdded::AlreadyThere);
    EXPECT_EQ(add_library_place(&store.store, "elsewhere"), PlaceAdded::Added);
    EXPECT_NE(store.file.text.find("added3=" + full("elsewhere")), std::string::npos) << "added2 is taken";
    places = read_library_places(store.store);
    // The two places read first plus the two added.
    EXPECT_EQ(places.count, 4);
    free_library_places(&places);
}

TEST(LibrarySettings, TheWindowsPlaceIsKeptAndReadBackOnlyWhenWhole) {
    Store store("");
    EXPECT_FALSE(read_library_window_place(store.store).known);
    // A negative left edge is kept as it is through the write and the read back.
    remember_library_window_place(&store.store, LibraryWindowPlace{true, -300, 40, 1200, 800, 144, true});
    const LibraryWindowPlace read = read_library_window_place(store.store);
    EXPECT_TRUE(read.known && read.left == -300 && read.top == 40 && read.width == 1200 && read.height == 800 &&
                read.dpi == 144 && read.maximised);
    // Each of these is refused: four numbers, six numbers, a zero width, a dpi of 7, and words.
    for (const char* broken : {"1 2 3 4", "1 2 3 4 96 5", "1 2 0 4 96", "1 2 3 4 7", "a b c d e"}) {
        Store other(std::string("[library]\nwindow=") + broken + "\n");
        EXPECT_FALSE(read_library_window_place(other.store).known) << broken;
    }
}

TEST(LibrarySettings, TheWindowOpensWhereItWasWhileItCanBeTakenHoldOfElseCentred) {
    // A 1920 x 1040 primary at 96 dpi, a 2560 x 1400 monitor right of it at 144.
    const WorkArea areas[] = {{0, 0, 1920, 1040, 96}, {1920, 0, 4480, 1400, 144}};
    LibraryWindowPlace saved = {true, 100, 50, 900, 600, 96, false};
    // On the primary and at its dpi, the saved place is used unchanged.
    LibraryWindowPlace place = place_library_window(saved, areas, 2);
    EXPECT_TRUE(place.left == 100 && place.top == 50 && place.width == 900 && place.height == 600);

    // Remembered on the second monitor at 96 dpi: its size follows that
    // monitor's 144 now.
    saved = LibraryWindowPlace{true, 2000, 100, 800, 500, 96, false};
    // The window was remembered at 96 dpi and now sits on a 144 dpi monitor, so its size is scaled
    // by 144 / 96 = 1.5. 800 × 500 becomes 1200 × 750, and the left edge stays at 2000.
    place = place_library_window(saved, areas, 2);
    EXPECT_TRUE(place.left == 2000 && place.width == 1200 && place.height == 750 && place.dpi == 144);

    // A window whose title bar hangs above every monitor, or that is on a
    // monitor no longer there, opens centred on the primary at its size.
    for (const LibraryWindowPlace& lost : {LibraryWindowPlace{true, 100, -200, 900, 600, 96, true},
                                           LibraryWindowPlace{true, 5000, 100, 900, 600, 96, false},
                                           LibraryWindowPlace{false, 0, 0, 0, 0, 0, false}}) {
        // Centring uses integer halves of the primary's free size: with 1920 × 1040, left is (1920
        // - default width) / 2. An unknown place is never maximised.
        place = place_library_window(lost, areas, 2);
        EXPECT_TRUE(place.width == kLibraryDefaultWidth && place.height == kLibraryDefaultHeight) << lost.left;
        EXPECT_EQ(place.left, (1920 - kLibraryDefaultWidth) / 2);
        EXPECT_EQ(place.top, (1040 - kLibraryDefaultHeight) / 2);
        EXPECT_EQ(place.maximised, lost.known && lost.maximised) << "maximised stays";
    }

    // Bigger than the monitor it is on now: it fits, moved in.
    saved = LibraryWindowPlace{true, 1500, 0, 3000, 2000, 96, false};
    // Only the primary is passed, so the 3000 × 2000 window is cut to 1920 × 1040 and moved to 0,
    // 0.
    place = place_library_window(saved, areas, 1);
    EXPECT_TRUE(place.left == 0 && place.top == 0 && place.width == 1920 && place.height == 1040);

    // With no monitors at all, the place is still known, at the default size.
    place = place_library_window(saved, nullptr, 0);
    EXPECT_TRUE(place.known && place.width == kLibraryDefaultWidth);
}
