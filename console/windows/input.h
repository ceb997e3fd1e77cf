// Internal to the Windows console layer: its input side, as console.cpp starts it.
#pragma once

#include <windows.h>

// Puts fd 0 in binary mode; when stdin is a console, saves its input mode and
// reads through the console from then on.
void startInput();

// Puts the console's input mode back as it was at start; safe to call more
// than once, and from the thread that handles Ctrl-C.
void restoreInputMode();

// Supplied by console.cpp: hands the console back and ends the program once
// a read of stdin failed, `reason` saying why in words.
[[noreturn]] void endForFailedInput(const char* reason);
