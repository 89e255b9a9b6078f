#pragma once
// What the player does with each set it is asked to play: the first one, a
// later start's or the tray menu's (for every monitor or one), a folder's
// playlist, a save of the set it watches. Each builds beside the picture;
// once it is installed, or not, it is remembered for --resume, watched for
// saves, and answered to whoever waits (player/set_requests.h).

enum class FirstPassSet {
    Chosen,   // named on the command line (or none: the built-in set)
    Resumed,  // remembered; one that does not build gives way to the built-in set
};

// The argument's pass set, unless a later start got through during start-up
// and asked for a newer one. A chosen path is remembered once it plays.
void install_first_pass_set(const char* argument_path, FirstPassSet kind);

// Every request that waits starts building.
void carry_out_pass_set_requests();

// The watched set's writes settled at `now`: when its files changed it
// builds again, replacing it only where it plays and only when every pass
// builds.
void rebuild_watched_set_if_saved(double now);

// After a frame was presented: says that the set that came last shows.
void announce_first_frame();
