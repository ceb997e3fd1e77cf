#include "console/posix/terminal.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

termios savedSettings;                  // as the terminal was at start
volatile sig_atomic_t settingsSaved;    // savedSettings holds them
volatile sig_atomic_t keyModeWanted;    // the program waits for keys
volatile sig_atomic_t resumedInForeground;  // continued and in key mode again

// Signals that end the program: each restores the terminal, then ends it as
// the signal would have.
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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

void applyKeyMode() {
    termios keyMode = savedSettings;
    keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    keyMode.c_cc[VMIN] = 1;
    keyMode.c_cc[VTIME] = 0;
    applySettings(&keyMode);
}

bool inForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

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

void unblock(int signalNumber) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Handlers only restore and re-raise: nothing here may take a lock or allocate.
void endOnSignal(int signalNumber) {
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

void restoreAtExit() { restoreTerminal(); }

}  // namespace

void takeTerminal() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedSettings) < 0) return;
    settingsSaved = 1;
    atexit(restoreAtExit);
    // A signal the program was started with ignored (nohup, a background job)
    // stays ignored.
    for (int signalNumber : ENDING_SIGNALS) {
        if (!isIgnored(signalNumber)) setHandler(signalNumber, endOnSignal);
    }
    setHandler(SIGTSTP, suspendOnSignal);
    setHandler(SIGCONT, resumeOnSignal);
}

void enterKeyMode() {
    if (!settingsSaved || keyModeWanted) return;
    keyModeWanted = 1;
    applyKeyMode();
}

void restoreTerminal() {
    if (settingsSaved && keyModeWanted) applySettings(&savedSettings);
}

bool terminalWasResumed() {
    bool resumed = resumedInForeground != 0;
    resumedInForeground = 0;
    return resumed;
}
