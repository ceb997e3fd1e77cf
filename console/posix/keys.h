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

#include "console/posix/charset.h"

// How long bytes that can still grow into a longer key (a lone Esc, Alt with
// a key, ESC [, part of a character) wait for the rest, readline's default
// key-sequence timeout: a lone Esc is told from the start of a sequence by
// nothing else, and a slow link may split a sequence. Bytes that can grow no
// further are taken at once, so only Esc itself waits this long. The line
// editor waits for the rest of an escape sequence however long it takes
// (edited_line.cpp), so this bounds only the rest of a character there, and
// a lone Esc during a search, where Esc is a key of its own.
constexpr int KEY_REST_TIMEOUT_MS = 500;

// poll's timeout for a wait with no bound.
constexpr int WAIT_FOREVER = -1;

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
