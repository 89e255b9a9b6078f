/*
 * Lists the shader sets of a folder and one level of its subfolders, sorted, and hands them out in
 * rounds. A Playlist keeps the listed paths (sets), a copy in play order (round, with position),
 * the path handed out last (current) and the path on screen (shown). next_playlist_set walks the
 * round, skips sets that refresh_playlist found gone, and starts a new round when one runs out;
 * shuffling uses a seeded xorshift, so one seed replays one order. TurnTimer, with start_turn,
 * count_turn_time, turn_due and turn_begins, decides when the next set is due, early enough to
 * build it. The Playlist owns every string in it until close_playlist.
 */
#include "player/playlist.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/folder_listing.h"
#include "shader/pass_set.h"

// Lowercases only the text side, so end must be given in lower case. Example: "Sky.GLSL" ends with
// ".glsl".
static bool ends_with(const char* text, const char* end) {
    const size_t length = strlen(text);
    const size_t end_length = strlen(end);
    if (length < end_length) return false;
    for (size_t index = 0; index < end_length; ++index) {
        const unsigned char a = static_cast<unsigned char>(text[length - end_length + index]);
        if (tolower(a) != static_cast<unsigned char>(end[index])) return false;
    }
    return true;
}

bool is_main_file_name(const char* name) {
    // The name needs a stem: ".glsl" alone is no set.
    if (!ends_with(name, ".glsl") || strlen(name) <= strlen(".glsl")) return false;
    const size_t length = strlen(name);
    for (int companion = 0; companion < kPassCount; ++companion) {
        const char* suffix = kCompanionSuffixes[companion];
        // "x.a.glsl": a stem, a dot, then the suffix.
        const size_t suffix_length = strlen(suffix);
        // length > suffix_length + 1 makes sure a non-empty stem comes before the dot.
        if (length > suffix_length + 1 && name[length - suffix_length - 1] == '.' && ends_with(name, suffix)) {
            return false;
        }
    }
    return true;
}

// Backslash if the folder holds one anywhere, else a slash.
static char separator_of(const char* folder) { return strchr(folder, '\\') ? '\\' : '/'; }

// Adds one separator unless the folder already ends with one; the +2 is for that separator and the
// terminator. Returns a malloc'd path or null.
static char* joined(const char* folder, const char* name) {
    const size_t length = strlen(folder);
    const bool separated = length > 0 && (folder[length - 1] == '\\' || folder[length - 1] == '/');
    char* path = static_cast<char*>(malloc(length + strlen(name) + 2));
    if (!path) return nullptr;
    memcpy(path, folder, length);
    size_t at = length;
    if (!separated) path[at++] = separator_of(folder);
    strcpy(path + at, name);
    return path;
}

// Takes ownership of path: a null is ignored, and when growing fails the path is freed and
// dropped, so the list only loses that entry.
static void add_path(SetList* list, char* path) {
    if (!path) return;
    char** grown = static_cast<char**>(realloc(list->paths, sizeof(char*) * (list->count + 1)));
    if (!grown) {
        free(path);
        return;
    }
    list->paths = grown;
    list->paths[list->count++] = path;
}

struct Listing {
    const char* folder;
    SetList* list;
    bool with_subfolders;
};

// Files go in only if they pass is_main_file_name; subfolders are entered only from the top
// listing, because inner is made with with_subfolders false, which keeps the search one level
// deep.
static void take_entry(const char* name, bool folder, void* user) {
    const Listing* listing = static_cast<const Listing*>(user);
    if (!folder) {
        if (is_main_file_name(name)) add_path(listing->list, joined(listing->folder, name));
        return;
    }
    if (!listing->with_subfolders) return;
    char* subfolder = joined(listing->folder, name);
    if (!subfolder) return;
    Listing inner = {subfolder, listing->list, false};
    list_folder(subfolder, take_entry, &inner);
    free(subfolder);
}

// Letter case apart first, so "Blue" and "aqua" come as a person reads them.
static int compare_names(const void* a, const void* b) {
    const char* left = *static_cast<char* const*>(a);
    const char* right = *static_cast<char* const*>(b);
    for (size_t index = 0;; ++index) {
        const int l = tolower(static_cast<unsigned char>(left[index]));
        const int r = tolower(static_cast<unsigned char>(right[index]));
        // A tie once case is folded is broken with strcmp, so the order is total: "aqua" precedes
        // "Blue", and "A" precedes "a".
        if (l != r || l == 0) return l != r ? l - r : strcmp(left, right);
    }
}

