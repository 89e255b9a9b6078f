/*
 * Keeps the last monitor reading in one static list: start_monitor_watch fills it, each
 * follow_monitors compares a new reading with it and replaces it, and the look-ups read it.
 */
#include "desktop/monitor_watch.h"

static MonitorList known = {0, {}};

void start_monitor_watch() {
    known = read_monitors();
    log_monitors(known);
}

MonitorChanges follow_monitors() {
    const MonitorList now = read_monitors();
    const MonitorChanges changes = compare_monitors(known, now);
    known = now;
    if (changes.differs) log_monitors(known);
    return changes;
}

const MonitorList& known_monitors() { return known; }

const char* identity_of_monitor(int number) {
    // Counted from 1: zero, negatives and numbers past the count give null.
    if (number < 1 || number > known.count) return nullptr;
    return known.monitors[number - 1].identity;
}
