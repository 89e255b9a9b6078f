#pragma once
// The Library asked for (the tray menu, a later start, the first start):
// the loop opens it, or brings it to the front, between its frames.

#include "player/player_arguments.h"

void ask_for_library(LibraryPage page);
// The page last asked for; false when nothing was asked since the last take.
bool take_library_request(LibraryPage* page);
