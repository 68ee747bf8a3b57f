// screensaver_settings.cpp: the registry and the settings dialog of cragfield.scr. The dialog
// is an ordinary window with its controls made in code: no resource template to keep in step.
#include "platform/win32/screensaver_settings.h"

#include <cstdio>
#include <string>

static const wchar_t* const keyPath = L"Software\\Cragfield";

static bool readValue(HKEY key, const wchar_t* name, uint32_t* value) {
    DWORD type = 0, data = 0, size = sizeof data;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return false;
    *value = data;
    return true;
}

SaverSettings readSaverSettings() {
    SaverSettings settings;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return settings;
    uint32_t random = 1;
    if (readValue(key, L"RandomSeed", &random)) settings.randomSeed = random != 0;
    readValue(key, L"Seed", &settings.seed);
    readValue(key, L"Speed", &settings.speed);
    readValue(key, L"TargetFps", &settings.targetFps);
    readValue(key, L"Light", &settings.light);
    readValue(key, L"DayMinutes", &settings.dayMinutes);
    uint32_t monitors = 0;
    if (readValue(key, L"Monitors", &monitors)) settings.monitors = MonitorUse(monitors);
    RegCloseKey(key);
    return sanitizeSaverSettings(settings);
}

static bool writeValue(HKEY key, const wchar_t* name, uint32_t value) {
    const DWORD data = value;
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
}

bool writeSaverSettings(const SaverSettings& settings) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const bool written = writeValue(key, L"RandomSeed", settings.randomSeed ? 1 : 0) &&
                         writeValue(key, L"Seed", settings.seed) &&
                         writeValue(key, L"Speed", settings.speed) &&
                         writeValue(key, L"TargetFps", settings.targetFps) &&
                         writeValue(key, L"Light", settings.light) &&
                         writeValue(key, L"DayMinutes", settings.dayMinutes) &&
                         writeValue(key, L"Monitors", uint32_t(settings.monitors));
    RegCloseKey(key);
    return written;
}

