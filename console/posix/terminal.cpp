#include "console/posix/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "common/messages.h"
#include "console/posix/terminal_record.h"
#include "console/stream_failure.h"

namespace {

constexpr char SAVE_TITLE[] = "\x1b[22;2t";
constexpr char RESTORE_TITLE[] = "\x1b[23;2t";
constexpr char PASTE_BRACKETS_ON[] = "\x1b[?2004h";
constexpr char PASTE_BRACKETS_OFF[] = "\x1b[?2004l";

// The program's title as the terminal receives it (OSC 2 ; text BEL, already
// in the terminal's character set), kept to be set again after a stop.
struct TitleSequence {
    char bytes[256];
    size_t length;
};

termios savedSettings;                  // as the terminal was at start
volatile sig_atomic_t settingsSaved;    // savedSettings holds them
volatile sig_atomic_t keyModeWanted;    // the program waits for keys
volatile sig_atomic_t settingsChanged;  // the terminal is in key mode by the program's doing
volatile sig_atomic_t titleSaved;       // the title stack holds the title to put back
volatile sig_atomic_t resumedInForeground;  // continued and in key mode again
volatile sig_atomic_t titleWanted;      // titleSequence is the title to show while running
volatile sig_atomic_t pasteWanted;      // the line is being edited
volatile sig_atomic_t pasteBracketsOn;  // the terminal brackets pastes by the program's doing
volatile sig_atomic_t continued;        // SIGCONT arrived
TitleSequence titleSequence;
int handlerOutput = -1;    // stdout's terminal, non-blocking, for the handlers' writes
bool handlerOutputOpened;  // tried already
bool restoreArranged;
bool brokenPipesWereIgnored;  // SIGPIPE was ignored when the program started

// Signals whose default action ends the process: each restores the terminal,
// then ends it as the signal would have. SIGPIPE and SIGXFSZ are ignored from
// the start, and SIGKILL cannot be caught; the real-time signals are added at
// run time.
constexpr int ENDING_SIGNALS[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
    SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM,   SIGTERM, SIGXCPU, SIGVTALRM,
    SIGPROF, SIGSYS,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Blocks SIGTTOU, which would stop a process outside the foreground that
// changes the settings or writes under `stty tostop`; `previous` keeps the
// mask to set back.
void blockTerminalStops(sigset_t* previous) {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTTOU);
    sigprocmask(SIG_BLOCK, &blocked, previous);
}

// After Ctrl-Z the shell may already have taken the terminal back, so the
// change is made with SIGTTOU blocked.
void applySettings(const termios* settings) {
    sigset_t previous;
    blockTerminalStops(&previous);
    while (tcsetattr(STDIN_FILENO, TCSANOW, settings) < 0 && errno == EINTR) {
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Marked before the change, so that a signal arriving in between still
// restores.
void applyKeyMode() {
    if (!inForeground()) return;
    termios keyMode = savedSettings;
    keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    keyMode.c_cc[VMIN] = 1;
    keyMode.c_cc[VTIME] = 0;
    settingsChanged = 1;
    applySettings(&keyMode);
}

// A handler never waits for the terminal to take its bytes: the terminal's
// output may be stopped (Ctrl-S) or not read, and a handler that waited would
// hold off the end, or the stop, until it was read again. So the handlers
// write through a description of stdout's terminal of their own, opened
// non-blocking before the first of the sequences they put right; what the
// terminal cannot take at once is dropped. Kept clear of fds 0 to 2: one that
// was closed at the start stays closed.
void openHandlerOutput() {
    if (handlerOutputOpened) return;
    handlerOutputOpened = true;
    const char* name = ttyname(STDOUT_FILENO);
    int fd = name == nullptr ? -1 : open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && fd <= STDERR_FILENO) {
        int kept = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(fd);
        fd = kept;
    }
    handlerOutput = fd;
}

// What the terminal takes at once, through handlerOutput; nothing when that
// could not be opened.
void writeWithoutWaiting(const char* bytes, size_t length) {
    while (length > 0 && handlerOutput >= 0) {
        ssize_t written = write(handlerOutput, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// A handler may run while the program is in the background: it writes only
// from the foreground, and with SIGTTOU blocked, so that a terminal under
// `stty tostop` never stops it halfway through ending; and from a handler
// without waiting. False when nothing was written.
bool writeInForeground(const char* bytes, size_t length, bool fromHandler) {
    sigset_t previous;
    blockTerminalStops(&previous);
    bool foreground = inForeground();
    // A failure has nowhere to be said.
    if (foreground && fromHandler) writeWithoutWaiting(bytes, length);
    if (foreground && !fromHandler) writeAll(STDOUT_FILENO, bytes, length);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return foreground;
}

// At the normal end the title goes back as any text goes out; from a handler
// only while the terminal is the program's. Returns 0, or the error of the
// write that failed at the normal end.
int restoreTitle(bool fromHandler) {
    if (!titleSaved) return 0;
    if (fromHandler) {
        if (writeInForeground(RESTORE_TITLE, sizeof RESTORE_TITLE - 1, true)) titleSaved = 0;
        return 0;
    }
    titleSaved = 0;
    return writeAll(STDOUT_FILENO, RESTORE_TITLE, sizeof RESTORE_TITLE - 1);
}

// Marked before the write, so that a signal arriving in between turns it off.
void turnPasteBracketsOn(bool fromHandler) {
    pasteBracketsOn = 1;
    if (!writeInForeground(PASTE_BRACKETS_ON, sizeof PASTE_BRACKETS_ON - 1, fromHandler)) {
        pasteBracketsOn = 0;
    }
}

void turnPasteBracketsOff(bool fromHandler) {
    if (!pasteBracketsOn) return;
    if (writeInForeground(PASTE_BRACKETS_OFF, sizeof PASTE_BRACKETS_OFF - 1, fromHandler)) {
        pasteBracketsOn = 0;
    }
}

// Saved on the title stack, then set, from the handler that takes the
// terminal again: each time the program shows its title after a title of the
// user's.
void showSavedTitle() {
    if (!writeInForeground(SAVE_TITLE, sizeof SAVE_TITLE - 1, true)) return;
    titleSaved = 1;
    writeInForeground(titleSequence.bytes, titleSequence.length, true);
}

// Everything of the program's on the terminal, handed back by a handler:
// before it ends and before it stops.
void handBackTerminal() {
    turnPasteBracketsOff(true);
    restoreTitle(true);
    restoreTerminal();
}

bool isIgnored(int signalNumber) {
    struct sigaction current = {};
    return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void setHandler(int signalNumber, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

// A signal the program was started with ignored (nohup, a background job, a
// parent without job control) stays ignored.
void handleUnlessIgnored(int signalNumber, void (*handler)(int)) {
    if (!isIgnored(signalNumber)) setHandler(signalNumber, handler);
}

void unblock(int signalNumber) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// A SIGCONT held back by the mask: the editor lets it through only while it
// waits for keys.
bool continuationPending() {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

// Stops the program with `stopSignal` until it is continued; false when it
// did not stop (the signal ignored or blocked, or a process group orphaned,
// whose stops the kernel discards). A continuation held back is one too: its
// handler runs once the mask lets it through.
bool stopUntilContinued(int stopSignal) {
    continued = 0;
    raise(stopSignal);
    return continued != 0 || continuationPending();
}

// Handlers only hand back and re-raise: nothing here may take a lock or
// allocate. A fault (SIGSEGV, SIGFPE) raised again with the default action
// ends the process before the faulting instruction could run again.
void endOnSignal(int signalNumber) {
    handBackTerminal();
    setHandler(signalNumber, SIG_DFL);
    unblock(signalNumber);
    raise(signalNumber);
}

// Everything handed back for a stop taken again: key mode, paste brackets
// and the title, but only once the terminal is ours again; a process
// continued in the background leaves the settings alone.
void takeTerminalAgain() {
    if (!inForeground()) return;
    if (keyModeWanted) {
        applyKeyMode();
        resumedInForeground = 1;
    }
    if (pasteWanted) turnPasteBracketsOn(true);
    if (titleWanted && !titleSaved) showSavedTitle();
}

// A stop that does not come (the process group orphaned, as a tmux pane's or
// a terminal window's own command is) will be followed by no SIGCONT: the
// terminal is taken again at once.
void suspendOnSignal(int) {
    int savedErrno = errno;
    handBackTerminal();
    setHandler(SIGTSTP, SIG_DFL);
    unblock(SIGTSTP);
    bool stopped = stopUntilContinued(SIGTSTP);
    setHandler(SIGTSTP, suspendOnSignal);
    if (!stopped) takeTerminalAgain();
    errno = savedErrno;
}

void resumeOnSignal(int) {
    int savedErrno = errno;
    continued = 1;
    takeTerminalAgain();
    errno = savedErrno;
}

// At the end, everything of the program's on the terminal is handed back as
// any text goes out. Returns 0, or the error of a write that failed.
int handBackAtTheEnd() {
    turnPasteBracketsOff(false);
    int error = restoreTitle(false);
    restoreTerminal();
    return error;
}

void restoreAtExit() {
    int error = handBackAtTheEnd();
    if (error != 0) endForFailedOutput(error);
}

void arrangeRestore() {
    if (restoreArranged) return;
    restoreArranged = true;
    atexit(restoreAtExit);
    for (int signalNumber : ENDING_SIGNALS) handleUnlessIgnored(signalNumber, endOnSignal);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; signalNumber++) {
        handleUnlessIgnored(signalNumber, endOnSignal);
    }
    handleUnlessIgnored(SIGTSTP, suspendOnSignal);
    setHandler(SIGCONT, resumeOnSignal);
}

// Waits until a full `fd` can take more, or has failed for good; the next
// write tells which. Returns 0, or the error of the wait itself.
int waitUntilWritable(int fd) {
    pollfd output = {fd, POLLOUT, 0};
    while (poll(&output, 1, -1) < 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace

void takeTerminal() {
    // tcgetattr fails on a stdin that is no terminal.
    if (tcgetattr(STDIN_FILENO, &savedSettings) < 0) return;
    settingsSaved = 1;
    arrangeRestore();
}

void enterKeyMode() {
    if (!settingsSaved || keyModeWanted) return;
    keyModeWanted = 1;
    applyKeyMode();
}

void restoreTerminal() {
    if (!settingsSaved || !settingsChanged) return;
    applySettings(&savedSettings);
    settingsChanged = 0;
}

void showTitle(const char* sequence, size_t length) {
    arrangeRestore();
    openHandlerOutput();
    titleWanted = 0;
    if (length <= sizeof titleSequence.bytes) {
        memcpy(titleSequence.bytes, sequence, length);
        titleSequence.length = length;
        titleWanted = 1;
    }
    writeAllToStdout(SAVE_TITLE, sizeof SAVE_TITLE - 1);
    titleSaved = 1;
    writeAllToStdout(sequence, length);
}

void startPasteBrackets() {
    if (!settingsSaved) return;
    pasteWanted = 1;
    openHandlerOutput();
    turnPasteBracketsOn(false);
}

void endPasteBrackets() {
    pasteWanted = 0;
    turnPasteBracketsOff(false);
}

void waitForForeground() {
    if (!settingsSaved) return;  // stdin is no terminal: there is no foreground to wait for
    for (;;) {
        pid_t foreground = tcgetpgrp(STDIN_FILENO);
        // A terminal that is not the program's controlling one has no
        // foreground group for it: nothing to wait for.
        if (foreground <= 0 || foreground == getpgrp()) return;
        // The editor blocks SIGCONT outside its waits; here it must come
        // through to say the stop is over.
        sigset_t continuing, previous;
        sigemptyset(&continuing);
        sigaddset(&continuing, SIGCONT);
        sigprocmask(SIG_UNBLOCK, &continuing, &previous);
        bool stopped = stopUntilContinued(SIGTTIN);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (!stopped) return;
    }
}

void ignoreBrokenPipes() { brokenPipesWereIgnored = signal(SIGPIPE, SIG_IGN) == SIG_IGN; }

void ignoreFileSizeLimit() { signal(SIGXFSZ, SIG_IGN); }

int writeAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<size_t>(written);
            continue;
        }
        if (written == 0) return EIO;  // a device that takes nothing will never take more
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        int error = waitUntilWritable(fd);
        if (error != 0) return error;
    }
    return 0;
}

void writeAllToStdout(const char* bytes, size_t length) {
    int error = writeAll(STDOUT_FILENO, bytes, length);
    if (error != 0) endForFailedOutput(error);
}

// _exit, not exit: the restore at exit is done already, and it would write to
// stdout again.
void endForFailedOutput(int error) {
    titleSaved = 0;  // their sequences could only fail the same way
    pasteBracketsOn = 0;
    restoreTerminal();
    if (error == EPIPE) {
        if (!brokenPipesWereIgnored) {
            setHandler(SIGPIPE, SIG_DFL);
            unblock(SIGPIPE);
            raise(SIGPIPE);
        }
        _exit(1);
    }
    sayStreamFailed(FAILED_OUTPUT, strerror(error));
    _exit(1);
}

// The failed read is what is said, even should handing the title back fail
// too.
void endForFailedInput(int error) {
    handBackAtTheEnd();
    sayStreamFailed(FAILED_INPUT, strerror(error));
    _exit(1);
}

bool terminalWasResumed() {
    bool resumed = resumedInForeground != 0;
    resumedInForeground = 0;
    return resumed;
}

// Asked of the terminal the keys come from, or, where stdin is no terminal
// (a piped line), of the one the texts and the title go to.
bool inForeground() {
    int terminal = terminalRecord()->inputIsTerminal ? STDIN_FILENO : STDOUT_FILENO;
    return tcgetpgrp(terminal) == getpgrp();
}

int writeTerminalChunk(TerminalChunk* chunk) {
    if (chunk->error == 0) chunk->error = writeAll(chunk->fd, chunk->bytes, chunk->length);
    chunk->length = 0;
    return chunk->error;
}

void flushTerminalChunk(TerminalChunk* chunk) {
    int error = writeTerminalChunk(chunk);
    if (error != 0) endForFailedOutput(error);
}

void collectForTerminal(const char* bytes, size_t length, void* context) {
    TerminalChunk* chunk = static_cast<TerminalChunk*>(context);
    if (chunk->length + length > sizeof chunk->bytes) writeTerminalChunk(chunk);
    memcpy(chunk->bytes + chunk->length, bytes, length);
    chunk->length += length;
}
