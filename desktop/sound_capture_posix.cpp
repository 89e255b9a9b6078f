// The host flavour has no output device to listen to: the sink hears
// nothing, as on a Windows machine without one.
#include "desktop/sound_capture.h"

void listen_to_sound(bool, SoundSink) {}
