/*
 * Reads the remembered choices from the player's settings store and hands each on only when its
 * file still exists; otherwise the built-in set plays.
 */
#include "player/resume.h"

#include <cstdlib>

#include "base/log.h"
#include "desktop/platform_services.h"
#include "player/monitor_choices.h"
#include "player/settings_store.h"

char* pass_set_to_resume() {
    char* remembered = remembered_pass_set(*player_settings_store(), kEveryMonitorKey);
    if (!remembered) {
        log_message("resume: nothing is remembered; the built-in set plays");
        return nullptr;
    }
    // An empty remembered path is logged as the built-in set and, like null, gives null.
    if (!remembered[0]) {
        log_message("resume: the built-in set");
        free(remembered);
        return nullptr;
    }
    if (!read_file_stamp(remembered).exists) {
        log_message("resume: %s is gone; the built-in set plays", outside_text(remembered).text);
        free(remembered);
        return nullptr;
    }
    log_message("resume: %s", outside_text(remembered).text);
    // The caller owns and frees the returned string.
    return remembered;
}

// Callback for each_monitor_pass_set: a null path, or one whose file is gone, is remembered as
// null, so that monitor plays the built-in set.
static void resume_monitor_choice(const char* identity, const char* path, void*) {
    if (path && !read_file_stamp(path).exists) {
        log_message("resume: %s is gone; the built-in set plays on %s", outside_text(path).text,
                    outside_text(identity).text);
        path = nullptr;
    } else if (path) {
        log_message("resume: %s on %s", outside_text(path).text, outside_text(identity).text);
    }
    remember_monitor_choice(identity, path);
}

void resume_monitor_choices() { each_monitor_pass_set(*player_settings_store(), resume_monitor_choice, nullptr); }
