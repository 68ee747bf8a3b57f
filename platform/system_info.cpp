// system_info.cpp: processor, system and date for the benchmark's report. The processor's name
// comes from the CPUID brand string on both systems, the system's from uname and os-release on
// Linux and from the kernel's own version call on Windows.
#include "platform/system_info.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/utsname.h>
#endif

std::string cpuModel() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned int regs[12] = {};
    // Extended leaf 0x80000000 reports the highest extended leaf; the brand string needs leaves
    // 0x80000002 to 0x80000004, each filling four registers with 16 bytes, 48 in all.
    if (__get_cpuid_max(0x80000000, nullptr) >= 0x80000004) {
        for (unsigned int leaf = 0; leaf < 3; leaf++)
            __get_cpuid(0x80000002 + leaf, &regs[4 * leaf], &regs[4 * leaf + 1],
                        &regs[4 * leaf + 2], &regs[4 * leaf + 3]);
        // One byte more than the 48 copied, zeroed, so the text always ends with a NUL even when
        // the brand fills every byte.
        char brand[49] = {};
        std::memcpy(brand, regs, 48);
        std::string text = brand;
        // Brand strings can be padded with spaces, so both ends are trimmed; an empty or all-space
        // brand gives npos here and falls through to "unknown".
        const size_t first = text.find_first_not_of(' ');
        const size_t last = text.find_last_not_of(' ');
        if (first != std::string::npos) return text.substr(first, last - first + 1);
    }
#endif
    return "unknown";
}

int cpuThreads() {
    // The standard library returns 0 when it cannot tell, and that 0 is passed on as is.
    return int(std::thread::hardware_concurrency());
}

std::string operatingSystem() {
#ifdef _WIN32
    // GetVersionEx lies to programs without a compatibility manifest entry; this one does not.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto getVersion = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void (*)()>(
                                  GetProcAddress(ntdll, "RtlGetVersion")))
                            : nullptr;
    // RtlGetVersion returns 0 on success; a missing export or any other status yields plain
    // "Windows" without a number.
    if (!getVersion || getVersion(&info) != 0) return "Windows";
    char text[64];
    std::snprintf(text, sizeof text, "Windows %lu.%lu.%lu", info.dwMajorVersion,
                  info.dwMinorVersion, info.dwBuildNumber);
    return text;
#else
    std::string text = "unknown";
    utsname names{};
    // For example "Linux 6.1.0-18-amd64"; if uname fails, text stays "unknown" and os-release is
    // still appended.
    if (uname(&names) == 0) text = std::string(names.sysname) + " " + names.release;
    std::ifstream release("/etc/os-release");
    std::string line;
    // Only the first PRETTY_NAME line is used; a missing file fails the first getline and leaves
    // text unchanged.
    while (std::getline(release, line))
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            // 12 is the length of "PRETTY_NAME="; quotes are stripped only when both ends have
            // one, so PRETTY_NAME="Debian GNU/Linux 12" appends " (Debian GNU/Linux 12)".
            std::string name = line.substr(12);
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
            text += " (" + name + ")";
            break;
        }
    return text;
#endif
}

std::string utcDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    // The reentrant forms fill the caller's tm rather than a shared static one.
    gmtime_s(&parts, &now);
#else
    gmtime_r(&now, &parts);
#endif
    char text[32];
    // The formatted date is 20 characters plus its NUL, well inside 32.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}
