#include "console/posix/typed_text.h"

#include "console/gbk_text.h"
#include "console/posix/charset.h"
#include "console/posix/terminal_record.h"

namespace {

// Text in a character set other than GBK is converted through the
// terminal's converter, when iconv has one.
bool convertsText;
Transcoder textTranscoder;

// In a GBK-family character set the text is stored a whole character at a
// time, so that a cut line never ends in a lone lead byte; these are the
// bytes of the character still being given.
bool storesWholeGbk;
HeldGbk givenCharacter;

void storeConverted(const char* character, size_t length, void* context) {
    storeCharacter(static_cast<LineStore*>(context), character, length);
}

// GB18030's characters of four bytes are none of GBK's: each is stored as the
// '?' of a character GBK lacks. Stored as they are, their second and fourth
// bytes, ASCII digits, would be read as digits the user never typed.
constexpr int32_t GB18030_ONLY_LENGTH = 4;

// Stores every character the held bytes complete; at the end of the text,
// whatever is held counts as a character of its own.
void storeHeldCharacters(LineStore* line, bool moreMayCome) {
    takeWholeGbk(&givenCharacter, moreMayCome, [line](const unsigned char* character, int32_t length) {
        if (length == GB18030_ONLY_LENGTH) {
            storeCharacter(line, "?", 1);
        } else {
            storeCharacter(line, reinterpret_cast<const char*>(character), static_cast<size_t>(length));
        }
    });
}

}  // namespace

void startTypedText() {
    const TerminalCharset* charset = &terminalRecord()->charset;
    storesWholeGbk = charset->kind == CHARSET_GBK;
    convertsText = !storesWholeGbk && charset->converts;
    textTranscoder = transcoderThrough(&charset->fromTerminal);
}

void storeTypedByte(LineStore* line, unsigned char byte) {
    char character = static_cast<char>(byte);
    if (convertsText) {
        transcode(&textTranscoder, &character, 1, storeConverted, line);
    } else if (storesWholeGbk) {
        holdGbkByte(&givenCharacter, byte);
        storeHeldCharacters(line, true);
    } else {
        storeCharacter(line, &character, 1);
    }
}

void finishTypedText(LineStore* line) {
    if (convertsText) finishTranscoding(&textTranscoder, storeConverted, line);
    if (storesWholeGbk) storeHeldCharacters(line, false);
}
