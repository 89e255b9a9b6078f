// A folder as a playlist: which files are sets, the order they take turns
// in, a folder that changes between turns, and a turn that counts play.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "player/player_settings.h"
#include "player/playlist.h"
#include "tests/support/recording_log.h"
#include "tests/support/temp_folder.h"

// Every set file gets the same text; the tests tell sets apart by file name alone.
static const char kSet[] = "void mainImage(out vec4 o, in vec2 p) { o = vec4(1.0); }\n";

// Removes the folder prefix and one separator from each listed path, leaving the name relative to
// the folder.
static std::vector<std::string> names(const SetList& list, const std::string& folder) {
    std::vector<std::string> result;
    for (int index = 0; index < list.count; ++index) result.push_back(std::string(list.paths[index]).substr(folder.size() + 1));
    return result;
}

// A null path becomes "(none)", which matches no set's name. Without a separator, find_last_of
// gives npos, and npos + 1 wraps to 0, so the whole text is kept.
static std::string base_name(const char* path) {
    const std::string text = path ? path : "(none)";
    return text.substr(text.find_last_of("/\\") + 1);
}

TEST(Playlist, MainFilesOfTheFolderAndItsDirectSubfoldersAreItsSets) {
    EXPECT_TRUE(is_main_file_name("waves.glsl"));
    EXPECT_TRUE(is_main_file_name("Waves.GLSL"));
    EXPECT_TRUE(is_main_file_name("two.dots.glsl"));
    // "e.glsl" is a stem of one letter with no second suffix, so it counts as a main file.
    EXPECT_TRUE(is_main_file_name("e.glsl")) << "a stem that only looks like a suffix";
    // A second suffix such as a, D, 0 or Cube marks a companion file, which is not a set of its
    // own.
    EXPECT_FALSE(is_main_file_name("waves.a.glsl"));
    EXPECT_FALSE(is_main_file_name("waves.D.glsl"));
    EXPECT_FALSE(is_main_file_name("waves.0.glsl"));
    EXPECT_FALSE(is_main_file_name("waves.Cube.glsl"));
    // The second suffix "e" is not one of the companion suffixes, so the file counts as a main
    // file.
    EXPECT_TRUE(is_main_file_name("waves.e.glsl")) << "no companion has that letter";
    EXPECT_FALSE(is_main_file_name("waves.txt"));
    // A name that is only the suffix has no stem and is refused.
    EXPECT_FALSE(is_main_file_name(".glsl"));

    // Companions, a text file, a subfolder with a set, and a folder two levels down are mixed in
    // with the real sets.
    TempFolder folder("lumenfold-playlist");
    folder.write("b.glsl", kSet);
    folder.write("b.a.glsl", kSet);
    folder.write("b.0.glsl", kSet);
    folder.write("A.glsl", kSet);
    folder.write("notes.txt", "");
    folder.make_folder("coral");
    folder.write("coral/coral.glsl", kSet);
    folder.write("coral/coral.b.glsl", kSet);
    folder.make_folder("coral/deeper");
    folder.write("coral/deeper/hidden.glsl", kSet);
    // The returned list owns its paths and is released with free_set_list.
    SetList list = list_playlist_sets(folder.path.c_str());
    const std::vector<std::string> expected = {"A.glsl", "b.glsl", "coral/coral.glsl"};
    std::vector<std::string> found = names(list, folder.path);
    // Backslashes become slashes, so the expected names read the same on any platform.
    for (std::string& name : found) {
        for (char& c : name) c = c == '\\' ? '/' : c;
    }
    // Sorting ignores letter case, so "A.glsl" comes before "b.glsl".
    EXPECT_EQ(found, expected) << "by name, letter case apart; two levels down is no part of it";
    free_set_list(&list);
    // A folder that does not exist gives an empty list.
    SetList missing = list_playlist_sets(folder.file("nowhere").c_str());
    EXPECT_EQ(missing.count, 0);
}

