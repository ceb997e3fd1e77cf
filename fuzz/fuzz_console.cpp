// What a terminal sends is outside input too: the key measure, the
// character-set conversion and the line editor over arbitrary bytes. A key
// never measures past the bytes there are, and measures 0 only while more may
// come; a conversion never writes more than four bytes for one byte in; the
// edited line stays within its bound, whole GBK characters with nothing but
// zero bytes after it, and its row never takes more bytes than its columns
// allow. What is shown on a terminal holds no control byte but '\n', and at
// most two bytes for one byte in.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "common/token.h"
#include "console/posix/charset.h"
#include "console/posix/editor_keys.h"
#include "console/posix/editor_model.h"
#include "console/posix/editor_row.h"
#include "console/posix/keys.h"
#include "console/gbk_text.h"

namespace {

constexpr Charset CHARSETS[] = {CHARSET_GBK, CHARSET_UTF8, CHARSET_OTHER};

Transcoder toTerminal;
Transcoder fromTerminal;
TerminalCharset utf8Editing;
TerminalCharset gbkEditing;
iconv_t gbkChecker;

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

// The whole line converts from GBK, as one text.
void checkWholeGbk(const char* bytes, int32_t length) {
    char converted[MAX_LINE * 4];
    char* in = const_cast<char*>(bytes);
    size_t inLeft = static_cast<size_t>(length);
    char* out = converted;
    size_t outLeft = sizeof converted;
    iconv(gbkChecker, nullptr, nullptr, nullptr, nullptr);
    if (iconv(gbkChecker, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) abort();
}

void checkLine(const EditedLine* edited) {
    const LineStore* line = &edited->line;
    if (line->length < 0 || line->length > MAX_LINE - 1) abort();
    if (edited->cursor < 0 || edited->cursor > line->length) abort();
    static const char zeros[MAX_LINE] = {};
    if (memcmp(line->bytes + line->length, zeros, static_cast<size_t>(MAX_LINE - line->length)) != 0) {
        abort();
    }
    checkWholeGbk(line->bytes, line->length);
    // What Ctrl-Y puts back is whole characters too, and within the bound.
    if (edited->killedLength < 0 || edited->killedLength > MAX_LINE - 1) abort();
    checkWholeGbk(edited->killed, edited->killedLength);
}

// The end of the read after the one that ended at `end`: reads end before a
// byte below 0x08, so that the input itself says where they split.
int32_t nextReadEnd(const uint8_t* data, int32_t size, int32_t end) {
    end++;
    while (end < size && data[end] >= 0x08) end++;
    return end;
}

// The first byte picks the width; the rest are keys, read as the terminal
// would deliver them, with the row drawn after each read. Editing goes on
// after Enter, so that every byte is a key.
void checkEditing(const TerminalCharset* charset, const uint8_t* data, int32_t size) {
    if (size < 1) return;
    int32_t columns = 1 + data[0] % 120;
    char bytes[MAX_LINE];
    EditedLine edited;
    startEditedLine(&edited, bytes, MAX_LINE);
    EditorRow row;
    startRow(&row, columns, charset, "1+\n", 3);
    int32_t start = 1;
    int32_t end = 1;
    while (start < size) {
        if (end < size) end = nextReadEnd(data, size, end);
        bool moreMayCome = end < size;
        EditResult result = EDIT_GOES_ON;
        int32_t taken = editBytes(&edited, charset, data + start, end - start, moreMayCome, &result);
        if (taken < 0 || taken > end - start || (!moreMayCome && taken == 0)) abort();
        start += taken;
        checkLine(&edited);
        Counted drawn = {0};
        drawRow(&row, &edited, count, &drawn);
        if (drawn.bytes > static_cast<size_t>(columns) * 16 + 32) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!openTranscoder(&toTerminal, PROGRAM_CHARSET, "UTF-8")) abort();
    if (!openTranscoder(&fromTerminal, "UTF-8", PROGRAM_CHARSET)) abort();
    if (!openTerminalCharset(&utf8Editing, "UTF-8")) abort();
    if (!openTerminalCharset(&gbkEditing, "GBK")) abort();
    gbkChecker = iconv_open("UTF-8", PROGRAM_CHARSET);
    if (gbkChecker == reinterpret_cast<iconv_t>(-1)) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    checkKeys(data, static_cast<int32_t>(size));
    checkConversion(&toTerminal, data, size);
    checkConversion(&fromTerminal, data, size);
    checkVisible(data, size);
    checkEditing(&utf8Editing, data, static_cast<int32_t>(size));
    checkEditing(&gbkEditing, data, static_cast<int32_t>(size));
    return 0;
}
