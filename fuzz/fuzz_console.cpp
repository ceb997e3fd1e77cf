// What a terminal sends is outside input too: the key measure, the
// character-set conversion and the line editor over arbitrary bytes. A key
// never measures past the bytes there are, and measures 0 only while more may
// come; a conversion never writes more than four bytes for one byte in; the
// edited line stays within its bound, whole GBK characters with nothing but
// zero bytes after it, and its row never takes more bytes than its columns
// allow, also with earlier lines recalled and searched. What is shown on a
// terminal holds no control byte but '\n', and at most two bytes for one
// byte in.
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
#include "fuzz/invariants.h"

namespace {

constexpr Charset CHARSETS[] = {CHARSET_GBK, CHARSET_UTF8, CHARSET_OTHER};

// A UTF-8 terminal's converters serve the conversion checks too.
TerminalCharset utf8Editing;
TerminalCharset gbkEditing;

// The lines of earlier runs that Up and Ctrl-R reach: one whose trail byte
// is an ASCII R (81 52), the longest a line keeps, and one past it, never
// offered.
char longestLine[MAX_LINE - 1];
char tooLongLine[MAX_LINE];
const EarlierLine EARLIER_LINES[] = {
    {"(1200+345)*12", 13},
    {"\x81R+1", 4},
    {longestLine, sizeof longestLine},
    {tooLongLine, sizeof tooLongLine},
};

bool findEarlierLine(const void*, int32_t age, EarlierLine* line) {
    if (age < 0 || age >= static_cast<int32_t>(sizeof EARLIER_LINES / sizeof EARLIER_LINES[0])) {
        return false;
    }
    *line = EARLIER_LINES[age];
    return true;
}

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

void checkConversion(const Converter* converter, const uint8_t* data, size_t size) {
    Counted out = {0};
    Transcoder transcoder = transcoderThrough(converter);
    transcode(&transcoder, reinterpret_cast<const char*>(data), size, count, &out);
    finishTranscoding(&transcoder, count, &out);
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
    const KillRing* ring = &edited->killRing;
    if (ring->count < 0 || ring->count > KILL_RING_SIZE) abort();
    for (int32_t i = 0; i < ring->count; i++) {
        const KilledText* kill = &ring->kills[(ring->newest + KILL_RING_SIZE - i) % KILL_RING_SIZE];
        if (kill->length < 0 || kill->length > MAX_LINE - 1) abort();
        checkWholeGbk(kill->bytes, kill->length);
    }
    // So is the text searched for.
    const Search* search = &edited->search;
    if (search->textLength < 0 || search->textLength > MAX_LINE - 1) abort();
    checkWholeGbk(search->text, search->textLength);
    if (edited->shownAge < TYPED_LINE || edited->shownAge > 2) abort();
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
    offerEarlierLines(&edited, findEarlierLine, nullptr);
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
    memset(longestLine, '1', sizeof longestLine);
    memset(tooLongLine, '2', sizeof tooLongLine);
    openTerminalCharset(&utf8Editing, "UTF-8");
    openTerminalCharset(&gbkEditing, "GBK");
    if (!utf8Editing.converts || !gbkEditing.converts) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    checkKeys(data, static_cast<int32_t>(size));
    checkConversion(&utf8Editing.toTerminal, data, size);
    checkConversion(&utf8Editing.fromTerminal, data, size);
    checkVisible(data, size);
    checkEditing(&utf8Editing, data, static_cast<int32_t>(size));
    checkEditing(&gbkEditing, data, static_cast<int32_t>(size));
    return 0;
}
