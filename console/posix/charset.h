// Internal to the POSIX console layer.
// Character sets at the terminal's edge. The program thinks in GBK; a
// terminal in another character set gets its text converted on the way out and
// gives the user's typing converted on the way in.
#pragma once

#include <iconv.h>
#include <stddef.h>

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
