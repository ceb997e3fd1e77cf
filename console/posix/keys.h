// Internal to the POSIX console layer.
// Telling whole keys apart in what a terminal sends. A key that sends several
// bytes (an arrow, a function key, a character of several bytes) is one key:
// checked byte by byte, xterm's F3, ESC O R, would read as an R.
//
// The sequences read as one key each:
//   ESC [ parameters intermediates final   CSI: arrows, Home, End, Insert,
//                                          Delete, PgUp, PgDn, F1-F12, with
//                                          modifiers, as in ESC [ 1 ; 2 R
//   ESC O parameters final                 SS3: F1-F4 and arrows, as in ESC O R
//   ESC [ [ letter                         the Linux console's F1-F5
//   ESC ESC ...                            Alt with one of the above
//   ESC character                          Alt with a character
//   ESC                                    Esc alone, once nothing follows in time
#pragma once

#include <stdint.h>
#include <string.h>

#include "console/posix/charset.h"

// How long the rest of a key may take to follow its first byte: a lone Esc is
// told from the start of a sequence by nothing else. Keys arrive in one write,
// so this is generous; a lone Esc ends nothing, so waiting costs nothing.
constexpr int KEY_REST_TIMEOUT_MS = 50;

// How many of the `available` bytes make up the first key, for a terminal in
// `charset`. Returns 0 when those bytes could still grow into a longer key and
// moreMayCome; otherwise at least 1.
int32_t measureKey(const unsigned char* bytes, int32_t available, Charset charset,
                   bool moreMayCome);

// How many of the `available` bytes make up the first character in `charset`,
// as measureKey counts one: 0 while it could still grow and moreMayCome. A
// byte that starts no character, or a lead byte followed by what cannot
// continue it, is a character of its own.
int32_t measureCharacter(const unsigned char* bytes, int32_t available, Charset charset,
                         bool moreMayCome);

// GBK bytes that arrive in pieces, held until they make whole characters.
// A character is at most four bytes, so the held bytes never fill up: with
// four of them, the measure always finds the first character.
struct HeldGbk {
    unsigned char bytes[4];
    int32_t length;
};

// Holds `byte`, then hands each whole character the held bytes begin with to
// `take(character, length)`. Without moreMayCome, whatever is held counts as
// characters of their own.
template <typename Take>
void takeWholeGbk(HeldGbk* held, bool moreMayCome, Take take) {
    for (int32_t length; held->length > 0 &&
                         (length = measureCharacter(held->bytes, held->length, CHARSET_GBK,
                                                    moreMayCome)) > 0;) {
        take(held->bytes, length);
        held->length -= length;
        memmove(held->bytes, held->bytes + length, static_cast<size_t>(held->length));
    }
}

inline void holdGbkByte(HeldGbk* held, unsigned char byte) {
    held->bytes[held->length] = byte;
    held->length++;
}
