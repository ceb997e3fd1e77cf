// Internal to the Windows console layer.
// stdout and stderr. The program writes GBK; a console shows UTF-16 through
// WriteConsoleW, so text for a console is made visible and converted on its
// way out, a character split across two writes held between them. A pipe or
// a file gets the bytes as they are, in binary.
#pragma once

#include <stdint.h>
#include <windows.h>

// Finds out whether stdout and stderr are consoles. Returns stdout's
// console handle, or INVALID_HANDLE_VALUE when stdout is anything else.
HANDLE startConsoleOutput();

// Whether stdout (1) or stderr (2) is a console, as startConsoleOutput found.
bool isConsoleStream(int descriptor);

// Writes to stdout as writeConsoleText promises; false when the write
// failed, and *reason then says why in words, or is null when the reader
// went away.
bool writeStandardOutput(const char* text, int32_t length, const char** reason);

// The system's own words for the last error (GetLastError), in GBK as every
// text the program writes, without the line end FormatMessage adds.
const char* lastErrorText();
