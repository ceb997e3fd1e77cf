// The command line's own texts in the user's code page. A console shows
// UTF-16, so text for one is written as every other text is, through
// WriteConsoleW; a pipe or a file gets the text made visible and converted
// from GBK into the console's output code page, or the ANSI code page where
// the program has no console.
#include "console/console.h"

#include <string.h>
#include <windows.h>

#include "console/gbk_text.h"
#include "console/windows/code_page.h"
#include "console/windows/output.h"

namespace {

// The code page of text for anything but a console, found at the first write.
UINT localizedCodePage;

UINT codePageForText() {
    UINT console = GetConsoleOutputCP();
    return console != 0 ? console : GetACP();
}

using Writer = void (*)(const char* text, int32_t length);

// Converted text on its way to a writer, gathered so that a text goes out in
// few writes.
struct Converted {
    Writer write;
    char bytes[1024];
    int32_t length;
};

// One whole GBK character in the code page: '?' where the page lacks it,
// never a look-alike. A GBK character is one UTF-16 unit, and at most four
// bytes in any code page.
void emitConverted(const char* character, size_t length, void* context) {
    Converted* converted = static_cast<Converted*>(context);
    constexpr int MOST_BYTES = 4;
    if (converted->length + MOST_BYTES > static_cast<int32_t>(sizeof converted->bytes)) {
        converted->write(converted->bytes, converted->length);
        converted->length = 0;
    }
    char* out = converted->bytes + converted->length;
    if (localizedCodePage == PROGRAM_CODE_PAGE) {
        memcpy(out, character, length);
        converted->length += static_cast<int32_t>(length);
        return;
    }
    wchar_t wide[2];
    int units = MultiByteToWideChar(PROGRAM_CODE_PAGE, 0, character, static_cast<int>(length), wide, 2);
    bool utf8 = localizedCodePage == CP_UTF8;  // which takes neither flags nor a default character
    int written = units <= 0 ? 0
                  : WideCharToMultiByte(localizedCodePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, units, out,
                                        MOST_BYTES, utf8 ? nullptr : "?", nullptr);
    if (written <= 0) {
        *out = '?';
        written = 1;
    }
    converted->length += written;
}

void writeLocalized(int descriptor, Writer write, const char* text, int32_t length) {
    if (isConsoleStream(descriptor)) {
        write(text, length);
        return;
    }
    if (localizedCodePage == 0) localizedCodePage = codePageForText();
    Converted converted = {write, {}, 0};
    VisibleText visible = {};
    showVisibly(&visible, text, static_cast<size_t>(length), emitConverted, &converted);
    write(converted.bytes, converted.length);
}

}  // namespace

void writeLocalizedText(const char* text, int32_t length) { writeLocalized(1, writeConsoleText, text, length); }

void writeLocalizedError(const char* text, int32_t length) { writeLocalized(2, writeConsoleError, text, length); }
