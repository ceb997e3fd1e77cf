#include "console/posix/terminal.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char SAVE_TITLE[] = "\x1b[22;2t";
constexpr char RESTORE_TITLE[] = "\x1b[23;2t";

termios savedSettings;                  // as the terminal was at start
volatile sig_atomic_t settingsSaved;    // savedSettings holds them
volatile sig_atomic_t keyModeWanted;    // the program waits for keys
volatile sig_atomic_t settingsChanged;  // the terminal is in key mode by the program's doing
volatile sig_atomic_t titleSaved;       // the title stack holds the title to put back
volatile sig_atomic_t resumedInForeground;  // continued and in key mode again
bool restoreArranged;

// Signals whose default action ends the process: each restores the terminal,
// then ends it as the signal would have. SIGPIPE is ignored from the start,
// and SIGKILL cannot be caught; the real-time signals are added at run time.
constexpr int ENDING_SIGNALS[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
    SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM,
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

// A process that is not in the foreground would be stopped by SIGTTOU when it
// changes the settings; after Ctrl-Z the shell may already have taken the
// terminal back, so the change is made with SIGTTOU blocked.
void applySettings(const termios* settings) {
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTTOU);
    sigprocmask(SIG_BLOCK, &blocked, &previous);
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

void restoreTitle() {
    if (!titleSaved) return;
    titleSaved = 0;
    writeAllToStdout(RESTORE_TITLE, sizeof RESTORE_TITLE - 1);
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

// Handlers only restore and re-raise: nothing here may take a lock or
// allocate. A fault (SIGSEGV, SIGFPE) raised again with the default action
// ends the process before the faulting instruction could run again.
void endOnSignal(int signalNumber) {
    restoreTitle();
    restoreTerminal();
    setHandler(signalNumber, SIG_DFL);
    unblock(signalNumber);
    raise(signalNumber);
}

void suspendOnSignal(int) {
    int savedErrno = errno;
    restoreTerminal();
    setHandler(SIGTSTP, SIG_DFL);
    unblock(SIGTSTP);
    raise(SIGTSTP);  // stops here until SIGCONT
    setHandler(SIGTSTP, suspendOnSignal);
    errno = savedErrno;
}

// Continued: back in the wait for keys, but only once the terminal is ours
// again; a process continued in the background leaves the settings alone.
void resumeOnSignal(int) {
    int savedErrno = errno;
    if (keyModeWanted && inForeground()) {
        applyKeyMode();
        resumedInForeground = 1;
    }
    errno = savedErrno;
}

// What stdio still holds goes out before the title is put back.
void restoreAtExit() {
    fflush(stdout);
    restoreTitle();
    restoreTerminal();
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

// Waits until a full stdout can take more; false when it never will.
bool waitUntilWritable() {
    pollfd output = {STDOUT_FILENO, POLLOUT, 0};
    int ready;
    while ((ready = poll(&output, 1, -1)) < 0 && errno == EINTR) {
    }
    return ready > 0 && (output.revents & POLLOUT) != 0;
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

void saveTitle() {
    arrangeRestore();
    writeAllToStdout(SAVE_TITLE, sizeof SAVE_TITLE - 1);
    titleSaved = 1;
}

void writeAllToStdout(const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        bool full = written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (!full || !waitUntilWritable()) return;  // the terminal went away
    }
}

bool terminalWasResumed() {
    bool resumed = resumedInForeground != 0;
    resumedInForeground = 0;
    return resumed;
}

bool inForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

void flushTerminalChunk(TerminalChunk* chunk) {
    writeAllToStdout(chunk->bytes, chunk->length);
    chunk->length = 0;
}

void collectForTerminal(const char* bytes, size_t length, void* context) {
    TerminalChunk* chunk = static_cast<TerminalChunk*>(context);
    if (chunk->length + length > sizeof chunk->bytes) flushTerminalChunk(chunk);
    memcpy(chunk->bytes + chunk->length, bytes, length);
    chunk->length += length;
}
