// Internal to the Windows console layer.
// stdout on a console. The program writes GBK with stdio; a console shows
// UTF-16 through WriteConsoleW. While stdout is a console, fd 1 is a pipe
// whose reader converts what arrives and writes it to the console, so that
// every stdio call reaches the console converted and the callers never know.
#pragma once

#include <windows.h>

// Points fd 1 at the pipe and starts its reader, when stdout is a console.
// Returns the console's output handle, or INVALID_HANDLE_VALUE when stdout is
// anything else (its bytes then pass as they are).
HANDLE startConsoleOutput();

// Flushes stdout and waits until the console shows everything written so
// far. Whatever touches the console directly (reading, clearing, the title)
// calls this first, so that the screen keeps the program's order.
void drainOutput();

// As drainOutput, then points fd 1 back at the console; a character still cut
// short shows as '?'. For the program's end.
void finishOutput();
