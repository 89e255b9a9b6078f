#pragma once
// The Library's window as the player's loop sees it: a few calls, each made
// from one place. The window lives on the loop's thread; its pictures are
// made on a thread of its own, and its preview is drawn by the loop, after
// the wallpaper's frame, with the player's own GL context.

#include <windows.h>

// Between frames: opens the window or brings it to the front when it was
// asked for (library/library_requests.h), looks again at the sets when
// something changed, builds and tunes the preview, and frees everything
// once the window closed. Outside any window's message: the preview's GL
// work may not run under a window procedure.
void carry_out_library_work();

// After the wallpaper's frame (or while it rests): the preview's frame when
// one is due, drawn into its pane and presented there, the player's context
// made current on the player's window again afterwards.
void draw_library_preview();

// How long the loop may wait before the preview wants its next frame; a
// wait that was given longer becomes this long. INFINITE without a preview.
DWORD library_wait_ms(DWORD wait_ms);

// Keys the window takes before the message goes anywhere else: Tab and the
// arrows between its controls, Enter, Esc, Delete, F5 and Ctrl+V. True when
// the message was handled and is not to be dispatched.
bool library_takes_message(MSG* message);

// At the player's end, with the GL context still current.
void close_library();
