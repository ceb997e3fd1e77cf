// The line editor in process: the bytes a terminal sends for each key, the
// GBK line they leave, and the bytes that redraw the row; and its model alone,
// GBK in and GBK out.
#include <iconv.h>
#include <locale.h>
#include <string.h>
#include <wctype.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/token.h"
#include "console/posix/charset.h"
#include "console/posix/editor_keys.h"
#include "console/posix/editor_model.h"
#include "console/posix/editor_row.h"
#include "support/gbk.h"
#include "support/repeated.h"

namespace {

// The keys are plain byte strings, so a case joins them to typed text with + and the result is the
// stream a terminal would send. `"1+23" + LEFT` is four typed characters followed by the three
// bytes of the arrow.
const std::string LEFT = "\x1b[D";
const std::string RIGHT = "\x1b[C";
const std::string HOME = "\x1b[H";
const std::string END = "\x1b[F";
const std::string DELETE = "\x1b[3~";
const std::string BACKSPACE = "\x7f";
const std::string UP = "\x1b[A";
const std::string DOWN = "\x1b[B";
const std::string F3 = "\x1bOR";
const std::string INSERT = "\x1b[2~";
const std::string PAGE_UP = "\x1b[5~";
const std::string CTRL_A = "\x01", CTRL_B = "\x02", CTRL_D = "\x04", CTRL_E = "\x05",
                  CTRL_F = "\x06", CTRL_H = "\x08", CTRL_K = "\x0b", CTRL_L = "\x0c",
                  CTRL_T = "\x14", CTRL_U = "\x15", CTRL_W = "\x17", CTRL_X = "\x18",
                  CTRL_Y = "\x19", CTRL_UNDERSCORE = "\x1f";
// The literals are split after \x1b because a hex escape takes in as many hex digits as follow it:
// "\x1bb" would be one escape with the value 1bb, not ESC and then the letter b. The same goes for
// f and d.
const std::string ALT_B = "\x1b" "b", ALT_F = "\x1b" "f", ALT_D = "\x1b" "d",
                  ALT_Y = "\x1b" "y", ALT_BACKSPACE = "\x1b\x7f", ALT_LESS = "\x1b<",
                  ALT_GREATER = "\x1b>";
// ESC alone is also the first byte of the arrow, Alt and paste sequences, so a case that means the
// lone key must not run it into more text. It sends PAUSE after it, as in `CTRL_R + "7" + ESC,
// PAUSE, "0"`; without the pause, ESC and 0 would arrive as Alt-0.
const std::string CTRL_G = "\x07", CTRL_N = "\x0e", CTRL_P = "\x10", CTRL_R = "\x12", ESC = "\x1b";
const std::string CTRL_LEFT = "\x1b[1;5D", CTRL_RIGHT = "\x1b[1;5C", ALT_LEFT = "\x1b[1;3D",
                  ALT_RIGHT = "\x1b[1;3C", ESC_THEN_LEFT = "\x1b\x1b[D", SHIFT_LEFT = "\x1b[1;2D";
const std::string PASTE_START = "\x1b[200~", PASTE_END = "\x1b[201~";
// The text goes in as it is. A PASTE_END inside it would end the paste early, and whatever
// followed would act as keys.
std::string pasted(const std::string& text) { return PASTE_START + text + PASTE_END; }
// Between two pieces: the rest of a key did not come in time.
const std::string PAUSE = "";

// Returns a charset shared by the tests of the process. Both are opened at the first call and stay
// open, so the pointer an Editing keeps remains valid. A name other than "GBK" gets the UTF-8 one.
const TerminalCharset* charsetFor(const char* codeset) {
    static TerminalCharset utf8, gbkTerminal;
    // `converts` doubles as the mark that the charset is open, so later calls skip the opening;
    // one that could not be opened is tried again at the next call.
    if (!utf8.converts) openTerminalCharset(&utf8, "UTF-8");
    if (!gbkTerminal.converts) openTerminalCharset(&gbkTerminal, "GBK");
    // EXPECT and not ASSERT: a function that returns a value cannot use gtest's ASSERT macros,
    // which return nothing. The test goes on with the failure recorded.
    EXPECT_TRUE(utf8.converts && gbkTerminal.converts)
        << "iconv cannot convert between UTF-8, GBK and UTF-32";
    return strcmp(codeset, "GBK") == 0 ? &gbkTerminal : &utf8;
}

// What the terminal showed above the row when the line began.
const std::string ABOVE = "banner\nprompt:\n";
// What drawing is expected to write for Ctrl-L before it repeats ABOVE. The first three bytes
// equal those of HOME, but here they are output that moves the cursor to the top left corner, not
// a key.
const std::string CLEAR_SCREEN = "\x1b[H\x1b[2J";

// The sink handed to drawRow and leaveRow, with the std::string that collects the output as its
// context. It appends by length, so a zero byte in the output would not cut it short.
void appendTo(const char* bytes, size_t length, void* context) {
    static_cast<std::string*>(context)->append(bytes, length);
}

// A line being edited on its row, with its buffer and the bytes not yet taken.
struct Editing {
    // `edited` works directly in this buffer, and line() and restIsZero() read it back. Since
    // `edited` also gets the address of `earlier`, an Editing must not be copied or moved: the
    // copy's `edited` would still point into the old object.
    char bytes[MAX_LINE];
    const TerminalCharset* charset;
    EditedLine edited;
    EditorRow row;
    // Raw bytes in the terminal's charset, not in GBK: the start of a key still incomplete, or
    // what followed the key that ended the line.
    std::string pending;
    // Passed to editBytes with each piece. It must begin as EDIT_GOES_ON, because checkLines sends
    // a piece only while it has that value.
    EditResult result = EDIT_GOES_ON;
    std::vector<std::string> earlier;  // GBK, newest first

    // The defaults suit the tests that look at the line and not at the row. Pass a small `columns`
    // to see the row scroll, and "GBK" to have both the input and the drawn output in that
    // charset.
    explicit Editing(int32_t columns = 80, const char* codeset = "UTF-8")
        : charset(charsetFor(codeset)) {
        memset(bytes, 'x', sizeof bytes);  // whatever was there must not count
        startEditedLine(&edited, bytes, MAX_LINE);
        startRow(&row, columns, charset, ABOVE.data(), ABOVE.size());
    }

    // Offers these lines of earlier runs, newest first, given in GBK.
    void recalling(const std::vector<std::string>& lines) {
        // The lines are copied into the member first, and it is the member's address that is
        // offered. The argument is often a temporary, as in checkCursorCases, and would be gone by
        // the time Up asks for a line.
        earlier = lines;
        offerEarlierLines(&edited, findIn, &earlier);
    }

    // The callback through which the editor fetches an earlier line by its age: 0 is the newest.
    // With the four lines of EARLIER, ages 0 to 3 are found and 4 gives false, which is how the
    // editor learns where the oldest line is. An empty list gives false at once.
    static bool findIn(const void* lines, int32_t age, EarlierLine* line) {
        const auto* earlier = static_cast<const std::vector<std::string>*>(lines);
        if (age < 0 || static_cast<size_t>(age) >= earlier->size()) return false;
        // The line handed back points into this string and is not a copy, so `earlier` must stay
        // unchanged while the editor can still use it.
        const std::string& found = (*earlier)[static_cast<size_t>(age)];
        *line = EarlierLine{found.data(), static_cast<int32_t>(found.size())};
        return true;
    }

    // One read's worth of bytes; PAUSE lets a key cut short stand alone.
    void send(const std::string& piece) {
        // New bytes join those left by the last call, so a key cut in two is offered again from
        // its first byte. After "1\x1b" the ESC waits here, and "[D2\r" completes it to the Left
        // key.
        pending += piece;
        // An empty piece adds no bytes and only changes this flag to false. The same pending bytes
        // are then offered as all there will be, which is how a waiting ESC becomes a key of its
        // own.
        bool moreMayCome = !piece.empty();
        int32_t taken = editBytes(&edited, charset, reinterpret_cast<const unsigned char*>(pending.data()),
                                  static_cast<int32_t>(pending.size()), moreMayCome, &result);
        // Just the bytes taken are dropped. For "1+2\nR" the newline ends the line and "R" stays,
        // which checkLines compares with the `left` of the case.
        pending.erase(0, static_cast<size_t>(taken));
    }

    // Returns what this drawing wrote and not the whole screen. Drawing also changes state: a bell
    // is given out once, and the row is no longer due afterwards, so a second call in a row can
    // return something else.
    std::string draw() {
        std::string screen;
        drawRow(&row, &edited, appendTo, &screen);
        return screen;
    }

    // Tells whether draw() would have something to write. Ask before drawing, since drawing
    // settles it.
    bool drawDue() const { return rowIsDue(&row, &edited); }

    // Built from the length and not up to a zero byte, because a paste can put a zero byte inside
    // the line.
    std::string line() const { return std::string(bytes, static_cast<size_t>(edited.line.length)); }

