#include "console/posix/editor_row.h"

#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

namespace {

constexpr uint32_t CJK_IDEOGRAPH = 0x4e00;  // 一, two columns wherever widths are known

// Where wcwidth is asked, or 0 for the current locale; chosen with the first row.
locale_t widthLocale;
bool widthLocaleChosen;

// The C locale knows the width of no character beyond ASCII, though its
// terminal shows UTF-8; C.UTF-8 knows them all.
void chooseWidthLocale() {
    if (widthLocaleChosen) return;
    widthLocaleChosen = true;
    if (wcwidth(static_cast<wchar_t>(CJK_IDEOGRAPH)) != 2) {
        widthLocale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    }
}

// What the row shows before the line while a search goes on, as readline
// shows it: the label, the text searched for, and the end of the label.
constexpr char SEARCH_LABEL[] = "(reverse-i-search)`";
constexpr char FAILED_SEARCH_LABEL[] = "(failed reverse-i-search)`";
constexpr char SEARCH_LABEL_END[] = "': ";
constexpr int32_t MOST_SEARCH_PROMPT = sizeof FAILED_SEARCH_LABEL + MAX_LINE + sizeof SEARCH_LABEL_END;

// Columns a character takes, or -1 for one this locale cannot print.
int columnsOf(uint32_t codePoint) {
    locale_t previous = widthLocale != nullptr ? uselocale(widthLocale) : nullptr;
    int width = wcwidth(static_cast<wchar_t>(codePoint));
    if (previous != nullptr) uselocale(previous);
    return width;
}

// One character of the line as the terminal shows it.
struct Glyph {
    char bytes[MOST_BYTES_PER_CHARACTER];
    size_t length;
    int32_t width;
};

// One GBK character as the terminal shows it; one the terminal's set lacks
// is shown as '?', one column wide, and a control byte (a paste keeps them)
// in caret notation, two columns wide, as the line is shown once computed.
Glyph glyphOf(const TerminalCharset* charset, const char* character, size_t length) {
    Glyph glyph;
    unsigned char byte = static_cast<unsigned char>(character[0]);
    if (length == 1 && isControlByte(byte)) {
        glyph.bytes[0] = '^';
        glyph.bytes[1] = caretLetter(byte);
        glyph.length = 2;
        glyph.width = 2;
        return glyph;
    }
    glyph.length = sizeof glyph.bytes;
    uint32_t codePoint = 0;
    int width = -1;
    if (decodeCharacter(&charset->toTerminal, character, length, &codePoint) &&
        encodeCharacter(&charset->toTerminal, codePoint, glyph.bytes, &glyph.length)) {
        width = columnsOf(codePoint);
    }
    if (width < 0) {
        glyph.bytes[0] = '?';
        glyph.length = 1;
        width = 1;
    }
    glyph.width = width;
    return glyph;
}

Glyph glyphAt(const EditorRow* row, const LineStore* line, int32_t offset) {
    return glyphOf(row->charset, line->bytes + offset,
                   static_cast<size_t>(characterLengthAt(line, offset)));
}

// The line changed from edited->changedFrom on: the widths from there are
// measured again, and the first character shown must still start a character.
void followChanges(EditorRow* row, const EditedLine* edited) {
    const LineStore* line = &edited->line;
    for (int32_t offset = edited->changedFrom; offset < line->length;
         offset += characterLengthAt(line, offset)) {
        row->widths[offset] = static_cast<unsigned char>(glyphAt(row, line, offset).width);
    }
    if (row->firstShown > edited->changedFrom) row->firstShown = edited->changedFrom;
}

int32_t widthBetween(const EditorRow* row, const LineStore* line, int32_t from, int32_t to) {
    int32_t width = 0;
    for (int32_t offset = from; offset < to; offset += characterLengthAt(line, offset)) {
        width += row->widths[offset];
    }
    return width;
}

// Text fills at most all columns but the last, which the cursor needs at the
// end of the line.
int32_t textColumns(const EditorRow* row) { return row->columns > 2 ? row->columns - 1 : 1; }

// The first character from which `column` is reached.
int32_t characterAtColumn(const EditorRow* row, const LineStore* line, int32_t column) {
    int32_t offset = 0;
    for (int32_t width = 0; offset < line->length && width < column;
         offset += characterLengthAt(line, offset)) {
        width += row->widths[offset];
    }
    return offset;
}

// Scrolls the line sideways within its `room` just far enough for the cursor
// to be seen, and back to the start whenever the whole line fits.
void keepCursorShown(EditorRow* row, const EditedLine* edited, int32_t room) {
    const LineStore* line = &edited->line;
    int32_t cursorColumn = widthBetween(row, line, 0, edited->cursor);
    if (cursorColumn + widthBetween(row, line, edited->cursor, line->length) <= room) {
        row->firstShown = 0;
    } else if (edited->cursor < row->firstShown) {
        row->firstShown = edited->cursor;
    } else if (cursorColumn - widthBetween(row, line, 0, row->firstShown) > room) {
        row->firstShown = characterAtColumn(row, line, cursorColumn - room);
    }
}

void emitText(EmitBytes emit, void* context, const char* text) { emit(text, strlen(text), context); }

void appendText(char* prompt, int32_t* length, const char* text, size_t textLength) {
    memcpy(prompt + *length, text, textLength);
    *length += static_cast<int32_t>(textLength);
}

int32_t composeSearchPrompt(const Search* search, char* prompt) {
    int32_t length = 0;
    const char* label = search->failed ? FAILED_SEARCH_LABEL : SEARCH_LABEL;
    appendText(prompt, &length, label, strlen(label));
    appendText(prompt, &length, search->text, static_cast<size_t>(search->textLength));
    appendText(prompt, &length, SEARCH_LABEL_END, strlen(SEARCH_LABEL_END));
    return length;
}

// Draws the search's prompt at the start of the row and returns the columns
// it took. A prompt too wide for the row loses its start, so that the end of
// the text is seen, and a third of the row is left for the line.
int32_t drawSearchPrompt(const EditorRow* row, const Search* search, int32_t room, EmitBytes emit,
                         void* context) {
    char prompt[MOST_SEARCH_PROMPT];
    int32_t length = composeSearchPrompt(search, prompt);
    unsigned char widths[MOST_SEARCH_PROMPT];
    int32_t width = 0;
    for (int32_t offset = 0; offset < length; offset += characterLengthIn(prompt, length, offset)) {
        size_t characterLength = static_cast<size_t>(characterLengthIn(prompt, length, offset));
        widths[offset] = static_cast<unsigned char>(glyphOf(row->charset, prompt + offset, characterLength).width);
        width += widths[offset];
    }
    int32_t lineRoom = room / 3 > 0 ? room / 3 : 1;
    int32_t first = 0;
    for (; width > room - lineRoom; first += characterLengthIn(prompt, length, first)) width -= widths[first];
    for (int32_t offset = first; offset < length;) {
        int32_t characterLength = characterLengthIn(prompt, length, offset);
        Glyph glyph = glyphOf(row->charset, prompt + offset, static_cast<size_t>(characterLength));
        emit(glyph.bytes, glyph.length, context);
        offset += characterLength;
    }
    return width;
}

// The whole row, from its first column, with the cursor put in place.
void drawLine(EditorRow* row, EditedLine* edited, EmitBytes emit, void* context) {
    const LineStore* line = &edited->line;
    followChanges(row, edited);
    emitText(emit, context, "\r");
    int32_t room = textColumns(row);
    if (edited->search.active) room -= drawSearchPrompt(row, &edited->search, room, emit, context);
    keepCursorShown(row, edited, room);
    int32_t drawn = 0;
    for (int32_t offset = row->firstShown; offset < line->length;
         offset += characterLengthAt(line, offset)) {
        Glyph glyph = glyphAt(row, line, offset);
        if (drawn + glyph.width > room) break;
        emit(glyph.bytes, glyph.length, context);
        drawn += glyph.width;
    }
    emitText(emit, context, row->clearBelowDue ? "\x1b[J" : "\x1b[K");
    row->clearBelowDue = false;
    int32_t back = drawn - widthBetween(row, line, row->firstShown, edited->cursor);
    if (back > 0) {
        char move[16];
        snprintf(move, sizeof move, "\x1b[%dD", static_cast<int>(back));
        emitText(emit, context, move);
    }
}

}  // namespace

