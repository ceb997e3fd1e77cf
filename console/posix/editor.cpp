#include "console/posix/editor.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "console/gbk_text.h"
#include "console/posix/keys.h"

namespace {

constexpr uint32_t CJK_IDEOGRAPH = 0x4e00;  // 一, two columns wherever widths are known
constexpr size_t UTF32_WIDTH = 4;
constexpr size_t MOST_BYTES_PER_CHARACTER = 16;

// What a key does to the line.
enum Action {
    ACTION_IGNORED,
    ACTION_INSERT,
    ACTION_LEFT,
    ACTION_RIGHT,
    ACTION_WORD_LEFT,
    ACTION_WORD_RIGHT,
    ACTION_HOME,
    ACTION_END,
    ACTION_BACKSPACE,
    ACTION_DELETE,
    ACTION_DELETE_OR_END_INPUT,
    ACTION_REMOVE_BEFORE,
    ACTION_REMOVE_AFTER,
    ACTION_REMOVE_WORD,
    ACTION_REMOVE_WORD_BEFORE,
    ACTION_REMOVE_WORD_AFTER,
    ACTION_YANK,
    ACTION_UNDO,
    ACTION_TRANSPOSE,
    ACTION_CTRL_X,
    ACTION_ENTER,
    ACTION_REDRAW,
    ACTION_PASTE_START,
    ACTION_PASTE_END,
};

unsigned char control(char letter) { return static_cast<unsigned char>(letter - '@'); }

Action controlAction(unsigned char byte) {
    if (byte == '\r' || byte == '\n') return ACTION_ENTER;
    if (byte == DEL || byte == control('H')) return ACTION_BACKSPACE;
    if (byte == control('A')) return ACTION_HOME;
    if (byte == control('E')) return ACTION_END;
    if (byte == control('B')) return ACTION_LEFT;
    if (byte == control('F')) return ACTION_RIGHT;
    if (byte == control('U')) return ACTION_REMOVE_BEFORE;
    if (byte == control('K')) return ACTION_REMOVE_AFTER;
    if (byte == control('W')) return ACTION_REMOVE_WORD;
    if (byte == control('Y')) return ACTION_YANK;
    if (byte == control('_')) return ACTION_UNDO;
    if (byte == control('T')) return ACTION_TRANSPOSE;
    if (byte == control('X')) return ACTION_CTRL_X;
    if (byte == control('D')) return ACTION_DELETE_OR_END_INPUT;
    if (byte == control('L')) return ACTION_REDRAW;
    return ACTION_IGNORED;
}

// Left and Right move by words instead of characters.
Action byWords(Action action) {
    if (action == ACTION_LEFT) return ACTION_WORD_LEFT;
    if (action == ACTION_RIGHT) return ACTION_WORD_RIGHT;
    return action;
}

// The final byte of an arrow, Home or End in either of their forms.
Action cursorKeyAction(unsigned char final) {
    switch (final) {
        case 'D':
            return ACTION_LEFT;
        case 'C':
            return ACTION_RIGHT;
        case 'H':
            return ACTION_HOME;
        case 'F':
            return ACTION_END;
        default:
            return ACTION_IGNORED;
    }
}

// The number of ESC [ n ~, the editing keys of the VT220 keypad, and the
// brackets a terminal puts around a paste.
Action keypadAction(int32_t number) {
    switch (number) {
        case 1:
        case 7:
            return ACTION_HOME;
        case 4:
        case 8:
            return ACTION_END;
        case 3:
            return ACTION_DELETE;
        case 200:
            return ACTION_PASTE_START;
        case 201:
            return ACTION_PASTE_END;
        default:
            return ACTION_IGNORED;  // Insert, PgUp, PgDn, F5-F12
    }
}

// A key's modifier parameter is 1 plus a sum of 1 for Shift, 2 for Alt and 4
// for Ctrl; Left and Right with Ctrl or Alt move by words, as in readline.
constexpr int32_t MODIFIER_ALT = 2;
constexpr int32_t MODIFIER_CTRL = 4;

bool movesByWords(int32_t modifier) {
    return modifier > 1 && ((modifier - 1) & (MODIFIER_ALT | MODIFIER_CTRL)) != 0;
}

// ESC [ parameters final, parameters being digits and ';'. The second
// parameter is the modifier, as in ESC [ 1 ; 5 D for Ctrl-Left.
Action controlSequenceAction(const unsigned char* bytes, int32_t length) {
    int32_t numbers[2] = {0, 0};
    int32_t given = 0;  // how many numbers were started
    int32_t index = 0;
    for (int32_t i = 2; i < length - 1; i++) {
        if (bytes[i] == ';') {
            if (index == 1) return ACTION_IGNORED;  // more parameters than any key here has
            index = 1;
        } else if (inRange(bytes[i], '0', '9')) {
            if (numbers[index] < 1000) numbers[index] = numbers[index] * 10 + (bytes[i] - '0');
            if (given <= index) given = index + 1;
        } else {
            return ACTION_IGNORED;
        }
    }
    unsigned char final = bytes[length - 1];
    if (final == '~') return keypadAction(numbers[0]);
    if (given > 0 && numbers[0] != 1) return ACTION_IGNORED;
    Action action = cursorKeyAction(final);
    return movesByWords(numbers[1]) ? byWords(action) : action;
}

// Alt with a character: readline's meta keys, in either case.
Action altAction(unsigned char byte) {
    if (byte == DEL || byte == control('H')) return ACTION_REMOVE_WORD_BEFORE;
    switch (byte) {
        case 'b':
        case 'B':
            return ACTION_WORD_LEFT;
        case 'f':
        case 'F':
            return ACTION_WORD_RIGHT;
        case 'd':
        case 'D':
            return ACTION_REMOVE_WORD_AFTER;
        default:
            return ACTION_IGNORED;
    }
}

Action escapeAction(const unsigned char* bytes, int32_t length) {
    if (length == 1) return ACTION_IGNORED;  // a lone Esc
    if (length == 2) return altAction(bytes[1]);
    if (bytes[1] == '[') return controlSequenceAction(bytes, length);
    if (bytes[1] == 'O' && length == 3) return cursorKeyAction(bytes[2]);
    // Alt with an arrow, sent as ESC before the arrow's own sequence.
    if (bytes[1] == ESC && length > 3 && bytes[2] == '[') {
        Action action = controlSequenceAction(bytes + 1, length - 1);
        return action == ACTION_LEFT || action == ACTION_RIGHT ? byWords(action) : ACTION_IGNORED;
    }
    return ACTION_IGNORED;  // function keys, Alt with a key, the Linux console's F1-F5
}

Action keyAction(const unsigned char* key, int32_t length) {
    if (key[0] == ESC) return escapeAction(key, length);
    if (length == 1 && (key[0] < 0x20 || key[0] == DEL)) return controlAction(key[0]);
    return ACTION_INSERT;
}

// iconv on one character; false unless all of it converts.
bool convertOne(iconv_t converter, const char* in, size_t inLength, char* out, size_t* outLength) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* inPointer = const_cast<char*>(in);
    size_t inLeft = inLength;
    char* outPointer = out;
    size_t outLeft = *outLength;
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1) ||
        inLeft != 0) {
        return false;
    }
    *outLength -= outLeft;
    return true;
}

