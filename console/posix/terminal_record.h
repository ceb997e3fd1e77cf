// Internal to the POSIX console layer.
// What the terminal is, found out once and kept here: which standard streams
// are terminals and what TERM says it can do, as the console starts, and its
// character set with the converters between it and GBK. Every reader and
// writer of the console takes these facts from this record.
#pragma once

#include "console/posix/charset.h"

struct TerminalRecord {
    bool inputIsTerminal;   // stdin
    bool outputIsTerminal;  // stdout
    bool errorIsTerminal;   // stderr
    bool dumb;              // TERM is dumb: the terminal acts on no control sequence
    bool hasTitle;          // stdout is a terminal with a window title to set
    bool charsetKnown;      // charset below has been decided
    TerminalCharset charset;
};

// The record: no stream a terminal until recordStreams.
const TerminalRecord* terminalRecord();

// Finds out which of stdin, stdout and stderr are terminals, and what TERM
// says of the terminal. Call once, as the console starts.
void recordStreams();

// Decides the terminal's character set, from the locale, and opens the
// converters between it and GBK; where the locale names none, it is UTF-8.
// The dialogue's console asks for it as it starts when stdin or stdout is a
// terminal, for the editor, the keys, the clear and the title; and every
// console as it reads the arguments and before it shows anything on a
// terminal. Once decided it stays: a later call changes nothing.
void recordCharset();

// Whether stdout is a terminal that acts on the console's control sequences.
inline bool takesControlSequences(const TerminalRecord* terminal) {
    return terminal->outputIsTerminal && !terminal->dumb;
}
