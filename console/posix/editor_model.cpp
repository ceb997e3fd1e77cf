#include "console/posix/editor_model.h"

#include <string.h>

#include "console/gbk_text.h"
#include "console/posix/editor_recall.h"

namespace {

int32_t previousCharacter(const LineStore* line, int32_t offset) {
    return previousCharacterIn(line->bytes, line->length, offset);
}

// The bytes at and after `offset` changed.
void changedFrom(EditedLine* edited, int32_t offset) {
    if (edited->changedFrom > offset) edited->changedFrom = offset;
    edited->changed = true;
}

// Where undo keeps its next copy; once the ring is full the oldest copy
// makes room.
LineCopy* newUndoStep(EditedLine* edited) {
    LineCopy* step = &edited->undo[edited->undoNext];
    edited->undoNext = (edited->undoNext + 1) % UNDO_DEPTH;
    if (edited->undoCount < UNDO_DEPTH) edited->undoCount++;
    return step;
}

// The copy was of a line no longer than this buffer holds, so it always
// fits. Undo brings back the earlier line it was too, so that Up and Down go
// on from there.
void undoLastChange(EditedLine* edited) {
    if (edited->undoCount == 0) {
        refuse(edited);
        return;
    }
    edited->undoNext = (edited->undoNext + UNDO_DEPTH - 1) % UNDO_DEPTH;
    edited->undoCount--;
    const LineCopy* step = &edited->undo[edited->undoNext];
    putLine(edited, step->bytes, step->length, step->cursor, false);
    edited->shownAge = step->age;
}

// Puts a whole GBK character in at the cursor; false, and the line marked
// cut, when it does not fit.
bool insertCharacter(EditedLine* edited, const char* character, size_t length) {
    LineStore* line = &edited->line;
    if (!fitsInLine(line, length)) {
        line->cut = true;
        refuse(edited);
        return false;
    }
    char* at = line->bytes + edited->cursor;
    memmove(at + length, at, static_cast<size_t>(line->length - edited->cursor));
    memcpy(at, character, length);
    changedFrom(edited, edited->cursor);
    line->length += static_cast<int32_t>(length);
    edited->cursor += static_cast<int32_t>(length);
    return true;
}

// A typed character is a change of its own unless it follows another one.
bool insertTyped(EditedLine* edited, const char* character, size_t length) {
    if (fitsInLine(&edited->line, length)) rememberChange(edited, PREVIOUS_INSERT);
    return insertCharacter(edited, character, length);
}

// Takes the bytes from..to out of the line. A removal of something clears
// the cut: the user now edits the line the row shows, and that is the line
// computed.
void takeOut(EditedLine* edited, int32_t from, int32_t to) {
    LineStore* line = &edited->line;
    memmove(line->bytes + from, line->bytes + to, static_cast<size_t>(line->length - to));
    // Every byte of the buffer is scanned, not only those before the zero
    // byte: what was removed must not stay behind it.
    memset(line->bytes + line->length - (to - from), 0, static_cast<size_t>(to - from));
    line->length -= to - from;
    line->cut = false;
    edited->cursor = from;
    changedFrom(edited, from);
}

// A removal of nothing rings the bell.
void removeBytes(EditedLine* edited, int32_t from, int32_t to) {
    if (from >= to) {
        refuse(edited);
        return;
    }
    rememberChange(edited, PREVIOUS_OTHER);
    takeOut(edited, from, to);
}

// A new removal, the newest of the ring; once the ring is full it takes the
// place of the oldest.
KilledText* startKill(KillRing* ring) {
    ring->newest = (ring->newest + 1) % KILL_RING_SIZE;
    if (ring->count < KILL_RING_SIZE) ring->count++;
    KilledText* kill = &ring->kills[ring->newest];
    kill->length = 0;
    return kill;
}

// The removal `age` steps older than the newest, of the ring's count.
const KilledText* killOfAge(const KillRing* ring, int32_t age) {
    return &ring->kills[(ring->newest + KILL_RING_SIZE - age) % KILL_RING_SIZE];
}

// Removes from..to into the kill ring; returns whether the removals run on
// from here. Removals in a row gather in the newest removal, each before or
// after the others as it lay in the line. A run begins with a removal of
// something, which starts a new removal of the ring, and all of it comes out
// of one line: together they always fit. A removal of nothing changes
// nothing, and begins no run: it rings the bell.
bool killBytes(EditedLine* edited, int32_t from, int32_t to, bool beforeTheOthers) {
    if (from >= to) {
        refuse(edited);
        return edited->previous == PREVIOUS_KILL;
    }
    KillRing* ring = &edited->killRing;
    KilledText* kill = edited->previous == PREVIOUS_KILL ? &ring->kills[ring->newest] : startKill(ring);
    int32_t length = to - from;
    int32_t room = MAX_LINE - 1 - kill->length;
    if (length > room) length = room;
    if (beforeTheOthers) {
        memmove(kill->bytes + length, kill->bytes, static_cast<size_t>(kill->length));
        memcpy(kill->bytes, edited->line.bytes + from, static_cast<size_t>(length));
    } else {
        memcpy(kill->bytes + kill->length, edited->line.bytes + from, static_cast<size_t>(length));
    }
    kill->length += length;
    removeBytes(edited, from, to);
    return true;
}

// The removals that Ctrl-Y puts back.
PreviousKey keyAfterKill(bool killing) { return killing ? PREVIOUS_KILL : PREVIOUS_OTHER; }

// The GBK characters of the removal `age`, as many as fit, at the cursor; the
// first that does not fit is refused and cuts the line, as typing it would.
// What went in is kept for an Alt-y after it.
void putBackKill(EditedLine* edited, int32_t age) {
    const KilledText* kill = killOfAge(&edited->killRing, age);
    edited->yanked = Yanked{edited->cursor, edited->cursor, age};
    for (int32_t offset = 0; offset < kill->length;) {
        int32_t length = characterLengthIn(kill->bytes, kill->length, offset);
        if (!insertCharacter(edited, kill->bytes + offset, static_cast<size_t>(length))) break;
        offset += length;
    }
    edited->yanked.to = edited->cursor;
}

// Puts back the newest removal, in one change. A yank that puts in nothing,
// with nothing removed yet or no room for the removal's first character, is
// no change to undo and nothing for an Alt-y to replace: the bell alone.
PreviousKey yank(EditedLine* edited) {
    if (edited->killRing.count == 0) {
        refuse(edited);
        return PREVIOUS_OTHER;
    }
    const KilledText* kill = killOfAge(&edited->killRing, 0);
    bool firstFits = fitsInLine(&edited->line,
                                static_cast<size_t>(characterLengthIn(kill->bytes, kill->length, 0)));
    if (firstFits) rememberChange(edited, PREVIOUS_OTHER);
    putBackKill(edited, 0);
    return firstFits ? PREVIOUS_YANK : PREVIOUS_OTHER;
}

// Right after a yank, what it put in gives way to the next older removal,
// round the ring, in a change of its own; at any other time there is
// nothing to replace.
PreviousKey yankPop(EditedLine* edited) {
    if (edited->previous != PREVIOUS_YANK) {
        refuse(edited);
        return PREVIOUS_OTHER;
    }
    rememberChange(edited, PREVIOUS_OTHER);
    takeOut(edited, edited->yanked.from, edited->yanked.to);
    putBackKill(edited, (edited->yanked.age + 1) % edited->killRing.count);
    return PREVIOUS_YANK;
}

void moveCursor(EditedLine* edited, int32_t offset) {
    if (offset == edited->cursor) return;
    edited->cursor = offset;
    edited->changed = true;
}

// A move by one character past either end rings the bell; a move to the
// start, the end or a word's edge where the cursor already is has arrived.
void moveByCharacter(EditedLine* edited, int32_t offset) {
    if (offset == edited->cursor) refuse(edited);
    moveCursor(edited, offset);
}

int32_t nextCharacterAfter(const EditedLine* edited, int32_t offset) {
    const LineStore* line = &edited->line;
    return offset < line->length ? offset + characterLengthAt(line, offset) : offset;
}

int32_t nextCharacter(const EditedLine* edited) { return nextCharacterAfter(edited, edited->cursor); }

// Swaps the character before the cursor with the one under it and moves past
// both; at the end of the line, swaps the last two.
void transposeCharacters(EditedLine* edited) {
    LineStore* line = &edited->line;
    int32_t right = edited->cursor < line->length ? edited->cursor
                                                  : previousCharacter(line, line->length);
    if (edited->cursor == 0 || right == 0) {
        refuse(edited);
        return;
    }
    rememberChange(edited, PREVIOUS_OTHER);
    int32_t left = previousCharacter(line, right);
    int32_t end = nextCharacterAfter(edited, right);
    int32_t leftLength = right - left;
    int32_t rightLength = end - right;
    char bytes[4];  // two characters of at most two bytes
    memcpy(bytes, line->bytes + right, static_cast<size_t>(rightLength));
    memcpy(bytes + rightLength, line->bytes + left, static_cast<size_t>(leftLength));
    memcpy(line->bytes + left, bytes, static_cast<size_t>(end - left));
    edited->cursor = end;
    changedFrom(edited, left);
}

bool isSpaceBefore(const EditedLine* edited, int32_t offset) {
    int32_t previous = previousCharacter(&edited->line, offset);
    return edited->line.bytes[previous] == ' ' && characterLengthAt(&edited->line, previous) == 1;
}

// Back over the spaces before the cursor, then back to the next space.
int32_t wordStart(const EditedLine* edited) {
    int32_t offset = edited->cursor;
    while (offset > 0 && isSpaceBefore(edited, offset)) offset = previousCharacter(&edited->line, offset);
    while (offset > 0 && !isSpaceBefore(edited, offset)) offset = previousCharacter(&edited->line, offset);
    return offset;
}

// The GBK characters of two bytes that are letters or digits, by their lead
// and trail bytes: those the C library counts so (iswalnum), as readline in a
// GBK locale does, and no punctuation, symbol or box drawing. A range may
// span positions GBK leaves empty: no such bytes ever reach the line.
struct GbkBlock {
    unsigned char leadFrom, leadTo, trailFrom, trailTo;
};

constexpr GbkBlock GBK_LETTERS[] = {
    {0x81, 0xa0, 0x40, 0xfe},  // Chinese characters of GBK's third level
    {0xaa, 0xfe, 0x40, 0xa0},  // ... of its fourth level
    {0xb0, 0xf7, 0xa1, 0xfe},  // ... of GB2312
    {0xa1, 0xa1, 0xa5, 0xa6},  // modifier letters of pinyin: ˉ ˇ
    {0xa1, 0xa1, 0xa9, 0xa9},  // the iteration mark 々
    {0xa2, 0xa2, 0xa1, 0xaa},  // small Roman numerals ⅰ-ⅹ
    {0xa2, 0xa2, 0xf1, 0xfc},  // Roman numerals Ⅰ-Ⅻ
    {0xa3, 0xa3, 0xb0, 0xb9},  // full-width digits ０-９
    {0xa3, 0xa3, 0xc1, 0xda},  // full-width capitals Ａ-Ｚ
    {0xa3, 0xa3, 0xe1, 0xfa},  // full-width small letters ａ-ｚ
    {0xa4, 0xa4, 0xa1, 0xf3},  // hiragana
    {0xa5, 0xa5, 0xa1, 0xf6},  // katakana
    {0xa6, 0xa6, 0xa1, 0xd8},  // Greek
    {0xa7, 0xa7, 0xa1, 0xf1},  // Cyrillic
    {0xa8, 0xa8, 0x40, 0x41},  // modifier letters of pinyin: ˊ ˋ
    {0xa8, 0xa8, 0xa1, 0xe9},  // pinyin's Latin letters, and bopomofo
    {0xa9, 0xa9, 0x40, 0x48},  // Hangzhou numerals 〡-〩
    {0xa9, 0xa9, 0x60, 0x60},  // the prolonged sound mark ー
    {0xa9, 0xa9, 0x63, 0x67},  // kana iteration marks, and 〆
    {0xa9, 0xa9, 0x96, 0x96},  // the ideographic zero 〇
};

bool isGbkLetter(unsigned char lead, unsigned char trail) {
    for (const GbkBlock& block : GBK_LETTERS) {
        bool inBlock = inRange(lead, block.leadFrom, block.leadTo) &&
                       inRange(trail, block.trailFrom, block.trailTo);
        if (inBlock) return true;
    }
    return false;
}

// A word is a run of ASCII letters and digits and of the GBK characters above.
bool isWordCharacterAt(const EditedLine* edited, int32_t offset) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(edited->line.bytes + offset);
    if (characterLengthAt(&edited->line, offset) == 2) return isGbkLetter(bytes[0], bytes[1]);
    return inRange(bytes[0], '0', '9') || inRange(bytes[0], 'a', 'z') || inRange(bytes[0], 'A', 'Z');
}

