// The console's output side, and starting the console. Every text leaves the
// program through writeConsoleText (stdout) or writeConsoleError (stderr), or
// their localized forms. A pipe or a file gets the program's GBK bytes as
// they are; a terminal, and the localized writes anywhere, get them with
// control bytes in caret notation and in the terminal's character set.
#include "console/console.h"

#include <string.h>
#include <unistd.h>

#include "console/gbk_text.h"
#include "console/posix/charset.h"
#include "console/posix/edited_line.h"
#include "console/posix/terminal.h"
#include "console/posix/terminal_record.h"

namespace {

constexpr char CLEAR_SCREEN[] = "\x1b[H\x1b[2J\x1b[3J";
constexpr char TITLE_START[] = "\x1b]2;";
constexpr char TITLE_END[] = "\x07";

// How a character reaches the terminal, once it is visible.
enum OutputForm {
    OUTPUT_AS_IT_IS,    // a GBK-family terminal
    OUTPUT_CONVERTED,   // any other character set iconv converts to
    OUTPUT_ASCII_ONLY,  // iconv cannot: ASCII as it is, every other character '?'
};

// The terminal's character set says how its characters are converted.
OutputForm outputForm() {
    const TerminalCharset* charset = &terminalRecord()->charset;
    if (charset->kind == CHARSET_GBK) return OUTPUT_AS_IT_IS;
    if (charset->converts) return OUTPUT_CONVERTED;
    return OUTPUT_ASCII_ONLY;
}

// One of the program's two ways out, stdout or stderr. A terminal's text is
// cut into characters and converted as a stream, so a character split across
// two writes is held between them.
struct OutputStream {
    int fd;
    Transcoder transcoder;
    VisibleText visible;
};

OutputStream standardOutput = {STDOUT_FILENO, {}, {}};
OutputStream standardError = {STDERR_FILENO, {}, {}};

bool goesToTerminal(const OutputStream* stream) {
    const TerminalRecord* terminal = terminalRecord();
    return stream->fd == STDOUT_FILENO ? terminal->outputIsTerminal : terminal->errorIsTerminal;
}

// A text on its way to the terminal behind an output stream: the stream
// holds what its conversion holds between writes, the chunk gathers the bytes.
struct Outgoing {
    OutputStream* stream;
    TerminalChunk chunk;
    bool keptForEditor;  // text for stdout, which the editor may show again
};

Outgoing outgoingTo(OutputStream* stream) { return Outgoing{stream, chunkFor(stream->fd), false}; }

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
    OutputStream* stream = static_cast<Outgoing*>(context)->stream;
    switch (outputForm()) {
        case OUTPUT_AS_IT_IS:
            collect(character, length, context);
            return;
        case OUTPUT_CONVERTED:
            transcode(&stream->transcoder, character, length, collect, context);
            return;
        case OUTPUT_ASCII_ONLY:
            collectAsAscii(character, length, context);
            return;
    }
}

// What both consoles start with: a write that fails must not end the
// program by a signal, the standard streams are looked at, and both output
// streams' text is converted through the terminal's converter.
void startStandardStreams() {
    ignoreBrokenPipes();
    ignoreFileSizeLimit();
    recordStreams();
    const Converter* toTerminal = &terminalRecord()->charset.toTerminal;
    standardOutput.transcoder = transcoderThrough(toTerminal);
    standardError.transcoder = transcoderThrough(toTerminal);
}

// Text shown as on a terminal, made visible and converted; the error of the
// write that failed, or 0. Where the console has not decided the terminal's
// character set already (stderr the only terminal, or the command line's own
// texts on pipes and files), it is decided here, at the first text shown, so
// that a run with nothing to show asks for no locale and opens no converter.
// What stdout is sent is offered to the editor, which keeps it until its line
// begins.
int showOnTerminal(OutputStream* stream, const char* text, size_t length) {
    recordCharset();
    Outgoing outgoing = outgoingTo(stream);
    outgoing.keptForEditor = stream == &standardOutput;
    showVisibly(&stream->visible, text, length, emitToTerminal, &outgoing);
    return writeTerminalChunk(&outgoing.chunk);
}

int writeToStream(OutputStream* stream, const char* text, int32_t length) {
    if (length <= 0) return 0;
    if (goesToTerminal(stream)) return showOnTerminal(stream, text, static_cast<size_t>(length));
    return writeAll(stream->fd, text, static_cast<size_t>(length));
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
    Outgoing outgoing = outgoingTo(&standardOutput);
    collectControl(sequence, &outgoing);
    flushTerminalChunk(&outgoing.chunk);
}

}  // namespace

// Pipes and files get the program's bytes as they are: the locale is asked,
// and iconv opened, only for a terminal.
void startConsole() {
    startStandardStreams();
    const TerminalRecord* terminal = terminalRecord();
    if (terminal->inputIsTerminal || terminal->outputIsTerminal) recordCharset();
    // A dumb terminal keeps its own canonical mode: it may not know the
    // editor's control sequences.
    if (terminal->inputIsTerminal && takesControlSequences(terminal)) startLineEditor();
    if (terminal->inputIsTerminal) takeTerminal();
    // Keys typed before the prompt is out must reach the editor as they were
    // sent: in canonical mode the terminal would already act on Backspace or
    // Ctrl-D itself.
    if (lineEditorIsReady()) enterKeyMode();
}

// The argument form writes ASCII to stdout and notices to stderr, and
// touches nothing of the terminal's settings. Its character set is decided
// where it is first needed: as the arguments are read, or at the first text
// shown on a terminal.
void startPlainConsole() { startStandardStreams(); }

void writeConsoleText(const char* text, int32_t length) {
    int error = writeToStream(&standardOutput, text, length);
    if (error != 0) endForFailedOutput(error);
}

void writeConsoleError(const char* text, int32_t length) {
    writeToStream(&standardError, text, length);  // nowhere left to say that this failed
}

// The command line's own texts are in the user's language, and so in the
// user's character set on whatever the stream is: a pipe or a file gets them
// as a terminal would.
void writeLocalizedText(const char* text, int32_t length) {
    if (length <= 0) return;
    int error = showOnTerminal(&standardOutput, text, static_cast<size_t>(length));
    if (error != 0) endForFailedOutput(error);
}

void writeLocalizedError(const char* text, int32_t length) {
    if (length <= 0) return;
    showOnTerminal(&standardError, text, static_cast<size_t>(length));  // nowhere left to say that this failed
}

void clearConsole() {
    if (takesControlSequences(terminalRecord())) sendControl(CLEAR_SCREEN);
}

// The title it replaces is saved first and comes back at the end, and while
// the program is stopped. The program's title is short: its sequence fits
// one gathering of bytes, kept to be shown again after a stop.
void setConsoleTitle(const char* title) {
    if (!terminalRecord()->hasTitle) return;
    Outgoing sequence = outgoingTo(&standardOutput);
    collectControl(TITLE_START, &sequence);
    collectControl(title, &sequence);
    collectControl(TITLE_END, &sequence);
    showTitle(sequence.chunk.bytes, sequence.chunk.length);
}
