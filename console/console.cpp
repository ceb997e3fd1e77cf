// The console's output side: starting it, clearing it, and its title.
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include "console/console.h"
#include "console/terminal.h"

namespace {

// Control sequences go only to a terminal: a pipe or a file receives exactly
// the program's texts.
bool outputIsTerminal;

}  // namespace

void startConsole() {
    // A reader that goes away must not kill the program: writes then fail
    // quietly and the program still ends with status 0.
    signal(SIGPIPE, SIG_IGN);
    outputIsTerminal = isatty(STDOUT_FILENO);
    takeTerminal();
}

void clearConsole() {
    if (outputIsTerminal) fputs("\x1b[H\x1b[2J\x1b[3J", stdout);
}

void setConsoleTitle(const char* title) {
    if (outputIsTerminal) printf("\x1b]2;%s\x07", title);
}
