// Internal to the Windows console layer.
// What a console reads is UTF-16; the program thinks in GBK.
#pragma once

#include <stddef.h>
#include <wchar.h>

// A high surrogate whose low half has not been read yet.
struct WideSplit {
    wchar_t high;
    bool holding;
};

// At most how many GBK bytes gbkFromWide writes for `count` UTF-16 units.
constexpr size_t gbkFromWideCapacity(size_t count) { return 2 * count + 1; }

// Converts `count` UTF-16 units into GBK in `out` (room for
// gbkFromWideCapacity(count) bytes) and returns how many bytes it wrote. Each
// character GBK lacks becomes one '?', a pair of surrogates included; a high
// surrogate at the end is held for the next call.
size_t gbkFromWide(WideSplit* split, const wchar_t* wide, size_t count, char* out);
