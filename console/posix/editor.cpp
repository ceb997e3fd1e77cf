#include "console/posix/editor.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "console/gbk_bytes.h"
#include "console/posix/keys.h"

namespace {

constexpr unsigned char ESC = 0x1b;
constexpr unsigned char DEL = 0x7f;
constexpr uint32_t CJK_IDEOGRAPH = 0x4e00;  // 一, two columns wherever widths are known
constexpr size_t UTF32_WIDTH = 4;
constexpr size_t MOST_BYTES_PER_CHARACTER = 16;

// What a key does to the line.
enum Action {
    ACTION_IGNORED,
    ACTION_INSERT,
    ACTION_LEFT,
    ACTION_RIGHT,
    ACTION_HOME,
    ACTION_END,
    ACTION_BACKSPACE,
    ACTION_DELETE,
    ACTION_REMOVE_BEFORE,
    ACTION_REMOVE_AFTER,
    ACTION_REMOVE_WORD,
    ACTION_ENTER,
    ACTION_END_OF_INPUT,
    ACTION_REDRAW,
};

bool inRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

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
    if (byte == control('D')) return ACTION_END_OF_INPUT;
    if (byte == control('L')) return ACTION_REDRAW;
    return ACTION_IGNORED;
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

// The number of ESC [ n ~, the editing keys of the VT220 keypad.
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
        default:
            return ACTION_IGNORED;  // Insert, PgUp, PgDn, F5-F12, pasting's brackets
    }
}

// ESC [ parameters final, parameters being digits and ';'. A modifier (the
// second parameter, as in ESC [ 1 ; 5 D for Ctrl-Left) does not change what
// the key does.
Action controlSequenceAction(const unsigned char* bytes, int32_t length) {
    int32_t first = 0;
    bool firstGiven = false;
    int32_t i = 2;
    for (; i < length - 1 && inRange(bytes[i], '0', '9'); i++) {
        if (first < 1000) first = first * 10 + (bytes[i] - '0');
        firstGiven = true;
    }
    for (int32_t j = i; j < length - 1; j++) {
        if (!inRange(bytes[j], '0', '9') && bytes[j] != ';') return ACTION_IGNORED;
    }
    unsigned char final = bytes[length - 1];
    if (final == '~') return keypadAction(first);
    if (firstGiven && first != 1) return ACTION_IGNORED;
    return cursorKeyAction(final);
}

Action escapeAction(const unsigned char* bytes, int32_t length) {
    if (length < 3) return ACTION_IGNORED;  // a lone Esc, or Alt with a character
    if (bytes[1] == '[') return controlSequenceAction(bytes, length);
    if (bytes[1] == 'O' && length == 3) return cursorKeyAction(bytes[2]);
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

// The line holds only what iconv wrote as GBK: one byte, or a lead byte from
// 0x81 and a trail byte.
int32_t characterLengthAt(const LineStore* line, int32_t offset) {
    unsigned char lead = static_cast<unsigned char>(line->bytes[offset]);
    return isGbkLead(lead) && offset + 1 < line->length ? 2 : 1;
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

void insertCharacter(LineEditor* editor, const char* character, size_t length) {
    LineStore* line = &editor->line;
    if (!fitsInLine(line, length)) {
        line->cut = true;
        editor->bellDue = true;
        editor->drawDue = true;
        return;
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
}

// A printable character of the terminal's set goes in as its GBK bytes, or
// as '?' where GBK has none; bytes that are no character go nowhere.
void insertKey(LineEditor* editor, const unsigned char* key, int32_t length) {
    const EditorCharsets* charsets = editor->charsets;
    uint32_t codePoint = 0;
    if (!decodeCharacter(charsets->fromTerminal.decoder, reinterpret_cast<const char*>(key),
                         static_cast<size_t>(length), &codePoint) ||
        isControlCharacter(codePoint)) {
        return;
    }
    char character[MOST_BYTES_PER_CHARACTER];
    size_t characterLength = sizeof character;
    if (!encodeCharacter(charsets->fromTerminal.encoder, codePoint, character, &characterLength)) {
        character[0] = '?';
        characterLength = 1;
    }
    insertCharacter(editor, character, characterLength);
}

void removeBytes(LineEditor* editor, int32_t from, int32_t to) {
    if (from >= to) return;
    LineStore* line = &editor->line;
    memmove(line->bytes + from, line->bytes + to, static_cast<size_t>(line->length - to));
    memmove(editor->widths + from, editor->widths + to, static_cast<size_t>(line->length - to));
    // Every byte of the buffer is scanned, not only those before the zero
    // byte: what was removed must not stay behind it.
    memset(line->bytes + line->length - (to - from), 0, static_cast<size_t>(to - from));
    line->length -= to - from;
    editor->cursor = from;
    changedFrom(editor, from);
}

void moveCursor(LineEditor* editor, int32_t offset) {
    if (offset == editor->cursor) return;
    editor->cursor = offset;
    editor->drawDue = true;
}

int32_t nextCharacter(const LineEditor* editor) {
    const LineStore* line = &editor->line;
    return editor->cursor < line->length ? editor->cursor + characterLengthAt(line, editor->cursor)
                                         : editor->cursor;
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

EditResult editKey(LineEditor* editor, const unsigned char* key, int32_t length) {
    switch (keyAction(key, length)) {
        case ACTION_INSERT:
            insertKey(editor, key, length);
            break;
        case ACTION_LEFT:
            moveCursor(editor, previousCharacter(&editor->line, editor->cursor));
            break;
        case ACTION_RIGHT:
            moveCursor(editor, nextCharacter(editor));
            break;
        case ACTION_HOME:
            moveCursor(editor, 0);
            break;
        case ACTION_END:
            moveCursor(editor, editor->line.length);
            break;
        case ACTION_BACKSPACE:
            removeBytes(editor, previousCharacter(&editor->line, editor->cursor), editor->cursor);
            break;
        case ACTION_DELETE:
            removeBytes(editor, editor->cursor, nextCharacter(editor));
            break;
        case ACTION_REMOVE_BEFORE:
            removeBytes(editor, 0, editor->cursor);
            break;
        case ACTION_REMOVE_AFTER:
            removeBytes(editor, editor->cursor, editor->line.length);
            break;
        case ACTION_REMOVE_WORD:
            removeBytes(editor, wordStart(editor), editor->cursor);
            break;
        case ACTION_ENTER:
            return EDIT_LINE_DONE;
        case ACTION_END_OF_INPUT:
            // Only on an empty line; elsewhere Ctrl-D is one more control key.
            if (editor->line.length == 0) return EDIT_INPUT_ENDED;
            break;
        case ACTION_REDRAW:
            editor->drawDue = true;
            break;
        case ACTION_IGNORED:
            break;
    }
    return EDIT_GOES_ON;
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
    if (capacity > EDITOR_CAPACITY) capacity = EDITOR_CAPACITY;
    memset(bytes, 0, static_cast<size_t>(capacity));
    editor->line = startLine(bytes, capacity);
    editor->cursor = 0;
    editor->firstShown = 0;
    editor->columns = columns;
    editor->bellDue = false;
    editor->drawDue = false;
    editor->charsets = charsets;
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
    emitText(emit, context, "\x1b[K");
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

void leaveLine(EmitBytes emit, void* context) { emitText(emit, context, "\r\n"); }