    // After the line, the buffer holds zero bytes only: every byte of it is scanned.
    bool restIsZero() const {
        // The constructor's fill of 'x' is what gives this check its force: a byte past the line
        // that the editor failed to clear reads as 'x', where fresh memory might happen to be
        // zero.
        for (int32_t i = edited.line.length; i < MAX_LINE; i++) {
            if (bytes[i] != 0) return false;
        }
        return true;
    }
};

// One edited line from its first key to its end. An empty string among the pieces is PAUSE. A case
// whose line is not finished expects EDIT_GOES_ON.
struct LineCase {
    const char* name;
    std::vector<std::string> pieces;  // as the terminal's reads deliver them
    std::string line;                 // GBK
    EditResult result;
    std::string left;  // the bytes after the key that ended the line
};

// Runs each case on a fresh Editing, so no removed text, undo or search carries over from one to
// the next. The cases must stay within the line's bound, as a cut line fails here; those that
// overflow belong to the BoundCase table.
void checkLines(const std::vector<LineCase>& cases, const char* codeset) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editing editing(80, codeset);
        for (const std::string& piece : c.pieces) {
            // Pieces after the one that ended the line are not sent, so they do not show up in
            // `left` either. Bytes expected to be left over must stand in the same piece as the
            // ending key, as in "1+2\nR".
            if (editing.result == EDIT_GOES_ON) editing.send(piece);
        }
        // Both sides go through shownBytes because the line is GBK, which a failure message on a
        // UTF-8 terminal would garble.
        EXPECT_EQ(shownBytes(editing.line()), shownBytes(c.line));
        EXPECT_EQ(editing.result, c.result);
        EXPECT_EQ(shownBytes(editing.pending), shownBytes(c.left));
        EXPECT_FALSE(editing.edited.line.cut);
        EXPECT_TRUE(editing.restIsZero());
    }
}

// Keys in, the line and its cursor out: `shown` is the line in UTF-8 with a
// '|' where the cursor is.
struct CursorCase {
    const char* name;
    std::vector<std::string> pieces;  // as the terminal's reads deliver them
    std::string shown;
};

// The line `shown` gives, in GBK, and the cursor's byte offset in it.
std::pair<std::string, int32_t> lineAndCursor(const std::string& shown) {
    size_t bar = shown.find('|');
    // A missing bar is reported but does not crash: npos + 1 wraps to 0, so the whole text is
    // taken for both halves and the comparison that follows fails as well.
    EXPECT_NE(bar, std::string::npos) << shown << " shows no cursor";
    // The halves are converted one by one because the cursor is an offset in GBK bytes, and the
    // length of the converted first half is that offset.
    std::string before = gbk(shown.substr(0, bar));
    return {before + gbk(shown.substr(bar + 1)), static_cast<int32_t>(before.size())};
}

// Works on an Editing the caller owns, so several cases can follow one another on the same line,
// as the eleventh-removal test needs. checkCursorCases hands it a fresh one each time.
void checkCursorCase(Editing& editing, const CursorCase& c) {
    SCOPED_TRACE(c.name);
    // All pieces are sent whatever the result, unlike in checkLines. A case here must therefore
    // leave the line unfinished, which the next check enforces.
    for (const std::string& piece : c.pieces) editing.send(piece);
    EXPECT_EQ(editing.result, EDIT_GOES_ON);
    auto [line, cursor] = lineAndCursor(c.shown);
    EXPECT_EQ(shownBytes(editing.line()), shownBytes(line)) << utf8FromGbk(editing.line());
    EXPECT_EQ(editing.edited.cursor, cursor) << utf8FromGbk(editing.line());
    EXPECT_TRUE(editing.restIsZero());
}

// Each case on a line of its own, with these earlier lines (UTF-8, newest
// first) to recall.
std::vector<std::string> gbkLines(const std::vector<std::string>& lines) {
    std::vector<std::string> converted;
    // The order is kept, since a line's place in the list is its age for findIn.
    for (const std::string& line : lines) converted.push_back(gbk(line));
    return converted;
}

// Without `earlier` an empty list is offered, so Up and the other history keys find nothing.
void checkCursorCases(const std::vector<CursorCase>& cases, const std::vector<std::string>& earlier = {}) {
    for (const CursorCase& c : cases) {
        Editing editing;
        editing.recalling(gbkLines(earlier));
        checkCursorCase(editing, c);
    }
}

// The model alone takes actions and GBK characters, with no terminal and no
// character set: a trail byte that equals 'R' stays inside its character
// whatever moves, swaps, removals and undo do around it.
TEST(EditorModel, EditsGbkCharactersWithNoTerminal) {
    const std::string ba = gbk(u8"丷");  // 81 52
    // `line` and `cursor` are what the step must leave behind; the cursor counts GBK bytes, so
    // moving over `ba` changes it by two.
    struct Step {
        EditAction action;
        std::string character;  // for ACTION_INSERT
        std::string line;       // after the step
        int32_t cursor;
    };
    // With the cursor at 1, the transposition swaps "1" and the two-byte character and stops after
    // both, at 3. The word removal then takes those three bytes as one word, and the yank puts
    // them after the "2", ending at 1 + 3 = 4. The undos walk back through yank, removal and
    // transposition; the two moves are skipped, but each undo brings back the cursor from before
    // its change.
    const Step steps[] = {
        {ACTION_INSERT, "1", "1", 1},
        {ACTION_INSERT, ba, "1" + ba, 3},
        {ACTION_INSERT, "2", "1" + ba + "2", 4},
        {ACTION_LEFT, "", "1" + ba + "2", 3},
        {ACTION_LEFT, "", "1" + ba + "2", 1},
        {ACTION_TRANSPOSE, "", ba + "12", 3},
        {ACTION_REMOVE_WORD_BEFORE, "", "2", 0},
        {ACTION_END, "", "2", 1},
        {ACTION_YANK, "", "2" + ba + "1", 4},
        {ACTION_UNDO, "", "2", 1},
        {ACTION_UNDO, "", ba + "12", 3},
        {ACTION_UNDO, "", "1" + ba + "2", 1},
        {ACTION_UNDO, "", "", 0},  // the three insertions in a row were one change
    };
    char bytes[MAX_LINE];
    EditedLine edited;
    // Must come before the loop: the trace at the top of each step already reads the buffer and
    // the length.
    startEditedLine(&edited, bytes, MAX_LINE);
    for (const Step& step : steps) {
        // Built before the action runs, so a failure names the line as the step found it.
        SCOPED_TRACE(shownBytes(std::string(bytes, static_cast<size_t>(edited.line.length))) +
                     ", action " + std::to_string(step.action));
        EXPECT_EQ(editLine(&edited, step.action, step.character.data(), step.character.size()),
                  EDIT_GOES_ON);
        EXPECT_EQ(shownBytes(std::string(bytes, static_cast<size_t>(edited.line.length))),
                  shownBytes(step.line));
        EXPECT_EQ(edited.cursor, step.cursor);
        // Moves count as changes as well, since the cursor on the row has to follow them.
        EXPECT_TRUE(edited.changed);
        EXPECT_FALSE(edited.refused);
        // No EditorRow exists here, so the test itself reports after each step that the line was
        // shown.
        lineWasShown(&edited);
    }
    // An action that finds nothing to do still returns EDIT_GOES_ON; `refused` is what tells it
    // apart. Null with length 0 serves for actions that take no character.
    EXPECT_EQ(editLine(&edited, ACTION_UNDO, nullptr, 0), EDIT_GOES_ON);
    EXPECT_TRUE(edited.refused);  // nothing left to undo
    EXPECT_EQ(editLine(&edited, ACTION_ENTER, nullptr, 0), EDIT_LINE_DONE);
}

