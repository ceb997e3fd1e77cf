// The console's output side, and starting the console. The program writes
// GBK with stdio and writeConsoleText; a terminal in another character set gets
// stdout replaced by a stream that converts on the way, so that the program
// never knows.
#include "console/console.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "console/posix/charset.h"
#include "console/posix/input.h"
#include "console/posix/terminal.h"

namespace {

// Control sequences go only to a terminal that understands them: a pipe, a
// file or a dumb terminal receives exactly the program's texts.
bool sendsControlSequences;

// Text for a terminal goes through stdout, and its conversion if it has one;
// a pipe or a file is written directly.
bool writesTerminal;

Transcoder outputTranscoder;

// stdio's buffer for a stdout that is no terminal, where notices wait until
// writeConsoleText flushes them. Given here, so that the first notice does not
// set up the heap only to allocate it.
char pipeBuffer[BUFSIZ];

// Converted bytes on their way to the terminal.
struct OutputChunk {
    char bytes[1024];
    size_t length;
};

void writeToStdout(const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the terminal went away: nothing more to do
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

void collectConverted(const char* bytes, size_t length, void* context) {
    OutputChunk* chunk = static_cast<OutputChunk*>(context);
    if (chunk->length + length > sizeof chunk->bytes) {
        writeToStdout(chunk->bytes, chunk->length);
        chunk->length = 0;
    }
    memcpy(chunk->bytes + chunk->length, bytes, length);
    chunk->length += length;
}

ssize_t writeConverted(void*, const char* bytes, size_t length) {
    OutputChunk chunk;
    chunk.length = 0;
    transcode(&outputTranscoder, bytes, length, collectConverted, &chunk);
    writeToStdout(chunk.bytes, chunk.length);
    return static_cast<ssize_t>(length);
}

// glibc lets a program assign its standard streams; stdio then buffers as for
// any terminal, a line at a time.
void convertStdout(const char* codeset) {
    if (!openTranscoder(&outputTranscoder, PROGRAM_CHARSET, codeset)) return;
    cookie_io_functions_t functions = {};
    functions.write = writeConverted;
    FILE* converted = fopencookie(nullptr, "w", functions);
    if (converted == nullptr) return;
    setvbuf(converted, nullptr, _IOLBF, BUFSIZ);
    stdout = converted;
}

void startTerminalOutput(const char* codeset) {
    const char* term = getenv("TERM");
    sendsControlSequences = term == nullptr || strcmp(term, "dumb") != 0;
    if (classifyCodeset(codeset) != CHARSET_GBK) convertStdout(codeset);
}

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
        const char* codeset = terminalCodeset();
        if (outputIsTerminal) startTerminalOutput(codeset);
        if (inputIsTerminal) startTerminalInput(codeset);
    }
    takeTerminal();
}

void writeConsoleText(const char* text, int32_t length) {
    if (length <= 0) return;
    if (writesTerminal) {
        fwrite(text, 1, static_cast<size_t>(length), stdout);
        fflush(stdout);
        return;
    }
    fflush(stdout);  // what stdio holds was written first
    writeToStdout(text, static_cast<size_t>(length));
}

void clearConsole() {
    if (sendsControlSequences) fputs("\x1b[H\x1b[2J\x1b[3J", stdout);
}

// The title is GBK like every text and is converted with them.
void setConsoleTitle(const char* title) {
    if (sendsControlSequences) printf("\x1b]2;%s\x07", title);
}