bool decodeCharacter(iconv_t decoder, const char* bytes, size_t length, uint32_t* codePoint) {
    unsigned char utf32[UTF32_WIDTH];
    size_t outLength = sizeof utf32;
    if (!convertOne(decoder, bytes, length, reinterpret_cast<char*>(utf32), &outLength) ||
        outLength != UTF32_WIDTH) {
        return false;
    }
    *codePoint = utf32[0] | utf32[1] << 8 | utf32[2] << 16 | static_cast<uint32_t>(utf32[3]) << 24;
    return true;
}

bool encodeCharacter(iconv_t encoder, uint32_t codePoint, char* out, size_t* outLength) {
    char utf32[UTF32_WIDTH] = {
        static_cast<char>(codePoint & 0xff), static_cast<char>(codePoint >> 8 & 0xff),
        static_cast<char>(codePoint >> 16 & 0xff), static_cast<char>(codePoint >> 24)};
    return convertOne(encoder, utf32, sizeof utf32, out, outLength) && *outLength > 0;
}

// Columns a character takes, or -1 for one this locale cannot print.
int columnsOf(const EditorCharsets* charsets, uint32_t codePoint) {
    locale_t previous = charsets->widths != nullptr ? uselocale(charsets->widths) : nullptr;
    int width = wcwidth(static_cast<wchar_t>(codePoint));
    if (previous != nullptr) uselocale(previous);
    return width;
}

