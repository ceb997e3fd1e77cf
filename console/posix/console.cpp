// The console's output side, and starting the console. Every text leaves the
// program through writeConsoleText (stdout) or writeConsoleError (stderr). A
// pipe or a file gets the program's GBK bytes as they are; a terminal gets
// them with control bytes in caret notation and in its own character set.
#include "console/console.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "console/gbk_text.h"
#include "console/posix/charset.h"
#include "console/posix/edited_line.h"
#include "console/posix/input.h"
#include "console/posix/keys.h"
#include "console/posix/terminal.h"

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

// One of the program's two ways out, stdout or stderr. A terminal's text is
// cut into characters and converted as a stream, so a character split across
// two writes is held between them.
struct Door {
    int fd;
    bool started;     // whether the door knows what fd is
    bool isTerminal;
    OutputForm form;
    Transcoder transcoder;
    VisibleText visible;
};

Door standardOutput = {STDOUT_FILENO, false, false, OUTPUT_AS_IT_IS, {}, {}};
Door standardError = {STDERR_FILENO, false, false, OUTPUT_AS_IT_IS, {}, {}};

// A text on its way through a door to its terminal: the door says how its
// characters are converted, the chunk gathers them.
struct Outgoing {
    Door* door;
    TerminalChunk chunk;
    bool keptForEditor;  // text for stdout, which the editor may show again
};

Outgoing outgoingThrough(Door* door) { return Outgoing{door, chunkFor(door->fd), false}; }

void collect(const char* bytes, size_t length, void* context) {
    Outgoing* outgoing = static_cast<Outgoing*>(context);
    if (outgoing->keptForEditor) keepShownAboveLine(bytes, length);
    collectForTerminal(bytes, length, &outgoing->chunk);
}

// Any byte but ASCII would be read by the terminal in a character set it is
// not; a byte from 0x80 to 0x9F could even be a control of its own.
void collectAsAscii(const char* character, size_t length, void* context) {
    bool ascii = length == 1 && static_cast<unsigned char>(character[0]) < 0x80;
    collect(ascii ? character : "?", 1, context);
}

// One whole GBK character, in the terminal's character set.
void emitToTerminal(const char* character, size_t length, void* context) {
    Door* door = static_cast<Outgoing*>(context)->door;
    switch (door->form) {
        case OUTPUT_AS_IT_IS:
            collect(character, length, context);
            return;
        case OUTPUT_CONVERTED:
            transcode(&door->transcoder, character, length, collect, context);
            return;
        case OUTPUT_ASCII_ONLY:
            collectAsAscii(character, length, context);
            return;
    }
}

OutputForm outputFormFor(Door* door, const char* codeset) {
    if (classifyCodeset(codeset) == CHARSET_GBK) return OUTPUT_AS_IT_IS;
    if (openTranscoder(&door->transcoder, PROGRAM_CHARSET, codeset)) return OUTPUT_CONVERTED;
    return OUTPUT_ASCII_ONLY;
}

void startDoor(Door* door, bool isTerminal, const char* codeset) {
    door->started = true;
    door->isTerminal = isTerminal;
    if (isTerminal) door->form = outputFormFor(door, codeset);
}

// A door started on its own asks for the locale only when it is a terminal.
void startDoorAlone(Door* door) {
    bool isTerminal = isatty(door->fd);
    startDoor(door, isTerminal, isTerminal ? setLocaleFromEnvironment() : nullptr);
}

// Text for a terminal, made visible and converted; the error of the write
// that failed, or 0. What stdout's terminal is sent is offered to the editor,
// which keeps it until its line begins.
int showOnTerminal(Door* door, const char* text, size_t length) {
    Outgoing outgoing = outgoingThrough(door);
    outgoing.keptForEditor = door == &standardOutput;
    showVisibly(&door->visible, text, length, emitToTerminal, &outgoing);
    return writeTerminalChunk(&outgoing.chunk);
}

