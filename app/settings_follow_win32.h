#pragma once
// The user's settings put into effect wherever they act: in the core (the
// frame-rate cap, the GPU budget, the playlists) and in the Windows program
// (the rest rules and the desk's layout).

// Follows [player] when it changed since the last look, however it changed:
// a hand edit, the tray menu, the start.
void follow_settings_change();
