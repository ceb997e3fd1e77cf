// Internal to the POSIX console layer.
// Reading the line through the editor, on a terminal that is both stdin and
// stdout: keys in key mode, the row redrawn on the terminal itself.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Prepares the editor for the terminal the console recorded; false when it
// cannot be used in its character set, and the line is then read as the
// terminal gives it.
bool startLineEditor();

// The editor can be used, and the program is in the foreground.
bool lineEditorIsReady();

// Bytes just sent to the terminal's stdout as text, as they were sent, before
// the line is read: Ctrl-L shows them again above the line under a cleared
// screen, as the screen was when the line began. What is shown once the line
// has begun is no longer kept, nor anything in a run whose line the editor
// cannot read (startLineEditor not called, or false).
void keepShownAboveLine(const char* bytes, size_t length);

// Reads one line as readConsoleLine does, edited on the row after the prompt.
// Returns true when a character did not fit.
bool readEditedLine(char* bytes, int32_t capacity);
