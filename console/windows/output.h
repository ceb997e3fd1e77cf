// Internal to the Windows console layer.
// stdout and stderr. The program writes GBK; a console shows UTF-16 through
// WriteConsoleW, so text for a console is made visible and converted on its
// way out, a character split across two writes held between them. A pipe or
// a file gets the bytes as they are, in binary.
#pragma once

#include <windows.h>

// Finds out whether stdout is a console. Returns its handle, or
// INVALID_HANDLE_VALUE when stdout is anything else.
HANDLE startConsoleOutput();

// The system's own words for the last error (GetLastError), in GBK as every
// text the program writes, without the line end FormatMessage adds.
const char* lastErrorText();

// Supplied by console.cpp: hands the console back and ends the program once
// a write to stdout failed. `reason` says why in words, or is null when the
// reader went away, which ends the program quietly.
[[noreturn]] void endForFailedOutput(const char* reason);
