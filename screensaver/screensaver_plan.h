#pragma once
// Where the screensaver's pictures go: as the `monitors` layout places the
// wallpaper's, in one window that covers every monitor whatever the layout,
// so a monitor the layout leaves without a picture (every one but the
// primary, with `primary`) is covered too, black.

#include "player/picture_plan.h"

PicturePlan plan_screensaver_pictures(MonitorLayout layout, const MonitorRect* monitors, int count,
                                      const MonitorRect& fallback);
