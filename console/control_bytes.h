// Internal to the console layer: which bytes are control bytes and how they
// are shown, one definition for every platform, so that a control byte typed
// or piped looks the same on every console.
#pragma once

// DEL, the one control byte above the printable ones.
constexpr unsigned char DEL_BYTE = 0x7f;

// A byte a console would act on rather than show: every one below the space
// but '\n', which ends the program's lines, and DEL.
inline bool isControlByte(unsigned char byte) {
    return (byte < 0x20 && byte != '\n') || byte == DEL_BYTE;
}

// The character after '^' in a control byte's caret notation: '?' for DEL,
// and for every other the letter 0x40 above it ("^[" for ESC).
inline char caretLetter(unsigned char control) {
    return static_cast<char>(control == DEL_BYTE ? '?' : control + 0x40);
}