// Forward over what is no word, then to the end of the word.
int32_t nextWordEnd(const EditedLine* edited) {
    int32_t offset = edited->cursor;
    int32_t length = edited->line.length;
    while (offset < length && !isWordCharacterAt(edited, offset)) offset = nextCharacterAfter(edited, offset);
    while (offset < length && isWordCharacterAt(edited, offset)) offset = nextCharacterAfter(edited, offset);
    return offset;
}

// Back over what is no word, then to the start of the word.
int32_t previousWordStart(const EditedLine* edited) {
    const LineStore* line = &edited->line;
    int32_t offset = edited->cursor;
    while (offset > 0 && !isWordCharacterAt(edited, previousCharacter(line, offset))) {
        offset = previousCharacter(line, offset);
    }
    while (offset > 0 && isWordCharacterAt(edited, previousCharacter(line, offset))) {
        offset = previousCharacter(line, offset);
    }
    return offset;
}

// Inside a bracketed paste the text goes in and nothing else acts: a newline
// ends the line, and what the paste holds after it is dropped, so that none of
// it can end the wait for R.
EditResult pasteAction(EditedLine* edited, EditAction action, const char* character, size_t length) {
    if (action == ACTION_PASTE_END) {
        bool lineDone = edited->paste == PASTE_DROPPING;
        edited->paste = PASTE_NONE;
        edited->previous = PREVIOUS_OTHER;  // what is typed next is a change of its own
        return lineDone ? EDIT_LINE_DONE : EDIT_GOES_ON;
    }
    if (edited->paste == PASTE_DROPPING) return EDIT_GOES_ON;
    if (action == ACTION_ENTER) {
        edited->paste = PASTE_DROPPING;
    } else if (action == ACTION_INSERT && insertTyped(edited, character, length)) {
        edited->previous = PREVIOUS_INSERT;
    }
    return EDIT_GOES_ON;
}

