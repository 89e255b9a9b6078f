#pragma once
// What each monitor shows now, as the tray menu numbers monitors, for the
// Library's marks: the set of the picture that monitor has, the one picture
// over every monitor, or (duplicated) the primary's.

#include "library/library_catalog.h"

// Fills playing[0 .. count - 1] for monitors 1 .. count and returns count
// (at most `capacity`); paths stay valid until the player's sets change.
// Without monitors read, the first set plays on "monitor 1".
int monitors_playing(MonitorPlaying* playing, int capacity);
