// machine_figures.cpp: cpufreq's highest clock or /proc/cpuinfo's current one and getrusage on
// Linux; the registry's rated clock and the process's peak working set on Windows.
#include "platform/machine_figures.h"

#include <cstdlib>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

double cpuClockMHz() {
#ifdef _WIN32
    DWORD mhz = 0, size = sizeof mhz;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                     "~MHz", RRF_RT_REG_DWORD, nullptr, &mhz, &size) == ERROR_SUCCESS)
        return double(mhz);
    return 0;
#else
    std::ifstream highest("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    long long khz = 0;
    if (highest >> khz && khz > 0) return double(khz) / 1000;
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("cpu MHz", 0) != 0) continue;
        const size_t colon = line.find(':');
        const double mhz = colon == std::string::npos ? 0 : std::atof(line.c_str() + colon + 1);
        if (mhz > 0) return mhz;
    }
    return 0;
#endif
}

long long peakResidentBytes() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters;
    if (K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return static_cast<long long>(counters.PeakWorkingSetSize);
    return 0;
#else
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<long long>(usage.ru_maxrss) * 1024; // Linux counts in kilobytes
#endif
}
