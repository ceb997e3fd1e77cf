// Internal to the POSIX console layer.
// Character sets at the terminal's edge. The program thinks in GBK; a
// terminal in another character set gets its text converted on the way out and
// gives the user's typing converted on the way in.
#pragma once

#include <iconv.h>
#include <locale.h>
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

// Converts a stream of text a character at a time, through UTF-32. A character
// split across two calls is held until its last byte arrives; a byte sequence
// that is no character of the source, and a character the target lacks, each
// become '?'.
struct Transcoder {
    iconv_t decoder;    // source character set to UTF-32
    iconv_t encoder;    // UTF-32 to target character set
    char held[8];       // the first bytes of a character not yet complete
    size_t heldLength;
};

// False when iconv cannot convert between the two; the transcoder is then unusable.
bool openTranscoder(Transcoder* transcoder, const char* from, const char* to);

void transcode(Transcoder* transcoder, const char* bytes, size_t length, EmitBytes emit,
               void* context);

// Ends the stream: a character still incomplete becomes '?'.
void finishTranscoding(Transcoder* transcoder, EmitBytes emit, void* context);

void closeTranscoder(Transcoder* transcoder);

// One whole character of the transcoder's source set as its code point; false
// unless all the bytes make exactly that one character.
bool decodeCharacter(const Transcoder* transcoder, const char* bytes, size_t length,
                     uint32_t* codePoint);

// One code point as a character of the transcoder's target set, in `out` of
// *outLength bytes; *outLength becomes its length. False when the target set
// has no such character.
bool encodeCharacter(const Transcoder* transcoder, uint32_t codePoint, char* out, size_t* outLength);

// A terminal's character set and the ways between it and GBK, as the line
// editor works with them: keys arrive and the row is shown in the terminal's
// set, and the line is stored in GBK.
struct TerminalCharset {
    Charset kind;             // how keys are measured
    Transcoder fromTerminal;  // terminal to GBK, by way of UTF-32
    Transcoder toTerminal;    // GBK to terminal, by way of UTF-32
    locale_t widths;          // where wcwidth is asked, or 0 for the current locale
};

// False when iconv cannot convert between `codeset` and GBK.
bool openTerminalCharset(TerminalCharset* charset, const char* codeset);
