/*
 * Turns the wallpaper's picture plan into one for a single window covering every monitor. When the
 * plan does not follow its window, the window grows to the rectangle around all monitors. Every
 * picture and copy then shifts so that it stays on the same screen pixels inside the larger
 * window.
 */
#include "screensaver/screensaver_plan.h"

// GL counts a place's rows from the window's bottom edge: a window that
// grows downwards moves every place up.
static void move_place(WindowPlace* place, int dx, int dy) {
    place->x += dx;
    place->y += dy;
}

PicturePlan plan_screensaver_pictures(MonitorLayout layout, const MonitorRect* monitors, int count,
                                      const MonitorRect& fallback) {
    PicturePlan plan = plan_pictures(layout, monitors, count, fallback);
    if (plan.follows_window) return plan;
    // Uses no more monitors than the plan can hold, presumably the same number plan_pictures
    // looked at.
    if (count > kMostMonitors) count = kMostMonitors;
    const MonitorRect all = rect_around_monitors(monitors, count);
    const int dx = plan.window_x - all.x;
    // The bottom gap between the two windows. Example: monitors spanning y 0 to 1080 and a planned
    // window at y 0 and 768 high give dy = 312, so every place rises 312 rows.
    const int dy = (all.y + all.height) - (plan.window_y + plan.window_height);
    for (int index = 0; index < plan.picture_count; ++index) move_place(&plan.pictures[index], dx, dy);
    for (int index = 0; index < plan.copy_count; ++index) move_place(&plan.copies[index], dx, dy);
    plan.window_x = all.x;
    plan.window_y = all.y;
    plan.window_width = all.width;
    plan.window_height = all.height;
    return plan;
}
