// The tests' one clock for deadlines: monotonic milliseconds.
#pragma once

#include <time.h>

inline long long nowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}