bool isControlCharacter(uint32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f);
}

// The line and the kill buffer hold only what iconv wrote as GBK: one byte,
// or a lead byte from 0x81 and a trail byte.
int32_t characterLengthIn(const char* bytes, int32_t length, int32_t offset) {
    unsigned char lead = static_cast<unsigned char>(bytes[offset]);
    return isGbkLead(lead) && offset + 1 < length ? 2 : 1;
}

int32_t characterLengthAt(const LineStore* line, int32_t offset) {
    return characterLengthIn(line->bytes, line->length, offset);
}

// A trail byte can look like a lead byte or like ASCII, so characters are
// found by walking from the start.
int32_t previousCharacter(const LineStore* line, int32_t offset) {
    int32_t start = 0;
    for (int32_t next = 0; next < offset; next += characterLengthAt(line, next)) start = next;
    return start;
}

// One character of the line as the terminal shows it.
struct Glyph {
    char bytes[MOST_BYTES_PER_CHARACTER];
    size_t length;
    int32_t width;
};

// One GBK character as the terminal shows it; one the terminal's set lacks
// is shown as '?', one column wide.
Glyph glyphOf(const EditorCharsets* charsets, const char* character, size_t length) {
    Glyph glyph;
    unsigned char byte = static_cast<unsigned char>(character[0]);
    // Printable ASCII is itself, one column, in UTF-8 and in GBK: most lines
    // are drawn without iconv.
    if (byte >= 0x20 && byte < DEL && charsets->terminal != CHARSET_OTHER) {
        glyph.bytes[0] = static_cast<char>(byte);
        glyph.length = 1;
        glyph.width = 1;
        return glyph;
    }
    glyph.length = sizeof glyph.bytes;
    uint32_t codePoint = 0;
    int width = -1;
    if (decodeCharacter(charsets->toTerminal.decoder, character, length, &codePoint) &&
        encodeCharacter(charsets->toTerminal.encoder, codePoint, glyph.bytes, &glyph.length)) {
        width = columnsOf(charsets, codePoint);
    }
    if (width < 0) {
        glyph.bytes[0] = '?';
        glyph.length = 1;
        width = 1;
    }
    glyph.width = width;
    return glyph;
}

Glyph glyphAt(const LineEditor* editor, int32_t offset) {
    return glyphOf(editor->charsets, editor->line.bytes + offset,
                   static_cast<size_t>(characterLengthAt(&editor->line, offset)));
}

int32_t widthBetween(const LineEditor* editor, int32_t from, int32_t to) {
    int32_t width = 0;
    for (int32_t offset = from; offset < to; offset += characterLengthAt(&editor->line, offset)) {
        width += editor->widths[offset];
    }
    return width;
}

// Text fills at most all columns but the last, which the cursor needs at the
// end of the line.
int32_t textColumns(const LineEditor* editor) {
    return editor->columns > 2 ? editor->columns - 1 : 1;
}

