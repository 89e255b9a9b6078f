#pragma once
// "Use as screensaver": Lumenfold becomes the user's screensaver, as the
// Screen Saver Settings dialog would make it, under HKCU (no administrator
// needed):
//   Control Panel\Desktop  SCRNSAVE.EXE       the .scr's path (REG_SZ)
//                          ScreenSaveActive   "1"
// What was there before is kept under Software\Lumenfold, where the
// uninstaller finds it too:
//   ScreensaverOurs              the path written
//   ScreensaverBefore            SCRNSAVE.EXE before it; absent when none was set
//   ScreenSaveActiveBefore       ScreenSaveActive before it; absent when none was set
// Giving it back restores that, as long as SCRNSAVE.EXE still names ours.

#include <windows.h>

// False (and logged) when a value could not be written.
bool use_lumenfold_as_screensaver(const wchar_t* scr_path);
// True when nothing needed giving back or it was given back.
bool give_back_screensaver();