void startRow(EditorRow* row, int32_t columns, const TerminalCharset* charset, const char* above,
              size_t aboveLength) {
    chooseWidthLocale();
    row->charset = charset;
    row->columns = columns;
    row->firstShown = 0;
    row->above = above;
    row->aboveLength = aboveLength;
    row->drawDue = false;
    row->clearBelowDue = false;
}

bool rowIsDue(const EditorRow* row, const EditedLine* edited) {
    return row->drawDue || edited->changed || edited->refused;
}

// A key that changed nothing leaves the row as it is: the bell alone, if it
// rang.
void drawRow(EditorRow* row, EditedLine* edited, EmitBytes emit, void* context) {
    if (edited->screenWanted) {
        emitText(emit, context, "\x1b[H\x1b[2J");
        if (row->aboveLength > 0) emit(row->above, row->aboveLength, context);
        row->clearBelowDue = false;  // nothing is below any more
    }
    if (row->drawDue || edited->changed) drawLine(row, edited, emit, context);
    if (edited->refused) emitText(emit, context, "\a");
    lineWasShown(edited);
    row->drawDue = false;
}

// The view is chosen afresh, as for a line just typed: scrolled from the
// start just far enough for the cursor to be seen.
void resizeRow(EditorRow* row, int32_t columns) {
    if (columns < row->columns) row->clearBelowDue = true;
    row->columns = columns;
    row->firstShown = 0;
    row->drawDue = true;
}

void leaveRow(EmitBytes emit, void* context) { emitText(emit, context, "\r\n"); }