// Four sets whose name order is blue, green, red, white.
class PlaylistTurns : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"blue.glsl", "green.glsl", "red.glsl", "white.glsl"}) folder.write(name, kSet);
    }
    // Some tests already close the list themselves, so close_playlist is called on it a second
    // time here.
    void TearDown() override { close_playlist(&list); }

    // The next `count` sets by their file names.
    std::vector<std::string> take(int count) {
        // base_name turns a null result into "(none)".
        std::vector<std::string> taken;
        for (int index = 0; index < count; ++index) taken.push_back(base_name(next_playlist_set(&list)));
        return taken;
    }

    TempFolder folder{"lumenfold-turns"};
    Playlist list{};
};

// The seed is given but not looked at under Name order.
TEST_F(PlaylistTurns, NameOrderGoesRoundAndRound) {
    open_playlist(&list, folder.path.c_str(), PlaylistOrder::Name, 1);
    const std::vector<std::string> expected = {"blue.glsl", "green.glsl", "red.glsl", "white.glsl", "blue.glsl"};
    // After the fourth set the order goes back to the start.
    EXPECT_EQ(take(5), expected);
}

TEST_F(PlaylistTurns, AShuffledRoundPlaysEverySetOnceAndNeverRepeatsAcrossRounds) {
    std::set<std::vector<std::string>> orders;
    // Forty seeds are tried, six rounds of four sets each.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        open_playlist(&list, folder.path.c_str(), PlaylistOrder::Shuffle, seed);
        std::vector<std::string> played = take(4 * 6);
        close_playlist(&list);
        for (int round = 0; round < 6; ++round) {
            // Each slice of four is one round, and it must hold all four sets.
            const std::set<std::string> once(played.begin() + 4 * round, played.begin() + 4 * round + 4);
            EXPECT_EQ(once.size(), 4u) << "seed " << seed << ", round " << round;
        }
        // Checked across round boundaries too, so the first set of a round never repeats the last
        // set of the round before.
        for (size_t at = 1; at < played.size(); ++at) EXPECT_NE(played[at], played[at - 1]) << "seed " << seed;
        // The first round of each seed is recorded to measure how much the orders vary.
        orders.insert(std::vector<std::string>(played.begin(), played.begin() + 4));
    }
    EXPECT_GT(orders.size(), 10u) << "the seeds give orders of their own";
}

TEST_F(PlaylistTurns, ASetAddedJoinsTheNextRoundAndOneRemovedLeavesThisOne) {
    open_playlist(&list, folder.path.c_str(), PlaylistOrder::Name, 1);
    // Blue is played, and green, red and white remain in this round.
    EXPECT_EQ(take(1), std::vector<std::string>{"blue.glsl"});
    folder.write("amber.glsl", kSet);
    remove(folder.file("red.glsl").c_str());
    // refresh_playlist reports whether the folder changed since the last look.
    EXPECT_TRUE(refresh_playlist(&list));
    EXPECT_FALSE(refresh_playlist(&list)) << "nothing changed since";
    // Red left the current round; amber, being new, joins only the next round, which is sorted and
    // so starts amber, blue.
    const std::vector<std::string> expected = {"green.glsl", "white.glsl", "amber.glsl", "blue.glsl"};
    EXPECT_EQ(take(4), expected);
    folder.write("red.glsl", kSet);
    refresh_playlist(&list);
    for (const char* name : {"amber.glsl", "blue.glsl", "green.glsl", "red.glsl", "white.glsl"}) {
        remove(folder.file(name).c_str());
    }
    // Every file is gone now.
    refresh_playlist(&list);
    // An empty folder gives a null next set instead of an error.
    EXPECT_EQ(next_playlist_set(&list), nullptr) << "an empty folder has nothing to play";
}

TEST_F(PlaylistTurns, AResumedPlaylistStartsWithTheSetItPlayed) {
    open_playlist(&list, folder.path.c_str(), PlaylistOrder::Name, 1);
    // The named set comes next, in place of the usual first set.
    start_playlist_at(&list, folder.file("red.glsl").c_str());
    EXPECT_EQ(take(1), std::vector<std::string>{"red.glsl"});
    close_playlist(&list);
    open_playlist(&list, folder.path.c_str(), PlaylistOrder::Shuffle, 7);
    // A path the folder no longer holds is ignored.
    start_playlist_at(&list, folder.file("gone.glsl").c_str());
    EXPECT_NE(next_playlist_set(&list), nullptr) << "a set that is gone starts a round as usual";
}

