// win32_screensaver_test.cpp: cragfield.scr as Windows starts it, under Wine: /p draws into a
// child of a window this test makes, at its client size, and ends when it goes; /c stores
// what the dialog is given, where /s and /p read it; a bad or missing window is refused.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/core/screensaver_args.h"
#include "platform/win32/screensaver_settings.h"

namespace {

// The build's Unix path as a Windows one on drive Z:, which Wine maps to /.
std::wstring windowsPath(const char* unixPath) {
    std::wstring path = L"Z:";
    for (const char* c = unixPath; *c; c++) path += *c == '/' ? L'\\' : wchar_t(*c);
    return path;
}

const std::wstring saver = windowsPath(CRAGFIELD_SCR);
const std::wstring program = windowsPath(CRAGFIELD_EXE);

struct Child {
    PROCESS_INFORMATION process = {};
    std::wstring errPath;
    ~Child() {
        if (process.hProcess) {
            TerminateProcess(process.hProcess, 99);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
    }
};

// Starts the file with the arguments, standard error into a file of its own.
bool start(Child& child, const std::wstring& file, const std::wstring& args) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int count = 0;
    child.errPath = std::wstring(temp) + L"cragfield-saver-" +
                    std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count) +
                    L".err";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE err = CreateFileW(child.errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    if (err == INVALID_HANDLE_VALUE) {
        std::printf("CreateFileW: error %lu\n", GetLastError());
        return false;
    }
    STARTUPINFOW info = {};
    info.cb = sizeof info;
    info.dwFlags = STARTF_USESTDHANDLES;
    info.hStdError = err;
    std::wstring line = L"\"" + file + L"\" " + args;
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    const bool made = CreateProcessW(file.c_str(), buffer.data(), nullptr, nullptr, TRUE, 0,
                                     nullptr, nullptr, &info, &child.process);
    if (!made) std::printf("CreateProcessW: error %lu\n", GetLastError());
    CloseHandle(err);
    return made;
}

// Reads this thread's messages while waiting: a child window of ours in another process talks
// to our window procedure, and would wait on a thread that does not read them.
void pumpFor(DWORD milliseconds) {
    const DWORD end = GetTickCount() + milliseconds;
    for (DWORD now = GetTickCount(); now < end; now = GetTickCount()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
}

template <typename Done> bool pumpUntil(Done done, int seconds) {
    for (int i = 0; i < seconds * 10; i++) {
        if (done()) return true;
        pumpFor(100);
    }
    return done();
}

// The exit status once the process has ended within the limit, reading messages meanwhile;
// -1 if it still runs.
int exitStatus(Child& child, int seconds) {
    DWORD status = STILL_ACTIVE;
    pumpUntil(
        [&] {
            return GetExitCodeProcess(child.process.hProcess, &status) && status != STILL_ACTIVE;
        },
        seconds);
    return status == STILL_ACTIVE ? -1 : int(status);
}

std::string standardError(const Child& child) {
    std::string text;
    if (FILE* f = _wfopen(child.errPath.c_str(), L"rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

SIZE clientSize(HWND window) {
    RECT r = {};
    GetClientRect(window, &r);
    return {r.right, r.bottom};
}

// A top-level window of this process with the given client size, as a settings page's little
// monitor would be.
HWND makeParent(int width, int height) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PreviewParent";
    RegisterClassW(&windowClass);
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
    RECT r = {0, 0, width, height};
    AdjustWindowRect(&r, style, FALSE);
    return CreateWindowW(L"PreviewParent", L"preview", style, 20, 20, r.right - r.left,
                         r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void resizeClient(HWND window, int width, int height) {
    RECT r = {0, 0, width, height};
    AdjustWindowRect(&r, GetWindowLongW(window, GWL_STYLE), FALSE);
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void forgetSettings() {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Cragfield");
}

DWORD storedValue(const wchar_t* name) {
    DWORD value = 0xDEADBEEF, size = sizeof value;
    RegGetValueW(HKEY_CURRENT_USER, L"Software\\Cragfield", name, RRF_RT_REG_DWORD, nullptr, &value,
                 &size);
    return value;
}

} // namespace

TEST(SaverPreview, DrawsIntoAChildAtTheParentsSizeFollowsItAndEndsWithIt) {
    HWND parent = makeParent(152, 112);
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(clientSize(parent).cx, 152);
    Child child;
    ASSERT_TRUE(start(child, saver, L"/p " + std::to_wstring(uintptr_t(parent))));

    // A window made visible is shown only once it is made, so it can be found a moment before it
    // shows: wait for it to be shown (seen under load: found with WS_CHILD alone).
    HWND drawn = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
            drawn = FindWindowExW(parent, nullptr, L"OpenGL", nullptr);
            return drawn && (GetWindowLongW(drawn, GWL_STYLE) & WS_VISIBLE);
        },
        60))
        << (drawn ? "the child window was never shown\n" : "no child window appeared\n")
        << standardError(child);
    DWORD owner = 0;
    GetWindowThreadProcessId(drawn, &owner);
    EXPECT_EQ(owner, child.process.dwProcessId) << "the child is the screensaver's window";
    EXPECT_EQ(GetWindowLongW(drawn, GWL_STYLE) & (WS_CHILD | WS_POPUP), WS_CHILD);
    EXPECT_EQ(clientSize(drawn).cx, 152);
    EXPECT_EQ(clientSize(drawn).cy, 112);
    // Drawing frames: still running a while later, not ended with a failure.
    pumpFor(2000);
    DWORD status = 0;
    ASSERT_TRUE(GetExitCodeProcess(child.process.hProcess, &status));
    ASSERT_EQ(status, STILL_ACTIVE) << standardError(child);

    resizeClient(parent, 200, 150);
    EXPECT_TRUE(
        pumpUntil([&] { return clientSize(drawn).cx == 200 && clientSize(drawn).cy == 150; }, 30))
        << "the child stays " << clientSize(drawn).cx << "x" << clientSize(drawn).cy;

    DestroyWindow(parent);
    EXPECT_EQ(exitStatus(child, 30), 0) << "ends when the parent goes\n" << standardError(child);
}

TEST(SaverPreview, AWindowThatIsNotThereEndsWithStatusOneAndItsReason) {
    HWND gone = makeParent(40, 30);
    DestroyWindow(gone);
    Child child;
    ASSERT_TRUE(start(child, saver, L"/p:" + std::to_wstring(uintptr_t(gone))));
    EXPECT_EQ(exitStatus(child, 60), 1);
    EXPECT_NE(standardError(child).find("The window to draw into is not there."), std::string::npos)
        << standardError(child);
}

TEST(SaverArguments, BadOnesEndWithStatusTwoAndOnlyTheScrNameMakesAScreensaver) {
    const struct {
        const std::wstring& file;
        const wchar_t* args;
        const char* says;
    } cases[] = {
        {saver, L"/x", "cragfield: expected /s (run), /p HWND (preview in that window) or /c"},
        {saver, L"/p", "cragfield: /p needs the preview window's handle"},
        // The same bytes as cragfield.exe take the program's own options: /c is none of them.
        {program, L"/c", "cragfield: "},
    };
    for (const auto& c : cases) {
        Child child;
        ASSERT_TRUE(start(child, c.file, c.args));
        EXPECT_EQ(exitStatus(child, 60), 2) << c.args;
        EXPECT_EQ(standardError(child).find(c.says), 0u) << standardError(child);
    }
}

// The dialog, once shown: it is made hidden and shown only when its fields are filled in and
// its owner disabled. A test that took it earlier raced its set-up (seen under load: the owner
// still enabled).
HWND settingsDialog() {
    HWND dialog = FindWindowW(L"CragfieldSettings", saverSettingsTitle);
    return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

std::wstring text(HWND dialog, int id) {
    wchar_t buffer[64] = {};
    GetDlgItemTextW(dialog, id, buffer, 64);
    return buffer;
}

TEST(SaverSettingsDialog, OkStoresWhatWasTypedAndTheRunsReadIt) {
    forgetSettings();
    {
        Child child;
        ASSERT_TRUE(start(child, saver, L"/c"));
        HWND dialog = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (dialog = settingsDialog()) != nullptr; }, 60))
            << standardError(child);
        // Nothing stored yet: the defaults.
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, saverRandomSeed), BM_GETCHECK, 0, 0),
                  BST_CHECKED);
        EXPECT_EQ(text(dialog, saverSeedText), L"2323") << "the designed world";
        EXPECT_EQ(text(dialog, saverSpeedText), L"100");
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, saverHoldRate), BM_GETCHECK, 0, 0),
                  BST_UNCHECKED);
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, saverDesignedTime), BM_GETCHECK, 0, 0),
                  BST_CHECKED)
            << "the designed light";
        EXPECT_EQ(text(dialog, saverDayMinutesText), L"10");

        SendMessageW(GetDlgItem(dialog, saverPassingDayButton), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(dialog, saverDayMinutesText), WM_SETTEXT, 0, LPARAM(L"30"));
        SendMessageW(GetDlgItem(dialog, saverFixedSeed), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(dialog, saverSeedText), WM_SETTEXT, 0, LPARAM(L"4242"));
        SendMessageW(GetDlgItem(dialog, saverSpeedText), WM_SETTEXT, 0, LPARAM(L"250"));
        SendMessageW(GetDlgItem(dialog, saverHoldRate), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(dialog, saverTargetFpsText), WM_SETTEXT, 0, LPARAM(L"20"));
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, saverMonitors), CB_GETCURSEL, 0, 0), 0)
            << "each monitor by default";
        SendMessageW(GetDlgItem(dialog, saverMonitors), CB_SETCURSEL, 2, 0);
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        EXPECT_EQ(exitStatus(child, 30), 0) << standardError(child);
    }
    EXPECT_EQ(storedValue(L"RandomSeed"), 0u);
    EXPECT_EQ(storedValue(L"Seed"), 4242u);
    EXPECT_EQ(storedValue(L"Speed"), 250u);
    EXPECT_EQ(storedValue(L"TargetFps"), 20u);
    EXPECT_EQ(storedValue(L"Monitors"), 2u);
    EXPECT_EQ(storedValue(L"Light"), uint32_t(saverPassingDay));
    EXPECT_EQ(storedValue(L"DayMinutes"), 30u);

    // What /s and /p read, and the options they become.
    const SaverSettings read = readSaverSettings();
    EXPECT_FALSE(read.randomSeed);
    EXPECT_EQ(read.seed, 4242u);
    EXPECT_EQ(read.speed, 250u);
    SaverCommand run;
    run.mode = SaverMode::fullScreen;
    const std::vector<std::string> args = saverProgramArguments(run, read, "cragfield.scr");
    const auto seed = std::find(args.begin(), args.end(), "--seed");
    ASSERT_NE(seed, args.end());
    ASSERT_NE(seed + 1, args.end());
    EXPECT_EQ(seed[1], "4242");
    const auto speed = std::find(args.begin(), args.end(), "--autopilot-speed");
    ASSERT_NE(speed, args.end());
    ASSERT_NE(speed + 1, args.end());
    EXPECT_EQ(speed[1], "2.5");
    const auto held = std::find(args.begin(), args.end(), "--target-fps");
    ASSERT_NE(held, args.end());
    ASSERT_NE(held + 1, args.end());
    EXPECT_EQ(held[1], "20");
    const auto monitors = std::find(args.begin(), args.end(), "--monitors");
    ASSERT_NE(monitors, args.end());
    ASSERT_NE(monitors + 1, args.end());
    EXPECT_EQ(monitors[1], "span");
    const auto day = std::find(args.begin(), args.end(), "--day-length");
    ASSERT_NE(day, args.end());
    ASSERT_NE(day + 1, args.end());
    EXPECT_EQ(day[1], "30");

    // Opened again from a settings page (its owner, kept disabled meanwhile), the dialog shows
    // them; Cancel, after typing, stores nothing.
    {
        HWND owner = makeParent(100, 80);
        Child child;
        ASSERT_TRUE(start(child, saver, L"/C:" + std::to_wstring(uintptr_t(owner))));
        HWND dialog = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (dialog = settingsDialog()) != nullptr; }, 60));
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
        EXPECT_FALSE(IsWindowEnabled(owner)) << "modal to its owner";
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, saverFixedSeed), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(text(dialog, saverSeedText), L"4242");
        EXPECT_EQ(text(dialog, saverSpeedText), L"250");
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, saverMonitors), CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, saverPassingDayButton), BM_GETCHECK, 0, 0),
                  BST_CHECKED);
        EXPECT_EQ(text(dialog, saverDayMinutesText), L"30");
        SendMessageW(GetDlgItem(dialog, saverSeedText), WM_SETTEXT, 0, LPARAM(L"7"));
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        EXPECT_EQ(exitStatus(child, 30), 0);
        EXPECT_TRUE(IsWindowEnabled(owner));
        DestroyWindow(owner);
    }
    EXPECT_EQ(storedValue(L"Seed"), 4242u);
    // The screensaver's runs in this prefix (the .exe's tests) start from the defaults again.
    forgetSettings();
}

TEST(SaverSettingsDialog, NoArgumentOpensItTooAndClosingItStoresNothing) {
    forgetSettings();
    for (const wchar_t* args : {L"", L"-c"}) {
        Child child;
        ASSERT_TRUE(start(child, saver, args));
        HWND dialog = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (dialog = settingsDialog()) != nullptr; }, 60))
            << "[" << std::string(args, args + wcslen(args)) << "] " << standardError(child);
        PostMessageW(dialog, WM_CLOSE, 0, 0); // the title bar's close button
        EXPECT_EQ(exitStatus(child, 30), 0);
        HKEY key;
        EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Cragfield", 0, KEY_READ, &key),
                  ERROR_SUCCESS)
            << "nothing stored";
    }
}
