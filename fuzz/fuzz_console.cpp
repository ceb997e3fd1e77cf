// What a terminal sends is outside input too: the key measure and the
// character-set conversion over arbitrary bytes. A key never measures past the
// bytes there are, and measures 0 only while more may come; a conversion never
// writes more than four bytes for one byte in. What is shown on a terminal
// holds no control byte but '\n', and at most two bytes for one byte in.
#include <stdint.h>
#include <stdlib.h>

#include "console/posix/charset.h"
#include "console/posix/keys.h"
#include "console/posix/visible.h"

namespace {

constexpr Charset CHARSETS[] = {CHARSET_GBK, CHARSET_UTF8, CHARSET_OTHER};

Transcoder toTerminal;
Transcoder fromTerminal;

struct Counted {
    size_t bytes;
};

void count(const char*, size_t length, void* context) {
    static_cast<Counted*>(context)->bytes += length;
}

void checkKeys(const uint8_t* data, int32_t size) {
    for (Charset charset : CHARSETS) {
        for (int32_t start = 0; start < size;) {
            int32_t available = size - start;
            if (measureKey(data + start, available, charset, true) > available) abort();
            int32_t length = measureKey(data + start, available, charset, false);
            if (length < 1 || length > available) abort();
            start += length;
        }
    }
}

void checkConversion(Transcoder* transcoder, const uint8_t* data, size_t size) {
    Counted out = {0};
    transcode(transcoder, reinterpret_cast<const char*>(data), size, count, &out);
    finishTranscoding(transcoder, count, &out);
    if (out.bytes > 4 * size + 16) abort();
}

void checkShown(const char* bytes, size_t length, void* context) {
    for (size_t i = 0; i < length; i++) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7f) abort();
    }
    static_cast<Counted*>(context)->bytes += length;
}

void checkVisible(const uint8_t* data, size_t size) {
    VisibleText text = {};
    Counted out = {0};
    showVisibly(&text, reinterpret_cast<const char*>(data), size, checkShown, &out);
    if (out.bytes > 2 * size) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!openTranscoder(&toTerminal, PROGRAM_CHARSET, "UTF-8")) abort();
    if (!openTranscoder(&fromTerminal, "UTF-8", PROGRAM_CHARSET)) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    checkKeys(data, static_cast<int32_t>(size));
    checkConversion(&toTerminal, data, size);
    checkConversion(&fromTerminal, data, size);
    checkVisible(data, size);
    return 0;
}
