// Copying a line's bytes without a call into the C library. On the pipe path
// the line is copied twice (into the line buffer, then into the results), and
// nothing else there calls memcpy with a length known only at run time; the
// dynamic loader's binding of memcpy at its first call costs more than both
// copies together. Lengths known when compiling are copied inline anyway.
#pragma once

#include <stdint.h>
#include <string.h>

// Copies `count` bytes, 0 or more, from `from` to `to`; the two do not overlap.
// Each memcpy below has a constant length, which the compiler turns into
// moves: 64 bytes a turn of the loop, then 16, 8 and 4, then the last bytes
// one by one.
inline void copyBytes(char* to, const char* from, int32_t count) {
    int32_t i = 0;
    for (; count - i >= 64; i += 64) memcpy(to + i, from + i, 64);
    for (; count - i >= 16; i += 16) memcpy(to + i, from + i, 16);
    if (count - i >= 8) {
        memcpy(to + i, from + i, 8);
        i += 8;
    }
    if (count - i >= 4) {
        memcpy(to + i, from + i, 4);
        i += 4;
    }
    for (; i < count; i++) to[i] = from[i];
}
