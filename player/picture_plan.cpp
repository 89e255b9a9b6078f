/*
 * Works out where the player's window goes on screen and which GL viewports inside it get a
 * picture, for a list of monitors and a layout. plan_pictures first sizes the window with
 * cover_window, to one monitor or to the rectangle around all of them, and only then computes each
 * viewport with place_in, which reads those window fields. add_picture appends to the parallel
 * pictures and monitor_of_picture arrays, while Duplicate also fills copies. cover_crop stands
 * apart: it picks the centred part of a source image whose shape matches a place.
 */
#include "player/picture_plan.h"

#include <cstdint>
#include <cstring>

static const char* const kLayoutNames[] = {"each", "span", "duplicate", "primary"};

// Indexes kLayoutNames by the enum's value, so the array's order must stay that of MonitorLayout.
const char* monitor_layout_name(MonitorLayout layout) { return kLayoutNames[static_cast<int>(layout)]; }

// A null name, or one matching no entry, returns false and leaves *layout as it was; the match is
// exact and case-sensitive.
bool monitor_layout_from_name(const char* name, MonitorLayout* layout) {
    for (int index = 0; index < 4; ++index) {
        if (name && strcmp(name, kLayoutNames[index]) == 0) {
            *layout = static_cast<MonitorLayout>(index);
            return true;
        }
    }
    return false;
}

// The first monitor marked primary wins if several are, and index 0 stands in when none is.
static int primary_index(const MonitorRect* monitors, int count) {
    for (int index = 0; index < count; ++index) {
        if (monitors[index].primary) return index;
    }
    return 0;
}

// Needs count of at least one, since monitors[0] seeds the bounds. Example: (0,0,1920,1080) and
// (-1280,200,1280,1024) give left -1280, top 0, right 1920, bottom 1224, so (-1280,0,3200,1224).
MonitorRect rect_around_monitors(const MonitorRect* monitors, int count) {
    int left = monitors[0].x;
    int top = monitors[0].y;
    int right = monitors[0].x + monitors[0].width;
    int bottom = monitors[0].y + monitors[0].height;
    for (int index = 1; index < count; ++index) {
        const MonitorRect& m = monitors[index];
        if (m.x < left) left = m.x;
        if (m.y < top) top = m.y;
        if (m.x + m.width > right) right = m.x + m.width;
        if (m.y + m.height > bottom) bottom = m.y + m.height;
    }
    return MonitorRect{left, top, right - left, bottom - top, false};
}

// GL counts rows from the window's bottom edge, the screen from its top.
static WindowPlace place_in(const PicturePlan& plan, const MonitorRect& monitor) {
    // Columns are just the offset from the window's left edge, which needs no flip.
    const int x = monitor.x - plan.window_x;
    // Example: window y 0 and height 1224; a monitor at y 0 with height 1080 gets GL y 1224-1080 =
    // 144, and one at y 200 with height 1024 gets 0.
    const int y = plan.window_y + plan.window_height - (monitor.y + monitor.height);
    return WindowPlace{x, y, monitor.width, monitor.height};
}

static void cover_window(PicturePlan* plan, const MonitorRect& rect) {
    plan->window_x = rect.x;
    plan->window_y = rect.y;
    plan->window_width = rect.width;
    plan->window_height = rect.height;
}

// No bound check here: plan_pictures clamps count to kMostMonitors first, so neither array is
// filled past its size.
static void add_picture(PicturePlan* plan, const WindowPlace& place, int monitor) {
    plan->pictures[plan->picture_count] = place;
    plan->monitor_of_picture[plan->picture_count] = monitor;
    ++plan->picture_count;
}

PicturePlan plan_pictures(MonitorLayout layout, const MonitorRect* monitors, int count, const MonitorRect& fallback) {
    PicturePlan plan;
    // Zeroes picture_count, copy_count and follows_window, which every path below relies on.
    memset(&plan, 0, sizeof plan);
    // No monitors known: the window takes the fallback rectangle and one picture fills it from
    // (0,0), owned by no monitor (-1).
    if (count <= 0) {
        cover_window(&plan, fallback);
        add_picture(&plan, WindowPlace{0, 0, fallback.width, fallback.height}, -1);
        plan.follows_window = true;
        return plan;
    }
    // Monitors past kMostMonitors are dropped, and a primary among them is not seen, so index 0
    // then counts as primary.
    if (count > kMostMonitors) count = kMostMonitors;
    const int primary = primary_index(monitors, count);
    if (layout == MonitorLayout::Primary) {
        cover_window(&plan, monitors[primary]);
        add_picture(&plan, place_in(plan, monitors[primary]), primary);
        return plan;
    }
    // From here the window covers every kept monitor, and place_in turns each monitor into a
    // viewport relative to it.
    const MonitorRect all = rect_around_monitors(monitors, count);
    cover_window(&plan, all);
    switch (layout) {
        case MonitorLayout::Span:
            // One picture over the whole window, belonging to no single monitor.
            add_picture(&plan, WindowPlace{0, 0, all.width, all.height}, -1);
            break;
        case MonitorLayout::Duplicate:
            // The primary gets the only picture; every other monitor gets a copy place, so
            // copy_count ends at count - 1.
            add_picture(&plan, place_in(plan, monitors[primary]), primary);
            for (int index = 0; index < count; ++index) {
                if (index != primary) plan.copies[plan.copy_count++] = place_in(plan, monitors[index]);
            }
            break;
        default:
            // Each, and any other value, gives one picture per monitor in list order, each tagged
            // with its monitor's index.
            for (int index = 0; index < count; ++index) add_picture(&plan, place_in(plan, monitors[index]), index);
            break;
    }
    return plan;
}

WindowPlace cover_crop(int source_width, int source_height, int width, int height) {
    // Any empty or negative size gives back the whole source unchanged.
    if (source_width <= 0 || source_height <= 0 || width <= 0 || height <= 0) {
        return WindowPlace{0, 0, source_width, source_height};
    }
    // Compare width / height with source_width / source_height without
    // rounding: the wider of the two loses its sides.
    const int64_t place_shape = static_cast<int64_t>(width) * source_height;
    const int64_t source_shape = static_cast<int64_t>(source_width) * height;
    // Example: a 1920x1080 source for a 1280x1024 place: 1280*1080 = 1382400 against 1920*1024 =
    // 1966080, so the place is narrower and the else branch keeps 1080*1280/1024 = 1350 columns
    // from x 285.
    if (place_shape >= source_shape) {
        // The place is as wide or wider: every column stays and source_width*height/width rows are
        // kept, centred; equal shapes keep every row.
        const int kept = static_cast<int>(static_cast<int64_t>(source_width) * height / width);
        return WindowPlace{0, (source_height - kept) / 2, source_width, kept};
    }
    const int kept = static_cast<int>(static_cast<int64_t>(source_height) * width / height);
    return WindowPlace{(source_width - kept) / 2, 0, kept, source_height};
}