// Turns as the player takes them: a set that is not in `builds` fails and
// the next try comes at once, one that builds is shown, and when the tries
// run out or bring the set shown, it plays on.
static std::vector<std::string> shown_turns(Playlist* list, int turns, const std::set<std::string>& builds) {
    // Each turn records either the file name shown or "plays on".
    std::vector<std::string> shown;
    for (int turn = 0; turn < turns; ++turn) {
        std::string outcome = "plays on";
        // At most count + 1 tries, enough to go through every set once and come back round.
        for (int tries = 0; tries <= list->sets.count; ++tries) {
            const char* path = next_playlist_set(list);
            // A set left out of builds stands for one that fails to build, and the next set is
            // tried at once.
            if (!builds.count(base_name(path))) continue;
            // Reaching the set already shown ends the turn, and it keeps playing.
            if (list->shown && strcmp(path, list->shown) == 0) break;
            // Recording the shown set is what the playlist uses to avoid offering it again.
            playlist_shows(list, path);
            outcome = base_name(path);
            break;
        }
        shown.push_back(outcome);
    }
    return shown;
}

// White never builds, so only three sets can be shown.
TEST_F(PlaylistTurns, AfterASetThatDoesNotBuildTheNextTryIsNeverTheSetShown) {
    const std::set<std::string> builds = {"blue.glsl", "green.glsl", "red.glsl"};
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        for (PlaylistOrder order : {PlaylistOrder::Shuffle, PlaylistOrder::Name}) {
            open_playlist(&list, folder.path.c_str(), order, seed);
            // Thirty turns with every seed and both orders.
            const std::vector<std::string> shown = shown_turns(&list, 30, builds);
            close_playlist(&list);
            ASSERT_EQ(shown.size(), 30u);
            for (size_t at = 1; at < shown.size(); ++at) {
                // No set is shown twice in a row, so "plays on" never follows "plays on" or any
                // shown name.
                EXPECT_NE(shown[at], shown[at - 1]) << "seed " << seed << ", turn " << at;
            }
            // All three buildable sets appear, and "plays on" never does, since that would make
            // the set differ from builds.
            EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), builds)
                << "seed " << seed << ": a turn that plays on is the set shown twice in a row";
        }
    }
}

// With only red building, the first turn shows red and every later turn comes back to it.
TEST_F(PlaylistTurns, TheSetShownComesAgainOnlyWhenNoOtherBuilds) {
    const std::vector<std::string> red_plays_on = {"red.glsl", "plays on", "plays on"};
    open_playlist(&list, folder.path.c_str(), PlaylistOrder::Shuffle, 3);
    // Blue, green and white all fail, and the tries come round to red, which is already shown.
    EXPECT_EQ(shown_turns(&list, 3, {"red.glsl"}), red_plays_on) << "no other set builds";
    close_playlist(&list);
    for (const char* name : {"blue.glsl", "green.glsl", "white.glsl"}) remove(folder.file(name).c_str());
    open_playlist(&list, folder.path.c_str(), PlaylistOrder::Shuffle, 3);
    // A folder of one set behaves the same way.
    EXPECT_EQ(shown_turns(&list, 3, {"red.glsl"}), red_plays_on) << "a folder of one set";
    // A null path means the built-in set is shown, so red is no longer the set shown.
    playlist_shows(&list, nullptr);
    // Red can now be shown again, because it differs from what is on screen.
    EXPECT_EQ(shown_turns(&list, 1, {"red.glsl"}), std::vector<std::string>{"red.glsl"}) << "after the built-in set";
}

