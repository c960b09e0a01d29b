#pragma once

// What the benchmark reads of its own process: CPU time (user and system, all threads) and resident memory
// from /proc/self/status, with a way to start a new high-water mark before each phase.

// User plus system CPU seconds of the whole process.
double CpuSeconds();

// The value of a /proc/self/status line ("VmHWM", "VmRSS"), in bytes; 0 if the line is missing.
double ReadStatusBytes(const char* szKey);

// Starts a new peak: the kernel's high-water mark falls back to the current resident size.
void ResetPeakMemory();
