// The command line's arguments as a line. The narrow argv holds them in the
// system's ANSI code page, where every character that page lacks is already
// lost; the command line itself is UTF-16, so they are taken from there and
// converted into GBK as typed keys are.
#include <windows.h>

#include "console/console.h"
#include "console/line_store.h"
#include "console/gbk_text.h"
#include "console/windows/wide_text.h"

// msvcrt's own split of the command line into wide arguments, by the same
// rules and with the same count as the argv given to main. No header of the
// C runtime declares it, so it is declared here as msvcrt exports it.
struct StartupInfo {
    int newMode;
};
extern "C" int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment,
                                      int expandWildcards, StartupInfo* startup);

namespace {

struct ArgumentLine {
    LineStore store;
    WideSplit wide;  // a high surrogate waiting for its low half
    HeldGbk gbk;     // a character's bytes, until it is whole
};


// Each character's GBK bytes are stored whole, so that a cut line keeps whole
// characters.
void storeConverted(ArgumentLine* line, const char* bytes, size_t count) {
    for (size_t i = 0; i < count; i++) {
        holdGbkByte(&line->gbk, static_cast<unsigned char>(bytes[i]));
        storeWholeCharacters(&line->store, &line->gbk, true);
    }
}

// Once the line is cut nothing more is stored, so the rest is not converted.
void storeWide(ArgumentLine* line, const wchar_t* text) {
    for (; *text != L'\0' && !line->store.cut; text++) {
        char converted[gbkFromWideCapacity(1)];
        storeConverted(line, converted, gbkFromWide(&line->wide, text, 1, converted));
    }
}

// A high surrogate that ends the text stands alone: a character GBK lacks.
void finishWide(ArgumentLine* line) {
    if (line->wide.holding) storeConverted(line, "?", 1);
    line->wide.holding = false;
    storeWholeCharacters(&line->store, &line->gbk, false);
}

}  // namespace

bool readConsoleArguments(char**, int first, int end, int skipped, char* bytes, int32_t capacity) {
    if (capacity <= 0) return false;
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    StartupInfo startup = {0};
    ArgumentLine line = {startLine(bytes, capacity), {}, {}};
    if (__wgetmainargs(&count, &wide, &environment, 0, &startup) == 0 && wide != nullptr) {
        bool joined = false;
        for (int i = first; i < end && i < count && !line.store.cut; i++) {
            if (i == skipped) continue;
            if (joined) storeWide(&line, L" ");
            storeWide(&line, wide[i]);
            joined = true;
        }
    }
    finishWide(&line);
    return finishLine(&line.store);
}
