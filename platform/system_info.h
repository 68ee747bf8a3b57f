// system_info.h: what a benchmark report says about the machine it ran on.
#pragma once

#include <string>

// The processor's brand string, e.g. "AMD EPYC 7B13 64-Core Processor"; "unknown" if none.
std::string cpuModel();

// Hardware threads the system offers; 0 when it does not say.
int cpuThreads();

// The operating system's name and version, e.g. "Linux 6.1.0-18-amd64 (Debian GNU/Linux 12
// (bookworm))" or "Windows 10.0.19045".
std::string operatingSystem();

// Now, in UTC, as ISO 8601: 2026-12-13T06:05:00Z.
std::string utcDateTime();
