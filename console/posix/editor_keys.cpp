#include "console/posix/editor_keys.h"

#include <stddef.h>
#include <string.h>

#include "console/gbk_text.h"
#include "console/posix/editor_recall.h"
#include "console/posix/keys.h"

namespace {

constexpr unsigned char control(char letter) { return static_cast<unsigned char>(letter - '@'); }

// A key by its byte, or by the number of ESC [ n ~, and what it does.
struct CodedKey {
    int32_t code;
    EditAction action;
};

// The control keys that act; every other control byte is ignored.
constexpr CodedKey CONTROL_KEYS[] = {
    {'\r', ACTION_ENTER},
    {'\n', ACTION_ENTER},
    {DEL, ACTION_BACKSPACE},
    {control('H'), ACTION_BACKSPACE},
    {control('A'), ACTION_HOME},
    {control('E'), ACTION_END},
    {control('B'), ACTION_LEFT},
    {control('F'), ACTION_RIGHT},
    {control('U'), ACTION_REMOVE_BEFORE},
    {control('K'), ACTION_REMOVE_AFTER},
    {control('W'), ACTION_REMOVE_WORD},
    {control('Y'), ACTION_YANK},
    {control('_'), ACTION_UNDO},
    {control('T'), ACTION_TRANSPOSE},
    {control('X'), ACTION_CTRL_X},
    {control('D'), ACTION_DELETE_OR_END_INPUT},
    {control('L'), ACTION_REDRAW},
    {control('P'), ACTION_PREVIOUS_LINE},
    {control('N'), ACTION_NEXT_LINE},
    {control('R'), ACTION_SEARCH_BACK},
    {control('G'), ACTION_CANCEL},
};

// The final byte of an arrow, Home or End, after ESC [ or ESC O.
constexpr CodedKey CURSOR_KEYS[] = {
    {'A', ACTION_PREVIOUS_LINE},
    {'B', ACTION_NEXT_LINE},
    {'D', ACTION_LEFT},
    {'C', ACTION_RIGHT},
    {'H', ACTION_HOME},
    {'F', ACTION_END},
};

// Alt with a character, sent as ESC before it: readline's meta keys, in
// either case.
constexpr CodedKey ALT_KEYS[] = {
    {DEL, ACTION_REMOVE_WORD_BEFORE},
    {control('H'), ACTION_REMOVE_WORD_BEFORE},
    {'b', ACTION_WORD_LEFT},
    {'B', ACTION_WORD_LEFT},
    {'f', ACTION_WORD_RIGHT},
    {'F', ACTION_WORD_RIGHT},
    {'d', ACTION_REMOVE_WORD_AFTER},
    {'D', ACTION_REMOVE_WORD_AFTER},
    {'y', ACTION_YANK_POP},
    {'Y', ACTION_YANK_POP},
    {'<', ACTION_OLDEST_LINE},
    {'>', ACTION_TYPED_LINE},
};

// The number of ESC [ n ~: the editing keys of the VT220 keypad, and the
// brackets a terminal puts around a paste. Insert, PgUp, PgDn and F5-F12 are
// ignored.
constexpr CodedKey KEYPAD_KEYS[] = {
    {1, ACTION_HOME},
    {7, ACTION_HOME},
    {4, ACTION_END},
    {8, ACTION_END},
    {3, ACTION_DELETE},
    {200, ACTION_PASTE_START},
    {201, ACTION_PASTE_END},
};

template <size_t N>
EditAction actionOf(const CodedKey (&keys)[N], int32_t code) {
    for (const CodedKey& key : keys) {
        if (key.code == code) return key.action;
    }
    return ACTION_IGNORED;
}

// Left and Right move by words instead of characters.
EditAction byWords(EditAction action) {
    if (action == ACTION_LEFT) return ACTION_WORD_LEFT;
    if (action == ACTION_RIGHT) return ACTION_WORD_RIGHT;
    return action;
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
EditAction controlSequenceAction(const unsigned char* bytes, int32_t length) {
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
    if (final == '~') return actionOf(KEYPAD_KEYS, numbers[0]);
    if (given > 0 && numbers[0] != 1) return ACTION_IGNORED;
    EditAction action = actionOf(CURSOR_KEYS, final);
    // Up and Down with a modifier are keys of their own: none recalls a line.
    if (numbers[1] > 1 && (action == ACTION_PREVIOUS_LINE || action == ACTION_NEXT_LINE)) {
        return ACTION_IGNORED;
    }
    return movesByWords(numbers[1]) ? byWords(action) : action;
}

EditAction escapeAction(const unsigned char* bytes, int32_t length) {
    if (length == 1) return ACTION_ESCAPE;  // a lone Esc
    if (length == 2) return actionOf(ALT_KEYS, bytes[1]);
    if (bytes[1] == '[') return controlSequenceAction(bytes, length);
    if (bytes[1] == 'O' && length == 3) return actionOf(CURSOR_KEYS, bytes[2]);
    // Alt with an arrow, sent as ESC before the arrow's own sequence.
    if (bytes[1] == ESC && length > 3 && bytes[2] == '[') {
        EditAction action = controlSequenceAction(bytes + 1, length - 1);
        return action == ACTION_LEFT || action == ACTION_RIGHT ? byWords(action) : ACTION_IGNORED;
    }
    return ACTION_IGNORED;  // function keys, Alt with a key, the Linux console's F1-F5
}

EditAction keyAction(const unsigned char* key, int32_t length) {
    if (key[0] == ESC) return escapeAction(key, length);
    if (length == 1 && (key[0] < 0x20 || key[0] == DEL)) return actionOf(CONTROL_KEYS, key[0]);
    return ACTION_INSERT;
}

bool isControlCharacter(uint32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f);
}

bool decodeKey(const TerminalCharset* charset, const unsigned char* key, int32_t length,
               uint32_t* codePoint) {
    return decodeCharacter(&charset->fromTerminal, reinterpret_cast<const char*>(key),
                           static_cast<size_t>(length), codePoint);
}

// A character's GBK bytes, or '?' where GBK has none.
void storeAsGbk(const TerminalCharset* charset, uint32_t codePoint, char* character,
                size_t* characterLength) {
    if (!encodeCharacter(&charset->fromTerminal, codePoint, character, characterLength)) {
        character[0] = '?';
        *characterLength = 1;
    }
}

// A printable character of the terminal's set goes in as its GBK bytes;
// bytes that are no character, and a control character, do nothing.
EditAction typedCharacter(const TerminalCharset* charset, const unsigned char* key, int32_t length,
                          char* character, size_t* characterLength) {
    uint32_t codePoint = 0;
    if (!decodeKey(charset, key, length, &codePoint) || isControlCharacter(codePoint)) {
        return ACTION_IGNORED;
    }
    storeAsGbk(charset, codePoint, character, characterLength);
    return ACTION_INSERT;
}

// The bracket that ends a paste, the one key inside it.
constexpr unsigned char PASTE_END[] = {ESC, '[', '2', '0', '1', '~'};
constexpr int32_t PASTE_END_LENGTH = sizeof PASTE_END;

// Inside a paste every byte is text, as the same bytes piped in would be:
// the first character, or the paste's end. 0 while the bytes could still
// grow into either and moreMayCome.
int32_t measurePasted(const unsigned char* bytes, int32_t available, Charset charset,
                      bool moreMayCome) {
    if (bytes[0] != ESC) return measureCharacter(bytes, available, charset, moreMayCome);
    int32_t compared = available < PASTE_END_LENGTH ? available : PASTE_END_LENGTH;
    if (memcmp(bytes, PASTE_END, static_cast<size_t>(compared)) != 0) return 1;  // an Esc of the text
    if (compared == PASTE_END_LENGTH) return PASTE_END_LENGTH;
    return cutShort(1, moreMayCome);
}

EditAction pastedAction(const unsigned char* key, int32_t length) {
    if (length == PASTE_END_LENGTH && key[0] == ESC) return ACTION_PASTE_END;
    if (length == 1 && (key[0] == '\r' || key[0] == '\n')) return ACTION_ENTER;
    return ACTION_INSERT;
}

// A pasted character goes in as its GBK bytes, a control character too, so
// that `1<Tab>2` stays two numbers, as piped; bytes that are no character go
// in as the '?' of a character GBK lacks rather than vanish.
void pastedCharacter(const TerminalCharset* charset, const unsigned char* key, int32_t length,
                     char* character, size_t* characterLength) {
    uint32_t codePoint = 0;
    if (decodeKey(charset, key, length, &codePoint)) {
        storeAsGbk(charset, codePoint, character, characterLength);
    } else {
        character[0] = '?';
        *characterLength = 1;
    }
}

// A character takes at least one GBK byte, and one sent in several bytes two:
// a character of GBK's, or the '?' of one GBK lacks, here taken as two too.
size_t fewestGbkBytes(int32_t keyLength) { return keyLength > 1 ? 2 : 1; }

// What a character the line has no room for is refused as: it is never stored.
constexpr char NO_ROOM[] = "??";

// A character goes nowhere once the line's bound leaves no room for it (the
// text searched for has the same bound during a search), or inside what a
// paste drops after its newline: it is not converted then, so that a flood of
// bytes past the bound costs no more than a full line.
bool goesNowhere(const EditedLine* edited, int32_t keyLength) {
    size_t fewest = fewestGbkBytes(keyLength);
    bool room = edited->search.active ? searchHasRoomFor(edited, fewest) : fitsInLine(&edited->line, fewest);
    return !room || edited->paste == PASTE_DROPPING;
}

EditResult editKey(EditedLine* edited, const TerminalCharset* charset, const unsigned char* key,
                   int32_t length) {
    char character[MOST_BYTES_PER_CHARACTER];
    size_t characterLength = sizeof character;
    bool pasted = edited->paste != PASTE_NONE;
    EditAction action = pasted ? pastedAction(key, length) : keyAction(key, length);
    if (action == ACTION_INSERT && goesNowhere(edited, length)) {
        return editLine(edited, ACTION_INSERT, NO_ROOM, fewestGbkBytes(length));
    }
    if (action == ACTION_INSERT && pasted) {
        pastedCharacter(charset, key, length, character, &characterLength);
    } else if (action == ACTION_INSERT) {
        action = typedCharacter(charset, key, length, character, &characterLength);
    }
    return editLine(edited, action, character, characterLength);
}

int32_t measureKeyIn(const EditedLine* edited, const unsigned char* bytes, int32_t available,
                     Charset charset, bool moreMayCome) {
    if (edited->paste != PASTE_NONE) return measurePasted(bytes, available, charset, moreMayCome);
    return measureKey(bytes, available, charset, moreMayCome);
}

}  // namespace

int32_t editBytes(EditedLine* edited, const TerminalCharset* charset, const unsigned char* bytes,
                  int32_t available, bool moreMayCome, EditResult* result) {
    *result = EDIT_GOES_ON;
    int32_t consumed = 0;
    while (consumed < available && *result == EDIT_GOES_ON) {
        int32_t length =
            measureKeyIn(edited, bytes + consumed, available - consumed, charset->kind, moreMayCome);
        if (length == 0) break;
        *result = editKey(edited, charset, bytes + consumed, length);
        consumed += length;
    }
    return consumed;
}

bool keyRestWaitsForever(const EditedLine* edited, const unsigned char* bytes, int32_t available) {
    if (available <= 0 || bytes[0] != ESC) return false;
    return !(edited->search.active && available == 1);
}