// The first character from which `column` is reached.
int32_t characterAtColumn(const LineEditor* editor, int32_t column) {
    int32_t offset = 0;
    for (int32_t width = 0; offset < editor->line.length && width < column;
         offset += characterLengthAt(&editor->line, offset)) {
        width += editor->widths[offset];
    }
    return offset;
}

// Scrolls the row sideways just far enough for the cursor to be seen, and
// back to the start whenever the whole line fits.
void keepCursorShown(LineEditor* editor) {
    int32_t room = textColumns(editor);
    int32_t cursorColumn = widthBetween(editor, 0, editor->cursor);
    if (cursorColumn + widthBetween(editor, editor->cursor, editor->line.length) <= room) {
        editor->firstShown = 0;
    } else if (editor->cursor < editor->firstShown) {
        editor->firstShown = editor->cursor;
    } else if (cursorColumn - widthBetween(editor, 0, editor->firstShown) > room) {
        editor->firstShown = characterAtColumn(editor, cursorColumn - room);
    }
}

// The bytes at and after `offset` changed: the first character shown must
// still start a character.
void changedFrom(LineEditor* editor, int32_t offset) {
    if (editor->firstShown > offset) editor->firstShown = offset;
    editor->drawDue = true;
}

void ringBell(LineEditor* editor) {
    editor->bellDue = true;
    editor->drawDue = true;
}

// Keeps the line as it is now, for undo; once the ring is full the oldest
// copy makes room.
void rememberForUndo(LineEditor* editor) {
    UndoStep* step = &editor->undo[editor->undoNext];
    size_t length = static_cast<size_t>(editor->line.length);
    memcpy(step->bytes, editor->line.bytes, length);
    memcpy(step->widths, editor->widths, length);
    step->length = editor->line.length;
    step->cursor = editor->cursor;
    editor->undoNext = (editor->undoNext + 1) % UNDO_DEPTH;
    if (editor->undoCount < UNDO_DEPTH) editor->undoCount++;
}

// Every key but an insertion right after another one is a change of its own.
void rememberChange(LineEditor* editor, PreviousKey key) {
    if (key != PREVIOUS_INSERT || editor->previous != PREVIOUS_INSERT) rememberForUndo(editor);
}

// The copy was of a line no longer than this buffer holds, so it always fits.
void undoLastChange(LineEditor* editor) {
    if (editor->undoCount == 0) {
        ringBell(editor);
        return;
    }
    editor->undoNext = (editor->undoNext + UNDO_DEPTH - 1) % UNDO_DEPTH;
    editor->undoCount--;
    const UndoStep* step = &editor->undo[editor->undoNext];
    LineStore* line = &editor->line;
    memset(line->bytes, 0, static_cast<size_t>(line->length));
    memcpy(line->bytes, step->bytes, static_cast<size_t>(step->length));
    memcpy(editor->widths, step->widths, static_cast<size_t>(step->length));
    line->length = step->length;
    line->cut = false;
    editor->cursor = step->cursor;
    changedFrom(editor, 0);
}

// Puts a whole GBK character in at the cursor; false, and the line marked
// cut, when it does not fit.
bool insertCharacter(LineEditor* editor, const char* character, size_t length) {
    LineStore* line = &editor->line;
    if (!fitsInLine(line, length)) {
        line->cut = true;
        ringBell(editor);
        return false;
    }
    char* at = line->bytes + editor->cursor;
    size_t after = static_cast<size_t>(line->length - editor->cursor);
    memmove(at + length, at, after);
    memcpy(at, character, length);
    unsigned char* widthAt = editor->widths + editor->cursor;
    memmove(widthAt + length, widthAt, after);
    widthAt[0] = static_cast<unsigned char>(glyphOf(editor->charsets, character, length).width);
    changedFrom(editor, editor->cursor);
    line->length += static_cast<int32_t>(length);
    editor->cursor += static_cast<int32_t>(length);
    return true;
}

