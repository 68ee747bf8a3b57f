// screensaver_settings.h: cragfield.scr's settings, kept in the registry under
// HKEY_CURRENT_USER\Software\Cragfield, and the dialog that changes them (/c).
#pragma once

#include <windows.h>

#include "app/core/screensaver_args.h"

// The stored settings, or the defaults for what is missing.
SaverSettings readSaverSettings();
// False when the key or a value cannot be written.
bool writeSaverSettings(const SaverSettings& settings);

// The dialog's title and its controls' ids, for the tests that drive it.
constexpr const wchar_t* saverSettingsTitle = L"Cragfield Screensaver Settings";
enum SaverControl : int {
    saverRandomSeed = 101, // radio: a new world each time
    saverFixedSeed = 102,  // radio: always the world of the seed below
    saverSeedText = 103,
    saverSpeedText = 104,
    saverHoldRate = 105, // check box: hold a frame rate by the render scale
    saverTargetFpsText = 106,
    saverDesignedTime = 107,     // radio: the designed light
    saverRandomTimeButton = 108, // radio: a random time of day each start
    saverPassingDayButton = 109, // radio: a day passing in the minutes below
    saverDayMinutesText = 110,
    saverMonitors = 111, // drop-down list: each monitor, the primary only, one view across all
};

// Shows the dialog, owned by owner (may be null), until OK or Cancel; OK stores the settings.
// Returns 0, or 1 when the dialog could not be made or the settings not stored.
int runSaverSettingsDialog(HWND owner);
