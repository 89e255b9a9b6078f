#pragma once
// "/c": the screensaver's settings are the Library's screensaver page in
// the player. The player beside this program is started with
// --library --screensaver: a running player opens its page, a new one
// starts with it.

// False (and logged) when the player cannot be started.
bool open_screensaver_settings();
