/*
 * Puts the [player] settings into effect only when the store reports them changed: the core's
 * settings with the display's refresh rate, then the pause rules, then the desk layout when it
 * differs.
 */
#include "app/settings_follow_win32.h"

#include "app/desktop_watch_win32.h"
#include "app/frame_timer_win32.h"
#include "app/rest_signals_win32.h"
#include "player/desk_arrangement.h"
#include "player/settings_apply.h"
#include "player/settings_store.h"

void follow_settings_change() {
    SettingsStore* store = player_settings_store();
    if (!take_player_settings_change(store)) return;
    const PlayerSettings& settings = store->player;
    apply_player_settings(settings, display_refresh_rate());
    follow_pause_settings(settings);
    // Before the sets exist this only sets the layout they start with.
    if (settings.monitors != arranged_layout()) arrange_desk(settings.monitors);
}