// What an action does to the line; *keyWas says how the next key should see it.
EditResult applyAction(EditedLine* edited, EditAction action, const char* character, size_t length,
                       PreviousKey* keyWas) {
    LineStore* line = &edited->line;
    switch (action) {
        case ACTION_INSERT:
            if (insertTyped(edited, character, length)) *keyWas = PREVIOUS_INSERT;
            break;
        case ACTION_LEFT:
            moveByCharacter(edited, previousCharacter(line, edited->cursor));
            break;
        case ACTION_RIGHT:
            moveByCharacter(edited, nextCharacter(edited));
            break;
        case ACTION_WORD_LEFT:
            moveCursor(edited, previousWordStart(edited));
            break;
        case ACTION_WORD_RIGHT:
            moveCursor(edited, nextWordEnd(edited));
            break;
        case ACTION_HOME:
            moveCursor(edited, 0);
            break;
        case ACTION_END:
            moveCursor(edited, line->length);
            break;
        case ACTION_BACKSPACE:
            removeBytes(edited, previousCharacter(line, edited->cursor), edited->cursor);
            break;
        case ACTION_DELETE_OR_END_INPUT:
            if (line->length == 0) return EDIT_INPUT_ENDED;
            removeBytes(edited, edited->cursor, nextCharacter(edited));
            break;
        case ACTION_DELETE:
            removeBytes(edited, edited->cursor, nextCharacter(edited));
            break;
        case ACTION_REMOVE_BEFORE:
            *keyWas = keyAfterKill(killBytes(edited, 0, edited->cursor, true));
            break;
        case ACTION_REMOVE_AFTER:
            *keyWas = keyAfterKill(killBytes(edited, edited->cursor, line->length, false));
            break;
        case ACTION_REMOVE_WORD:
            *keyWas = keyAfterKill(killBytes(edited, wordStart(edited), edited->cursor, true));
            break;
        case ACTION_REMOVE_WORD_BEFORE:
            *keyWas = keyAfterKill(killBytes(edited, previousWordStart(edited), edited->cursor, true));
            break;
        case ACTION_REMOVE_WORD_AFTER:
            *keyWas = keyAfterKill(killBytes(edited, edited->cursor, nextWordEnd(edited), false));
            break;
        case ACTION_YANK:
            *keyWas = yank(edited);
            break;
        case ACTION_YANK_POP:
            *keyWas = yankPop(edited);
            break;
        case ACTION_UNDO:
            undoLastChange(edited);
            break;
        case ACTION_TRANSPOSE:
            transposeCharacters(edited);
            break;
        case ACTION_CTRL_X:
            *keyWas = PREVIOUS_CTRL_X;
            break;
        case ACTION_ENTER:
            return EDIT_LINE_DONE;
        case ACTION_REDRAW:
            edited->screenWanted = true;
            edited->changed = true;
            break;
        case ACTION_PASTE_START:
            edited->paste = PASTE_INSERTING;
            break;
        case ACTION_PREVIOUS_LINE:
        case ACTION_NEXT_LINE:
        case ACTION_OLDEST_LINE:
        case ACTION_TYPED_LINE:
            // A move with nowhere to go leaves a run of moves going on.
            if (recallLine(edited, action) || edited->previous == PREVIOUS_RECALL) {
                *keyWas = PREVIOUS_RECALL;
            }
            break;
        case ACTION_SEARCH_BACK:
            startSearch(edited);
            break;
        case ACTION_PASTE_END:  // the terminal's, with no paste to end
            break;
        case ACTION_CANCEL:  // with no search to end
        case ACTION_ESCAPE:
        case ACTION_IGNORED:
            refuse(edited);
            break;
    }
    return EDIT_GOES_ON;
}

}  // namespace

