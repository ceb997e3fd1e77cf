// Internal to the POSIX console layer.
// The terminal's settings: saved at start, changed for the wait for keys,
// and handed back as they were however the program ends.
#pragma once

// Saves the terminal's settings and arranges for them to be restored at exit
// and on every signal that ends or suspends the program. Does nothing when
// stdin is not a terminal.
void takeTerminal();

// Non-canonical input without echo: each key is read as it is pressed.
void enterKeyMode();

// Puts the saved settings back; safe to call more than once, and from a
// signal handler.
void restoreTerminal();

// True once after the program was continued in the foreground and key mode
// re-entered: what the terminal shows may have been written over meanwhile.
bool terminalWasResumed();
