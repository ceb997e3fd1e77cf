// Internal to the POSIX console layer.
// The line editor's core, with no I/O of its own: the bytes a terminal sends
// go in, the edited line (GBK, bounded, whole characters) and the bytes that
// redraw it come out. The line is edited on one row of the terminal, which it
// scrolls sideways so that the cursor is always visible.
//
// Control sequences its screen updates hold:
//   CR          cursor to the start of the row
//   ESC [ K     erase from the cursor to the end of the row
//   ESC [ J     erase from the cursor to the end of the screen: after the
//               terminal narrowed, what the old row left below the cursor
//   ESC [ n D   cursor n columns left
//   BEL         the bell: a character did not fit, or a key had nothing to do
//   CR LF       once the line is done: cursor to the start of the next row
// and around the editing, written by the terminal's side (edited_line.cpp):
//   ESC [ ? 2 0 0 4 h   bracketed paste on: a paste comes between
//                       ESC [ 2 0 0 ~ and ESC [ 2 0 1 ~
//   ESC [ ? 2 0 0 4 l   bracketed paste off, once the line is done and on
//                       every way out
//
// Keys (a word is a run of ASCII letters and digits and GBK characters of two
// bytes):
//   printable character   inserted at the cursor, if its GBK bytes fit
//   Left, Right, ^B, ^F   one character left or right
//   Alt-b, Alt-f          one word left or right; also Left and Right with
//                         Ctrl or Alt, and Alt with an arrow (ESC ESC [ D)
//   Home, End, ^A, ^E     start or end of the line
//   DEL, ^H / Delete      remove the character before / under the cursor
//   ^D                    on an empty line: end of input; else as Delete
//   ^U / ^K               remove everything before / after the cursor
//   ^W                    remove the word before the cursor (back to a space)
//   Alt-DEL, Alt-^H       remove the word before the cursor
//   Alt-d                 remove the word after the cursor
//   ^Y                    put back what the last removals above took
//   ^_, ^X ^U             undo the last change
//   ^T                    swap the characters around the cursor (the last two
//                         at the end of the line)
//   CR, LF                end the line
//   ^L                    redraw
//   a bracketed paste     its text inserted; a newline in it ends the line,
//                         and the rest of the paste is dropped
//   anything else         ignored: every other control byte, every other
//                         escape sequence, a lone Esc, ^X with any key but ^U
#pragma once

#include <locale.h>
#include <stdint.h>

#include "common/token.h"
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

// How many changes undo can walk back. Each is a whole copy of the line, so
// undo needs no record of what a key did, and a copy is 1 KB (the bytes and
// their widths): 32 of them cover every change of a line typed by hand, and
// keep the editor's memory fixed and small. The oldest goes first.
constexpr int32_t UNDO_DEPTH = 32;

// The line and the cursor as they were before a change.
struct UndoStep {
    char bytes[MAX_LINE];
    unsigned char widths[MAX_LINE];
    int32_t length;
    int32_t cursor;
};

// What the previous key did, as far as the next one cares: insertions in a
// row are undone together, and removals in a row are put back together.
enum PreviousKey {
    PREVIOUS_OTHER,
    PREVIOUS_INSERT,
    PREVIOUS_KILL,
    PREVIOUS_CTRL_X,  // ^X, waiting for the ^U of undo
};

enum Paste {
    PASTE_NONE,
    PASTE_INSERTING,  // between the paste's brackets: text goes in as typed
    PASTE_DROPPING,   // a newline in it ended the line: the rest goes nowhere
};

// A line being edited. The cursor and the first character shown are byte
// offsets into the line, always at the start of a character.
struct LineEditor {
    // Cut while a character that did not fit is still missing from what the
    // row shows: any later removal the user makes clears it.
    LineStore line;
    unsigned char widths[MAX_LINE];  // columns of the character starting at each byte
    int32_t cursor;
    int32_t firstShown;
    int32_t columns;  // the terminal's width
    bool bellDue;     // a character did not fit, or a key had nothing to do
    bool drawDue;     // the screen no longer shows the line as it is
    bool clearBelowDue;  // the terminal narrowed: the old row may go on below
    EditorCharsets* charsets;
    char killed[MAX_LINE];  // what ^Y puts back: whole GBK characters
    int32_t killedLength;
    PreviousKey previous;
    Paste paste;
    UndoStep undo[UNDO_DEPTH];  // a ring: the newest just before undoNext
    int32_t undoCount;
    int32_t undoNext;
};

// A capacity larger than MAX_LINE, the longest line, is taken as MAX_LINE.
void startEditing(LineEditor* editor, char* bytes, int32_t capacity, int32_t columns,
                  EditorCharsets* charsets);

// Edits with every whole key at the start of `bytes` and returns how many
// bytes it took. Stops after a key that ends the line or the input (and says
// which in *result), and before a key whose rest has not come yet while
// moreMayCome; so the bytes after Enter are left for whoever reads next. A
// newline inside a bracketed paste ends the line only once the paste has
// ended, its rest taken and dropped.
int32_t editBytes(LineEditor* editor, const unsigned char* bytes, int32_t available,
                  bool moreMayCome, EditResult* result);

// Writes what makes the row show the line as it is, with the cursor in place
// (and the bell, once, if a character did not fit).
void drawLine(LineEditor* editor, EmitBytes emit, void* context);

// The terminal's width changed. A terminal that reflows its rows may have
// wrapped the old row onto rows below the cursor, and nothing of the
// program's is below the row being edited, so the next drawing clears them.
// The rows it may have wrapped above the cursor stay: in a terminal that cuts
// rows instead, those are the prompt's.
void resizeEditor(LineEditor* editor, int32_t columns);

// Leaves the row once the line is done.
void leaveLine(EmitBytes emit, void* context);