int32_t characterLengthAt(const LineStore* line, int32_t offset) {
    return characterLengthIn(line->bytes, line->length, offset);
}

void startEditedLine(EditedLine* edited, char* bytes, int32_t capacity) {
    if (capacity > MAX_LINE) capacity = MAX_LINE;
    memset(bytes, 0, static_cast<size_t>(capacity));
    edited->line = startLine(bytes, capacity);
    edited->cursor = 0;
    edited->killRing.count = 0;
    edited->killRing.newest = 0;
    edited->previous = PREVIOUS_OTHER;
    edited->paste = PASTE_NONE;
    edited->undoCount = 0;
    edited->undoNext = 0;
    lineWasShown(edited);
    edited->findEarlier = nullptr;
    edited->earlierLines = nullptr;
    edited->shownAge = TYPED_LINE;
    edited->search.active = false;
    edited->search.failed = false;
    edited->search.textLength = 0;
}

void offerEarlierLines(EditedLine* edited, FindEarlierLine find, const void* lines) {
    edited->findEarlier = find;
    edited->earlierLines = lines;
}

EditResult editLine(EditedLine* edited, EditAction action, const char* character, size_t length) {
    if (edited->paste != PASTE_NONE) return pasteAction(edited, action, character, length);
    if (edited->search.active && searchKey(edited, action, character, length)) {
        edited->previous = PREVIOUS_OTHER;
        return EDIT_GOES_ON;
    }
    PreviousKey keyWas = PREVIOUS_OTHER;
    EditResult result = EDIT_GOES_ON;
    if (edited->previous == PREVIOUS_CTRL_X) {
        // ^X begins two-key commands, of which the editor knows ^X ^U alone.
        if (action == ACTION_REMOVE_BEFORE) {
            undoLastChange(edited);
        } else {
            refuse(edited);
        }
    } else {
        result = applyAction(edited, action, character, length, &keyWas);
    }
    edited->previous = keyWas;
    return result;
}