// A printable character of the terminal's set goes in as its GBK bytes, or
// as '?' where GBK has none; bytes that are no character go nowhere.
bool insertKey(LineEditor* editor, const unsigned char* key, int32_t length) {
    const EditorCharsets* charsets = editor->charsets;
    uint32_t codePoint = 0;
    if (!decodeCharacter(charsets->fromTerminal.decoder, reinterpret_cast<const char*>(key),
                         static_cast<size_t>(length), &codePoint) ||
        isControlCharacter(codePoint)) {
        return false;
    }
    char character[MOST_BYTES_PER_CHARACTER];
    size_t characterLength = sizeof character;
    if (!encodeCharacter(charsets->fromTerminal.encoder, codePoint, character, &characterLength)) {
        character[0] = '?';
        characterLength = 1;
    }
    if (fitsInLine(&editor->line, characterLength)) rememberChange(editor, PREVIOUS_INSERT);
    return insertCharacter(editor, character, characterLength);
}

// A removal of something clears the cut: the user now edits the line the row
// shows, and that is the line computed.
void removeBytes(LineEditor* editor, int32_t from, int32_t to) {
    if (from >= to) return;
    rememberChange(editor, PREVIOUS_OTHER);
    LineStore* line = &editor->line;
    memmove(line->bytes + from, line->bytes + to, static_cast<size_t>(line->length - to));
    memmove(editor->widths + from, editor->widths + to, static_cast<size_t>(line->length - to));
    // Every byte of the buffer is scanned, not only those before the zero
    // byte: what was removed must not stay behind it.
    memset(line->bytes + line->length - (to - from), 0, static_cast<size_t>(to - from));
    line->length -= to - from;
    line->cut = false;
    editor->cursor = from;
    changedFrom(editor, from);
}

// Removes from..to into the kill buffer; returns whether the removals run on
// from here. Removals in a row gather there, each before or after the others
// as it lay in the line. A run begins with a removal of something, which
// empties the buffer first, and all of it comes out of one line: together
// they always fit. A removal of nothing changes nothing, and begins no run.
bool killBytes(LineEditor* editor, int32_t from, int32_t to, bool beforeTheOthers) {
    if (from >= to) return editor->previous == PREVIOUS_KILL;
    int32_t length = to - from;
    if (editor->previous != PREVIOUS_KILL) editor->killedLength = 0;
    int32_t room = MAX_LINE - 1 - editor->killedLength;
    if (length > room) length = room;
    char* killed = editor->killed;
    if (beforeTheOthers) {
        memmove(killed + length, killed, static_cast<size_t>(editor->killedLength));
        memcpy(killed, editor->line.bytes + from, static_cast<size_t>(length));
    } else {
        memcpy(killed + editor->killedLength, editor->line.bytes + from, static_cast<size_t>(length));
    }
    editor->killedLength += length;
    removeBytes(editor, from, to);
    return true;
}

// The removals that Ctrl-Y puts back.
PreviousKey keyAfterKill(bool killing) { return killing ? PREVIOUS_KILL : PREVIOUS_OTHER; }

// The GBK characters of the kill buffer, as many as fit, in one change; the
// first that does not fit rings the bell and cuts the line, as typing it would.
void yank(LineEditor* editor) {
    if (editor->killedLength == 0) return;
    rememberChange(editor, PREVIOUS_OTHER);
    for (int32_t offset = 0; offset < editor->killedLength;) {
        int32_t length = characterLengthIn(editor->killed, editor->killedLength, offset);
        if (!insertCharacter(editor, editor->killed + offset, static_cast<size_t>(length))) return;
        offset += length;
    }
}

void moveCursor(LineEditor* editor, int32_t offset) {
    if (offset == editor->cursor) return;
    editor->cursor = offset;
    editor->drawDue = true;
}

int32_t nextCharacterAfter(const LineEditor* editor, int32_t offset) {
    const LineStore* line = &editor->line;
    return offset < line->length ? offset + characterLengthAt(line, offset) : offset;
}

