#pragma once
// The screensaver's sets, one per picture of its plan, each playing what
// the screensaver's choice gives its monitor. Nothing compiles while the
// picture waits for it: a set builds beside the picture
// (player/set_builds.h), a folder is the monitor's own playlist, and a set
// that does not build leaves the built-in set playing there, built beside
// the picture too.

#include "player/picture_plan.h"
#include "screensaver/screensaver_choice.h"

// Brings the sets to the plan (`identities[i]` belongs to picture i) and
// starts what every new set plays; a set kept from the last plan plays on.
// Returns how many sets it made.
int arrange_screensaver_sets(const PicturePlan& plan, const char* const* identities,
                             const ScreensaverChoice& choice);

// The monitors as last read (desktop/monitor_watch.h), the pictures where
// `layout` puts them; the window goes over `*covered` (screen pixels)
// afterwards. How many sets it made.
int arrange_screensaver_desk(MonitorLayout layout, const ScreensaverChoice& choice, MonitorRect* covered);
// A window of its own (the settings dialog's preview): one picture over it,
// at its size.
void arrange_screensaver_window(int width, int height, const ScreensaverChoice& choice);

// True once every set has something to show.
bool every_screensaver_set_plays();
