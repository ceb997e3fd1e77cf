// Internal to the POSIX console layer.
// The line editor's model: the line, the cursor, the kill buffer and undo.
// GBK bytes in, GBK bytes out: each key reaches it as an action, an insertion
// with the GBK character it puts in, and nothing here knows a terminal. Which
// bytes make which key is editor_keys.h's concern, and how the line looks on
// the row is editor_row.h's.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "common/token.h"
#include "console/line_store.h"

// What a key does to the line. A word is a run of letters and digits: ASCII
// ones, and the GBK characters that are letters or digits (Chinese
// characters, kana, full-width letters and digits, Greek, Cyrillic), never
// punctuation such as （ ） ， or 。. A key with nothing to do rings the bell: a
// move by one character past either end, a removal, a swap, a yank or an undo
// that finds nothing to work on, and a key the editor does not know; a move to
// the start, the end or a word's edge where the cursor already is does not.
enum EditAction {
    ACTION_IGNORED,              // a key the editor does not know
    ACTION_INSERT,               // the character given, at the cursor, if it fits
    ACTION_LEFT,                 // one character left
    ACTION_RIGHT,                // one character right
    ACTION_WORD_LEFT,            // to the start of the word before the cursor
    ACTION_WORD_RIGHT,           // to the end of the word after the cursor
    ACTION_HOME,                 // to the start of the line
    ACTION_END,                  // to the end of the line
    ACTION_BACKSPACE,            // remove the character before the cursor
    ACTION_DELETE,               // remove the character under the cursor
    ACTION_DELETE_OR_END_INPUT,  // on an empty line, end of input; else as ACTION_DELETE
    ACTION_REMOVE_BEFORE,        // remove everything before the cursor
    ACTION_REMOVE_AFTER,         // remove everything after the cursor
    ACTION_REMOVE_WORD,          // remove back to a space, over the spaces before the cursor
    ACTION_REMOVE_WORD_BEFORE,   // remove the word before the cursor
    ACTION_REMOVE_WORD_AFTER,    // remove the word after the cursor
    ACTION_YANK,                 // put back what the last removals above took
    ACTION_UNDO,                 // undo the last change
    ACTION_TRANSPOSE,            // swap the characters around the cursor
    ACTION_CTRL_X,               // begins ^X ^U, undo; with any other key, the bell
    ACTION_ENTER,                // end the line
    ACTION_REDRAW,               // clear the screen, and show what was above the line and the line
    ACTION_PASTE_START,          // text from here on is a paste
    ACTION_PASTE_END,
};

enum EditResult {
    EDIT_GOES_ON,      // more keys are wanted
    EDIT_LINE_DONE,    // Enter ended the line
    EDIT_INPUT_ENDED,  // Ctrl-D on an empty line: end of input
};

// How many changes undo can walk back. Each is a whole copy of the line, so
// undo needs no record of what a key did, and a copy is half a KB: 32 of them
// cover every change of a line typed by hand, and keep the editor's memory
// fixed and small. The oldest goes first.
constexpr int32_t UNDO_DEPTH = 32;

// The line and the cursor as they were before a change.
struct UndoStep {
    char bytes[MAX_LINE];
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

// A line being edited. The cursor is a byte offset into the line, always at
// the start of a character.
struct EditedLine {
    // Cut while a character that did not fit is still missing from what the
    // row shows: any later removal the user makes clears it.
    LineStore line;
    int32_t cursor;
    char killed[MAX_LINE];  // what ^Y puts back: whole GBK characters
    int32_t killedLength;
    PreviousKey previous;
    Paste paste;
    UndoStep undo[UNDO_DEPTH];  // a ring: the newest just before undoNext
    int32_t undoCount;
    int32_t undoNext;
    // What whoever shows the line has not shown yet (lineWasShown clears it).
    bool changed;         // the line or the cursor changed, or the line is to be shown again
    int32_t changedFrom;  // the first byte that may differ from what was shown; MAX_LINE if none
    bool refused;         // a character did not fit, or a key had nothing to do: the bell
    bool screenWanted;    // the screen is to be cleared and shown again from its top
};

// A capacity larger than MAX_LINE, the longest line, is taken as MAX_LINE.
void startEditedLine(EditedLine* edited, char* bytes, int32_t capacity);

// Does what `action` does to the line; `character` is the GBK bytes of the
// one whole character an ACTION_INSERT puts in, and is not read otherwise.
EditResult editLine(EditedLine* edited, EditAction action, const char* character, size_t length);

// The line as it is now has been shown, and the refusal with it.
void lineWasShown(EditedLine* edited);

// How many bytes the character at `offset` of the line takes: the line holds
// only whole GBK characters of one or two bytes.
int32_t characterLengthAt(const LineStore* line, int32_t offset);
