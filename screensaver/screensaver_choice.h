#pragma once
// What the screensaver plays, as [screensaver] play= of lumenfold.ini says:
// a set, a folder played as a playlist, or (empty, or no key) what the
// wallpaper plays, monitor by monitor, as --resume would bring it back.

enum class ScreensaverSource { Wallpaper, Set, Playlist };

struct ScreensaverChoice {
    ScreensaverSource source;
    // Set or Playlist: its full path (malloc'd UTF-8).
    char* path;
    // Wallpaper: what every monitor plays (malloc'd; null: the built-in
    // set); a monitor's own choice comes before it (player/monitor_choices.h).
    char* every_monitor;
    // The monitor whose wallpaper the one picture of a window without
    // monitors plays (the settings dialog's preview); null: what every
    // monitor plays.
    char* stand_in_monitor;
};

// From the player's settings store; a chosen set or folder that is gone
// gives way to the wallpaper's, and the log says what it plays.
void read_screensaver_choice(ScreensaverChoice* choice);
void free_screensaver_choice(ScreensaverChoice* choice);

// The preview plays what `identity`'s monitor plays (the primary's, say).
void play_monitor_on_unplaced_picture(ScreensaverChoice* choice, const char* identity);

// What the set of the monitor `identity` plays ("": the one picture over
// every monitor, or a window without monitors): a set's Main file, a
// playlist's folder, or null for the built-in set. Valid while the choice
// and the monitors' choices stay as they are.
const char* screensaver_path_for(const ScreensaverChoice& choice, const char* identity);
