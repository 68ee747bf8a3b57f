// machine_figures.h: what a benchmark report measures of the machine besides its names: the
// processor's clock and the run's peak memory.
#pragma once

// The processor's clock in MHz: the highest it runs at where the system says, else the speed
// it reports now; 0 when the system says neither.
double cpuClockMHz();

// The most memory this process has held resident at once so far, in bytes; 0 when unknown.
long long peakResidentBytes();
