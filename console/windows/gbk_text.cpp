/*
 * Cuts a byte stream into whole GBK characters. A lead byte goes into the split instead of the
 * output, and the next byte, perhaps in a later call, settles it; finishGbkText settles the last.
 */
#include "console/windows/gbk_text.h"

#include "console/gbk_bytes.h"

size_t wholeGbkCharacters(GbkSplit* split, const unsigned char* bytes, size_t count, char* out) {
    size_t written = 0;
    for (size_t i = 0; i < count; i++) {
        unsigned char byte = bytes[i];
        if (split->holding) {
            split->holding = false;
            if (isGbkTrail(byte)) {
                out[written++] = static_cast<char>(split->lead);
                out[written++] = static_cast<char>(byte);
                continue;
            }
            // The capacity's extra byte is for this: a lead held from before, then '1', gives
            // "?1".
            out[written++] = '?';  // a lead byte without its trail
        }
        if (isGbkLead(byte)) {
            split->lead = byte;
            split->holding = true;
        } else {
            out[written++] = static_cast<char>(byte);
        }
    }
    return written;
}

size_t finishGbkText(GbkSplit* split, char* out) {
    if (!split->holding) return 0;
    split->holding = false;
    out[0] = '?';
    return 1;
}
