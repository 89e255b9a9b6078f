#pragma once
// A playlist is a folder: its pass sets are the Main files in it and in its
// direct subfolders. It plays them in rounds, each set once per round, in
// name order or shuffled; the folder is looked at again at every turn, so a
// set added joins the next round and a set removed leaves the current one.

#include <cstdint>

enum class PlaylistOrder { Shuffle, Name };

// A file name that is a set's Main: "*.glsl" but not a companion
// ("x.a.glsl" .. "x.d.glsl", "x.0.glsl"). Letter case does not count.
bool is_main_file_name(const char* name);

struct SetList {
    char** paths;  // malloc'd, sorted by name
    int count;
};

// The Main files of `folder` and of its direct subfolders.
SetList list_playlist_sets(const char* folder);
void free_set_list(SetList* list);

struct Playlist {
    char* folder;
    PlaylistOrder order;
    SetList sets;   // as the folder held them at the last look
    SetList round;  // this round's order, copied: a look may drop sets
    int position;   // the round's next set
    char* current;  // the set that was handed out last
    char* shown;    // the set of the playlist the monitor shows, or null
    // The build of the turn under way (a SetBuild, known only by its
    // address), or null: the next turn waits for it. When that turn began,
    // in seconds of the caller's clock.
    const void* turn_build;
    double turn_begun_at;
    // How long the last sets took to come after their turn began, newest
    // first: the next turn begins as early as the slowest of them.
    double recent_builds[3];
    uint32_t random_state;
};

// The playlist's set came `build_seconds` after its turn began; the lead the
// next turn takes, the longest of the last three.
double note_build_seconds(Playlist* list, double build_seconds);

// `seed` drives the shuffle; any value but 0 gives its own order.
void open_playlist(Playlist* list, const char* folder, PlaylistOrder order, uint32_t seed);
void close_playlist(Playlist* list);

// Looks at the folder again; true when its sets changed.
bool refresh_playlist(Playlist* list);
// The next set, a new round once this one is played out; null when the
// folder has none. Never the set shown while another can come: it waits
// for the next place in the round, or sits the round out when it is the
// last one left (it has just played). A shuffled round starts with
// neither the set shown nor the one handed out last (a set that did not
// build) when the folder has another.
const char* next_playlist_set(Playlist* list);
// The monitor shows `path` (handed out by the playlist), or none of the
// playlist's sets (null).
void playlist_shows(Playlist* list, const char* path);
// The folder had `path` at the last look.
bool playlist_holds(const Playlist& list, const char* path);
// The next round starts with `path` when the folder has it (a resume);
// the round after goes on in the playlist's order.
void start_playlist_at(Playlist* list, const char* path);
// From the next round on.
void set_playlist_order(Playlist* list, PlaylistOrder order);

// Counts a monitor's turn from the iTime of the set it plays, from the
// moment that set is shown, its fade's start: the build before does not
// count, nor the time the set before played. iTime stands still while the
// monitor rests and starts again from 0 when the set is built again (a
// save), which does not start the turn again. The fade comes on top of
// the turn, so a set plays the turn's seconds whole after fading in.
// The next set builds while the set shown plays on, so the next turn
// begins as long before the turn's end as the slowest of the last sets
// took to come (at most a fifth of the turn, and never into the fade):
// sets come on time however their builds vary, and one shows early by no
// more than the builds differ.
struct TurnTimer {
    double played;
    double last_time;  // the set's iTime when last counted
    double fade_seconds;
    double lead_seconds;
};
// The set shown now, whose iTime is `set_time`, came in with a fade of
// `fade_seconds` (0: a cut, or the set plays on), `build_seconds` after
// its turn began (0: none was built).
void start_turn(TurnTimer* timer, double set_time, double fade_seconds, double build_seconds);
void count_turn_time(TurnTimer* timer, double set_time);
bool turn_due(const TurnTimer& timer, double turn_seconds);

// Between frames, for a monitor that plays `list`: whether its next turn
// begins now. Never while the turn before still builds, whatever was asked
// (the next set is on its way); a turn asked for comes at once; a resting
// monitor's waits; otherwise when the set's play reaches the turn.
bool turn_begins(const Playlist& list, TurnTimer* timer, double set_time, bool rests, bool asked, double turn_seconds);
