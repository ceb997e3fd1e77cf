// Internal to the Windows console layer.
// GBK text in pieces: stdio hands the console whatever each write holds, and
// a character's two bytes can arrive in two writes. Pure byte work, so that
// it is the same on every platform that builds it.
#pragma once

#include <stddef.h>

// The lead byte of a two-byte character waiting for its trail.
struct GbkSplit {
    unsigned char lead;
    bool holding;
};

// At most how many bytes wholeGbkCharacters writes for `count` input bytes.
constexpr size_t wholeGbkCapacity(size_t count) { return count + 1; }

// Copies the whole characters among the held lead byte and `bytes` to `out`
// (room for wholeGbkCapacity(count) bytes) and returns how many it wrote. A
// lead byte at the end is held for the next call; a lead byte whose next byte
// is no trail byte becomes '?', and that next byte stands on its own.
size_t wholeGbkCharacters(GbkSplit* split, const unsigned char* bytes, size_t count, char* out);

// Ends the text: a lead byte still held becomes '?'. Returns how many bytes
// it wrote to `out` (0 or 1).
size_t finishGbkText(GbkSplit* split, char* out);
