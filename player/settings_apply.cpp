/*
 * Puts one PlayerSettings into the frame-rate cap, the GPU budget and the playlists, in that
 * order, because the budget is derived from the cap.
 */
#include "player/settings_apply.h"

#include "player/frame_rate_cap.h"
#include "player/gpu_budget.h"
#include "player/monitor_playlists.h"

void apply_player_settings(const PlayerSettings& settings, int display_rate) {
    // The cap first: the budget starts from it.
    cap_frame_rate(settings.frame_rate, display_rate);
    follow_gpu_budget(settings.gpu_budget, settings.render_scale);
    follow_playlist_settings(settings.playlist_seconds, settings.playlist_order, settings.transition_seconds);
}
