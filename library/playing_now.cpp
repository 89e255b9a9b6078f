/*
 * Maps each known monitor, in the order known_monitors lists them, to the path of the set it
 * plays. A monitor's own set, matched by identity, comes first, then the set with an empty
 * identity shown over every monitor, then, in Duplicate layout, the primary monitor's set. A
 * monitor with none of these gets a null path with its flag set.
 */
#include "library/playing_now.h"

#include <cstring>

#include "desktop/monitor_watch.h"
#include "player/desk_arrangement.h"
#include "player/monitor_sets.h"

// A linear search by exact identity that returns -1 when no set has it; the empty identity finds
// the set shown over all monitors.
static int set_with_identity(const char* identity) {
    for (int index = 0; index < player_set_count(); ++index) {
        if (strcmp(player_set_identity(index), identity) == 0) return index;
    }
    return -1;
}

int monitors_playing(MonitorPlaying* playing, int capacity) {
    const MonitorList& monitors = known_monitors();
    if (monitors.count == 0 || player_set_count() == 0) {
        if (capacity < 1 || player_set_count() == 0) return 0;
        playing[0] = MonitorPlaying{player_set_path(0), false};
        return 1;
    }
    int primary = 0;
    // The last monitor flagged primary wins; with none flagged, the first is taken as primary.
    for (int index = 0; index < monitors.count; ++index) primary = monitors.monitors[index].primary ? index : primary;
    const int over_all = set_with_identity("");
    const int primarys = set_with_identity(monitors.monitors[primary].identity);
    const bool copied = arranged_layout() == MonitorLayout::Duplicate;
    int count = 0;
    for (int index = 0; index < monitors.count && count < capacity; ++index) {
        int set = set_with_identity(monitors.monitors[index].identity);
        if (set < 0) set = over_all;
        if (set < 0 && copied) set = primarys;
        playing[count++] = set >= 0 ? MonitorPlaying{player_set_path(set), false} : MonitorPlaying{nullptr, true};
    }
    return count;
}
