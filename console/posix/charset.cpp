/*
 * Converts text in two iconv steps, source to UTF-32 and UTF-32 to target, so that each character
 * shows its boundary as four bytes in the middle. Streams go through transcode, which adds each
 * byte to the held ones and lets convertHeld emit what is complete; finishTranscoding settles what
 * is left. Single characters go through convertOne and hold nothing. A Transcoder only points at
 * its Converter, so whatever uses the same Converter shares its iconv state. openTerminalCharset
 * opens both directions or leaves neither open.
 */
#include "console/posix/charset.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <string.h>
#include <strings.h>

namespace {

constexpr char PIVOT_CHARSET[] = "UTF-32LE";  // one character, four bytes, no byte order mark
constexpr size_t PIVOT_WIDTH = 4;

// The names glibc gives the GBK family, and the one it gives C and POSIX.
constexpr const char* GBK_FAMILY[] = {"GBK", "GB18030", "GB2312", "CP936", "EUC-CN"};
constexpr char ASCII_CODESET[] = "ANSI_X3.4-1968";

// iconv_open's value for failure.
bool isConverter(iconv_t converter) { return converter != reinterpret_cast<iconv_t>(-1); }

void emitEncoded(Transcoder* transcoder, char* character, EmitBytes emit, void* context) {
    char encoded[MOST_BYTES_PER_CHARACTER];
    char* in = character;
    size_t inLeft = PIVOT_WIDTH;
    char* out = encoded;
    size_t outLeft = sizeof encoded;
    if (iconv(transcoder->converter->encoder, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
        emit("?", 1, context);  // the target has no such character
        return;
    }
    emit(encoded, sizeof encoded - outLeft, context);
}

void dropHeld(Transcoder* transcoder, size_t count) {
    memmove(transcoder->held, transcoder->held + count, transcoder->heldLength - count);
    transcoder->heldLength -= count;
}

// Converts every complete character among the held bytes; what remains held
// is the start of a character still to come.
void convertHeld(Transcoder* transcoder, EmitBytes emit, void* context) {
    // For UTF-8 input E4 B8 AD, the first two bytes each end in EINVAL and wait; the third
    // completes U+4E2D, which leaves as GBK D6 D0. For E4 41, the second byte proves the first
    // wrong: '?' goes out, E4 is dropped, and the loop converts 41 as 'A'.
    while (transcoder->heldLength > 0) {
        char character[PIVOT_WIDTH];
        char* in = transcoder->held;
        size_t inLeft = transcoder->heldLength;
        char* out = character;
        size_t outLeft = sizeof character;
        size_t converted = iconv(transcoder->converter->decoder, &in, &inLeft, &out, &outLeft);
        int error = converted == static_cast<size_t>(-1) ? errno : 0;
        size_t consumed = transcoder->heldLength - inLeft;
        // The output decides, not iconv's return value: there is room for one character only, so
        // iconv may report an error for the bytes after it although this one is complete.
        if (outLeft == 0) emitEncoded(transcoder, character, emit, context);
        // Bytes can be consumed without giving a character, as a shift sequence is; they have done
        // their work in the decoder's state and are dropped silently.
        if (consumed > 0) {
            dropHeld(transcoder, consumed);
            continue;
        }
        // A full buffer no longer counts as incomplete, so at least one byte is freed and
        // transcode always has room to append the next.
        bool incomplete = error == EINVAL && transcoder->heldLength < sizeof transcoder->held;
        if (incomplete) return;
        emit("?", 1, context);  // no character starts with this byte
        dropHeld(transcoder, 1);
    }
}

// iconv on one character, from the initial state; false unless all of it
// converts.
bool convertOne(iconv_t converter, const char* in, size_t inLength, char* out, size_t* outLength) {
    // Clears any shift state an earlier conversion left, so the result depends on these bytes
    // alone.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* inPointer = const_cast<char*>(in);
    size_t inLeft = inLength;
    char* outPointer = out;
    size_t outLeft = *outLength;
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1) ||
        inLeft != 0) {
        return false;
    }
    *outLength -= outLeft;
    return true;
}

}  // namespace

