// console_twin.cpp: cragfield.com, the console's face of cragfield.exe. Windows gives a
// program either a console or none, by its kind: cragfield.exe is a window program, so a
// double-click or the screensaver never opens a console, and cmd.exe would not wait for it.
// Typed as "cragfield" in cmd.exe or PowerShell, this twin is found first (.COM before .EXE):
// it starts cragfield.exe beside it on the same console, with the same arguments and standard
// streams, waits for it, and ends with its status, so the prompt returns after the program's
// text.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2) return 1;
    std::wstring program(path, length);
    program.replace(program.size() - 4, 4, L".exe");

    // The arguments exactly as typed: everything after this program's own name.
    const wchar_t* typed = GetCommandLineW();
    bool quoted = false;
    for (; *typed && (quoted || (*typed != L' ' && *typed != L'\t')); typed++)
        if (*typed == L'"') quoted = !quoted;
    std::wstring line = L"\"" + program + L"\"" + typed;

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        const std::string name(program.begin(), program.end());
        std::fprintf(stderr, "cragfield: cannot start %s (error %lu)\n", name.c_str(),
                     GetLastError());
        return 1;
    }
    // Ctrl+C reaches both programs on the console: the program ends itself cleanly, and this
    // one waits for it.
    SetConsoleCtrlHandler(nullptr, TRUE);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(status);
}