SetList list_playlist_sets(const char* folder) {
    // A null folder gives an empty list.
    SetList list = {nullptr, 0};
    if (!folder) return list;
    Listing listing = {folder, &list, true};
    list_folder(folder, take_entry, &listing);
    // Full paths are sorted, so sets in a subfolder are ordered by the subfolder's name first.
    if (list.count > 1) qsort(list.paths, static_cast<size_t>(list.count), sizeof(char*), compare_names);
    return list;
}

// Leaves the list empty, so a second call frees nothing twice.
void free_set_list(SetList* list) {
    for (int index = 0; index < list->count; ++index) free(list->paths[index]);
    free(list->paths);
    *list = SetList{nullptr, 0};
}

// A null path gives -1.
static int index_in(const SetList& list, const char* path) {
    for (int index = 0; path && index < list.count; ++index) {
        if (strcmp(list.paths[index], path) == 0) return index;
    }
    return -1;
}

static SetList copy_of(const SetList& list) {
    SetList copy = {nullptr, 0};
    for (int index = 0; index < list.count; ++index) add_path(&copy, strdup(list.paths[index]));
    return copy;
}

void open_playlist(Playlist* list, const char* folder, PlaylistOrder order, uint32_t seed) {
    *list = Playlist{};
    list->folder = strdup(folder);
    list->order = order;
    // Zero is replaced because xorshift never leaves a zero state.
    list->random_state = seed ? seed : 0x9E3779B9u;
    list->sets = list_playlist_sets(folder);
}

void close_playlist(Playlist* list) {
    free(list->folder);
    free(list->current);
    free(list->shown);
    free_set_list(&list->sets);
    free_set_list(&list->round);
    *list = Playlist{};
}

static bool same_sets(const SetList& a, const SetList& b) {
    if (a.count != b.count) return false;
    for (int index = 0; index < a.count; ++index) {
        if (strcmp(a.paths[index], b.paths[index]) != 0) return false;
    }
    return true;
}

// Only sets is replaced; the round keeps its entries, and those now gone are skipped by
// present_from. The lists are sorted, so comparing in order finds any change.
bool refresh_playlist(Playlist* list) {
    SetList now = list_playlist_sets(list->folder);
    const bool changed = !same_sets(now, list->sets);
    free_set_list(&list->sets);
    list->sets = now;
    return changed;
}

// xorshift32: a shuffle needs no more, and a seed replays it in a test.
static uint32_t next_random(Playlist* list) {
    uint32_t x = list->random_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    list->random_state = x;
    return x;
}

static void swap_paths(SetList* list, int a, int b) {
    char* kept = list->paths[a];
    list->paths[a] = list->paths[b];
    list->paths[b] = kept;
}

static bool same_text(const char* a, const char* b) { return a && b && strcmp(a, b) == 0; }

static bool avoided_first(const Playlist& list, const char* path) {
    return same_text(path, list.current) || same_text(path, list.shown);
}

// Name order keeps the sorted list; Shuffle runs Fisher-Yates from the end. If the round then
// starts with current or shown, the first place is swapped with another that is neither.
static void begin_round(Playlist* list) {
    free_set_list(&list->round);
    list->round = copy_of(list->sets);
    list->position = 0;
    const int count = list->round.count;
    if (list->order != PlaylistOrder::Shuffle || count < 2) return;
    for (int index = count - 1; index > 0; --index) {
        // index + 1 lets a place stay where it is, as Fisher-Yates needs.
        swap_paths(&list->round, index, static_cast<int>(next_random(list) % static_cast<uint32_t>(index + 1)));
    }
    if (!avoided_first(*list, list->round.paths[0])) return;
    // A random other place, or the first after it that may start the round.
    const int start = static_cast<int>(next_random(list) % static_cast<uint32_t>(count - 1));
    for (int step = 0; step < count - 1; ++step) {
        const int at = 1 + (start + step) % (count - 1);
        if (avoided_first(*list, list->round.paths[at])) continue;
        swap_paths(&list->round, 0, at);
        return;
    }
}

