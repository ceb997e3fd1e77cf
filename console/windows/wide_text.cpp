/*
 * Converts UTF-16 to GBK one character at a time, so that a character GBK lacks costs exactly one
 * '?'. A high surrogate waits in the split until the next unit, perhaps in a later call, shows
 * whether they pair.
 */
#include "console/windows/wide_text.h"

#include <windows.h>

#include "console/windows/code_page.h"

namespace {

bool isHighSurrogate(wchar_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool isLowSurrogate(wchar_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

// One character, one or two units, into GBK; '?' when GBK has none.
size_t convertCharacter(const wchar_t* character, int units, char* out) {
    BOOL lacked = FALSE;
    int length = WideCharToMultiByte(PROGRAM_CODE_PAGE, WC_NO_BEST_FIT_CHARS, character, units, out,
                                     2, "?", &lacked);
    // However many default characters the call wrote for a pair, they count as one '?' here.
    if (length <= 0 || lacked) {
        out[0] = '?';
        return 1;
    }
    return static_cast<size_t>(length);
}

}  // namespace

size_t gbkFromWide(WideSplit* split, const wchar_t* wide, size_t count, char* out) {
    size_t written = 0;
    for (size_t i = 0; i < count; i++) {
        wchar_t unit = wide[i];
        if (split->holding) {
            split->holding = false;
            if (isLowSurrogate(unit)) {
                wchar_t pair[2] = {split->high, unit};
                written += convertCharacter(pair, 2, out + written);
                continue;
            }
            out[written++] = '?';  // a high surrogate alone
        }
        // The unit after a lone high surrogate is judged afresh: D83D D83D DE00 gives '?' for the
        // first, then holds the second for its pair.
        if (isHighSurrogate(unit)) {
            split->high = unit;
            split->holding = true;
        } else {
            written += convertCharacter(&unit, 1, out + written);
        }
    }
    return written;
}
