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
// moves: 64 bytes a turn of the loop, then 16, and the last piece as one
// move of 16, 8 or 4 bytes that ends at the last byte and so may copy again
// some bytes already copied. Only fewer than 4 bytes go one by one.
inline void copyBytes(char* to, const char* from, int32_t count) {
    if (count >= 16) {
        int32_t i = 0;
        for (; count - i >= 64; i += 64) memcpy(to + i, from + i, 64);
        for (; count - i > 16; i += 16) memcpy(to + i, from + i, 16);
        memcpy(to + count - 16, from + count - 16, 16);
    } else if (count >= 8) {
        memcpy(to, from, 8);
        memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        memcpy(to, from, 4);
        memcpy(to + count - 4, from + count - 4, 4);
    } else {
        for (int32_t i = 0; i < count; i++) to[i] = from[i];
    }
}