namespace {

struct Dialog {
    HWND window = nullptr;
    bool done = false;
    int status = 0;
};
Dialog dialog;

// A sent message (a click from another program) is handled inside GetMessageW, which then waits
// on for a posted one: the posted WM_NULL lets the loop see that the dialog is done.
void finish(HWND window) {
    dialog.done = true;
    PostMessageW(window, WM_NULL, 0, 0);
}

std::string controlText(HWND window, int id) {
    wchar_t wide[64] = {};
    GetDlgItemTextW(window, id, wide, 64);
    std::string text;
    for (const wchar_t* c = wide; *c; c++) text += *c < 128 ? char(*c) : '?';
    return text;
}

void setControlNumber(HWND window, int id, uint32_t value) {
    SetDlgItemTextW(window, id, std::to_wstring(value).c_str());
}

// The fields as typed, or a box saying what is wrong with them (the dialog stays open).
void accept(HWND window) {
    SaverSettings settings;
    settings.randomSeed = IsDlgButtonChecked(window, saverRandomSeed) == BST_CHECKED;
    std::string problem =
        parseSaverNumber(controlText(window, saverSeedText), 0, UINT32_MAX, &settings.seed);
    if (!problem.empty()) problem = "Seed: " + problem;
    if (problem.empty()) {
        problem = parseSaverNumber(controlText(window, saverSpeedText), minSaverSpeed,
                                   maxSaverSpeed, &settings.speed);
        if (!problem.empty()) problem = "Speed: " + problem;
    }
    if (problem.empty() && IsDlgButtonChecked(window, saverHoldRate) == BST_CHECKED) {
        problem = parseSaverNumber(controlText(window, saverTargetFpsText), 1, maxSaverTargetFps,
                                   &settings.targetFps);
        if (!problem.empty()) problem = "Frames a second: " + problem;
    }
    settings.light =
        IsDlgButtonChecked(window, saverRandomTimeButton) == BST_CHECKED   ? saverRandomTime
        : IsDlgButtonChecked(window, saverPassingDayButton) == BST_CHECKED ? saverPassingDay
                                                                           : saverDesignedLight;
    if (problem.empty() && settings.light == saverPassingDay) {
        problem = parseSaverNumber(controlText(window, saverDayMinutesText), 1, maxSaverDayMinutes,
                                   &settings.dayMinutes);
        if (!problem.empty()) problem = "A day passing in minutes: " + problem;
    }
    const LRESULT monitors = SendDlgItemMessageW(window, saverMonitors, CB_GETCURSEL, 0, 0);
    if (monitors >= 0) settings.monitors = MonitorUse(monitors);
    if (!problem.empty()) {
        const std::wstring wide(problem.begin(), problem.end());
        MessageBoxW(window, wide.c_str(), saverSettingsTitle, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!writeSaverSettings(settings)) {
        std::fputs("cragfield: cannot store the settings under HKEY_CURRENT_USER\\"
                   "Software\\Cragfield\n",
                   stderr);
        dialog.status = 1;
    }
    finish(window);
}

void showNumberFields(HWND window) {
    EnableWindow(GetDlgItem(window, saverSeedText),
                 IsDlgButtonChecked(window, saverFixedSeed) == BST_CHECKED);
    EnableWindow(GetDlgItem(window, saverTargetFpsText),
                 IsDlgButtonChecked(window, saverHoldRate) == BST_CHECKED);
    EnableWindow(GetDlgItem(window, saverDayMinutesText),
                 IsDlgButtonChecked(window, saverPassingDayButton) == BST_CHECKED);
}

LRESULT CALLBACK settingsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            accept(window);
            return 0;
        case IDCANCEL:
            finish(window);
            return 0;
        case saverRandomSeed:
        case saverFixedSeed:
        case saverHoldRate:
        case saverDesignedTime:
        case saverRandomTimeButton:
        case saverPassingDayButton:
            showNumberFields(window);
            return 0;
        }
        break;
    case WM_CLOSE:
        finish(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND control(HWND parent, const wchar_t* type, const wchar_t* text, DWORD style, int x, int y,
             int width, int height, int id) {
    HWND made =
        CreateWindowExW(std::wstring(type) == L"EDIT" ? WS_EX_CLIENTEDGE : 0, type, text,
                        WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                        reinterpret_cast<HMENU>(intptr_t(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(made, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return made;
}

} // namespace

int runSaverSettingsDialog(HWND owner) {
    const SaverSettings settings = readSaverSettings();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = settingsProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"CragfieldSettings";
    if (!RegisterClassW(&windowClass)) {
        std::fputs("cragfield: cannot register the settings dialog's class\n", stderr);
        return 1;
    }
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
    RECT frame = {0, 0, 300, 292};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, L"CragfieldSettings", saverSettingsTitle,
                                  style, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                  (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                                  owner, nullptr, instance, nullptr);
    if (!window) {
        std::fputs("cragfield: cannot open the settings dialog\n", stderr);
        return 1;
    }
    dialog.window = window;
    control(window, L"BUTTON", L"A new world each time", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
            12, 10, 276, 20, saverRandomSeed);
    control(window, L"BUTTON", L"Always the world of seed:", BS_AUTORADIOBUTTON, 12, 34, 180, 20,
            saverFixedSeed);
    const std::wstring designed = L"(" + std::to_wstring(latticeSeed) + L" is the designed world)";
    control(window, L"STATIC", designed.c_str(), 0, 30, 58, 258, 16, 0);
    control(window, L"EDIT", L"", ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 196, 34, 92,
            22, saverSeedText);
    const std::wstring speedLabel = L"Speed, percent (" + std::to_wstring(minSaverSpeed) + L" to " +
                                    std::to_wstring(maxSaverSpeed) + L"):";
    control(window, L"STATIC", speedLabel.c_str(), 0, 12, 84, 180, 20, 0);
    control(window, L"EDIT", L"", ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, 196, 82, 92, 22,
            saverSpeedText);
    // Without a graphics card frames come slowly: fewer pixels keep the flight smooth.
    control(window, L"BUTTON", L"Hold frames a second:", BS_AUTOCHECKBOX | WS_TABSTOP, 12, 112, 180,
            20, saverHoldRate);
    control(window, L"EDIT", L"", ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP, 196, 110, 92, 22,
            saverTargetFpsText);
    // The time of day: the light as designed, a random hour, or the sun moving through a day.
    control(window, L"BUTTON", L"Time of day as designed",
            BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 12, 142, 276, 20, saverDesignedTime);
    control(window, L"BUTTON", L"A random time of day each start", BS_AUTORADIOBUTTON, 12, 164, 276,
            20, saverRandomTimeButton);
    control(window, L"BUTTON", L"A day passing in minutes:", BS_AUTORADIOBUTTON, 12, 186, 180, 20,
            saverPassingDayButton);
    control(window, L"EDIT", L"", ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 196, 184, 92,
            22, saverDayMinutesText);
    // In the order of MonitorUse.
    control(window, L"STATIC", L"Monitors:", 0, 12, 218, 70, 20, 0);
    HWND monitors = control(window, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                            84, 214, 204, 100, saverMonitors);
    for (const wchar_t* choice : {L"Each shows the landscape", L"The primary only, others black",
                                  L"One view across them all"})
        SendMessageW(monitors, CB_ADDSTRING, 0, LPARAM(choice));
    SendMessageW(monitors, CB_SETCURSEL, WPARAM(settings.monitors), 0);
    control(window, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 112, 254, 84, 26, IDOK);
    control(window, L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 204, 254, 84, 26, IDCANCEL);
    CheckRadioButton(window, saverRandomSeed, saverFixedSeed,
                     settings.randomSeed ? saverRandomSeed : saverFixedSeed);
    setControlNumber(window, saverSeedText, settings.seed);
    setControlNumber(window, saverSpeedText, settings.speed);
    CheckDlgButton(window, saverHoldRate, settings.targetFps > 0 ? BST_CHECKED : BST_UNCHECKED);
    setControlNumber(window, saverTargetFpsText, settings.targetFps > 0 ? settings.targetFps : 15);
    CheckRadioButton(window, saverDesignedTime, saverPassingDayButton,
                     settings.light == saverRandomTime   ? saverRandomTimeButton
                     : settings.light == saverPassingDay ? saverPassingDayButton
                                                         : saverDesignedTime);
    setControlNumber(window, saverDayMinutesText, settings.dayMinutes);
    showNumberFields(window);

    // Modal to its owner, as a dialog is.
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    MSG message;
    while (!dialog.done && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab between fields, Enter for OK, Escape for Cancel.
        if (IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (owner) EnableWindow(owner, TRUE);
    DestroyWindow(window);
    dialog.window = nullptr;
    return dialog.status;
}
