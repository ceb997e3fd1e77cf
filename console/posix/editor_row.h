// Internal to the POSIX console layer.
// The line editor's row: the edited line (editor_model.h) shown on one row of
// the terminal, in its character set and its columns, scrolled sideways so
// that the cursor is always visible. While a search goes on, the row begins
// with its text, as readline shows it:
//   (reverse-i-search)`text': line
//   (failed reverse-i-search)`text': line     where no line holds the text
// Only the bytes of a redraw come out; the terminal's side (edited_line.cpp)
// writes them.
//
// Control sequences its screen updates hold:
//   CR          cursor to the start of the row
//   ESC [ H     cursor to the top left corner, and
//   ESC [ 2 J   clear the screen: Ctrl-L, before what the screen showed above
//               the row when the line began is shown again
//   ESC [ K     erase from the cursor to the end of the row
//   ESC [ J     erase from the cursor to the end of the screen: after the
//               terminal narrowed, what the old row left below the cursor
//   ESC [ n D   cursor n columns left
//   BEL         the bell: a character did not fit, a key had nothing to do,
//               or a search found nothing
//   CR LF       once the line is done: cursor to the start of the next row
// and around the editing, written by the terminal's side (edited_line.cpp):
//   ESC [ ? 2 0 0 4 h   bracketed paste on: a paste comes between
//                       ESC [ 2 0 0 ~ and ESC [ 2 0 1 ~
//   ESC [ ? 2 0 0 4 l   bracketed paste off, once the line is done and on
//                       every way out
#pragma once

#include <stdint.h>

#include "common/token.h"
#include "console/gbk_text.h"
#include "console/posix/charset.h"
#include "console/posix/editor_model.h"

// The row a line is edited on. The first character shown is a byte offset
// into the line, always at the start of a character.
struct EditorRow {
    const TerminalCharset* charset;  // the terminal's, in which the row is shown
    int32_t columns;                 // the terminal's width
    int32_t firstShown;
    // What the terminal was sent above the row before the line began, as it
    // was sent: the banner and the prompt, shown again under a cleared screen.
    const char* above;
    size_t aboveLength;
    bool drawDue;        // the terminal may no longer show the row as it was drawn
    bool clearBelowDue;  // the terminal narrowed: the old row may go on below
    // Columns of the character starting at each byte, as far as the line is
    // unchanged since it was last shown.
    unsigned char widths[MAX_LINE];
};

void startRow(EditorRow* row, int32_t columns, const TerminalCharset* charset, const char* above,
              size_t aboveLength);

// Whether drawRow has anything to write: the row no longer shows the line as
// it is, or the bell is due.
bool rowIsDue(const EditorRow* row, const EditedLine* edited);

// Writes what makes the row show the line as it is, with the cursor in place
// (and the bell, once, if a character did not fit or a key had nothing to
// do), and marks the line shown. When only the bell is due, the bell is all
// it writes; when the screen is wanted again, it is cleared first and what was
// above the row is written again.
void drawRow(EditorRow* row, EditedLine* edited, EmitBytes emit, void* context);

// The terminal's width changed: the next drawing shows the cursor with as
// much of the line as fits, as if the line had been typed at this width. A
// terminal that reflows its rows may have wrapped the old row onto rows below
// the cursor, and nothing of the program's is below the row being edited, so
// the next drawing clears them. The rows it may have wrapped above the cursor
// stay: in a terminal that cuts rows instead, those are the prompt's.
void resizeRow(EditorRow* row, int32_t columns);

// Leaves the row once the line is done.
void leaveRow(EmitBytes emit, void* context);
