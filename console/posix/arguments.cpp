// The command line's arguments as a line. A shell hands them over in the
// locale's character set, as the keyboard typed them; the program thinks in
// GBK, so they are stored as a typed line is.

#include "console/console.h"
#include "console/line_store.h"
#include "console/posix/terminal_record.h"
#include "console/posix/typed_text.h"

namespace {

void storeTypedText(LineStore* line, const char* text) {
    for (size_t i = 0; text[i] != '\0' && !line->cut; i++) {
        storeTypedByte(line, static_cast<unsigned char>(text[i]));
    }
}

}  // namespace

// The shell has split them already, and the options are matched in the same
// character set as the expression is read.
void readConsoleCommandLine(int*, char***) {}

// The C and POSIX locales count as UTF-8 here too, as for a terminal: a
// script run without a locale (cron, a service) is still written in UTF-8 on
// today's systems, and bytes that are no UTF-8 become '?', which is never
// part of a number or an operator. Once the line is cut nothing more is
// stored, so the rest of the arguments is not even converted: megabytes of
// them cost what a full line does.
bool readConsoleArguments(char** argv, int first, int end, int skipped, char* bytes,
                          int32_t capacity) {
    if (capacity <= 0) return false;
    recordCharset();
    startTypedText();
    LineStore line = startLine(bytes, capacity);
    bool joined = false;
    for (int i = first; i < end && !line.cut; i++) {
        if (i == skipped) continue;
        if (joined) storeTypedByte(&line, ' ');
        storeTypedText(&line, argv[i]);
        joined = true;
    }
    finishTypedText(&line);
    return finishLine(&line);
}
