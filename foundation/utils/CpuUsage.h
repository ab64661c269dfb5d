#pragma once
// Processor load between two samples of the kernel's counters.

// Takes a new sample of every processor's counters.
void CollectCPUData();
// The load of a processor (0 the first) between the last two samples, in whole percent; 0
// before two samples exist.
int GetCPUUsage(int cpu);
