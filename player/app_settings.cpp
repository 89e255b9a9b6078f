/*
 * The process's one record, beginning as kInitialAppSettings.
 */
#include "player/app_settings.h"

AppSettingsRecord AppSettings = kInitialAppSettings;
