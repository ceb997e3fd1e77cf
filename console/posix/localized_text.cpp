// The command line's own texts in the locale's character set, the same way
// to a terminal, a pipe or a file: made visible, converted from GBK, and
// written straight to the descriptor.
#include "console/console.h"

#include <unistd.h>

#include "console/gbk_text.h"
#include "console/posix/charset.h"
#include "console/posix/terminal.h"

namespace {

// How a character reaches the user, once it is visible.
enum LocalizedForm {
    LOCALIZED_AS_IT_IS,    // a GBK-family locale
    LOCALIZED_CONVERTED,   // any other character set iconv converts to
    LOCALIZED_ASCII_ONLY,  // iconv cannot: ASCII as it is, every other character '?'
};

bool localizedStarted;
LocalizedForm localizedForm = LOCALIZED_AS_IT_IS;
Transcoder localizedTranscoder;

void startLocalized() {
    localizedStarted = true;
    const char* codeset = setLocaleFromEnvironment();
    if (classifyCodeset(codeset) == CHARSET_GBK) {
        localizedForm = LOCALIZED_AS_IT_IS;
    } else if (openTranscoder(&localizedTranscoder, PROGRAM_CHARSET, codeset)) {
        localizedForm = LOCALIZED_CONVERTED;
    } else {
        localizedForm = LOCALIZED_ASCII_ONLY;
    }
}

void emitLocalized(const char* character, size_t length, void* chunk) {
    switch (localizedForm) {
        case LOCALIZED_AS_IT_IS:
            collectForTerminal(character, length, chunk);
            return;
        case LOCALIZED_CONVERTED:
            transcode(&localizedTranscoder, character, length, collectForTerminal, chunk);
            return;
        case LOCALIZED_ASCII_ONLY:
            bool ascii = length == 1 && static_cast<unsigned char>(character[0]) < 0x80;
            collectForTerminal(ascii ? character : "?", 1, chunk);
            return;
    }
}

// The error of the write that failed, or 0. Every text is whole, so each
// ends the conversion's state.
int writeLocalized(int fd, const char* text, int32_t length) {
    if (length <= 0) return 0;
    if (!localizedStarted) startLocalized();
    TerminalChunk chunk = chunkFor(fd);
    VisibleText visible = {};
    showVisibly(&visible, text, static_cast<size_t>(length), emitLocalized, &chunk);
    if (localizedForm == LOCALIZED_CONVERTED) {
        finishTranscoding(&localizedTranscoder, collectForTerminal, &chunk);
    }
    return writeTerminalChunk(&chunk);
}

}  // namespace

void writeLocalizedText(const char* text, int32_t length) {
    int error = writeLocalized(STDOUT_FILENO, text, length);
    if (error != 0) endForFailedOutput(error);
}

void writeLocalizedError(const char* text, int32_t length) {
    writeLocalized(STDERR_FILENO, text, length);  // nowhere left to say that this failed
}
