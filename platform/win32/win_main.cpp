// win_main.cpp: the process entry point on Windows. The same executable copied under the name
// cragfield.scr is the screensaver: its own file name tells it so, and then it takes the
// arguments Windows gives screensavers.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/screensaver_args.h"
#include "app/main.h"
#include "platform/win32/screensaver_settings.h"

static bool runsAsScreensaver() {
    wchar_t wide[MAX_PATH * 2] = {};
    const DWORD length = GetModuleFileNameW(nullptr, wide, MAX_PATH * 2);
    std::string name;
    for (DWORD i = 0; i < length; i++) name += wide[i] < 128 ? char(wide[i]) : '?';
    return isSaverFileName(name);
}

static int screensaverMain(int argc, const char* const* argv) {
    const SaverCommand command = parseSaverArguments(argc, argv);
    if (command.mode == SaverMode::bad) {
        std::fprintf(stderr, "cragfield: %s\n", command.problem.c_str());
        return 2;
    }
    if (command.mode == SaverMode::settings)
        return runSaverSettingsDialog(reinterpret_cast<HWND>(uintptr_t(command.window)));
    const std::vector<std::string> args =
        saverProgramArguments(command, readSaverSettings(), argv[0]);
    std::vector<const char*> programArgv;
    for (const std::string& arg : args) programArgv.push_back(arg.c_str());
    programArgv.push_back(nullptr);
    return cragfieldMain(int(args.size()), programArgv.data());
}

// Started from a console (by its twin cragfield.com, or typed in full as cragfield.exe): the
// program's text goes there, and Ctrl+C reaches it. Streams already handed over (a pipe, a
// file, the twin's console) are kept as they are.
static void useTheConsoleStartedFrom() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    const struct {
        DWORD handle;
        std::FILE* stream;
    } streams[] = {{STD_OUTPUT_HANDLE, stdout}, {STD_ERROR_HANDLE, stderr}};
    for (const auto& s : streams) {
        const HANDLE h = GetStdHandle(s.handle);
        if ((h == nullptr || h == INVALID_HANDLE_VALUE) && std::freopen("CONOUT$", "w", s.stream))
            std::setvbuf(s.stream, nullptr, s.stream == stderr ? _IONBF : _IOLBF, 0);
    }
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    useTheConsoleStartedFrom();
    if (runsAsScreensaver()) return screensaverMain(__argc, __argv);
    return cragfieldMain(__argc, __argv);
}
