// The console's output side, and starting the console. The program writes
// GBK with stdio and writeConsoleText; on a terminal, stdout is replaced by a
// stream that shows control bytes visibly and speaks the terminal's character
// set, so that the program never knows. Pipes and files get the program's
// bytes unchanged.
#include "console/console.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "console/posix/charset.h"
#include "console/posix/edited_line.h"
#include "console/posix/input.h"
#include "console/posix/keys.h"
#include "console/posix/terminal.h"
#include "console/posix/visible.h"

namespace {

constexpr char CLEAR_SCREEN[] = "\x1b[H\x1b[2J\x1b[3J";
constexpr char TITLE_START[] = "\x1b]2;";
constexpr char TITLE_END[] = "\x07";

// Terminals known to have no window title at all, by the name TERM gives
// them before any '-' (linux-16color is the Linux console too).
constexpr const char* UNTITLED_TERMINALS[] = {"linux", "vt100", "vt220"};

// Control sequences go only to a terminal that understands them: a pipe, a
// file or a dumb terminal receives exactly the program's texts.
bool sendsControlSequences;
bool setsTitle;

// How a character reaches the terminal, once it is visible.
enum OutputForm {
    OUTPUT_AS_IT_IS,    // a GBK-family terminal
    OUTPUT_CONVERTED,   // any other character set iconv converts to
    OUTPUT_ASCII_ONLY,  // iconv cannot: ASCII as it is, every other character '?'
};

OutputForm outputForm = OUTPUT_AS_IT_IS;

// Text for a terminal goes through stdout, and its conversion if it has one;
// a pipe or a file is written directly.
bool writesTerminal;

Transcoder outputTranscoder;
VisibleText visibleOutput;

// stdio's buffer for a stdout that is no terminal, where notices wait until
// writeConsoleText flushes them. Given here, so that the first notice does not
// set up the heap only to allocate it.
char pipeBuffer[BUFSIZ];

// Any byte but ASCII would be read by the terminal in a character set it is
// not; a byte from 0x80 to 0x9F could even be a control of its own.
void collectAsAscii(const char* character, size_t length, void* context) {
    bool ascii = length == 1 && static_cast<unsigned char>(character[0]) < 0x80;
    collectForTerminal(ascii ? character : "?", 1, context);
}

// One whole GBK character, in the terminal's character set.
void emitToTerminal(const char* character, size_t length, void* context) {
    switch (outputForm) {
        case OUTPUT_AS_IT_IS:
            collectForTerminal(character, length, context);
            return;
        case OUTPUT_CONVERTED:
            transcode(&outputTranscoder, character, length, collectForTerminal, context);
            return;
        case OUTPUT_ASCII_ONLY:
            collectAsAscii(character, length, context);
            return;
    }
}

ssize_t writeVisibly(void*, const char* bytes, size_t length) {
    TerminalChunk chunk = {};
    showVisibly(&visibleOutput, bytes, length, emitToTerminal, &chunk);
    flushTerminalChunk(&chunk);
    return static_cast<ssize_t>(length);
}

// The console's own control sequences act, so they bypass the visible
// filter; whatever stdio holds goes out first, to keep the order.
void sendControl(const char* sequence) {
    fflush(stdout);
    TerminalChunk chunk = {};
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(sequence);
    int32_t length = static_cast<int32_t>(strlen(sequence));
    for (int32_t i = 0; i < length;) {
        int32_t character = measureCharacter(bytes + i, length - i, CHARSET_GBK, false);
        emitToTerminal(sequence + i, static_cast<size_t>(character), &chunk);
        i += character;
    }
    flushTerminalChunk(&chunk);
}

OutputForm outputFormFor(const char* codeset) {
    if (classifyCodeset(codeset) == CHARSET_GBK) return OUTPUT_AS_IT_IS;
    if (openTranscoder(&outputTranscoder, PROGRAM_CHARSET, codeset)) return OUTPUT_CONVERTED;
    return OUTPUT_ASCII_ONLY;
}

// glibc lets a program assign its standard streams; stdio then buffers as for
// any terminal, a line at a time.
void replaceStdout() {
    cookie_io_functions_t functions = {};
    functions.write = writeVisibly;
    FILE* visible = fopencookie(nullptr, "w", functions);
    if (visible == nullptr) return;
    setvbuf(visible, nullptr, _IOLBF, BUFSIZ);
    stdout = visible;
}

bool hasNoTitle(const char* term) {
    size_t nameLength = strcspn(term, "-");
    for (const char* untitled : UNTITLED_TERMINALS) {
        if (strlen(untitled) == nameLength && strncmp(term, untitled, nameLength) == 0) return true;
    }
    return false;
}

void startTerminalOutput(const char* codeset) {
    const char* term = getenv("TERM");
    sendsControlSequences = term == nullptr || strcmp(term, "dumb") != 0;
    setsTitle = sendsControlSequences && (term == nullptr || !hasNoTitle(term));
    outputForm = outputFormFor(codeset);
    replaceStdout();
}

// Whether stdio holds bytes for stdout that it has not written yet. glibc's
// FILE shows it without a call: its write pointer has moved past the start of
// its buffer. Asking this way spares the pipe path a first call to fflush (the
// loader's lazy binding of it costs more than the flush) when no notice was
// written.
bool stdoutHoldsBytes() { return stdout->_IO_write_ptr != stdout->_IO_write_base; }

}  // namespace

void startConsole() {
    // A reader that goes away must not kill the program: writes then fail
    // quietly and the program still ends with status 0.
    signal(SIGPIPE, SIG_IGN);
    bool inputIsTerminal = isatty(STDIN_FILENO);
    bool outputIsTerminal = isatty(STDOUT_FILENO);
    writesTerminal = outputIsTerminal;
    if (!outputIsTerminal) setvbuf(stdout, pipeBuffer, _IOFBF, sizeof pipeBuffer);
    // Pipes and files get the program's bytes as they are: no locale, no iconv.
    if (inputIsTerminal || outputIsTerminal) {
        const char* codeset = setLocaleFromEnvironment();
        if (outputIsTerminal) startTerminalOutput(codeset);
        if (inputIsTerminal) startTerminalInput(codeset);
        // A dumb terminal keeps its own canonical mode: it may not know the
        // editor's control sequences.
        if (inputIsTerminal && outputIsTerminal && sendsControlSequences) startLineEditor(codeset);
    }
    if (inputIsTerminal) takeTerminal();
    // Keys typed before the prompt is out must reach the editor as they were
    // sent: in canonical mode the terminal would already act on Backspace or
    // Ctrl-D itself.
    if (lineEditorIsReady()) enterKeyMode();
}

void writeConsoleText(const char* text, int32_t length) {
    if (length <= 0) return;
    if (writesTerminal) {
        fwrite(text, 1, static_cast<size_t>(length), stdout);
        fflush(stdout);
        return;
    }
    if (stdoutHoldsBytes()) fflush(stdout);  // what stdio holds was written first
    writeAllToStdout(text, static_cast<size_t>(length));
}

void clearConsole() {
    if (sendsControlSequences) sendControl(CLEAR_SCREEN);
}

// The title is GBK like every text and is converted with them. The title it
// replaces is saved first and comes back at the end.
void setConsoleTitle(const char* title) {
    if (!setsTitle) return;
    fflush(stdout);
    saveTitle();
    sendControl(TITLE_START);
    sendControl(title);
    sendControl(TITLE_END);
}