const char* setLocaleFromEnvironment() {
    // Must come before nl_langinfo, which reports the locale in force; without it that would be
    // the C locale every program starts in.
    setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0' || strcmp(codeset, ASCII_CODESET) == 0) {
        return "UTF-8";
    }
    return codeset;
}

Charset classifyCodeset(const char* codeset) {
    for (const char* name : GBK_FAMILY) {
        if (strcasecmp(codeset, name) == 0) return CHARSET_GBK;
    }
    if (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0) return CHARSET_UTF8;
    return CHARSET_OTHER;
}

// Both are opened before either is checked, and on failure the one that did open is closed, so the
// caller has nothing to release.
bool openConverter(Converter* converter, const char* from, const char* to) {
    converter->decoder = iconv_open(PIVOT_CHARSET, from);
    converter->encoder = iconv_open(to, PIVOT_CHARSET);
    if (isConverter(converter->decoder) && isConverter(converter->encoder)) return true;
    if (isConverter(converter->decoder)) iconv_close(converter->decoder);
    if (isConverter(converter->encoder)) iconv_close(converter->encoder);
    return false;
}

void closeConverter(Converter* converter) {
    iconv_close(converter->decoder);
    iconv_close(converter->encoder);
}

void transcode(Transcoder* transcoder, const char* bytes, size_t length, EmitBytes emit,
               void* context) {
    // A byte at a time, so that the held bytes are never more than one
    // character and a split character simply waits for the rest.
    for (size_t i = 0; i < length; i++) {
        transcoder->held[transcoder->heldLength] = bytes[i];
        transcoder->heldLength++;
        convertHeld(transcoder, emit, context);
    }
}

void finishTranscoding(Transcoder* transcoder, EmitBytes emit, void* context) {
    if (transcoder->heldLength > 0) emit("?", 1, context);
    transcoder->heldLength = 0;
    // Returns the decoder to its initial state for the next stream. The encoder's reset below may
    // also write bytes, the sequence that ends a shifted state, and these are emitted only if
    // there are some.
    iconv(transcoder->converter->decoder, nullptr, nullptr, nullptr, nullptr);
    char reset[16];
    char* out = reset;
    size_t outLeft = sizeof reset;
    iconv(transcoder->converter->encoder, nullptr, nullptr, &out, &outLeft);
    if (outLeft < sizeof reset) emit(reset, sizeof reset - outLeft, context);
}

bool decodeCharacter(const Converter* converter, const char* bytes, size_t length,
                     uint32_t* codePoint) {
    // Unsigned, so that a byte above 0x7F is not sign-extended into the higher ones. 2D 4E 00 00
    // gives 0x4E2D.
    unsigned char utf32[PIVOT_WIDTH];
    size_t outLength = sizeof utf32;
    if (!convertOne(converter->decoder, bytes, length, reinterpret_cast<char*>(utf32), &outLength) ||
        outLength != PIVOT_WIDTH) {
        return false;
    }
    *codePoint = utf32[0] | utf32[1] << 8 | utf32[2] << 16 | static_cast<uint32_t>(utf32[3]) << 24;
    return true;
}

bool encodeCharacter(const Converter* converter, uint32_t codePoint, char* out, size_t* outLength) {
    char utf32[PIVOT_WIDTH] = {
        static_cast<char>(codePoint & 0xff), static_cast<char>(codePoint >> 8 & 0xff),
        static_cast<char>(codePoint >> 16 & 0xff), static_cast<char>(codePoint >> 24)};
    return convertOne(converter->encoder, utf32, sizeof utf32, out, outLength) && *outLength > 0;
}

void openTerminalCharset(TerminalCharset* charset, const char* codeset) {
    charset->kind = classifyCodeset(codeset);
    // Stays false on both early returns, while kind is set regardless, so characters can be
    // measured even where iconv cannot convert.
    charset->converts = false;
    if (!openConverter(&charset->fromTerminal, codeset, PROGRAM_CHARSET)) return;
    if (!openConverter(&charset->toTerminal, PROGRAM_CHARSET, codeset)) {
        closeConverter(&charset->fromTerminal);
        return;
    }
    charset->converts = true;
}