static void hand_out(Playlist* list, const char* path) {
    // Copies before freeing, so passing current itself stays valid.
    char* kept = strdup(path);
    free(list->current);
    list->current = kept;
}

// The round's first place from `from` on whose set the folder still has.
static int present_from(const Playlist& list, int from) {
    for (int at = from; at < list.round.count; ++at) {
        if (index_in(list.sets, list.round.paths[at]) >= 0) return at;
    }
    return -1;
}

// Tries the rest of this round, then one fresh round. The set on screen is not handed out again
// while a later present set can take its place by swapping.
const char* next_playlist_set(Playlist* list) {
    for (int rounds = 0; rounds < 2; ++rounds) {
        for (int at = present_from(*list, list->position); at >= 0; at = present_from(*list, list->position)) {
            if (same_text(list->round.paths[at], list->shown)) {
                const int later = present_from(*list, at + 1);
                // No other present set follows, so this round is given up and a new one begun.
                if (later < 0) break;
                swap_paths(&list->round, at, later);
            }
            list->position = at + 1;
            hand_out(list, list->round.paths[at]);
            return list->current;
        }
        begin_round(list);
    }
    // The folder has no other set.
    if (list->shown && playlist_holds(*list, list->shown)) {
        hand_out(list, list->shown);
        return list->current;
    }
    return nullptr;
}

bool playlist_holds(const Playlist& list, const char* path) { return index_in(list.sets, path) >= 0; }

// A null path clears shown.
void playlist_shows(Playlist* list, const char* path) {
    char* kept = path ? strdup(path) : nullptr;
    free(list->shown);
    list->shown = kept;
}

// Begins a new round and moves path to its front, where the next next_playlist_set picks it up
// unless it is the shown set; a path not in the round leaves the order as shuffled.
void start_playlist_at(Playlist* list, const char* path) {
    begin_round(list);
    const int at = index_in(list->round, path);
    if (at > 0) swap_paths(&list->round, 0, at);
}

void set_playlist_order(Playlist* list, PlaylistOrder order) { list->order = order; }

// Keeps the last three build times, with negatives stored as 0, and returns the longest. Example:
// 0.4, 1.2 then 0.3 returns 1.2.
double note_build_seconds(Playlist* list, double build_seconds) {
    double* recent = list->recent_builds;
    recent[2] = recent[1];
    recent[1] = recent[0];
    recent[0] = build_seconds > 0.0 ? build_seconds : 0.0;
    double longest = recent[0];
    for (int index = 1; index < 3; ++index) longest = recent[index] > longest ? recent[index] : longest;
    return longest;
}

void start_turn(TurnTimer* timer, double set_time, double fade_seconds, double build_seconds) {
    *timer =
        TurnTimer{0.0, set_time, fade_seconds > 0.0 ? fade_seconds : 0.0, build_seconds > 0.0 ? build_seconds : 0.0};
}

void count_turn_time(TurnTimer* timer, double set_time) {
    // If the set's clock went back, as when it restarts, set_time itself is counted. Example: last
    // 10 and now 3 adds 3.
    timer->played += set_time >= timer->last_time ? set_time - timer->last_time : set_time;
    timer->last_time = set_time;
}

// Example: turn 600 s, fade 2, lead 1.5: the lead stays under 20% of 602, so the turn is due at
// 600.5. With turn 1, fade 60 and lead 30, the lead becomes 12.2 and then 1, so it is due at 60.
bool turn_due(const TurnTimer& timer, double turn_seconds) {
    const double turn = turn_seconds + timer.fade_seconds;
    double lead = timer.lead_seconds < turn * 0.2 ? timer.lead_seconds : turn * 0.2;
    // Never into the fade: the next set would cut it short.
    if (lead > turn_seconds) lead = turn_seconds;
    return timer.played >= turn - lead;
}

bool turn_begins(const Playlist& list, TurnTimer* timer, double set_time, bool rests, bool asked, double turn_seconds) {
    // A build in progress blocks even an asked turn; otherwise asking overrides the timer, and a
    // resting set counts no time in this call.
    if (list.turn_build) return false;
    if (asked) return true;
    if (rests) return false;
    count_turn_time(timer, set_time);
    return turn_due(*timer, turn_seconds);
}