int32_t nextCharacter(const LineEditor* editor) { return nextCharacterAfter(editor, editor->cursor); }

// Swaps the character before the cursor with the one under it and moves past
// both; at the end of the line, swaps the last two.
void transposeCharacters(LineEditor* editor) {
    LineStore* line = &editor->line;
    int32_t right = editor->cursor < line->length ? editor->cursor
                                                  : previousCharacter(line, line->length);
    if (editor->cursor == 0 || right == 0) {
        ringBell(editor);
        return;
    }
    rememberChange(editor, PREVIOUS_OTHER);
    int32_t left = previousCharacter(line, right);
    int32_t end = nextCharacterAfter(editor, right);
    int32_t leftLength = right - left;
    int32_t rightLength = end - right;
    char bytes[2 * MOST_BYTES_PER_CHARACTER];
    unsigned char widths[2 * MOST_BYTES_PER_CHARACTER];
    memcpy(bytes, line->bytes + right, static_cast<size_t>(rightLength));
    memcpy(bytes + rightLength, line->bytes + left, static_cast<size_t>(leftLength));
    memcpy(widths, editor->widths + right, static_cast<size_t>(rightLength));
    memcpy(widths + rightLength, editor->widths + left, static_cast<size_t>(leftLength));
    memcpy(line->bytes + left, bytes, static_cast<size_t>(end - left));
    memcpy(editor->widths + left, widths, static_cast<size_t>(end - left));
    editor->cursor = end;
    changedFrom(editor, left);
}

bool isSpaceBefore(const LineEditor* editor, int32_t offset) {
    int32_t previous = previousCharacter(&editor->line, offset);
    return editor->line.bytes[previous] == ' ' && characterLengthAt(&editor->line, previous) == 1;
}

// Back over the spaces before the cursor, then back to the next space.
int32_t wordStart(const LineEditor* editor) {
    int32_t offset = editor->cursor;
    while (offset > 0 && isSpaceBefore(editor, offset)) offset = previousCharacter(&editor->line, offset);
    while (offset > 0 && !isSpaceBefore(editor, offset)) offset = previousCharacter(&editor->line, offset);
    return offset;
}

// A word is a run of ASCII letters and digits and of Chinese characters (any
// GBK character of two bytes).
bool isWordCharacterAt(const LineEditor* editor, int32_t offset) {
    unsigned char byte = static_cast<unsigned char>(editor->line.bytes[offset]);
    return characterLengthAt(&editor->line, offset) == 2 || inRange(byte, '0', '9') ||
           inRange(byte, 'a', 'z') || inRange(byte, 'A', 'Z');
}

// Forward over what is no word, then to the end of the word.
int32_t nextWordEnd(const LineEditor* editor) {
    int32_t offset = editor->cursor;
    int32_t length = editor->line.length;
    while (offset < length && !isWordCharacterAt(editor, offset)) offset = nextCharacterAfter(editor, offset);
    while (offset < length && isWordCharacterAt(editor, offset)) offset = nextCharacterAfter(editor, offset);
    return offset;
}

// Back over what is no word, then to the start of the word.
int32_t previousWordStart(const LineEditor* editor) {
    const LineStore* line = &editor->line;
    int32_t offset = editor->cursor;
    while (offset > 0 && !isWordCharacterAt(editor, previousCharacter(line, offset))) {
        offset = previousCharacter(line, offset);
    }
    while (offset > 0 && isWordCharacterAt(editor, previousCharacter(line, offset))) {
        offset = previousCharacter(line, offset);
    }
    return offset;
}