int writeThroughDoor(Door* door, const char* text, int32_t length) {
    if (length <= 0) return 0;
    if (door->isTerminal) return showOnTerminal(door, text, static_cast<size_t>(length));
    return writeAll(door->fd, text, static_cast<size_t>(length));
}

// The console's own control sequences act, so they bypass the visible filter;
// the title in them is GBK like every text and is converted with them into
// `outgoing`.
void collectControl(const char* sequence, Outgoing* outgoing) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(sequence);
    int32_t length = static_cast<int32_t>(strlen(sequence));
    for (int32_t i = 0; i < length;) {
        int32_t character = measureGbkCharacter(bytes + i, length - i, false);
        emitToTerminal(sequence + i, static_cast<size_t>(character), outgoing);
        i += character;
    }
}

void sendControl(const char* sequence) {
    Outgoing outgoing = outgoingThrough(&standardOutput);
    collectControl(sequence, &outgoing);
    flushTerminalChunk(&outgoing.chunk);
}

bool hasNoTitle(const char* term) {
    size_t nameLength = strcspn(term, "-");
    for (const char* untitled : UNTITLED_TERMINALS) {
        if (strlen(untitled) == nameLength && strncmp(term, untitled, nameLength) == 0) return true;
    }
    return false;
}

void chooseControlSequences() {
    const char* term = getenv("TERM");
    sendsControlSequences = term == nullptr || strcmp(term, "dumb") != 0;
    setsTitle = sendsControlSequences && (term == nullptr || !hasNoTitle(term));
}

}  // namespace

void startConsole() {
    ignoreBrokenPipes();
    bool inputIsTerminal = isatty(STDIN_FILENO);
    bool outputIsTerminal = isatty(STDOUT_FILENO);
    // Pipes and files get the program's bytes as they are: no locale, no iconv.
    const char* codeset = nullptr;
    if (inputIsTerminal || outputIsTerminal) codeset = setLocaleFromEnvironment();
    startDoor(&standardOutput, outputIsTerminal, codeset);
    if (outputIsTerminal) chooseControlSequences();
    if (inputIsTerminal) startTerminalInput(codeset);
    // A dumb terminal keeps its own canonical mode: it may not know the
    // editor's control sequences.
    if (inputIsTerminal && outputIsTerminal && sendsControlSequences) startLineEditor(codeset);
    if (inputIsTerminal) takeTerminal();
    // Keys typed before the prompt is out must reach the editor as they were
    // sent: in canonical mode the terminal would already act on Backspace or
    // Ctrl-D itself.
    if (lineEditorIsReady()) enterKeyMode();
}

// The argument form writes ASCII to stdout and notices to stderr, and
// touches nothing of the terminal's settings.
void startPlainConsole() {
    ignoreBrokenPipes();
    startDoorAlone(&standardOutput);
}

void writeConsoleText(const char* text, int32_t length) {
    int error = writeThroughDoor(&standardOutput, text, length);
    if (error != 0) endForFailedOutput(error);
}

// stderr is looked at only once something is to be said on it, so that a run
// that says nothing there costs nothing for it.
void writeConsoleError(const char* text, int32_t length) {
    if (!standardError.started) startDoorAlone(&standardError);
    writeThroughDoor(&standardError, text, length);  // nowhere left to say that this failed
}

void clearConsole() {
    if (sendsControlSequences) sendControl(CLEAR_SCREEN);
}

// The title it replaces is saved first and comes back at the end, and while
// the program is stopped. The program's title is short: its sequence fits
// one gathering of bytes, kept to be shown again after a stop.
void setConsoleTitle(const char* title) {
    if (!setsTitle) return;
    Outgoing sequence = outgoingThrough(&standardOutput);
    collectControl(TITLE_START, &sequence);
    collectControl(title, &sequence);
    collectControl(TITLE_END, &sequence);
    showTitle(sequence.chunk.bytes, sequence.chunk.length);
}