// A monitor's turns over time, as the loop asks between frames.
TEST(TurnTimer, CountsFromTheSetShownAndBeginsNoTurnWhileTheLastOneBuilds) {
    // An empty playlist with no build under way.
    Playlist list{};
    TurnTimer timer;
    // A turn starts at time 0 with no fade and no lead.
    start_turn(&timer, 0.0, 0.0, 0.0);
    // The turn length is the last argument; a 5 s turn is due at 5.0, not at 4.9.
    EXPECT_FALSE(turn_begins(list, &timer, 4.9, false, false, 5.0));
    EXPECT_TRUE(turn_begins(list, &timer, 5.0, false, false, 5.0));
    const int build = 0;
    // A non-null turn_build marks a build under way; here it points at a local.
    list.turn_build = &build;  // the next set builds; the old one plays on
    for (double old_time : {5.1, 5.3, 9.0}) EXPECT_FALSE(turn_begins(list, &timer, old_time, false, false, 5.0));
    // The fifth argument asks for a turn, but a build under way holds back even that.
    EXPECT_FALSE(turn_begins(list, &timer, 9.1, false, true, 5.0)) << "nor one asked for";
    list.turn_build = nullptr;
    // A turn started at 0.01 with a 2 s fade is due at 0.01 + 2 + 5 = 7.01.
    start_turn(&timer, 0.01, 2.0, 0.0);  // shown, fading in over 2 s
    EXPECT_FALSE(turn_begins(list, &timer, 5.5, false, false, 5.0)) << "the fade comes on top of the turn";
    // The fourth argument marks the monitor as resting, and no turn begins at 6.0.
    EXPECT_FALSE(turn_begins(list, &timer, 6.0, true, false, 5.0));
    EXPECT_FALSE(turn_begins(list, &timer, 6.0, false, false, 5.0)) << "a rest does not count";
    // 7.01 is exactly when the turn is due.
    EXPECT_TRUE(turn_begins(list, &timer, 7.01, false, false, 5.0));
    // A turn started at 30 is due at 35, so 34 is too early.
    start_turn(&timer, 30.0, 0.0, 0.0);  // plays on
    EXPECT_FALSE(turn_begins(list, &timer, 34.0, false, false, 5.0));
    // Asking starts a turn at once, even early and while resting.
    EXPECT_TRUE(turn_begins(list, &timer, 34.0, true, true, 5.0)) << "Next wallpaper, even while it rests";
}

TEST(TurnTimer, BeginsTheNextTurnAsLongBeforeItsEndAsTheSlowestOfTheLastSetsTookToCome) {
    Playlist list{};
    TurnTimer timer;
    // A 5 s turn with a 2 s fade ends at 7, and a lead of 0.6 s moves the start to 6.4, which
    // falls between the two checks.
    start_turn(&timer, 0.0, 2.0, 0.6);
    EXPECT_FALSE(turn_begins(list, &timer, 6.35, false, false, 5.0));
    EXPECT_TRUE(turn_begins(list, &timer, 6.45, false, false, 5.0));
    // A lead of 30 s is cut down to 1 s, a fifth of the 5 s turn.
    start_turn(&timer, 0.0, 0.0, 30.0);  // a build the player gave up on
    EXPECT_FALSE(turn_begins(list, &timer, 3.9, false, false, 5.0)) << "a fifth of the turn at most";
    // 5 - 1 = 4.0.
    EXPECT_TRUE(turn_begins(list, &timer, 4.0, false, false, 5.0));
    // The lead is large, but the start is not moved back into the 60 s fade.
    start_turn(&timer, 0.0, 60.0, 30.0);
    EXPECT_FALSE(turn_begins(list, &timer, 59.9, false, false, 1.0)) << "nor into the fade";
    // The start is held at the end of the fade, at 60.0.
    EXPECT_TRUE(turn_begins(list, &timer, 60.0, false, false, 1.0));
}

