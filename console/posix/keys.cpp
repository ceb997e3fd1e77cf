#include "console/posix/keys.h"

#include <wchar.h>

#include "console/gbk_bytes.h"

namespace {

constexpr unsigned char ESC = 0x1b;

bool inRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

bool isUtf8Continuation(unsigned char byte) { return inRange(byte, 0x80, 0xbf); }
bool isDigit(unsigned char byte) { return inRange(byte, '0', '9'); }
bool isSequenceParameter(unsigned char byte) { return inRange(byte, 0x30, 0x3f); }
bool isSequenceIntermediate(unsigned char byte) { return inRange(byte, 0x20, 0x2f); }
bool isSequenceFinal(unsigned char byte) { return inRange(byte, 0x40, 0x7e); }

// What a key measures when its bytes run out before it is complete.
int32_t cutShort(int32_t available, bool moreMayCome) { return moreMayCome ? 0 : available; }

int32_t utf8CharacterLength(const unsigned char* bytes, int32_t available, bool moreMayCome) {
    unsigned char lead = bytes[0];
    int32_t length = inRange(lead, 0xc2, 0xdf)   ? 2
                     : inRange(lead, 0xe0, 0xef) ? 3
                     : inRange(lead, 0xf0, 0xf4) ? 4
                                                 : 1;
    for (int32_t i = 1; i < length; i++) {
        if (i >= available) return cutShort(available, moreMayCome);
        if (!isUtf8Continuation(bytes[i])) return i;  // a broken character ends early
    }
    return length;
}

// GBK's two-byte characters, and GB18030's four-byte ones (digit second byte).
// A trail byte can equal 'R' or 'r', so the pair must stay one key.
// A lead byte followed by what cannot continue it is a character of its own.
int32_t gbkCharacterLength(const unsigned char* bytes, int32_t available, bool moreMayCome) {
    if (!isGbkLead(bytes[0])) return 1;
    if (available < 2) return cutShort(available, moreMayCome);
    if (!isDigit(bytes[1])) return isGbkTrail(bytes[1]) ? 2 : 1;
    if (available < 3) return cutShort(available, moreMayCome);
    if (!isGbkLead(bytes[2])) return 1;
    if (available < 4) return cutShort(available, moreMayCome);
    return isDigit(bytes[3]) ? 4 : 1;
}

int32_t localeCharacterLength(const unsigned char* bytes, int32_t available, bool moreMayCome) {
    mbstate_t state = {};
    size_t length = mbrlen(reinterpret_cast<const char*>(bytes), static_cast<size_t>(available),
                           &state);
    if (length == static_cast<size_t>(-2)) return cutShort(available, moreMayCome);
    if (length == static_cast<size_t>(-1) || length == 0) return 1;
    return static_cast<int32_t>(length);
}

}  // namespace

int32_t measureCharacter(const unsigned char* bytes, int32_t available, Charset charset,
                         bool moreMayCome) {
    if (available <= 0) return 0;
    switch (charset) {
        case CHARSET_GBK:
            return gbkCharacterLength(bytes, available, moreMayCome);
        case CHARSET_UTF8:
            return utf8CharacterLength(bytes, available, moreMayCome);
        case CHARSET_OTHER:
            break;
    }
    return localeCharacterLength(bytes, available, moreMayCome);
}

namespace {

// bytes[0] is ESC and bytes[1] is '[' or 'O'. A byte that cannot belong to
// the sequence ends it before that byte.
int32_t controlSequenceLength(const unsigned char* bytes, int32_t available, bool moreMayCome) {
    int32_t i = 2;
    if (bytes[1] == '[' && available > 2 && bytes[2] == '[') {
        return available >= 4 ? 4 : cutShort(available, moreMayCome);
    }
    while (i < available && isSequenceParameter(bytes[i])) i++;
    while (i < available && isSequenceIntermediate(bytes[i])) i++;
    if (i >= available) return cutShort(available, moreMayCome);
    return isSequenceFinal(bytes[i]) ? i + 1 : i;
}

// A key that begins with ESC, not counting a second ESC before it.
int32_t escapeKeyLength(const unsigned char* bytes, int32_t available, Charset charset,
                        bool moreMayCome) {
    if (available < 2) return cutShort(available, moreMayCome);
    if (bytes[1] == '[' || bytes[1] == 'O') {
        return controlSequenceLength(bytes, available, moreMayCome);
    }
    if (bytes[1] == ESC) return 1;  // Esc, then another key of its own
    int32_t character = measureCharacter(bytes + 1, available - 1, charset, moreMayCome);
    return character == 0 ? 0 : 1 + character;
}

}  // namespace

int32_t measureKey(const unsigned char* bytes, int32_t available, Charset charset,
                   bool moreMayCome) {
    if (available <= 0) return 0;
    if (bytes[0] != ESC) return measureCharacter(bytes, available, charset, moreMayCome);
    if (available >= 2 && bytes[1] == ESC) {
        // Alt with a key that itself begins with ESC, such as ESC ESC [ A.
        int32_t rest = escapeKeyLength(bytes + 1, available - 1, charset, moreMayCome);
        return rest == 0 ? 0 : 1 + rest;
    }
    return escapeKeyLength(bytes, available, charset, moreMayCome);
}
