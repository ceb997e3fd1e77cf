// The console layer: everything the calculator knows about its terminal. The
// rest of the program hands GBK text to writeConsoleText and
// writeConsoleError, or, for the command line's own texts, to
// writeLocalizedText and writeLocalizedError, which are the only ways text
// leaves the program, and reads through the functions below; nothing else
// touches the terminal or the standard streams.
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
// line editor (console/posix/editor_row.h), among them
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

// Prepares the standard streams for a run that reads nothing from stdin and
// leaves the terminal as it is (the expression given as arguments, help, the
// version): no setting is saved or changed, and no title is set. Call once,
// instead of startConsole.
void startPlainConsole();

// Puts into argc and argv the command line's arguments as the program
// matches its options against them: on POSIX those main was given, in the
// locale's character set; on Windows those of the command line the system
// keeps in UTF-16, in UTF-8, since the narrow argv's code page turns a
// character it lacks into a look-alike ('－' into '-'). Call before argv is
// read.
void readConsoleCommandLine(int* argc, char*** argv);

// Reads the arguments argv[first] to argv[end - 1], all but argv[skipped]
// (give 0, the program's name, to skip none), as one line into `line`, as
// readConsoleLine reads a typed one: joined with single spaces and converted
// into GBK as typed keys are (on POSIX from the locale's character set, on
// Windows from the command line the system keeps in UTF-16), at most
// capacity - 1 bytes of it, never cut inside a character, ended by a zero
// byte. argv is as readConsoleCommandLine left it. Returns true when the line
// was cut.
bool readConsoleArguments(char** argv, int first, int end, int skipped, char* line,
                          int32_t capacity);

// Reads one line into line: at most capacity - 1 bytes of it, without its
// newline (nor a CR just before it), ended by a zero byte; zero bytes inside
// the line are kept. The rest of a longer line is read and dropped. At end of
// input before any byte the line is empty. Returns true when the line was cut.
// On a terminal the user edits the line first; a character that does not fit
// is refused then, and also makes the line count as cut. A read that fails,
// here and in readConsoleKey, ends the program once the console is handed
// back, with the reason in one line on stderr and status 1.
bool readConsoleLine(char* line, int32_t capacity);

// A key as readConsoleKey returns it: a byte value (0 to 255), KEY_OTHER for
// a key that sends more than one byte, or KEY_END_OF_INPUT at the end of
// input. KEY_OTHER's low byte is 0, so it never reads as a letter.
constexpr int32_t KEY_END_OF_INPUT = -1;
constexpr int32_t KEY_OTHER = 0x100;

// Waits for one key press without echo and without waiting for Enter. When
// stdin is not a terminal, each byte is one key.
int32_t readConsoleKey();

// Writes `length` bytes of GBK text to stdout, out of the program's hands
// when it returns. A pipe or a file receives exactly these bytes, with one
// write where the system takes them all at once; a terminal or a console gets
// them in its own character set, with control bytes shown in caret notation.
// A write that fails ends the program once the console is handed back: when
// the reader went away, quietly (by SIGPIPE on POSIX, where SIGPIPE was not
// ignored from the start; otherwise with status 1); on any other failure
// (a full disk, a closed stdout) with the reason in one line on stderr and
// status 1.
void writeConsoleText(const char* text, int32_t length);

// As writeConsoleText, to stderr: converted and shown in caret notation on a
// terminal, the GBK bytes as they are anywhere else. A write that fails is
// ignored: there is nowhere left to say so.
void writeConsoleError(const char* text, int32_t length);

// The command line's own texts, in the user's language (its messages, the
// help, the version), reach the user in the user's character set whatever
// stdout and stderr are: on POSIX the locale's, on a terminal, a pipe or a
// file alike; on Windows a console's own (UTF-16), and elsewhere the
// console's output code page, or the ANSI code page where there is no
// console. A character the set lacks becomes '?', and a control byte is
// shown in caret notation, as on a terminal. Call startPlainConsole first;
// the character set is looked up at the first of these writes, so that a run
// that writes none of them pays nothing for it.

// As writeConsoleText, in the user's character set.
void writeLocalizedText(const char* text, int32_t length);

// As writeConsoleError, in the user's character set.
void writeLocalizedError(const char* text, int32_t length);

// How many columns the GBK text takes as the localized writes show it: two
// for a character of two or four bytes and for a control byte in caret
// notation, one for every other byte.
int32_t shownColumns(const char* text, int32_t length);

// Clears the console and its scrollback and moves the cursor home. This and
// the title act on the console, so they are not shown in caret notation; a
// failed write ends the program as in writeConsoleText.
void clearConsole();

// Sets the console window's title; title is GBK, as every text is. The title
// it replaces is put back at the end, where it could be read.
void setConsoleTitle(const char* title);
