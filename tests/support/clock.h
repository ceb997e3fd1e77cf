// The tests' one clock for deadlines: monotonic milliseconds.
#pragma once

#include <time.h>
#include <unistd.h>

inline long long nowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Asks `condition` every 20 ms until it holds or timeoutMs of real time have
// passed; true once it holds. It is asked once more at the deadline, so that
// a slow look that ran past the deadline is not the last word.
template <typename Condition>
bool pollUntil(int timeoutMs, Condition condition) {
    for (long long deadline = nowMs() + timeoutMs; nowMs() < deadline; usleep(20 * 1000)) {
        if (condition()) return true;
    }
    return condition();
}
