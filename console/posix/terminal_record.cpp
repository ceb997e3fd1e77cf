#include "console/posix/terminal_record.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

// Terminals known to have no window title at all, by the name TERM gives
// them before any '-' (linux-16color is the Linux console too).
constexpr const char* UNTITLED_TERMINALS[] = {"linux", "vt100", "vt220"};

TerminalRecord record = {false, false, false, false, false, false, {CHARSET_UTF8, false, {}, {}}};

bool hasNoTitle(const char* term) {
    size_t nameLength = strcspn(term, "-");
    for (const char* untitled : UNTITLED_TERMINALS) {
        if (strlen(untitled) == nameLength && strncmp(term, untitled, nameLength) == 0) return true;
    }
    return false;
}

}  // namespace

const TerminalRecord* terminalRecord() { return &record; }

void recordStreams() {
    record.inputIsTerminal = isatty(STDIN_FILENO);
    record.outputIsTerminal = isatty(STDOUT_FILENO);
    record.errorIsTerminal = isatty(STDERR_FILENO);
    const char* term = getenv("TERM");
    record.dumb = term != nullptr && strcmp(term, "dumb") == 0;
    record.hasTitle = takesControlSequences(&record) && (term == nullptr || !hasNoTitle(term));
}

void recordCharset() {
    if (record.charsetKnown) return;
    record.charsetKnown = true;
    openTerminalCharset(&record.charset, setLocaleFromEnvironment());
}
