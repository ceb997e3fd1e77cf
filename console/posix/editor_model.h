// Internal to the POSIX console layer.
// The line editor's model: the line, the cursor, the kill ring, undo, and the
// earlier lines it may recall (editor_recall.h steps and searches through
// them). GBK bytes in, GBK bytes out: each key reaches it as an action, an
// insertion with the GBK character it puts in, and nothing here knows a
// terminal or a file. Which bytes make which key is editor_keys.h's concern,
// how the line looks on the row is editor_row.h's, and where the earlier
// lines come from is whoever offers them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "common/token.h"
#include "console/line_store.h"

// What a key does to the line. A word is a run of letters and digits: ASCII
// ones, and the GBK characters that are letters or digits (Chinese
// characters, kana, full-width letters and digits, Greek, Cyrillic), never
// punctuation such as （ ） ， or 。. A key with nothing to do rings the bell: a
// move by one character past either end, a removal, a swap, a yank, an Alt-y
// or an undo that finds nothing to work on, a move through the earlier lines
// with nowhere to go, a search that finds nothing, and a key the editor does
// not know or that has no search to end; a move to the start, the end or a
// word's edge where the cursor already is does not.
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
    ACTION_YANK_POP,             // right after a yank: put back the next older removal instead
    ACTION_UNDO,                 // undo the last change
    ACTION_TRANSPOSE,            // swap the characters around the cursor
    ACTION_CTRL_X,               // begins ^X ^U, undo; with any other key, the bell
    ACTION_ENTER,                // end the line
    ACTION_REDRAW,               // clear the screen, and show what was above the line and the line
    ACTION_PASTE_START,          // text from here on is a paste
    ACTION_PASTE_END,
    ACTION_PREVIOUS_LINE,        // show the earlier line before the one shown
    ACTION_NEXT_LINE,            // show the line after the one shown
    ACTION_OLDEST_LINE,          // show the oldest earlier line
    ACTION_TYPED_LINE,           // back to the line being typed
    ACTION_SEARCH_BACK,          // search back through the earlier lines, or on to an older one
    ACTION_CANCEL,               // end a search, the line as it was before it; else the bell
    ACTION_ESCAPE,               // a lone Esc: end a search, the line it found kept; else the bell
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

// What `shownAge` is while the line shown is the one being typed.
constexpr int32_t TYPED_LINE = -1;

// A line with its cursor as it was at some moment: before a change, for
// undo; the line being typed, while an earlier line is shown; the line a
// search began from.
struct LineCopy {
    char bytes[MAX_LINE];
    int32_t length;
    int32_t cursor;
    int32_t age;  // the line it was: an earlier line's age, or TYPED_LINE
    bool cut;
};

// One of the lines of earlier runs: GBK, whole characters of one or two
// bytes, no control byte.
struct EarlierLine {
    const char* bytes;
    int32_t length;
};

// Finds the earlier line `age` steps back from the newest (0) among `lines`,
// its bytes valid until the next call; false once there are not that many.
using FindEarlierLine = bool (*)(const void* lines, int32_t age, EarlierLine* line);

// A search back through the earlier lines, while it goes on.
struct Search {
    bool active;
    bool failed;          // no line from the one shown back holds the text
    char text[MAX_LINE];  // what is searched for: whole GBK characters
    int32_t textLength;
    LineCopy start;       // the line as it was when the search began
};

// What the previous key did, as far as the next one cares: insertions in a
// row are undone together, removals in a row are put back together, and a
// yank can give way to an older removal.
enum PreviousKey {
    PREVIOUS_OTHER,
    PREVIOUS_INSERT,
    PREVIOUS_KILL,
    PREVIOUS_YANK,
    PREVIOUS_RECALL,  // a move to another line: Up, Down, Alt-<, Alt->
    PREVIOUS_CTRL_X,  // ^X, waiting for the ^U of undo
};

// How many removals the kill ring keeps, as readline's does; the oldest
// makes room for a new one.
constexpr int32_t KILL_RING_SIZE = 10;

// One removal, or removals in a row gathered into one: whole GBK characters
// out of one line, so never longer than a line.
struct KilledText {
    char bytes[MAX_LINE];
    int32_t length;
};

// The removals ^Y and Alt-y put back, newest first.
struct KillRing {
    KilledText kills[KILL_RING_SIZE];  // a ring: the newest at `newest`
    int32_t count;
    int32_t newest;
};

// What the last yank put in, for an Alt-y right after it to replace.
struct Yanked {
    int32_t from;  // the bytes it put in the line
    int32_t to;
    int32_t age;   // which removal: 0 the newest, 1 the one before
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
    KillRing killRing;
    Yanked yanked;  // while the previous key was a yank
    PreviousKey previous;
    Paste paste;
    LineCopy undo[UNDO_DEPTH];  // a ring: the newest just before undoNext
    int32_t undoCount;
    int32_t undoNext;
    // What whoever shows the line has not shown yet (lineWasShown clears it).
    bool changed;         // the line or the cursor changed, or the line is to be shown again
    int32_t changedFrom;  // the first byte that may differ from what was shown; MAX_LINE if none
    bool refused;         // a character did not fit, or a key had nothing to do: the bell
    bool screenWanted;    // the screen is to be cleared and shown again from its top
    // The earlier lines it may recall, and which one it shows: lines that
    // would not fit the line are passed over.
    FindEarlierLine findEarlier;  // none: no earlier lines
    const void* earlierLines;
    int32_t shownAge;  // the earlier line being edited, or TYPED_LINE
    LineCopy typed;    // the line being typed, while an earlier one is shown
    Search search;
};

// A capacity larger than MAX_LINE, the longest line, is taken as MAX_LINE.
// The line starts with no earlier lines to recall.
void startEditedLine(EditedLine* edited, char* bytes, int32_t capacity);

// From now on the line may recall the earlier lines `find` finds in `lines`.
void offerEarlierLines(EditedLine* edited, FindEarlierLine find, const void* lines);

// Does what `action` does to the line; `character` is the GBK bytes of the
// one whole character an ACTION_INSERT puts in, and is not read otherwise.
EditResult editLine(EditedLine* edited, EditAction action, const char* character, size_t length);

// The line as it is now has been shown, and the refusal with it.
void lineWasShown(EditedLine* edited);

// How many bytes the character at `offset` of the line takes: the line holds
// only whole GBK characters of one or two bytes.
int32_t characterLengthAt(const LineStore* line, int32_t offset);

// For the model's own parts (editor_recall.cpp):

// Nothing to do: the bell, once the line is shown.
void refuse(EditedLine* edited);

// Keeps the line as it is now for undo, unless the previous key and `key`
// are of a run that is one change (insertions, moves through the earlier
// lines).
void rememberChange(EditedLine* edited, PreviousKey key);

// Keeps `copy` for undo, as the line was before a change.
void rememberCopy(EditedLine* edited, const LineCopy* copy);

// The line as it is now, with its cursor.
void copyLine(const EditedLine* edited, LineCopy* copy);

// Puts `bytes` in whole, in place of the line, and the cursor at `cursor`:
// whole GBK characters, no longer than the line can keep.
void putLine(EditedLine* edited, const char* bytes, int32_t length, int32_t cursor, bool cut);

// Where the character before `offset` of these GBK bytes starts, and how
// many bytes the one at `offset` takes, as in the line.
int32_t previousCharacterIn(const char* bytes, int32_t length, int32_t offset);
int32_t characterLengthIn(const char* bytes, int32_t length, int32_t offset);