// Inside a bracketed paste the text goes in and nothing else acts: a newline
// ends the line, and what the paste holds after it is dropped, so that none of
// it can end the wait for R.
EditResult pasteKey(LineEditor* editor, Action action, const unsigned char* key, int32_t length) {
    if (action == ACTION_PASTE_END) {
        bool lineDone = editor->paste == PASTE_DROPPING;
        editor->paste = PASTE_NONE;
        editor->previous = PREVIOUS_OTHER;  // what is typed next is a change of its own
        return lineDone ? EDIT_LINE_DONE : EDIT_GOES_ON;
    }
    if (editor->paste == PASTE_DROPPING) return EDIT_GOES_ON;
    if (action == ACTION_ENTER) {
        editor->paste = PASTE_DROPPING;
    } else if (action == ACTION_INSERT && insertKey(editor, key, length)) {
        editor->previous = PREVIOUS_INSERT;
    }
    return EDIT_GOES_ON;
}

// What a key does to the line; *keyWas says how the next key should see it.
EditResult applyAction(LineEditor* editor, Action action, const unsigned char* key, int32_t length,
                       PreviousKey* keyWas) {
    LineStore* line = &editor->line;
    switch (action) {
        case ACTION_INSERT:
            if (insertKey(editor, key, length)) *keyWas = PREVIOUS_INSERT;
            break;
        case ACTION_LEFT:
            moveCursor(editor, previousCharacter(line, editor->cursor));
            break;
        case ACTION_RIGHT:
            moveCursor(editor, nextCharacter(editor));
            break;
        case ACTION_WORD_LEFT:
            moveCursor(editor, previousWordStart(editor));
            break;
        case ACTION_WORD_RIGHT:
            moveCursor(editor, nextWordEnd(editor));
            break;
        case ACTION_HOME:
            moveCursor(editor, 0);
            break;
        case ACTION_END:
            moveCursor(editor, line->length);
            break;
        case ACTION_BACKSPACE:
            removeBytes(editor, previousCharacter(line, editor->cursor), editor->cursor);
            break;
        case ACTION_DELETE_OR_END_INPUT:
            if (line->length == 0) return EDIT_INPUT_ENDED;
            removeBytes(editor, editor->cursor, nextCharacter(editor));
            break;
        case ACTION_DELETE:
            removeBytes(editor, editor->cursor, nextCharacter(editor));
            break;
        case ACTION_REMOVE_BEFORE:
            *keyWas = keyAfterKill(killBytes(editor, 0, editor->cursor, true));
            break;
        case ACTION_REMOVE_AFTER:
            *keyWas = keyAfterKill(killBytes(editor, editor->cursor, line->length, false));
            break;
        case ACTION_REMOVE_WORD:
            *keyWas = keyAfterKill(killBytes(editor, wordStart(editor), editor->cursor, true));
            break;
        case ACTION_REMOVE_WORD_BEFORE:
            *keyWas = keyAfterKill(killBytes(editor, previousWordStart(editor), editor->cursor, true));
            break;
        case ACTION_REMOVE_WORD_AFTER:
            *keyWas = keyAfterKill(killBytes(editor, editor->cursor, nextWordEnd(editor), false));
            break;
        case ACTION_YANK:
            yank(editor);
            break;
        case ACTION_UNDO:
            undoLastChange(editor);
            break;
        case ACTION_TRANSPOSE:
            transposeCharacters(editor);
            break;
        case ACTION_CTRL_X:
            *keyWas = PREVIOUS_CTRL_X;
            break;
        case ACTION_ENTER:
            return EDIT_LINE_DONE;
        case ACTION_REDRAW:
            editor->drawDue = true;
            break;
        case ACTION_PASTE_START:
            editor->paste = PASTE_INSERTING;
            break;
        case ACTION_PASTE_END:
        case ACTION_IGNORED:
            break;
    }
    return EDIT_GOES_ON;
}

