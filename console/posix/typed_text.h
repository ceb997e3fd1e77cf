// Internal to the POSIX console layer.
// Text the user gives in the locale's character set, stored in the line as
// GBK: what is typed on a terminal, and the arguments of the command line,
// which come from the same keyboard by way of a shell.
#pragma once

#include "console/line_store.h"

// Text from now on is in the terminal's character set, as the console
// recorded it: a set other than GBK is converted, and a GBK-family one is
// stored a whole character at a time.
void startTypedText();

// Stores one byte of typed text; a character is stored once it is whole.
void storeTypedByte(LineStore* line, unsigned char byte);

// Ends the text: a character still incomplete is stored as what it is.
void finishTypedText(LineStore* line);
