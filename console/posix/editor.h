// Internal to the POSIX console layer.
// The line editor's core, with no I/O of its own: the bytes a terminal sends
// go in, the edited line (GBK, bounded, whole characters) and the bytes that
// redraw it come out. The line is edited on one row of the terminal, which it
// scrolls sideways so that the cursor is always visible.
//
// Control sequences its screen updates hold:
//   CR          cursor to the start of the row
//   ESC [ K     erase from the cursor to the end of the row
//   ESC [ n D   cursor n columns left
//   BEL         the bell: a character did not fit
//   CR LF       once the line is done: cursor to the start of the next row
//
// Keys:
//   printable character   inserted at the cursor, if its GBK bytes fit
//   Left, Right, ^B, ^F   one character left or right
//   Home, End, ^A, ^E     start or end of the line
//   DEL, ^H / Delete      remove the character before / under the cursor
//   ^U / ^K               remove everything before / after the cursor
//   ^W                    remove the word before the cursor (back to a space)
//   CR, LF                end the line
//   ^D on an empty line   end of input
//   ^L                    redraw
//   anything else         ignored: every other control byte, every other
//                         escape sequence, a lone Esc
#pragma once

#include <locale.h>
#include <stdint.h>

#include "console/line_store.h"
#include "console/posix/charset.h"

// The character sets the editor works between: the terminal's, in which keys
// arrive and the line is shown, and GBK, in which it is stored.
struct EditorCharsets {
    Charset terminal;         // how keys are measured
    Transcoder fromTerminal;  // terminal to GBK, by way of UTF-32
    Transcoder toTerminal;    // GBK to terminal, by way of UTF-32
    locale_t widths;          // where wcwidth is asked, or 0 for the current locale
};

// False when iconv cannot convert between the terminal's set and GBK; the
// editor cannot be used then.
bool openEditorCharsets(EditorCharsets* charsets, const char* codeset);

enum EditResult {
    EDIT_GOES_ON,      // more keys are wanted
    EDIT_LINE_DONE,    // Enter ended the line
    EDIT_INPUT_ENDED,  // Ctrl-D on an empty line: end of input
};

// The longest buffer the editor fills, its terminating zero included: a
// larger capacity is taken as this one.
constexpr int32_t EDITOR_CAPACITY = 512;

// A line being edited. The cursor and the first character shown are byte
// offsets into the line, always at the start of a character.
struct LineEditor {
    LineStore line;  // cut once a character did not fit
    unsigned char widths[EDITOR_CAPACITY];  // columns of the character starting at each byte
    int32_t cursor;
    int32_t firstShown;
    int32_t columns;  // the terminal's width
    bool bellDue;     // a character did not fit since the line was last drawn
    bool drawDue;     // the screen no longer shows the line as it is
    EditorCharsets* charsets;
};

void startEditing(LineEditor* editor, char* bytes, int32_t capacity, int32_t columns,
                  EditorCharsets* charsets);

// Edits with every whole key at the start of `bytes` and returns how many
// bytes it took. Stops after a key that ends the line or the input (and says
// which in *result), and before a key whose rest has not come yet while
// moreMayCome; so the bytes after Enter are left for whoever reads next.
int32_t editBytes(LineEditor* editor, const unsigned char* bytes, int32_t available,
                  bool moreMayCome, EditResult* result);

// Writes what makes the row show the line as it is, with the cursor in place
// (and the bell, once, if a character did not fit).
void drawLine(LineEditor* editor, EmitBytes emit, void* context);

// Leaves the row once the line is done.
void leaveLine(EmitBytes emit, void* context);