// A word's letters among GBK's characters are those the C library counts as
// letters or digits, as readline in a GBK locale finds them: the word moves
// of the model agree with iswalnum on every character GBK has.
TEST(EditorModel, TakesAsWordLettersTheGbkCharactersTheCLibraryCallsLetters) {
    // A locale object used through iswalnum_l leaves the locale of the process alone, so the other
    // tests are not affected.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    // Naming the byte order keeps iconv from writing a byte order mark first. The four bytes of
    // the one character then land directly in `codePoint`, as a little-endian machine reads them.
    iconv_t toUtf32 = iconv_open("UTF-32LE", "GBK");
    // iconv_open reports failure as -1 cast to iconv_t, not as null, hence the odd comparison.
    ASSERT_TRUE(utf8 != nullptr && toUtf32 != reinterpret_cast<iconv_t>(-1));
    char bytes[MAX_LINE];
    EditedLine edited;
    int32_t checked = 0;
    std::string wrong;
    // The loops offer 126 lead bytes times 191 trail bytes, 24,066 pairs, which is more than GBK
    // defines. iconv decides which of them are characters.
    for (int lead = 0x81; lead <= 0xfe; lead++) {
        for (int trail = 0x40; trail <= 0xfe; trail++) {
            char character[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            uint32_t codePoint = 0;
            // iconv moves these pointers and counts down the lengths, so they are set up anew for
            // each pair.
            char* in = character;
            size_t inLeft = sizeof character;
            char* out = reinterpret_cast<char*>(&codePoint);
            size_t outLeft = sizeof codePoint;
            // A call with null pointers puts the converter back in its initial state, so a pair
            // that failed leaves nothing behind for the next one.
            iconv(toUtf32, nullptr, nullptr, nullptr, nullptr);
            if (iconv(toUtf32, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || outLeft != 0) {
                continue;  // no character of GBK's
            }
            // A space, then the character: Alt-b stops after the space only
            // for a letter.
            startEditedLine(&edited, bytes, MAX_LINE);
            // The line is now the space at byte 0 and the character at bytes 1 and 2, with the
            // cursor at 3. The word move ends at 1 if the character is a letter; otherwise it
            // finds no word at all and runs on to 0.
            editLine(&edited, ACTION_INSERT, " ", 1);
            editLine(&edited, ACTION_INSERT, character, sizeof character);
            editLine(&edited, ACTION_WORD_LEFT, nullptr, 0);
            bool letter = iswalnum_l(static_cast<wint_t>(codePoint), utf8) != 0;
            // The inequality of the two truth values catches disagreement in both directions. The
            // size limit keeps the message readable if a whole range of characters goes wrong.
            if ((edited.cursor == 1) != letter && wrong.size() < 400) {
                wrong += shownBytes(std::string(character, 2)) + (letter ? " is a letter; " : " is none; ");
            }
            checked++;
        }
    }
    // Compared once after the loops, so one failure lists many characters instead of thousands of
    // failures listing one each.
    EXPECT_EQ(wrong, "");
    // Guards against a test that passes because nearly every pair was skipped.
    EXPECT_GT(checked, 21000);  // GBK has 21,886 characters of two bytes
    iconv_close(toUtf32);
    freelocale(utf8);
}

// The basic keys one at a time. Most cases type a digit after the key, so the cursor's place shows
// in the finished line: `"1+2" + HOME + "9\r"` gives 91+2 only if the 9 went in at the start.
TEST(Editor, EditsTheLineWithEachKey) {
    // The Ctrl-A case traced: 23 becomes 123, then 1235 after Ctrl-E. One Ctrl-B puts the 4 before
    // the 5, giving 12345 with the cursor at 4. Two more go to 2, Ctrl-F to 3, and the x lands
    // there: 123x45. A CR and an LF each end a line, so of "\r\n" the LF stays behind.
    checkLines(
        {
            {"a typo fixed", {"1+23" + LEFT + BACKSPACE + "\r"}, "1+3", EDIT_LINE_DONE, ""},
            {"Home then a digit", {"1+2" + HOME + "9\r"}, "91+2", EDIT_LINE_DONE, ""},
            {"End after Home", {"12" + HOME + END + "3\n"}, "123", EDIT_LINE_DONE, ""},
            {"Ctrl-A, Ctrl-E, Ctrl-B, Ctrl-F",
             {"23" + CTRL_A + "1" + CTRL_E + "5" + CTRL_B + "4" + CTRL_B + CTRL_B + CTRL_F + "x\r"},
             "123x45", EDIT_LINE_DONE, ""},
            {"Right and Left past the ends change nothing",
             {"12" + RIGHT + "3" + HOME + LEFT + BACKSPACE + "0\r"}, "0123", EDIT_LINE_DONE, ""},
            {"Delete under the cursor, nothing at the end",
             {"1+x2" + LEFT + LEFT + DELETE + END + DELETE + "\r"}, "1+2", EDIT_LINE_DONE, ""},
            {"Backspace as ^H", {"1+22" + CTRL_H + "\r"}, "1+2", EDIT_LINE_DONE, ""},
            {"Ctrl-U removes what is before the cursor",
             {"9*9" + LEFT + CTRL_U + "8\r"}, "89", EDIT_LINE_DONE, ""},
            {"Ctrl-U on the whole line", {"1+2" + CTRL_U + "\r"}, "", EDIT_LINE_DONE, ""},
            {"Ctrl-K removes what is after the cursor",
             {"1+2*3" + LEFT + LEFT + CTRL_K + "\r"}, "1+2", EDIT_LINE_DONE, ""},
            {"Ctrl-W removes the word and the spaces after it",
             {"12 + 34  " + CTRL_W + "\r"}, "12 + ", EDIT_LINE_DONE, ""},
            {"Ctrl-W inside a word", {"12 345" + LEFT + CTRL_W + "\r"}, "12 5", EDIT_LINE_DONE, ""},
            {"Ctrl-W at the start", {"12" + HOME + CTRL_W + "\r"}, "12", EDIT_LINE_DONE, ""},
            {"the keys after Enter stay", {"1+2\nR"}, "1+2", EDIT_LINE_DONE, "R"},
            {"a CR ends it, its LF stays", {"5\r\nr"}, "5", EDIT_LINE_DONE, "\nr"},
            {"Ctrl-D on an empty line ends the input", {CTRL_D + "R"}, "", EDIT_INPUT_ENDED, "R"},
            {"Ctrl-D once the line is empty again", {"1" + BACKSPACE + CTRL_D}, "",
             EDIT_INPUT_ENDED, ""},
            {"Ctrl-D at the end of a line with text does nothing", {"1" + CTRL_D + "2\r"}, "12",
             EDIT_LINE_DONE, ""},
            {"Ctrl-L changes nothing", {"3" + CTRL_L + "4\r"}, "34", EDIT_LINE_DONE, ""},
            {"no Enter yet", {"1+2"}, "1+2", EDIT_GOES_ON, ""},
        },
        "UTF-8");
}

// Two notions of a word meet here. The Alt keys and the Ctrl arrows stop at anything that is no
// letter or digit, while Ctrl-W goes back to a space. On "a+b c+d" Ctrl-W removes "c+d" whole,
// where Alt-Backspace would take just the "d".
TEST(Editor, MovesAndRemovesByWords) {
    // In "12+34*56" the cursor starts at 8; Alt-b goes to 6 and then to 3, where the 9 is typed.
    // Forward, Alt-f stops at 2, after the word, and the next one passes the "+" before it stops
    // after 34. A forward move thus ends behind a word and a backward one in front of it.
    checkLines(
        {
            {"Alt-b twice", {"12+34*56" + ALT_B + ALT_B + "9\r"}, "12+934*56", EDIT_LINE_DONE, ""},
            {"Alt-f from the start, then again", {"12+34*56" + HOME + ALT_F + "x" + ALT_F + "y\r"},
             "12x+34y*56", EDIT_LINE_DONE, ""},
            {"Alt-f at the end and Alt-b at the start stay", {"7" + ALT_F + HOME + ALT_B + "6\r"},
             "67", EDIT_LINE_DONE, ""},
            {"Ctrl-Left and Ctrl-Right", {"ab cd" + CTRL_LEFT + CTRL_LEFT + CTRL_RIGHT + "x\r"},
             "abx cd", EDIT_LINE_DONE, ""},
            {"Alt-Left, Alt-Right, and Alt with an arrow sent as ESC first",
             {"ab cd ef" + ALT_LEFT + ESC_THEN_LEFT + ALT_RIGHT + "x\r"}, "ab cdx ef",
             EDIT_LINE_DONE, ""},
            {"Shift-Left still moves one character", {"ab" + SHIFT_LEFT + "x\r"}, "axb",
             EDIT_LINE_DONE, ""},
            {"a Chinese character is a letter", {u8"一二+三四" + ALT_B + "5" + ALT_B + ALT_B + "6\r"},
             gbk(u8"6一二+5三四"), EDIT_LINE_DONE, ""},
            {"letters, digits and Chinese make one word", {u8"ab中文9+c" + LEFT + LEFT + ALT_B + "x\r"},
             gbk(u8"xab中文9+c"), EDIT_LINE_DONE, ""},
            {"Alt-Backspace takes the word and what follows it",
             {"1 + 23 " + ALT_BACKSPACE + "\r"}, "1 + ", EDIT_LINE_DONE, ""},
            {"Alt-Backspace as ESC ^H, inside a word", {"12+345" + LEFT + "\x1b\x08" "\r"}, "12+5",
             EDIT_LINE_DONE, ""},
            {"Alt-d from the start and from inside a word",
             {"12+34" + HOME + RIGHT + ALT_D + ALT_D + "\r"}, "1", EDIT_LINE_DONE, ""},
            {"Alt-d over Chinese", {u8"一二 三" + HOME + ALT_D + "\r"}, gbk(u8" 三"),
             EDIT_LINE_DONE, ""},
            {"full-width brackets are no letters", {u8"（一二）" + ALT_B + "x\r"}, gbk(u8"（x一二）"),
             EDIT_LINE_DONE, ""},
            {"nor full-width commas and stops", {u8"一，二。" + HOME + ALT_F + "x" + ALT_D + "\r"},
             gbk(u8"一x。"), EDIT_LINE_DONE, ""},
            {"kana, full-width letters and digits are", {u8"あア+ＡＢ１２" + ALT_B + "-" + ALT_B + "y\r"},
             gbk(u8"yあア+-ＡＢ１２"), EDIT_LINE_DONE, ""},
            {"Ctrl-W still goes back to a space", {"a+b c+d" + CTRL_W + "\r"}, "a+b ",
             EDIT_LINE_DONE, ""},
            {"Alt with any other letter does nothing", {"12" + std::string("\x1bx\x1b" "1") + "3\r"}, "123",
             EDIT_LINE_DONE, ""},
        },
        "UTF-8");
    // A GBK trail byte can be an ASCII letter: a character is still one
    // letter of a word, never split.
    checkLines({{"trail bytes that look like letters",
                 {gbk(u8"丷乺") + "+1" + ALT_B + ALT_B + "x" + ALT_F + "y\r"},
                 "x" + gbk(u8"丷乺") + "y+1", EDIT_LINE_DONE, ""}},
               "GBK");
}

// Removals in a row gather into one text. What was removed backwards goes in front of it and what
// was removed forwards goes behind, so a single Ctrl-Y restores the original order. A key between
// two removals ends the run.
TEST(Editor, PutsBackWhatWasRemovedWithCtrlY) {
    // In "ab cd" with the cursor at 3, Ctrl-K takes "cd" and Ctrl-U puts "ab " before it, so the
    // yank gives "ab cd". In the last case Ctrl-U at the start removes nothing; Ctrl-K then begins
    // a text of its own, and the yank gives "cd" and not "abcd".
    checkLines(
        {
            {"Ctrl-W then Ctrl-Y elsewhere", {"12+34" + CTRL_W + "5" + CTRL_Y + "\r"}, "512+34",
             EDIT_LINE_DONE, ""},
            {"Ctrl-K then Ctrl-Y at the start", {"1+2" + LEFT + CTRL_K + HOME + CTRL_Y + "\r"}, "21+",
             EDIT_LINE_DONE, ""},
            {"Ctrl-W twice in a row puts back both", {"aa bb cc" + CTRL_W + CTRL_W + CTRL_Y + "\r"},
             "aa bb cc", EDIT_LINE_DONE, ""},
            {"Alt-d twice in a row puts back both", {"ab cd ef" + HOME + ALT_D + ALT_D + END + CTRL_Y + "\r"},
             " efab cd", EDIT_LINE_DONE, ""},
            {"Ctrl-K then Ctrl-U: each where it lay", {"ab cd" + LEFT + LEFT + CTRL_K + CTRL_U + CTRL_Y + "\r"},
             "ab cd", EDIT_LINE_DONE, ""},
            {"Alt-Backspace and Alt-d gather too",
             {"ab cd" + LEFT + ALT_BACKSPACE + ALT_D + "x" + CTRL_Y + "\r"}, "ab xcd", EDIT_LINE_DONE,
             ""},
            {"a removal after another key starts afresh", {"ab" + CTRL_W + "cd" + CTRL_W + CTRL_Y + "\r"},
             "cd", EDIT_LINE_DONE, ""},
            {"Backspace and Delete keep nothing", {"ab" + CTRL_U + "c" + BACKSPACE + CTRL_Y + "\r"},
             "ab", EDIT_LINE_DONE, ""},
            {"Ctrl-Y as often as wanted", {u8"中文" + CTRL_U + "1" + CTRL_Y + CTRL_Y + "\r"},
             "1" + gbk(u8"中文中文"), EDIT_LINE_DONE, ""},
            {"Ctrl-Y with nothing removed yet", {"1" + CTRL_Y + "\r"}, "1", EDIT_LINE_DONE, ""},
            {"Ctrl-K at the end keeps what was removed before", {"12" + CTRL_U + CTRL_K + CTRL_Y + "\r"},
             "12", EDIT_LINE_DONE, ""},
            {"a removal of nothing begins no run",
             {"ab" + CTRL_W + "cd" + HOME + CTRL_U + CTRL_K + CTRL_Y + "\r"}, "cd", EDIT_LINE_DONE, ""},
        },
        "UTF-8");
}

// Alt-y replaces the text the yank just before it put in with the next older removal, and goes
// back to the newest after the oldest. It depends on the key before it: typing an x in between
// makes it do nothing.
TEST(Editor, KeepsTheLastTenRemovalsForCtrlYAndAltY) {
    // Leaves an empty line and three removals, "ef" the newest and "ab" the oldest. The typing
    // between the Ctrl-U keys keeps them from gathering into one.
    const std::string threeKills = "ab" + CTRL_U + "cd" + CTRL_U + "ef" + CTRL_U;
    const std::string twoKills = "ab" + CTRL_U + "cd" + CTRL_U;
    // The case in the middle of a line: the cursor is at 1 in "ab", Ctrl-Y makes it "a34b", and
    // Alt-y swaps the 34 for 12 and leaves the cursor behind it. After two yanks Alt-y touches the
    // second one alone, so "cdcd" becomes "cdab". Each yank and each Alt-y is a change of its own
    // to undo.
    checkCursorCases({
        {"Ctrl-Y puts back the newest", {threeKills + CTRL_Y}, "ef|"},
        {"Alt-y replaces it with the one before", {threeKills + CTRL_Y + ALT_Y}, "cd|"},
        {"... and the one before that", {threeKills + CTRL_Y + ALT_Y + ALT_Y}, "ab|"},
        {"... and goes round the ring", {threeKills + CTRL_Y + ALT_Y + ALT_Y + ALT_Y}, "ef|"},
        {"in the middle of the line", {"12" + CTRL_U + "34" + CTRL_U + "ab" + LEFT + CTRL_Y + ALT_Y},
         "a12|b"},
        {"a second Ctrl-Y puts back the newest again, and Alt-y replaces only that",
         {twoKills + CTRL_Y + CTRL_Y + ALT_Y}, "cdab|"},
        {"Chinese characters", {u8"一" + CTRL_U + u8"二三" + CTRL_U + "4" + CTRL_Y + ALT_Y}, u8"4一|"},
        {"removals in a row are one removal of the ring",
         {"aa bb" + CTRL_W + CTRL_W + "cc" + CTRL_U + CTRL_Y + ALT_Y}, "aa bb|"},
        {"Ctrl-K then Ctrl-U gather too",
         {"ab cd" + LEFT + LEFT + CTRL_K + CTRL_U + "x" + CTRL_U + CTRL_Y + ALT_Y}, "ab cd|"},
        {"Alt-y after any other key does nothing", {"ab" + CTRL_U + "c" + CTRL_Y + "x" + ALT_Y},
         "cabx|"},
        {"Alt-y after a Ctrl-Y of nothing does nothing", {"1" + CTRL_Y + ALT_Y}, "1|"},
        {"undo takes back the Alt-y", {twoKills + "x" + CTRL_Y + ALT_Y + CTRL_UNDERSCORE}, "xcd|"},
        {"... then the Ctrl-Y", {twoKills + "x" + CTRL_Y + ALT_Y + CTRL_UNDERSCORE + CTRL_UNDERSCORE},
         "x|"},
    });
}

// The three checks share one Editing because Alt-y continues from the yank before it; on a fresh
// line it would have nothing to replace.
TEST(Editor, ForgetsTheEleventhRemovalBack) {
    std::string keys;
    // Each removed text is its own number, so the yanked text tells which removal it came from.
    // The last one, 11, pushes out the 1.
    for (int i = 1; i <= KILL_RING_SIZE + 1; i++) keys += std::to_string(i) + CTRL_U;
    Editing editing;
    checkCursorCase(editing, {"the newest", {keys + CTRL_Y}, "11|"});
    // Nine steps back from 11 end at 2, the oldest still kept. Had the ring kept one more, the
    // next Alt-y would give 1 and not 11.
    checkCursorCase(editing, {"nine back", {repeated(ALT_Y, KILL_RING_SIZE - 1)}, "2|"});
    checkCursorCase(editing, {"ten back is the newest again: the first is gone", {ALT_Y}, "11|"});
}

// Newest first, in UTF-8; gbkLines converts them before they are offered. The newest and the
// oldest differ in their last digit alone, so a mix-up of the two ends shows.
const std::vector<std::string> EARLIER = {"(1200+345)*12", u8"3*一", "7*8", "(1200+345)*11"};

// Stepping to an earlier line edits a copy of it: the earlier line stays as it was, and so does
// the line being typed, with its cursor. A step is also a change that undo takes back, and steps
// in a row count as one.
TEST(Editor, StepsThroughTheEarlierLinesWithUpAndDown) {
    // In `UP + "3" + UP + CTRL_UNDERSCORE` the second Up leaves the edited line, and the undo
    // brings back "(1200+345)*123", the edit included. After an undo, Up and Down go on from the
    // line brought back: from age 1 the next Up shows "7*8", age 2.
    checkCursorCases(
        {
            {"Up shows the newest, the cursor at its end", {UP}, "(1200+345)*12|"},
            {"Ctrl-P as well, twice", {CTRL_P + CTRL_P}, u8"3*一|"},
            {"Down comes back", {UP + UP + DOWN}, "(1200+345)*12|"},
            {"Ctrl-N as well", {UP + UP + UP + CTRL_N}, u8"3*一|"},
            {"Down past the newest: the line being typed as it was, its cursor too",
             {"1+2" + LEFT + UP + UP + DOWN + DOWN}, "1+|2"},
            {"Up at the oldest stays there", {UP + UP + UP + UP + UP}, "(1200+345)*11|"},
            {"Down on the line being typed does nothing", {"9" + DOWN}, "9|"},
            {"Alt-< goes to the oldest", {"4" + ALT_LESS}, "(1200+345)*11|"},
            {"Alt-> comes back to the line being typed", {"4" + ALT_LESS + ALT_GREATER}, "4|"},
            {"Down after Alt-<", {ALT_LESS + DOWN}, "7*8|"},
            {"an earlier line is edited like a typed one", {UP + BACKSPACE + "3"}, "(1200+345)*13|"},
            {"... among wide characters", {UP + UP + LEFT + "5"}, u8"3*5|一"},
            {"an edit leaves the earlier line itself as it was", {UP + BACKSPACE + "3" + UP + DOWN},
             "(1200+345)*12|"},
            {"the line being typed stays as it was while an earlier one is edited",
             {"1" + UP + CTRL_U + "x" + DOWN}, "1|"},
            {"a removal from an earlier line is put back on the line being typed",
             {"5*" + UP + CTRL_U + DOWN + CTRL_Y}, "5*(1200+345)*12|"},
            {"undo takes back a move", {"1+2" + UP + CTRL_UNDERSCORE}, "1+2|"},
            {"moves in a row are one change", {"1+2" + UP + UP + ALT_LESS + DOWN + CTRL_UNDERSCORE}, "1+2|"},
            {"undo takes back an edit of an earlier line", {"1" + UP + "3" + CTRL_UNDERSCORE},
             "(1200+345)*12|"},
            {"... and then the move to it", {"1" + UP + "3" + CTRL_UNDERSCORE + CTRL_UNDERSCORE}, "1|"},
            {"undo brings back an edit that a move left", {UP + "3" + UP + CTRL_UNDERSCORE},
             "(1200+345)*123|"},
            {"after undo, Up goes on from the line it brought back",
             {UP + UP + "x" + CTRL_UNDERSCORE + UP}, "7*8|"},
            {"... Down too", {"1" + UP + UP + CTRL_UNDERSCORE + UP}, "(1200+345)*12|"},
            {"Up and Down with a modifier are no moves", {"1\x1b[1;5A\x1b[1;2A\x1b[1;3B"}, "1|"},
        },
        EARLIER);
}

TEST(Editor, OffersNoEarlierLineLongerThanTheLine) {
    // Ages 0, 2 and 4 are too long, the 256 Chinese characters because they make 512 bytes of GBK.
    // Ages 1 and 3 fit, the latter exactly, with 511 bytes.
    const std::vector<std::string> earlier = {repeated("1", 512), "2+2", repeated(u8"一", 256),
                                              repeated("3", 511), repeated("4", 600)};
    // Alt-< lands on age 3, one Down goes to age 1 past the line between them, and the next Down
    // is back on the empty line being typed.
    checkCursorCases(
        {
            {"Up passes over a line too long", {UP}, "2+2|"},
            {"... in bytes of GBK", {UP + UP}, repeated("3", 511) + "|"},
            {"the oldest that fits is the oldest offered", {ALT_LESS}, repeated("3", 511) + "|"},
            {"Down passes over them too", {ALT_LESS + DOWN + DOWN}, "|"},
        },
        earlier);
}

// The same line twice, a Chinese character whose trail byte is an R (丷 is
// 81 52), and a real R.
const std::vector<std::string> SEARCHED = {"(1200+345)*12", "7*8",   "(1200+345)*12",
                                           "1200/5",        u8"丷+1", "R+1"};

// Characters typed after Ctrl-R extend the text searched for, and the line found is shown with the
// cursor at the match. Ctrl-G returns to the line from before the search; an editing key accepts
// the line found and then acts on it.
TEST(Editor, SearchesBackThroughTheEarlierLinesWithCtrlR) {
    // Searching for "12" in "(1200+345)*12" stops at byte 11, the last match, not at byte 1.
    // Repeating Ctrl-R for "1200" passes over age 2, whose text equals the line already shown, and
    // finds "1200/5" at age 3. A following Backspace shortens the text to "120" but searches on
    // from that line, so it stays.
    checkCursorCases(
        {
            {"the newest line that holds the text, the cursor where it begins",
             {CTRL_R + "1200"}, "(|1200+345)*12"},
            {"found as it is typed", {CTRL_R + "7"}, "|7*8"},
            {"the last match in the line", {CTRL_R + "12"}, "(1200+345)*|12"},
            {"Ctrl-R again: the next older, the same line passed over", {CTRL_R + "1200" + CTRL_R},
             "|1200/5"},
            {"Ctrl-R at the oldest match stays", {CTRL_R + "1200" + CTRL_R + CTRL_R}, "|1200/5"},
            {"a text no line holds leaves the line found", {CTRL_R + "1200x"}, "(|1200+345)*12"},
            {"Backspace takes back a character, from the line found", {CTRL_R + "1200" + CTRL_R + BACKSPACE},
             "|1200/5"},
            {"a Chinese character is found whole", {CTRL_R + u8"丷"}, u8"|丷+1"},
            {"a trail byte that looks like R is no R", {CTRL_R + "R"}, "|R+1"},
            {"the line being typed is searched first", {"7" + CTRL_R + "7"}, "|7"},
            {"... and Ctrl-R goes on to the earlier lines", {"7" + CTRL_R + "7" + CTRL_R}, "|7*8"},
            {"Esc takes the line found and editing goes on", {CTRL_R + "7" + ESC, PAUSE, "0"}, "0|7*8"},
            {"an editing key takes it and acts", {CTRL_R + "7*" + END + "9"}, "7*89|"},
            {"... Alt-f too", {CTRL_R + "345" + ALT_F + "0"}, "(1200+3450|)*12"},
            {"... a paste too", {CTRL_R + "7" + pasted("9")}, "9|7*8"},
            {"Ctrl-G goes back to the line as it was", {"5+" + LEFT + CTRL_R + "1200" + CTRL_G}, "5|+"},
            {"... an edited earlier line too", {UP + BACKSPACE + "3" + CTRL_R + "7" + CTRL_G},
             "(1200+345)*13|"},
            {"a key that does nothing leaves the search going on", {CTRL_R + "7" + F3 + "*"}, "|7*8"},
            {"undo takes back the line a search took", {"x" + CTRL_R + "7" + END + CTRL_UNDERSCORE},
             "x|"},
            {"Up goes on from the line found", {CTRL_R + "7" + ESC, PAUSE, UP + UP}, "1200/5|"},
            {"Down back to the line being typed, as it was", {"x" + CTRL_R + "7" + ESC, PAUSE, DOWN + DOWN},
             "x|"},
        },
        SEARCHED);
}

// Enter does two things in a search: it accepts the line found and ends it, without an extra key
// to leave the search first.
TEST(Editor, EndsTheLineWithTheLineFoundAtEnter) {
    Editing editing;
    editing.recalling(gbkLines(SEARCHED));
    // The match for "8" puts the cursor inside "7*8", yet the line is returned whole. The R comes
    // after the Enter, so it must stay for the next reader and not extend the search.
    editing.send(CTRL_R + "8\rR");
    EXPECT_EQ(editing.result, EDIT_LINE_DONE);
    EXPECT_EQ(editing.line(), "7*8");
    EXPECT_EQ(editing.pending, "R");
    EXPECT_FALSE(editing.edited.search.active);
}

// What counts as one change: a run of typed characters, but each Backspace on its own. An undo
// restores the cursor with the text, which the cases show by typing an x afterwards.
TEST(Editor, UndoesTheLastChange) {
    // In "1+2", Left and 99 give "1+992"; the undo leaves the cursor at 2, so the x makes "1+x2".
    // The long case goes from "ab cd" through a second yank, "abab cd", back to "ab cd", then
    // swaps the end to "ab dc" and undoes that as well. Ctrl-X swallows the key after it, so
    // neither the 3 nor the Backspace acts.
    checkLines(
        {
            {"insertions in a row are one change", {"1+2" + CTRL_UNDERSCORE + "7\r"}, "7",
             EDIT_LINE_DONE, ""},
            {"a move ends the run, and the cursor comes back",
             {"1+2" + LEFT + "99" + CTRL_UNDERSCORE + "x\r"}, "1+x2", EDIT_LINE_DONE, ""},
            {"each removal is a change", {"1+2" + BACKSPACE + BACKSPACE + CTRL_UNDERSCORE + "\r"},
             "1+", EDIT_LINE_DONE, ""},
            {"undo twice", {"1+2" + BACKSPACE + BACKSPACE + CTRL_UNDERSCORE + CTRL_UNDERSCORE + "\r"},
             "1+2", EDIT_LINE_DONE, ""},
            {"Ctrl-X Ctrl-U as well", {"5*6" + CTRL_U + CTRL_X + CTRL_U + "\r"}, "5*6", EDIT_LINE_DONE, ""},
            {"Ctrl-X with any other key does nothing, that key included",
             {"12" + CTRL_X + "3" + CTRL_X + BACKSPACE + "\r"}, "12", EDIT_LINE_DONE, ""},
            {"undo of Ctrl-K puts the cursor where it was",
             {"abc" + HOME + CTRL_K + CTRL_UNDERSCORE + "x\r"}, "xabc", EDIT_LINE_DONE, ""},
            {"undo of a yank, of Ctrl-T, of Alt-d",
             {"ab cd" + HOME + ALT_D + CTRL_Y + CTRL_Y + CTRL_UNDERSCORE + END + CTRL_T +
              CTRL_UNDERSCORE + "\r"},
             "ab cd", EDIT_LINE_DONE, ""},
            {"undo with nothing to undo", {CTRL_UNDERSCORE + "1\r"}, "1", EDIT_LINE_DONE, ""},
            {"Chinese characters come back whole", {u8"中文" + BACKSPACE + CTRL_UNDERSCORE + LEFT + "1\r"},
             gbk(u8"中1文"), EDIT_LINE_DONE, ""},
        },
        "UTF-8");
}

// Makes eight more changes than undo keeps and then asks to undo all of them. The last eight
// requests find nothing and must leave the line as it is.
TEST(Editor, UndoesAsFarBackAsItsRingHolds) {
    Editing editing;
    std::string keys;
    // Home matters here: typed in a row, the digits would be one change, and a single undo would
    // remove them all.
    for (int i = 0; i < UNDO_DEPTH + 8; i++) keys += HOME + "1";  // each a change of its own
    for (int i = 0; i < UNDO_DEPTH + 8; i++) keys += CTRL_UNDERSCORE;
    editing.send(keys + "\r");
    // The eight oldest insertions can no longer be undone, so their eight digits remain.
    EXPECT_EQ(editing.line(), repeated("1", 8));
    EXPECT_TRUE(editing.restIsZero());
}

// Ctrl-T needs a character on both sides, except at the end of the line, where it takes the last
// two. Ctrl-D has two meanings: it deletes under the cursor, but on an empty line it ends the
// input.
TEST(Editor, SwapsCharactersWithCtrlTAndDeletesWithCtrlD) {
    // The Chinese case traced: from after 一 the swap gives 二一三 with the cursor at byte 4, the x
    // goes in there, and at the end the second swap exchanges 三 and x to give 二一三x.
    checkLines(
        {
            {"Ctrl-T at the end swaps the last two", {"12" + CTRL_T + "\r"}, "21", EDIT_LINE_DONE, ""},
            {"Ctrl-T inside swaps around the cursor and moves past",
             {"123" + LEFT + CTRL_T + "x\r"}, "132x", EDIT_LINE_DONE, ""},
            {"Ctrl-T at the start, or with one character, does nothing",
             {"1" + CTRL_T + "2" + HOME + CTRL_T + "\r"}, "12", EDIT_LINE_DONE, ""},
            {"Ctrl-T over Chinese", {u8"一二三" + HOME + RIGHT + CTRL_T + "x" + END + CTRL_T + "\r"},
             gbk(u8"二一三x"), EDIT_LINE_DONE, ""},
            {"Ctrl-D removes the character under the cursor", {"123" + LEFT + LEFT + CTRL_D + "\r"},
             "13", EDIT_LINE_DONE, ""},
            {"Ctrl-D on Chinese", {u8"一二" + HOME + CTRL_D + "\r"}, gbk(u8"二"), EDIT_LINE_DONE, ""},
            {"Ctrl-D once the line is empty again ends it", {"1" + HOME + CTRL_D + CTRL_D + "R"}, "",
             EDIT_INPUT_ENDED, "R"},
        },
        "UTF-8");
}

// Inside a paste the control bytes are kept as text, and bytes that form no character become a
// "?", where the same bytes typed as keys insert nothing. A newline fixes the line's text, but the
// result changes only at the closing bracket, so the rest of the paste cannot leak into the next
// line.
TEST(Editor, TakesABracketedPasteAsTextAndEndsTheLineAtItsNewline) {
    // Over several reads, "2\n3" settles the line as "12" while the result is still EDIT_GOES_ON,
    // so checkLines keeps sending. The end mark is completed by "01~", and just the R behind it is
    // left. The zero byte is added as std::string(1, '\0') because a literal would stop at it.
    checkLines(
        {
            {"text between the brackets", {"1" + pasted("+2") + "\r"}, "1+2", EDIT_LINE_DONE, ""},
            {"no key acts inside a paste: its control bytes stay, as piped",
             {"9" + pasted("1\x15" "2\x1b[D3\x7f\x04\t" + std::string(1, '\0')) + "\r"},
             "91\x15" "2\x1b[D3\x7f\x04\t" + std::string(1, '\0'), EDIT_LINE_DONE, ""},
            {"an Esc that begins no end of the paste is text",
             {pasted("1\x1b[201\x1b[20") + "\r"}, "1\x1b[201\x1b[20", EDIT_LINE_DONE, ""},
            {"what is no character, and a C1 control, is a ? each",
             {pasted("1\xff" "2\xc2\x85" "3\xe4\xb8") + "\r"}, "1?2?3?", EDIT_LINE_DONE, ""},
            {"a newline ends the line and the rest of the paste is dropped",
             {pasted("1+2\nR\n3r") + "r"}, "1+2", EDIT_LINE_DONE, "r"},
            {"a CR ends it as well", {pasted(u8"一加2\r\nR") + "R"}, gbk(u8"一加2"), EDIT_LINE_DONE, "R"},
            {"the paste and its end over several reads", {"1" + PASTE_START + "2\n3", "4\x1b[2", "01~R"},
             "12", EDIT_LINE_DONE, "R"},
            {"until the paste ends, the line is not done", {PASTE_START + "5\n6"}, "5", EDIT_GOES_ON, ""},
            {"an end without a start does nothing", {"1" + PASTE_END + "2\r"}, "12", EDIT_LINE_DONE, ""},
            {"a paste is one change to undo", {"1" + pasted("234") + CTRL_UNDERSCORE + "\r"}, "1",
             EDIT_LINE_DONE, ""},
            {"keys after the paste act again", {pasted("12") + CTRL_U + "3\r"}, "3", EDIT_LINE_DONE, ""},
        },
        "UTF-8");
}

// Sequences of no use must be swallowed whole: if the R of F3 or the "~" of PgUp were taken as
// text, it would show between the digits.
TEST(Editor, InsertsNothingForAnyOtherKey) {
    // Two of the control keys do act elsewhere: \x14 is Ctrl-T and \x19 is Ctrl-Y. They are idle
    // here because the line has one character and nothing was removed yet, so a longer text before
    // them would change the outcome.
    checkLines(
        {
            {"Up and Down with no earlier line, F3, Insert", {"1" + UP + DOWN + F3 + INSERT + "+2\r"}, "1+2",
             EDIT_LINE_DONE, ""},
            {"PgUp, PgDn, F1 to F12",
             {"1\x1b[5~\x1b[6~\x1bOP\x1bOQ\x1bOS\x1b[15~\x1b[17~\x1b[24~+2\r"}, "1+2",
             EDIT_LINE_DONE, ""},
            {"with modifiers",
             {"1\x1b[1;5A\x1b[1;2B\x1b[1;2R\x1bO2R\x1b[2;5~\x1b[24;8~+2\r"}, "1+2", EDIT_LINE_DONE,
             ""},
            {"Alt with a key, the Linux console's F1, pasting's brackets",
             {"1\x1bx\x1b\x1b[A\x1b[[A\x1b[200~+2\x1b[201~\r"}, "1+2", EDIT_LINE_DONE, ""},
            {"a lone Esc", {"1\x1b", PAUSE, "+2\r"}, "1+2", EDIT_LINE_DONE, ""},
            {"Tab and other control keys",
             {"1\t\x07\x14\x19\x1a+" + std::string(1, '\0') + "2\r"}, "1+2",
             EDIT_LINE_DONE, ""},
            {"bytes that are no character, and a C1 control",
             {"1\xff+\xc2\x85\xe4\xb8" "2\r"}, "1+2", EDIT_LINE_DONE, ""},
        },
        "UTF-8");
}

// Terminal bytes and stored bytes differ in length: 中 arrives as three bytes of UTF-8 and is kept
// as two of GBK. Cursor moves and removals must go by the stored character.
TEST(Editor, TakesWideCharactersWholeAndStoresThemAsGbk) {
    // In 一二三 two Lefts put the cursor after 一. Backspace removes it, Right passes 二, and the 4
    // goes in at byte 2.
    checkLines(
        {
            {"Backspace over a Chinese character", {u8"中" + BACKSPACE + "1+2\r"}, "1+2",
             EDIT_LINE_DONE, ""},
            {"Left, Right and Backspace by characters",
             {u8"一二三" + LEFT + LEFT + BACKSPACE + RIGHT + "4\r"}, gbk(u8"二4三"),
             EDIT_LINE_DONE, ""},
            {"Delete by characters", {u8"一二三" + HOME + DELETE + "\r"}, gbk(u8"二三"),
             EDIT_LINE_DONE, ""},
            {"a character GBK lacks becomes ?", {u8"1\U0001F600" "2\r"}, "1?2", EDIT_LINE_DONE,
             ""},
        },
        "UTF-8");
    // On a GBK terminal a trail byte can be an R or an ASCII letter; moving
    // left must never land inside a character.
    checkLines(
        {
            {"trail bytes that look like ASCII",
             {gbk(u8"丷乺") + LEFT + BACKSPACE + "1" + LEFT + LEFT + "2\r"},
             "21" + gbk(u8"乺"), EDIT_LINE_DONE, ""},
            {"a lead byte then its trail in the next read",
             {"1\xd2", "\xbb\r"}, "1" + gbk(u8"一"), EDIT_LINE_DONE, ""},
            {"a paste keeps its characters and control bytes whole, a lone lead byte as ?",
             {pasted(gbk(u8"丷") + "\t\x81" "1") + "\r"}, gbk(u8"丷") + "\t?1", EDIT_LINE_DONE, ""},
        },
        "GBK");
}

// A read may end anywhere inside a key. The pieces must give the same line as the whole key would,
// and no byte of it may turn up as text.
TEST(Editor, TakesAKeyWhoseBytesArriveInSeveralReads) {
    // "1+23\x1b" followed by "b4\r" must act as Alt-b: the cursor goes to 2 and the 4 makes
    // "1+423". If the ESC were given up after the first read, the b would be typed. When a pause
    // follows half a character, that half is dropped without a "?".
    checkLines(
        {
            {"Left split after Esc", {"1\x1b", "[D2\r"}, "21", EDIT_LINE_DONE, ""},
            {"Alt-b split after Esc", {"1+23\x1b", "b4\r"}, "1+423", EDIT_LINE_DONE, ""},
            {"Ctrl-Left split three ways", {"1\x1b[", "1;5", "D2\r"}, "21", EDIT_LINE_DONE, ""},
            {"Delete split before its ~", {"12" + HOME + "\x1b[3", "~\r"}, "2", EDIT_LINE_DONE, ""},
            {"F3 split before its R", {"1\x1bO", "R+2\r"}, "1+2", EDIT_LINE_DONE, ""},
            {"a Chinese character split", {"\xe4\xb8", "\xad\r"}, gbk(u8"中"), EDIT_LINE_DONE, ""},
            {"a character split, then a pause", {"7\xe4\xb8", PAUSE, "\r"}, "7", EDIT_LINE_DONE, ""},
        },
        "UTF-8");
}

// What the driver waits for without limit: the rest of an escape sequence,
// but for a lone Esc during a search, which is a key there.
TEST(Editor, WaitsForTheRestOfAnEscapeSequenceButForALoneEscInASearch) {
    struct RestCase {
        const char* name;
        bool searching;
        std::string begun;  // the bytes of the key begun
        bool forever;
    };
    // Esc Esc is waited for even in a search, because an Alt arrow can arrive that way, as
    // ESC_THEN_LEFT shows. Part of a character has a time limit in both states.
    const RestCase cases[] = {
        {"a lone Esc", false, ESC, true},
        {"ESC [", false, "\x1b[", true},
        {"part of a character", false, "\xe4\xb8", false},
        {"a lone Esc in a search", true, ESC, false},
        {"ESC [ in a search", true, "\x1b[", true},
        {"Esc Esc in a search", true, ESC + ESC, true},
        {"part of a character in a search", true, "\xe4", false},
    };
    for (const RestCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editing editing;
        editing.recalling({"1"});
        // An empty search is enough: the answer depends on the search being active, not on a text
        // or a match.
        if (c.searching) editing.send(CTRL_R);
        // The begun bytes are only asked about and not sent, so the line and the search stay as
        // set up.
        EXPECT_EQ(keyRestWaitsForever(&editing.edited, reinterpret_cast<const unsigned char*>(c.begun.data()),
                                      static_cast<int32_t>(c.begun.size())),
                  c.forever);
    }
}

// The line keeps at most 511 bytes.
TEST(Editor, KeepsTheLineWithinItsBoundInGbkBytes) {
    // `cut` says whether the finished line is still short of something that was typed. It does not
    // say that something was refused at some time: a later change to the text clears it.
    struct BoundCase {
        const char* name;
        std::string keys;
        std::string line;
        bool cut;
    };
    // Some sums: 300 bytes typed leave 211 of 511 for the yank. After 200 digits, 311 bytes are
    // left, which hold 155 two-byte characters with one byte to spare. Alt-y first takes out the
    // "22", so 261 bytes are free beside 250. In the case of the full line the yank puts in
    // nothing, so the undo takes back the typing of the 511 digits.
    const BoundCase cases[] = {
        {"a two-byte character fills the last two bytes", repeated("1", 509) + u8"中",
         repeated("1", 509) + gbk(u8"中"), false},
        {"a two-byte character with one byte left is refused, a digit still fits",
         repeated("1", 510) + u8"中" + "2", repeated("1", 510) + "2", true},
        {"... and so is any character sent in several bytes, one GBK lacks too",
         repeated("1", 510) + u8"\U0001F600" + "2", repeated("1", 510) + "2", true},
        {"nothing fits a full line, not even in its middle",
         repeated("1", 511) + "2" + HOME + "3" + END, repeated("1", 511), true},
        {"room made again takes characters again, and the line shown is whole",
         repeated("1", 511) + "2" + BACKSPACE + BACKSPACE + u8"中", repeated("1", 509) + gbk(u8"中"),
         false},
        {"a paste of 600 characters", repeated("1", 600), repeated("1", 511), true},
        {"a bracketed paste of 600 characters", pasted(repeated("1", 600)), repeated("1", 511), true},
        {"Ctrl-U after the cut, then a short line", repeated("1", 512) + CTRL_U + "1+2", "1+2", false},
        {"Backspace three times after the cut", repeated("1", 512) + BACKSPACE + BACKSPACE + BACKSPACE,
         repeated("1", 508), false},
        {"undo after the cut", repeated("1", 512) + CTRL_UNDERSCORE, "", false},
        {"moving the cursor leaves the cut", repeated("1", 512) + HOME + RIGHT + END,
         repeated("1", 511), true},
        {"a removal of nothing leaves the cut", repeated("1", 512) + CTRL_K + DELETE,
         repeated("1", 511), true},
        {"a yank that does not fit puts in what fits",
         repeated("1", 300) + CTRL_U + repeated("2", 300) + CTRL_Y,
         repeated("2", 300) + repeated("1", 211), true},
        {"... in whole characters", repeated(u8"一", 200) + CTRL_U + repeated("1", 200) + CTRL_Y,
         repeated("1", 200) + repeated(gbk(u8"一"), 155), true},
        {"an Alt-y that does not fit puts in what fits",
         repeated("1", 300) + CTRL_U + "22" + CTRL_U + repeated("3", 250) + CTRL_Y + ALT_Y,
         repeated("3", 250) + repeated("1", 261), true},
        {"a yank into a full line puts in nothing and is no change to undo",
         "12" + CTRL_U + repeated("1", 511) + CTRL_Y + CTRL_UNDERSCORE, "", false},
        {"three bytes of UTF-8 count as two of GBK", repeated(u8"一", 255) + "5",
         repeated(gbk(u8"一"), 255) + "5", false},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editing editing;
        // Enter must still end a full line: it needs no room in it.
        editing.send(c.keys + "\r");
        EXPECT_EQ(editing.result, EDIT_LINE_DONE);
        EXPECT_EQ(editing.line(), c.line);
        EXPECT_EQ(editing.edited.line.cut, c.cut);
        // finishLine has to report the same as the flag, and the check after it makes sure it
        // leaves the rest of the buffer zero.
        EXPECT_EQ(finishLine(&editing.edited.line), c.cut);
        EXPECT_TRUE(editing.restIsZero());
    }
}

// Counts the bell bytes in drawn output, which are found among the escape sequences because none
// of those expected here contains one.
size_t bells(const std::string& screen) {
    return static_cast<size_t>(std::count(screen.begin(), screen.end(), '\a'));
}

TEST(Editor, RingsTheBellOnceForWhatDidNotFit) {
    Editing editing;
    // Two characters are refused before anything is drawn, yet one bell is expected: it belongs to
    // the drawing, not to the key.
    editing.send(repeated("1", 511) + "2" + u8"中");
    std::string screen = editing.draw();
    EXPECT_EQ(bells(screen), 1u) << shownBytes(screen);
    EXPECT_EQ(bells(editing.draw()), 0u);  // drawn again, the bell is not rung again
    // A new refusal after a drawing rings again, though the line was already cut.
    editing.send("3");
    EXPECT_EQ(bells(editing.draw()), 1u);
    // The Backspace makes room for the 3, so the line is full but nothing was refused.
    editing.send(BACKSPACE + "3");
    EXPECT_EQ(bells(editing.draw()), 0u);
    editing.send(CTRL_U + repeated("2", 300) + CTRL_Y);  // a yank of 511 bytes into 211
    EXPECT_EQ(bells(editing.draw()), 1u);
}

// A key with nothing to do changes nothing on the row: it rings the bell, as
// readline does, or, where it has arrived already, writes nothing at all.
TEST(Editor, RingsTheBellAloneForAKeyWithNothingToDo) {
    // `bell` false means that not one byte is written, neither a bell nor a redraw.
    struct IdleCase {
        const char* name;
        std::string before;  // typed and drawn first
        std::string key;
        bool bell;
    };
    const IdleCase cases[] = {
        {"Left at the start", "12" + HOME, LEFT, true},
        {"Ctrl-B at the start", "12" + HOME, CTRL_B, true},
        {"Right at the end", "12", RIGHT, true},
        {"Ctrl-F at the end", "12", CTRL_F, true},
        {"Backspace at the start", "12" + HOME, BACKSPACE, true},
        {"Delete at the end", "12", DELETE, true},
        {"Ctrl-D at the end of a line with text", "12", CTRL_D, true},
        {"Ctrl-K at the end", "12", CTRL_K, true},
        {"Alt-d at the end", "12", ALT_D, true},
        {"Ctrl-U at the start", "12" + HOME, CTRL_U, true},
        {"Ctrl-W at the start", "12" + HOME, CTRL_W, true},
        {"Alt-Backspace at the start", "12" + HOME, ALT_BACKSPACE, true},
        {"Ctrl-Y with nothing removed yet", "12", CTRL_Y, true},
        {"Ctrl-T at the start", "12" + HOME, CTRL_T, true},
        {"Ctrl-T on a line of one character", "1", CTRL_T, true},
        {"undo with nothing to undo", "", CTRL_UNDERSCORE, true},
        {"Ctrl-X Ctrl-U with nothing to undo", "", CTRL_X + CTRL_U, true},
        {"Ctrl-X with another key", "12", CTRL_X + "3", true},
        {"Up past the oldest earlier line", UP + UP, UP, true},
        {"Ctrl-P past the oldest earlier line", UP + UP, CTRL_P, true},
        {"Down on the line being typed", "12", DOWN, true},
        {"Ctrl-N on the line being typed", "12", CTRL_N, true},
        {"Alt-< on the oldest earlier line", ALT_LESS, ALT_LESS, true},
        {"Alt-> on the line being typed", "12", ALT_GREATER, true},
        {"Alt-y with no yank before it", "12", ALT_Y, true},
        {"Ctrl-R again with no text to search for", CTRL_R, CTRL_R, true},
        {"Backspace in a search with no text", CTRL_R, BACKSPACE, true},
        {"Ctrl-G with no search to end", "12", CTRL_G, true},
        {"PgUp", "12", PAGE_UP, true},
        {"F3", "12", F3, true},
        {"Insert", "12", INSERT, true},
        {"Tab", "12", "\t", true},
        {"Alt with a key of no use", "12", "\x1bx", true},
        {"bytes that are no character", "12", "\xff", true},
        {"Home at the start", "12" + HOME, HOME, false},
        {"End at the end", "12", END, false},
        {"Alt-b at the start", "12" + HOME, ALT_B, false},
        {"Alt-f at the end", "12", ALT_F, false},
        {"Ctrl-X, waiting for its second key", "12", CTRL_X, false},
        {"the end of a paste that never began", "12", PASTE_END, false},
    };
    for (const IdleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editing editing;
        // Two earlier lines, so that `UP + UP` stands exactly on the oldest and one more Up has
        // nowhere to go.
        editing.recalling({"1", "2"});
        editing.send(c.before);
        // Takes away what the preparation left to draw, a bell included, so the next drawing shows
        // the effect of the key alone.
        editing.draw();
        std::string line = editing.line();
        editing.send(c.key);
        EXPECT_EQ(editing.drawDue(), c.bell);
        // The expected text is how shownBytes writes the bell byte. Comparing the whole output
        // also proves that the row was not drawn again.
        EXPECT_EQ(shownBytes(editing.draw()), c.bell ? "\\x07" : "");
        EXPECT_EQ(editing.line(), line);
        EXPECT_FALSE(editing.edited.line.cut);
    }
}

// A drawing goes back to column 0 with \r, writes the visible text, erases to the end of the row
// with \x1b[K, and steps back to the cursor with \x1b[nD if it is not at the end.
TEST(Editor, RedrawsTheRowWithNoStaleColumn) {
    struct DrawCase {
        const char* name;
        int32_t columns;
        std::vector<std::string> keys;  // the row is drawn after each
        std::vector<std::string> screens;
    };
    // The last column is kept for the cursor. On 10 columns 9 are used: the end of the 12
    // characters shows from the 3 on, and after Home the cursor steps back 9. On 6 columns 5 are
    // free, so two wide characters fit and a third would need 6. In the last case the view stays
    // at "defgh" until the cursor goes left of the d, then moves by one. A pasted tab shows as ^I,
    // so passing it takes two columns.
    const DrawCase cases[] = {
        {"a Chinese character, then Backspace, then 1+2", 80, {u8"中", BACKSPACE, "1+2"},
         {u8"\r中\x1b[K", "\r\x1b[K", "\r1+2\x1b[K"}},
        {"the cursor inside the line", 80, {u8"一二", LEFT, "1"},
         {u8"\r一二\x1b[K", u8"\r一二\x1b[K\x1b[2D", u8"\r一1二\x1b[K\x1b[2D"}},
        {"Ctrl-L clears the screen, then shows what was above and the line again", 80,
         {"1+7" + LEFT, CTRL_L, "1"},
         {"\r1+7\x1b[K\x1b[1D", CLEAR_SCREEN + ABOVE + "\r1+7\x1b[K\x1b[1D", "\r1+17\x1b[K\x1b[1D"}},
        {"a line wider than the row scrolls to keep the cursor seen", 10,
         {"0123456789ab", HOME, RIGHT, END, CTRL_U},
         {"\r3456789ab\x1b[K", "\r012345678\x1b[K\x1b[9D", "\r012345678\x1b[K\x1b[8D",
          "\r3456789ab\x1b[K", "\r\x1b[K"}},
        {"a control byte from a paste in caret notation, two columns wide", 80,
         {pasted("\t1"), LEFT, LEFT},
         {"\r^I1\x1b[K", "\r^I1\x1b[K\x1b[1D", "\r^I1\x1b[K\x1b[3D"}},
        {"a wide character never straddles the edge", 6, {u8"一二三", HOME, END},
         {u8"\r二三\x1b[K", u8"\r一二\x1b[K\x1b[4D", u8"\r二三\x1b[K"}},
        {"scrolled back as far as the cursor", 6, {"abcdefgh", LEFT + LEFT + LEFT + LEFT + LEFT, LEFT},
         {"\rdefgh\x1b[K", "\rdefgh\x1b[K\x1b[5D", "\rcdefg\x1b[K\x1b[5D"}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editing editing(c.columns);
        // ASSERT, because the loop uses one index for both lists and would read past the shorter
        // one.
        ASSERT_EQ(c.keys.size(), c.screens.size());
        for (size_t i = 0; i < c.keys.size(); i++) {
            SCOPED_TRACE(shownBytes(c.keys[i]));
            editing.send(c.keys[i]);
            EXPECT_TRUE(editing.drawDue());
            EXPECT_EQ(shownBytes(editing.draw()), shownBytes(c.screens[i]));
            // Drawing must settle everything, or a driver that draws while the row is due would
            // never stop.
            EXPECT_FALSE(editing.drawDue());
        }
    }
}

TEST(Editor, ShowsTheSearchTextOnTheRowWithTheLineFound) {
    Editing editing;
    editing.recalling(gbkLines(SEARCHED));
    // In "(1200+345)*12" the match is at byte 11 of 13, hence two columns back. For 丷+1 it is
    // four, as the character is two columns wide. A failed search keeps the line found, changes
    // the label and rings once. Ctrl-G leaves an empty row because nothing was typed before the
    // search.
    const std::pair<std::string, std::string> steps[] = {
        {CTRL_R, "\r(reverse-i-search)`': \x1b[K"},
        {"12", "\r(reverse-i-search)`12': (1200+345)*12\x1b[K\x1b[2D"},
        {"x", "\r(failed reverse-i-search)`12x': (1200+345)*12\x1b[K\x1b[2D\a"},
        {BACKSPACE, "\r(reverse-i-search)`12': (1200+345)*12\x1b[K\x1b[2D"},
        {BACKSPACE + BACKSPACE + u8"丷", u8"\r(reverse-i-search)`丷': 丷+1\x1b[K\x1b[4D"},
        {CTRL_G, "\r\x1b[K"},
    };
    for (const auto& [keys, screen] : steps) {
        SCOPED_TRACE(shownBytes(keys));
        editing.send(keys);
        EXPECT_EQ(shownBytes(editing.draw()), shownBytes(screen));
    }
    // The ESC waits as an incomplete key; the pause sent next makes it the key that accepts 7*8,
    // and the label disappears from the row.
    editing.send(CTRL_R + "7" + ESC);
    editing.send(PAUSE);
    EXPECT_EQ(shownBytes(editing.draw()), shownBytes("\r7*8\x1b[K\x1b[3D"));
}

// A full line leaves the text searched for its own room: what is typed is
// searched for, not refused as past the line's bound.
TEST(Editor, SearchesFromAFullLine) {
    // The newest line has 511 bytes and Up makes it the line edited, so there is no room left in
    // it when the search begins.
    Editing editing;
    editing.recalling({repeated("1", 510) + "2", "3"});
    editing.send(UP + CTRL_R + "2");
    EXPECT_EQ(editing.edited.search.textLength, 1);
    EXPECT_FALSE(editing.edited.search.failed);
    // The match is the last byte of the line shown: the search begins with that line before it
    // goes to older ones.
    EXPECT_EQ(editing.edited.cursor, 510);
}

// On a narrow row the search text keeps its end in sight, and the line a
// third of the row.
TEST(Editor, ShowsTheSearchOnANarrowRow) {
    // Of 20 columns 19 are used: 13 for the end of the label with its closing quote, colon and
    // space, and 6 for the line. Those 6 end at the cursor, which is why "+345)*" is shown and the
    // matched 12 lies beyond the edge.
    Editing editing(20);
    editing.recalling(gbkLines(SEARCHED));
    editing.send(CTRL_R + "12");
    EXPECT_EQ(shownBytes(editing.draw()), shownBytes("\rsearch)`12': +345)*\x1b[K"));
    // The text is now 12 and thirty nines, which no line holds. Its last ten digits and the three
    // characters after them fill the same 13 columns, and the many failed keys ring one bell.
    editing.send(repeated("9", 30));
    EXPECT_EQ(shownBytes(editing.draw()), shownBytes("\r" + repeated("9", 10) + "': +345)*\x1b[K\a"));
}

TEST(Editor, ClearsBelowTheRowOnceAfterTheTerminalNarrowed) {
    Editing editing(20);
    editing.send("0123456789abc" + HOME);
    editing.draw();
    // A terminal that gets narrower may wrap the old row onto the rows below. The next drawing
    // therefore erases with \x1b[J, to the end of the screen, and the one after it is back to
    // \x1b[K.
    resizeRow(&editing.row, 10);
    EXPECT_TRUE(editing.drawDue());
    EXPECT_EQ(shownBytes(editing.draw()), shownBytes("\r012345678\x1b[J\x1b[9D"));
    editing.send("x");
    EXPECT_EQ(shownBytes(editing.draw()), shownBytes("\rx01234567\x1b[K\x1b[8D"));
    resizeRow(&editing.row, 30);  // wider: nothing can have wrapped
    // All 14 characters fit now, and the cursor is still behind the x, 13 columns from the end.
    EXPECT_EQ(shownBytes(editing.draw()), shownBytes("\rx0123456789abc\x1b[K\x1b[13D"));
    resizeRow(&editing.row, 10);
    editing.send(CTRL_L);  // a cleared screen has nothing below the row
    EXPECT_EQ(shownBytes(editing.draw()), shownBytes(CLEAR_SCREEN + ABOVE + "\rx01234567\x1b[K\x1b[8D"));
}

// Each new width shows the cursor with as much of the line as fits, whatever
// the view was scrolled to for the width before.
TEST(Editor, FitsTheViewToTheCursorAgainForEachNewWidth) {
    // 150 characters, so that neither width shows the whole line.
    const std::string line = repeated("1234567890", 15);
    struct Step {
        std::string keys;  // typed, or none for a new width
        int32_t columns;   // the new width, or 0 for none
        std::string screen;
    };
    // 100 columns show 99 characters, so the end of the line begins at 150 - 99 = 51; 40 columns
    // show 39, from 111. With the cursor at 60, the view from 51 still holds it and steps back 150
    // - 60 = 90. At 40 columns the view begins at 21 and ends just before the cursor. At 100 it
    // begins at 0 again, 99 - 60 = 39 back.
    const Step steps[] = {
        {line, 0, "\r" + line.substr(51) + "\x1b[K"},
        {"", 40, "\r" + line.substr(111) + "\x1b[J"},
        {"", 100, "\r" + line.substr(51) + "\x1b[K"},
        // Drawn once the keys are all taken: the view only follows the cursor.
        {HOME + repeated(RIGHT, 60), 0, "\r" + line.substr(51) + "\x1b[K\x1b[90D"},
        {"", 40, "\r" + line.substr(21, 39) + "\x1b[J"},
        {"", 100, "\r" + line.substr(0, 99) + "\x1b[K\x1b[39D"},
    };
    Editing editing(100);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.columns == 0 ? shownBytes(step.keys) : std::to_string(step.columns) + " columns");
        // A step that only sets a width sends an empty piece, which does nothing as no key is
        // pending.
        editing.send(step.keys);
        if (step.columns != 0) resizeRow(&editing.row, step.columns);
        EXPECT_EQ(shownBytes(editing.draw()), shownBytes(step.screen));
    }
}

// With a GBK terminal the characters go out in the charset they came in, and the row is otherwise
// drawn as on a UTF-8 one.
TEST(Editor, ShowsALineFromAGbkTerminalInGbk) {
    Editing editing(80, "GBK");
    editing.send(gbk(u8"一加") + "2");
    EXPECT_EQ(shownBytes(editing.draw()), shownBytes("\r" + gbk(u8"一加") + "2\x1b[K"));
    std::string left;
    // Leaving the row writes nothing but the move to the next line; the text drawn last stays on
    // the screen.
    leaveRow(appendTo, &left);
    EXPECT_EQ(left, "\r\n");
}

}  // namespace