TEST(TurnTimer, TheLeadIsTheSlowestOfTheLastThreeSets) {
    Playlist list{};
    // The lead returned is the largest of the most recent build times.
    EXPECT_DOUBLE_EQ(note_build_seconds(&list, 0.4), 0.4);
    EXPECT_DOUBLE_EQ(note_build_seconds(&list, 0.8), 0.8);
    // 0.4, 0.8, 0.3: the largest is 0.8.
    EXPECT_DOUBLE_EQ(note_build_seconds(&list, 0.3), 0.8);
    EXPECT_DOUBLE_EQ(note_build_seconds(&list, 0.35), 0.8);
    // 0.8 has dropped out of the last three, leaving 0.3, 0.35 and 0.2, of which 0.35 is the
    // largest.
    EXPECT_DOUBLE_EQ(note_build_seconds(&list, 0.2), 0.35) << "a slow set long gone no longer counts";
    // A negative time is not recorded, so the lead stays 0.35.
    EXPECT_DOUBLE_EQ(note_build_seconds(&list, -1.0), 0.35) << "a set that came with no build";
}

TEST(TurnTimer, CountsPlayAcrossRestsAndRebuilds) {
    TurnTimer timer;
    // A fresh turn begins with nothing played.
    start_turn(&timer, 0.0, 0.0, 0.0);
    // The argument is the set's own clock. Play grows by how far that clock moved forward, so 1.0
    // and then 2.5 give 2.5 played.
    count_turn_time(&timer, 1.0);
    count_turn_time(&timer, 2.5);
    // A repeated reading adds nothing.
    count_turn_time(&timer, 2.5);  // the monitor rests: its set's time stands
    EXPECT_FALSE(turn_due(timer, 3.0));
    // The clock going back means the set was rebuilt from zero; 0.25 is added to give 2.75.
    count_turn_time(&timer, 0.25);  // a save built the set again
    count_turn_time(&timer, 0.5);
    // 0.25 to 0.5 adds another 0.25, for 3.0, which makes a 3 s turn due.
    EXPECT_TRUE(turn_due(timer, 3.0));
    EXPECT_DOUBLE_EQ(timer.played, 3.0);
}

// The same map-backed lookup as before: a missing key gives nullptr, and read_player_settings
// takes that as an absent setting.
static const char* text_from_map(const char* key, void* user) {
    const auto* values = static_cast<std::map<std::string, std::string>*>(user);
    const auto found = values->find(key);
    return found == values->end() ? nullptr : found->second.c_str();
}

// Playlist keys are read through the same read_player_settings path as the other settings.
TEST(PlaylistSettings, AreReadWithTheirDefaultsAndLimits) {
    RecordingLog log;
    std::map<std::string, std::string> file;
    const PlayerSettings missing = read_player_settings(text_from_map, &file);
    // Defaults apply: 600 s per turn, shuffled order, and a 2 s transition.
    EXPECT_EQ(missing.playlist_seconds, 600);
    EXPECT_EQ(missing.playlist_order, PlaylistOrder::Shuffle);
    EXPECT_EQ(missing.transition_seconds, 2);
    // The comment after whitespace is dropped, and 0 is an accepted transition time.
    file = {{"playlist_seconds", "3"}, {"playlist_order", "name  ; a comment"}, {"transition_seconds", "0"}};
    const PlayerSettings set = read_player_settings(text_from_map, &file);
    EXPECT_EQ(set.playlist_seconds, 3);
    EXPECT_EQ(set.playlist_order, PlaylistOrder::Name);
    // A transition of 0 s is allowed.
    EXPECT_EQ(set.transition_seconds, 0);
    EXPECT_FALSE(same_settings(set, missing));
    EXPECT_TRUE(log.lines.empty()) << log.joined();
    // 0 s per turn, an unknown order, and a negative transition are each refused.
    file = {{"playlist_seconds", "0"}, {"playlist_order", "random"}, {"transition_seconds", "-1"}};
    EXPECT_TRUE(same_settings(read_player_settings(text_from_map, &file), missing));
    // One message per refused key, in the order the keys are read, so the order message is the
    // second.
    ASSERT_EQ(log.lines.size(), 3u) << log.joined();
    EXPECT_EQ(log.lines[1], "settings: playlist_order=random is not one of shuffle, name; shuffle is used");
}
