// Internal to the POSIX console layer.
// The terminal's settings, its title and its paste mode: saved at start,
// changed for the editor and the wait for keys, and handed back as they were
// however the program ends, also when a write to stdout fails. A process
// that is not in the terminal's foreground process group leaves the settings
// alone: they belong to the job in the foreground. A signal handler never
// waits for the terminal: a sequence it cannot write at once (the output
// stopped by Ctrl-S) is left out, and the settings are handed back all the
// same.
#pragma once

#include <stddef.h>

// Saves the terminal's settings and arranges for them to be restored at exit
// and on every signal that ends or suspends the program. Does nothing when
// stdin is not a terminal.
void takeTerminal();

// Non-canonical input without echo: each key is read as it is pressed. Only
// in the foreground; a process continued into the foreground enters it then.
void enterKeyMode();

// Puts the saved settings back if the program changed them; safe to call more
// than once, and from a signal handler.
void restoreTerminal();

// Saves the window title on the terminal's title stack (CSI 22 ; 2 t), then
// writes `sequence`, the one that sets the program's own, and arranges for
// every end, normal or by a signal, to put the saved one back (CSI 23 ; 2 t).
// Ctrl-Z puts it back too, and continuing in the foreground, or a Ctrl-Z that
// stops nothing, saves it and sets the program's again.
void showTitle(const char* sequence, size_t length);

// Bracketed paste, on while the line is edited (CSI ? 2004 h) and off once
// it is done (CSI ? 2004 l), and off on every way out and during a stop.
void startPasteBrackets();
void endPasteBrackets();

// In the background of its terminal, the program stops as a read would stop
// it (SIGTTIN) until it is continued in the foreground. Returns at once where
// stdin is no terminal, in the foreground, and where it cannot stop (SIGTTIN
// ignored, an orphaned process group); a read then fails there (EIO), which
// ends the program as any failed read.
void waitForForeground();

// A reader that goes away must not kill the program before it has handed the
// terminal back: from now on such a write fails with EPIPE instead. Call once,
// before anything is written.
void ignoreBrokenPipes();

// A file grown to the size limit (ulimit -f) must not kill the program either:
// the write fails with EFBIG instead and is said as any failed write. Call
// once, before anything is written.
void ignoreFileSizeLimit();

// Writes all bytes to `fd`, waiting while a non-blocking one is full and
// retrying when interrupted. Returns 0, or the error that stopped it. It
// waits, so the signal handlers do not use it: theirs is a write that drops
// what the terminal cannot take at once.
int writeAll(int fd, const char* bytes, size_t length);

// As writeAll to stdout, but a failure ends the program (endForFailedOutput).
void writeAllToStdout(const char* bytes, size_t length);

// Ends the program once a write to stdout failed with `error`: nothing more
// is written to stdout, the terminal's settings are handed back, and then a
// reader that went away (EPIPE) ends it by SIGPIPE, as it ends any filter,
// or with status 1 where SIGPIPE was ignored from the start; any other error
// is said in one line on stderr and ends it with status 1.
[[noreturn]] void endForFailedOutput(int error);

// Ends the program once a read of stdin failed with `error`: the terminal is
// handed back as at the normal end, then the error is said in one line on
// stderr, and the program ends with status 1.
[[noreturn]] void endForFailedInput(int error);

// Bytes gathered on their way to a terminal, so that a redraw or a piece of
// converted text goes out in few writes.
struct TerminalChunk {
    int fd;  // where they go
    char bytes[1024];
    size_t length;
    int error;  // of the first write that failed; nothing is written after it
};

inline TerminalChunk chunkFor(int fd) { return TerminalChunk{fd, {}, 0, 0}; }

// Appends to the TerminalChunk `context`, writing it out first when it is
// full: an EmitBytes for what the converters and the editor produce.
void collectForTerminal(const char* bytes, size_t length, void* context);

// Writes what the chunk holds and empties it. Returns 0, or the error of the
// first write that failed.
int writeTerminalChunk(TerminalChunk* chunk);

// As writeTerminalChunk, for stdout: a write that failed ends the program.
void flushTerminalChunk(TerminalChunk* chunk);

// Whether the program is in the terminal's foreground process group.
// Safe in a signal handler.
bool inForeground();

// True once after the program took the terminal again in key mode, continued
// in the foreground or after a stop that did not come: what the terminal
// shows may have been written over meanwhile.
bool terminalWasResumed();
