// Internal to the POSIX console layer.
// Character sets at the terminal's edge. The program thinks in GBK; a
// terminal in another character set gets its text converted on the way out and
// gives the user's typing converted on the way in.
#pragma once

#include <iconv.h>
#include <stddef.h>
#include <stdint.h>

#include "console/gbk_text.h"

constexpr char PROGRAM_CHARSET[] = "GBK";

enum Charset {
    CHARSET_GBK,    // GBK, GB18030, GB2312 (EUC-CN) or CP936: the program's bytes pass unchanged
    CHARSET_UTF8,   // UTF-8, and the C and POSIX locales, which name no character set
    CHARSET_OTHER,  // anything else iconv knows
};

// Sets LC_CTYPE from the environment and returns the terminal's character set
// name as iconv knows it; "UTF-8" where the locale names none.
const char* setLocaleFromEnvironment();

Charset classifyCodeset(const char* codeset);

// The way from one character set to another, through UTF-32.
struct Converter {
    iconv_t decoder;  // source character set to UTF-32
    iconv_t encoder;  // UTF-32 to target character set
};

// False when iconv cannot convert between the two; the converter is then unusable.
bool openConverter(Converter* converter, const char* from, const char* to);

void closeConverter(Converter* converter);

// One whole character of the converter's source set as its code point; false
// unless all the bytes make exactly that one character.
bool decodeCharacter(const Converter* converter, const char* bytes, size_t length,
                     uint32_t* codePoint);

// Room for one character of any set a converter encodes into.
constexpr size_t MOST_BYTES_PER_CHARACTER = 16;

// One code point as a character of the converter's target set, in `out` of
// *outLength bytes; *outLength becomes its length. False when the target set
// has no such character.
bool encodeCharacter(const Converter* converter, uint32_t codePoint, char* out, size_t* outLength);

// A stream of text converted a character at a time. A character split across
// two calls is held until its last byte arrives; a byte sequence that is no
// character of the source, and a character the target lacks, each become '?'.
struct Transcoder {
    const Converter* converter;
    char held[8];  // the first bytes of a character not yet complete
    size_t heldLength;
};

inline Transcoder transcoderThrough(const Converter* converter) { return Transcoder{converter, {}, 0}; }

void transcode(Transcoder* transcoder, const char* bytes, size_t length, EmitBytes emit,
               void* context);

// Ends the stream: a character still incomplete becomes '?'.
void finishTranscoding(Transcoder* transcoder, EmitBytes emit, void* context);

// A terminal's character set and the ways between it and GBK: keys and typed
// text arrive in it, and text is shown in it, while the program keeps GBK.
struct TerminalCharset {
    Charset kind;           // how keys and characters are measured
    bool converts;          // iconv converts both ways; the converters are open
    Converter fromTerminal;  // terminal to GBK
    Converter toTerminal;    // GBK to terminal
};

// Opens the converters between `codeset` and GBK; charset->converts says
// whether iconv could.
void openTerminalCharset(TerminalCharset* charset, const char* codeset);
