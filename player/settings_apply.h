#pragma once
// Puts the user's settings into effect where the core acts on them: the
// frame-rate cap, the GPU budget and the playlists. The rest rules and the
// desk's layout are the Windows program's (app/settings_follow_win32.h).

#include "player/player_settings.h"

// `display_rate`: the display's refresh rate, for a cap that follows it.
void apply_player_settings(const PlayerSettings& settings, int display_rate);