void lineWasShown(EditedLine* edited) {
    edited->changed = false;
    edited->changedFrom = MAX_LINE;
    edited->refused = false;
    edited->screenWanted = false;
}

// The line stays as it is shown.
void refuse(EditedLine* edited) { edited->refused = true; }

void rememberCopy(EditedLine* edited, const LineCopy* copy) { *newUndoStep(edited) = *copy; }

void rememberChange(EditedLine* edited, PreviousKey key) {
    bool runGoesOn = (key == PREVIOUS_INSERT || key == PREVIOUS_RECALL) && edited->previous == key;
    if (!runGoesOn) copyLine(edited, newUndoStep(edited));
}

void copyLine(const EditedLine* edited, LineCopy* copy) {
    memcpy(copy->bytes, edited->line.bytes, static_cast<size_t>(edited->line.length));
    copy->length = edited->line.length;
    copy->cursor = edited->cursor;
    copy->age = edited->shownAge;
    copy->cut = edited->line.cut;
}

// Every byte after the line is zero, as everywhere.
void putLine(EditedLine* edited, const char* bytes, int32_t length, int32_t cursor, bool cut) {
    LineStore* line = &edited->line;
    memset(line->bytes, 0, static_cast<size_t>(line->length));
    memcpy(line->bytes, bytes, static_cast<size_t>(length));
    line->length = length;
    line->cut = cut;
    edited->cursor = cursor;
    changedFrom(edited, 0);
}

// A trail byte can look like a lead byte or like ASCII, so characters are
// found by walking from the start.
int32_t previousCharacterIn(const char* bytes, int32_t length, int32_t offset) {
    int32_t start = 0;
    for (int32_t next = 0; next < offset; next += characterLengthIn(bytes, length, next)) start = next;
    return start;
}

// The line, the kill ring and the earlier lines hold only GBK as the editor
// stores it: one byte, or a lead byte from 0x81 and a trail byte.
int32_t characterLengthIn(const char* bytes, int32_t length, int32_t offset) {
    unsigned char lead = static_cast<unsigned char>(bytes[offset]);
    return isGbkLead(lead) && offset + 1 < length ? 2 : 1;
}
