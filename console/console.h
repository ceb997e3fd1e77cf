// The console layer: everything the calculator knows about its terminal. The
// rest of the program writes GBK bytes to stdout, with stdio or with
// writeConsoleText, and reads through the functions below; nothing else
// touches the terminal.
//
// Control sequences it writes on POSIX, only when stdout is a terminal (a
// Windows console is cleared and titled through the console API instead):
//   ESC [ H            cursor to the top left corner
//   ESC [ 2 J          clear the screen
//   ESC [ 3 J          clear the scrollback
//   ESC [ 2 2 ; 2 t    save the window title on the title stack
//   ESC ] 2 ; text BEL set the window title to text
//   ESC [ 2 3 ; 2 t    at the end: put the saved title back
// and, while the line is edited on a terminal that is stdin too, those of the
// line editor (console/posix/editor.h), among them
//   ESC [ ? 2 0 0 4 h  bracketed paste on, while the line is edited
//   ESC [ ? 2 0 0 4 l  bracketed paste off, once it is done and on every way out
// None goes to a dumb terminal, and no title sequence to one that has no title
// (linux, vt100, vt220). Any other control byte written to a terminal, as the
// line typed or piped may hold, is shown in caret notation (ESC as ^[).
#pragma once

#include <stdint.h>

// Finds out what stdin and stdout are and prepares the console. Call once,
// before anything is read or written. From then on the terminal is restored
// however the program ends.
void startConsole();

// Reads one line into line: at most capacity - 1 bytes of it, without its
// newline (nor a CR just before it), ended by a zero byte; zero bytes inside
// the line are kept. The rest of a longer line is read and dropped. At end of
// input before any byte the line is empty. Returns true when the line was cut.
// On a terminal the user edits the line first; a character that does not fit
// is refused then, and also makes the line count as cut.
bool readConsoleLine(char* line, int32_t capacity);

// A key as readConsoleKey returns it: a byte value (0 to 255), KEY_OTHER for
// a key that sends more than one byte, or KEY_END_OF_INPUT once nothing more
// can be read. KEY_OTHER's low byte is 0, so it never reads as a letter.
constexpr int32_t KEY_END_OF_INPUT = -1;
constexpr int32_t KEY_OTHER = 0x100;

// Waits for one key press without echo and without waiting for Enter. When
// stdin is not a terminal, each byte is one key.
int32_t readConsoleKey();

// Writes `length` bytes of GBK text to stdout as one piece: after everything
// written to stdout with stdio before it, and out of the program's hands when
// it returns (nothing of it, nor of what stdio held, is left in a buffer). A
// pipe or a file receives exactly these bytes, with one write where the system
// takes them all at once; a terminal gets them as it gets every text. A
// reader that went away is no error: the text is then lost quietly.
void writeConsoleText(const char* text, int32_t length);

// Clears the console and its scrollback and moves the cursor home.
void clearConsole();

// Sets the console window's title; title is GBK, as every text is.
void setConsoleTitle(const char* title);
