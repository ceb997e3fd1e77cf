// Internal to the console layer: GBK text as every console cuts and shows it,
// one definition for every platform, so that the keys, the line editor and
// the output of every console agree on what a character is and how a control
// byte looks.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

constexpr unsigned char ESC = 0x1b;
constexpr unsigned char DEL = 0x7f;  // the one control byte above the printable ones

inline bool inRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The first byte of a character of two bytes (or of four, in GB18030).
inline bool isGbkLead(unsigned char byte) { return inRange(byte, 0x81, 0xfe); }

// What a character or a key measures when its bytes run out before it is
// complete: 0 (wait) while more may come, and all of them once none can.
inline int32_t cutShort(int32_t available, bool moreMayCome) { return moreMayCome ? 0 : available; }

// How many of the `available` bytes make up the first GBK character: two for
// GBK's own, four for GB18030's (digit second and fourth bytes). Returns 0
// while the character could still grow and moreMayCome. A lead byte followed
// by what cannot continue it is a character of its own, so that a trail byte
// that equals 'R' stays inside its character and a broken one ends early.
int32_t measureGbkCharacter(const unsigned char* bytes, int32_t available, bool moreMayCome);

// GBK bytes that arrive in pieces, held until they make whole characters.
// A character is at most four bytes, so the held bytes never fill up: with
// four of them, the measure always finds the first character.
struct HeldGbk {
    unsigned char bytes[4];
    int32_t length;
};

inline void holdGbkByte(HeldGbk* held, unsigned char byte) {
    held->bytes[held->length] = byte;
    held->length++;
}

// Hands each whole character the held bytes begin with to
// `take(character, length)`. Without moreMayCome, whatever is held counts as
// characters of their own.
template <typename Take>
void takeWholeGbk(HeldGbk* held, bool moreMayCome, Take take) {
    for (int32_t length; held->length > 0 &&
                         (length = measureGbkCharacter(held->bytes, held->length, moreMayCome)) > 0;) {
        take(held->bytes, length);
        held->length -= length;
        memmove(held->bytes, held->bytes + length, static_cast<size_t>(held->length));
    }
}

// A byte a console would act on rather than show: every one below the space
// but '\n', which ends the program's lines, and DEL.
bool isControlByte(unsigned char byte);

// The character after '^' in a control byte's caret notation: '?' for DEL,
// and for every other the letter 0x40 above it ("^[" for ESC).
char caretLetter(unsigned char control);

// Receives a piece of text: one character, or what a converter made of one.
using EmitBytes = void (*)(const char* bytes, size_t length, void* context);

// The program's text made safe to show on a console. Its own texts hold no
// control byte but '\n'; any other came from the line as typed or piped, and
// sent on it would act (set the title, ring the bell, ask the terminal a
// question whose answer lands in the shell). Shown instead, it is a glyph.
// A character split across two calls is held until it is complete.
struct VisibleText {
    HeldGbk held;
};

// Hands each character of the GBK `bytes` to `emit`, one call per character:
// '\n' and every other character as it is, a control byte in caret notation
// ("^[" for ESC, "^G" for BEL, "^?" for DEL), and a lead byte that begins no
// character as '?', so that it cannot join the byte after it into a glyph.
// Each call hands over at most four bytes.
void showVisibly(VisibleText* text, const char* bytes, size_t length, EmitBytes emit, void* context);
