#pragma once
// The player's loop: messages, what the windows reported, pass sets asked
// for, frames. It owns the player's life: windows only report to it.

#include <windows.h>

// Runs until the player closes. Never waits while it draws: presentation
// sets the pace. While nothing may be drawn it blocks in a message wait.
void run_main_loop(HWND notification_window);
