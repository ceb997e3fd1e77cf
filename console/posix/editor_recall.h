// Internal to the POSIX console layer.
// The line editor's recall of earlier lines, a part of its model
// (editor_model.h), GBK in and out like the rest of it: Up and Down step
// through the earlier lines, newest first, Alt-< and Alt-> go to the oldest
// and back to the line being typed, and Ctrl-R searches back through them for
// a text, as readline's incremental search does.
//
// The line being typed is kept as it was, its cursor too, while the user looks
// back. An earlier line is edited like a typed one, and the earlier lines
// themselves never change: an edit stays on the line shown until another is
// shown, and undo brings it back. A move is a change to undo, and so are
// moves in a row together, and the line a search takes.
#pragma once

#include <stddef.h>

#include "console/posix/editor_model.h"

// Shows the line that an ACTION_PREVIOUS_LINE, ACTION_NEXT_LINE,
// ACTION_OLDEST_LINE or ACTION_TYPED_LINE goes to: an earlier line with the
// cursor at its end, or the line being typed as it was. Returns false, with
// the bell, when there is no such line but the one shown.
bool recallLine(EditedLine* edited, EditAction action);

// Begins a search back from the line shown, with no text yet.
//
// While it goes on, the row shows the text with the line found, the cursor
// where the text begins in it. A character adds to the text and Backspace
// takes its last character away; either finds the text from the line shown
// back. Ctrl-R finds the next older line that holds the text and is not the
// line shown over again. Where no line holds it, the search has failed: the
// bell, and the line found last stays. The text is found only where a
// character begins: a trail byte that looks like ASCII is never matched.
void startSearch(EditedLine* edited);

// During a search: a character, Backspace and Ctrl-R act on the search as
// above, Ctrl-G ends it with the line as it was before it, and a lone Esc
// ends it with the line found, to edit; these return true. Any other key that
// edits or ends the line first ends the search, the line found made the line
// edited (one change to undo); a key that does nothing to the line leaves the
// search going on. Both return false, for the key to act as it does outside a
// search.
bool searchKey(EditedLine* edited, EditAction action, const char* character, size_t length);

// Whether the text searched for has room for a character of `length` bytes:
// it never grows past what a line can hold.
bool searchHasRoomFor(const EditedLine* edited, size_t length);