EditResult editKey(LineEditor* editor, const unsigned char* key, int32_t length) {
    Action action = keyAction(key, length);
    if (editor->paste != PASTE_NONE) return pasteKey(editor, action, key, length);
    PreviousKey keyWas = PREVIOUS_OTHER;
    EditResult result = EDIT_GOES_ON;
    if (editor->previous == PREVIOUS_CTRL_X) {
        // ^X begins two-key commands, of which the editor knows ^X ^U alone.
        if (action == ACTION_REMOVE_BEFORE) undoLastChange(editor);
    } else {
        result = applyAction(editor, action, key, length, &keyWas);
    }
    editor->previous = keyWas;
    return result;
}

void emitText(EmitBytes emit, void* context, const char* text) { emit(text, strlen(text), context); }

}  // namespace

bool openEditorCharsets(EditorCharsets* charsets, const char* codeset) {
    charsets->terminal = classifyCodeset(codeset);
    charsets->widths = nullptr;
    if (!openTranscoder(&charsets->fromTerminal, codeset, PROGRAM_CHARSET)) return false;
    if (!openTranscoder(&charsets->toTerminal, PROGRAM_CHARSET, codeset)) {
        closeTranscoder(&charsets->fromTerminal);
        return false;
    }
    // The C locale knows the width of no character beyond ASCII, though its
    // terminal shows UTF-8; C.UTF-8 knows them all.
    if (wcwidth(static_cast<wchar_t>(CJK_IDEOGRAPH)) != 2) {
        locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        if (utf8 != nullptr) charsets->widths = utf8;
    }
    return true;
}

void startEditing(LineEditor* editor, char* bytes, int32_t capacity, int32_t columns,
                  EditorCharsets* charsets) {
    if (capacity > MAX_LINE) capacity = MAX_LINE;
    memset(bytes, 0, static_cast<size_t>(capacity));
    editor->line = startLine(bytes, capacity);
    editor->cursor = 0;
    editor->firstShown = 0;
    editor->columns = columns;
    editor->bellDue = false;
    editor->drawDue = false;
    editor->clearBelowDue = false;
    editor->charsets = charsets;
    editor->killedLength = 0;
    editor->previous = PREVIOUS_OTHER;
    editor->paste = PASTE_NONE;
    editor->undoCount = 0;
    editor->undoNext = 0;
}

int32_t editBytes(LineEditor* editor, const unsigned char* bytes, int32_t available,
                  bool moreMayCome, EditResult* result) {
    *result = EDIT_GOES_ON;
    int32_t consumed = 0;
    while (consumed < available && *result == EDIT_GOES_ON) {
        int32_t length = measureKey(bytes + consumed, available - consumed,
                                    editor->charsets->terminal, moreMayCome);
        if (length == 0) break;
        *result = editKey(editor, bytes + consumed, length);
        consumed += length;
    }
    return consumed;
}

void drawLine(LineEditor* editor, EmitBytes emit, void* context) {
    keepCursorShown(editor);
    int32_t room = textColumns(editor);
    emitText(emit, context, "\r");
    int32_t drawn = 0;
    for (int32_t offset = editor->firstShown; offset < editor->line.length;
         offset += characterLengthAt(&editor->line, offset)) {
        Glyph glyph = glyphAt(editor, offset);
        if (drawn + glyph.width > room) break;
        emit(glyph.bytes, glyph.length, context);
        drawn += glyph.width;
    }
    emitText(emit, context, editor->clearBelowDue ? "\x1b[J" : "\x1b[K");
    editor->clearBelowDue = false;
    int32_t back = drawn - widthBetween(editor, editor->firstShown, editor->cursor);
    if (back > 0) {
        char move[16];
        snprintf(move, sizeof move, "\x1b[%dD", static_cast<int>(back));
        emitText(emit, context, move);
    }
    if (editor->bellDue) emitText(emit, context, "\a");
    editor->bellDue = false;
    editor->drawDue = false;
}

void resizeEditor(LineEditor* editor, int32_t columns) {
    if (columns < editor->columns) editor->clearBelowDue = true;
    editor->columns = columns;
    editor->drawDue = true;
}

void leaveLine(EmitBytes emit, void* context) { emitText(emit, context, "\r\n"); }
