#pragma once

#include <ctime>

// The CPU time of the calling thread: a tick's own cost, whatever else the machine runs.
inline double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}
