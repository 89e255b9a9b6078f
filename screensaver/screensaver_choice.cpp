#include "screensaver/screensaver_choice.h"

#include <cstdlib>
#include <cstring>

#include "base/folder_listing.h"
#include "base/log.h"
#include "desktop/platform_services.h"
#include "player/monitor_choices.h"
#include "player/resume.h"
#include "player/settings_store.h"

static void choose_wallpapers(ScreensaverChoice* choice) {
    choice->source = ScreensaverSource::Wallpaper;
    log_message("screensaver: plays what the wallpaper plays");
    // The returned string is owned by the choice and freed by free_screensaver_choice.
    choice->every_monitor = pass_set_to_resume();
    resume_monitor_choices();
}

void read_screensaver_choice(ScreensaverChoice* choice) {
    *choice = ScreensaverChoice{ScreensaverSource::Wallpaper, nullptr, nullptr, nullptr};
    char* chosen = screensaver_play_setting(*player_settings_store());
    // Both a missing setting and an empty one fall back to the wallpaper; free of null is
    // harmless.
    if (!chosen || !chosen[0]) {
        free(chosen);
        choose_wallpapers(choice);
        return;
    }
    if (!read_file_stamp(chosen).exists) {
        log_message("screensaver: %s is gone", outside_text(chosen).text);
        free(chosen);
        choose_wallpapers(choice);
        return;
    }
    const bool folder = is_folder(chosen);
    choice->source = folder ? ScreensaverSource::Playlist : ScreensaverSource::Set;
    // The choice takes ownership of the setting's buffer; it is not freed here.
    choice->path = chosen;
    log_message("screensaver: plays %s%s", folder ? "the playlist " : "", outside_text(chosen).text);
}

void free_screensaver_choice(ScreensaverChoice* choice) {
    free(choice->path);
    free(choice->every_monitor);
    free(choice->stand_in_monitor);
    *choice = ScreensaverChoice{ScreensaverSource::Wallpaper, nullptr, nullptr, nullptr};
}

void play_monitor_on_unplaced_picture(ScreensaverChoice* choice, const char* identity) {
    free(choice->stand_in_monitor);
    choice->stand_in_monitor = identity ? strdup(identity) : nullptr;
}

const char* screensaver_path_for(const ScreensaverChoice& choice, const char* identity) {
    if (choice.source != ScreensaverSource::Wallpaper) return choice.path;
    if (identity && !identity[0] && choice.stand_in_monitor) identity = choice.stand_in_monitor;
    const char* own = nullptr;
    // A monitor's own choice beats the every-monitor path; `own` belongs to the monitor choices,
    // not to this choice.
    if (identity && identity[0] && monitor_choice(identity, &own)) return own;
    return choice.every_monitor;
}
