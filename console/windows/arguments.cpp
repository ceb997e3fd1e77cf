// The command line's arguments. The narrow argv holds them in the system's
// ANSI code page, where every character that page lacks is already lost or
// best-fit mapped to a look-alike ('－' to '-', '／' to '/'); the command line
// itself is UTF-16, so they are taken from there: in UTF-8 for the options to
// be matched against, and converted into GBK as typed keys are for the line.
#include <stdlib.h>
#include <windows.h>

#include "console/console.h"
#include "console/line_store.h"
#include "console/gbk_text.h"
#include "console/windows/wide_text.h"

// msvcrt's own split of the command line into wide arguments, by the same
// rules as the argv given to main, though not always at the same places: the
// narrow command line may hold a '"' where the user typed '＂'. No header of
// the C runtime declares it, so it is declared here as msvcrt exports it.
struct StartupInfo {
    int newMode;
};
extern "C" int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment,
                                      int expandWildcards, StartupInfo* startup);

namespace {

// The wide arguments, split once: the options are matched and the line is
// read by the same indexes.
struct WideArguments {
    bool known;
    int count;  // 0 when the command line could not be split
    wchar_t** words;
};

WideArguments wideArguments = {false, 0, nullptr};

const WideArguments* splitCommandLine() {
    if (wideArguments.known) return &wideArguments;
    wideArguments.known = true;
    wchar_t** environment = nullptr;
    StartupInfo startup = {0};
    if (__wgetmainargs(&wideArguments.count, &wideArguments.words, &environment, 0, &startup) != 0 ||
        wideArguments.words == nullptr) {
        wideArguments.count = 0;
    }
    return &wideArguments;
}

// One argument in UTF-8, where every character beyond ASCII is bytes from
// 0x80 up, so that none passes for '-' or '/'; nullptr when it cannot be had.
char* utf8FromWide(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    char* converted = size > 0 ? static_cast<char*>(malloc(static_cast<size_t>(size))) : nullptr;
    if (converted == nullptr) return nullptr;
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, converted, size, nullptr, nullptr) != size) {
        free(converted);
        return nullptr;
    }
    return converted;
}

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

// Where memory runs out, argc and argv stay the narrow ones.
void readConsoleCommandLine(int* argc, char*** argv) {
    const WideArguments* wide = splitCommandLine();
    if (wide->count <= 0) return;
    char** words = static_cast<char**>(calloc(static_cast<size_t>(wide->count) + 1, sizeof(char*)));
    if (words == nullptr) return;
    for (int i = 0; i < wide->count; i++) {
        words[i] = utf8FromWide(wide->words[i]);
        if (words[i] == nullptr) return;
    }
    *argc = wide->count;
    *argv = words;
}

bool readConsoleArguments(char**, int first, int end, int skipped, char* bytes, int32_t capacity) {
    if (capacity <= 0) return false;
    const WideArguments* wide = splitCommandLine();
    ArgumentLine line = {startLine(bytes, capacity), {}, {}};
    bool joined = false;
    for (int i = first; i < end && i < wide->count && !line.store.cut; i++) {
        if (i == skipped) continue;
        if (joined) storeWide(&line, L" ");
        storeWide(&line, wide->words[i]);
        joined = true;
    }
    finishWide(&line);
    return finishLine(&line.store);
}
