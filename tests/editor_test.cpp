// The line editor's core in process: the bytes a terminal sends for each key,
// the GBK line they leave, and the bytes that redraw the row.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/token.h"
#include "console/posix/editor.h"
#include "support/gbk.h"
#include "support/repeated.h"

namespace {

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
const std::string CTRL_A = "\x01", CTRL_B = "\x02", CTRL_D = "\x04", CTRL_E = "\x05",
                  CTRL_F = "\x06", CTRL_H = "\x08", CTRL_K = "\x0b", CTRL_L = "\x0c",
                  CTRL_U = "\x15", CTRL_W = "\x17";
// Between two pieces: the rest of a key did not come in time.
const std::string PAUSE = "";

EditorCharsets* charsetsFor(const char* codeset) {
    static EditorCharsets utf8, gbkTerminal;
    static bool utf8Open = openEditorCharsets(&utf8, "UTF-8");
    static bool gbkOpen = openEditorCharsets(&gbkTerminal, "GBK");
    EXPECT_TRUE(utf8Open && gbkOpen) << "iconv cannot convert between UTF-8, GBK and UTF-32";
    return strcmp(codeset, "GBK") == 0 ? &gbkTerminal : &utf8;
}

void appendTo(const char* bytes, size_t length, void* context) {
    static_cast<std::string*>(context)->append(bytes, length);
}

// A line being edited, with its buffer and the bytes not yet taken.
struct Editing {
    char bytes[MAX_LINE];
    LineEditor editor;
    std::string pending;
    EditResult result = EDIT_GOES_ON;

    explicit Editing(int32_t columns = 80, const char* codeset = "UTF-8") {
        memset(bytes, 'x', sizeof bytes);  // whatever was there must not count
        startEditing(&editor, bytes, MAX_LINE, columns, charsetsFor(codeset));
    }

    // One read's worth of bytes; PAUSE lets a key cut short stand alone.
    void send(const std::string& piece) {
        pending += piece;
        bool moreMayCome = !piece.empty();
        int32_t taken = editBytes(&editor, reinterpret_cast<const unsigned char*>(pending.data()),
                                  static_cast<int32_t>(pending.size()), moreMayCome, &result);
        pending.erase(0, static_cast<size_t>(taken));
    }

    std::string draw() {
        std::string screen;
        drawLine(&editor, appendTo, &screen);
        return screen;
    }

    std::string line() const { return std::string(bytes, static_cast<size_t>(editor.line.length)); }

    // After the line, the buffer holds zero bytes only: every byte of it is scanned.
    bool restIsZero() const {
        for (int32_t i = editor.line.length; i < MAX_LINE; i++) {
            if (bytes[i] != 0) return false;
        }
        return true;
    }
};

struct LineCase {
    const char* name;
    std::vector<std::string> pieces;  // as the terminal's reads deliver them
    std::string line;                 // GBK
    EditResult result;
    std::string left;  // the bytes after the key that ended the line
};

void checkLines(const std::vector<LineCase>& cases, const char* codeset) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editing editing(80, codeset);
        for (const std::string& piece : c.pieces) {
            if (editing.result == EDIT_GOES_ON) editing.send(piece);
        }
        EXPECT_EQ(shownBytes(editing.line()), shownBytes(c.line));
        EXPECT_EQ(editing.result, c.result);
        EXPECT_EQ(shownBytes(editing.pending), shownBytes(c.left));
        EXPECT_FALSE(editing.editor.line.cut);
        EXPECT_TRUE(editing.restIsZero());
    }
}

TEST(Editor, EditsTheLineWithEachKey) {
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
            {"Ctrl-D on a line with text is ignored", {"1" + CTRL_D + "2\r"}, "12",
             EDIT_LINE_DONE, ""},
            {"Ctrl-L changes nothing", {"3" + CTRL_L + "4\r"}, "34", EDIT_LINE_DONE, ""},
            {"no Enter yet", {"1+2"}, "1+2", EDIT_GOES_ON, ""},
        },
        "UTF-8");
}

TEST(Editor, InsertsNothingForAnyOtherKey) {
    checkLines(
        {
            {"Up, Down, F3, Insert", {"1" + UP + DOWN + F3 + INSERT + "+2\r"}, "1+2",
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
             {"1\t\x07\x0e\x10\x12\x14\x19\x1a+" + std::string(1, '\0') + "2\r"}, "1+2",
             EDIT_LINE_DONE, ""},
            {"bytes that are no character, and a C1 control",
             {"1\xff+\xc2\x85\xe4\xb8" "2\r"}, "1+2", EDIT_LINE_DONE, ""},
        },
        "UTF-8");
}

TEST(Editor, TakesWideCharactersWholeAndStoresThemAsGbk) {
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
        },
        "GBK");
}

TEST(Editor, TakesAKeyWhoseBytesArriveInSeveralReads) {
    checkLines(
        {
            {"Left split after Esc", {"1\x1b", "[D2\r"}, "21", EDIT_LINE_DONE, ""},
            {"Ctrl-Left split three ways", {"1\x1b[", "1;5", "D2\r"}, "21", EDIT_LINE_DONE, ""},
            {"Delete split before its ~", {"12" + HOME + "\x1b[3", "~\r"}, "2", EDIT_LINE_DONE, ""},
            {"F3 split before its R", {"1\x1bO", "R+2\r"}, "1+2", EDIT_LINE_DONE, ""},
            {"a Chinese character split", {"\xe4\xb8", "\xad\r"}, gbk(u8"中"), EDIT_LINE_DONE, ""},
            {"a character split, then a pause", {"7\xe4\xb8", PAUSE, "\r"}, "7", EDIT_LINE_DONE, ""},
        },
        "UTF-8");
}

// The line keeps at most 511 bytes.
TEST(Editor, KeepsTheLineWithinItsBoundInGbkBytes) {
    struct BoundCase {
        const char* name;
        std::string keys;
        std::string line;
        bool cut;
    };
    const BoundCase cases[] = {
        {"a two-byte character fills the last two bytes", repeated("1", 509) + u8"中",
         repeated("1", 509) + gbk(u8"中"), false},
        {"a two-byte character with one byte left is refused, a digit still fits",
         repeated("1", 510) + u8"中" + "2", repeated("1", 510) + "2", true},
        {"nothing fits a full line, not even in its middle",
         repeated("1", 511) + "2" + HOME + "3" + END, repeated("1", 511), true},
        {"room made again takes characters again",
         repeated("1", 511) + "2" + BACKSPACE + BACKSPACE + u8"中", repeated("1", 509) + gbk(u8"中"),
         true},
        {"a paste of 600 characters", repeated("1", 600), repeated("1", 511), true},
        {"three bytes of UTF-8 count as two of GBK", repeated(u8"一", 255) + "5",
         repeated(gbk(u8"一"), 255) + "5", false},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editing editing;
        editing.send(c.keys + "\r");
        EXPECT_EQ(editing.result, EDIT_LINE_DONE);
        EXPECT_EQ(editing.line(), c.line);
        EXPECT_EQ(editing.editor.line.cut, c.cut);
        EXPECT_EQ(finishLine(&editing.editor.line), c.cut);
        EXPECT_TRUE(editing.restIsZero());
    }
}

size_t bells(const std::string& screen) {
    return static_cast<size_t>(std::count(screen.begin(), screen.end(), '\a'));
}

TEST(Editor, RingsTheBellOnceForWhatDidNotFit) {
    Editing editing;
    editing.send(repeated("1", 511) + "2" + u8"中");
    std::string screen = editing.draw();
    EXPECT_EQ(bells(screen), 1u) << shownBytes(screen);
    EXPECT_EQ(bells(editing.draw()), 0u);  // drawn again, the bell is not rung again
    editing.send("3");
    EXPECT_EQ(bells(editing.draw()), 1u);
    editing.send(BACKSPACE + "3");
    EXPECT_EQ(bells(editing.draw()), 0u);
}

TEST(Editor, RedrawsTheRowWithNoStaleColumn) {
    struct DrawCase {
        const char* name;
        int32_t columns;
        std::vector<std::string> keys;  // the row is drawn after each
        std::vector<std::string> screens;
    };
    const DrawCase cases[] = {
        {"a Chinese character, then Backspace, then 1+2", 80, {u8"中", BACKSPACE, "1+2"},
         {u8"\r中\x1b[K", "\r\x1b[K", "\r1+2\x1b[K"}},
        {"the cursor inside the line", 80, {u8"一二", LEFT, "1"},
         {u8"\r一二\x1b[K", u8"\r一二\x1b[K\x1b[2D", u8"\r一1二\x1b[K\x1b[2D"}},
        {"Ctrl-L draws the same again", 80, {"7", CTRL_L}, {"\r7\x1b[K", "\r7\x1b[K"}},
        {"a line wider than the row scrolls to keep the cursor seen", 10,
         {"0123456789ab", HOME, RIGHT, END, CTRL_U},
         {"\r3456789ab\x1b[K", "\r012345678\x1b[K\x1b[9D", "\r012345678\x1b[K\x1b[8D",
          "\r3456789ab\x1b[K", "\r\x1b[K"}},
        {"a wide character never straddles the edge", 6, {u8"一二三", HOME, END},
         {u8"\r二三\x1b[K", u8"\r一二\x1b[K\x1b[4D", u8"\r二三\x1b[K"}},
        {"scrolled back as far as the cursor", 6, {"abcdefgh", LEFT + LEFT + LEFT + LEFT + LEFT, LEFT},
         {"\rdefgh\x1b[K", "\rdefgh\x1b[K\x1b[5D", "\rcdefg\x1b[K\x1b[5D"}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editing editing(c.columns);
        ASSERT_EQ(c.keys.size(), c.screens.size());
        for (size_t i = 0; i < c.keys.size(); i++) {
            SCOPED_TRACE(shownBytes(c.keys[i]));
            editing.send(c.keys[i]);
            EXPECT_TRUE(editing.editor.drawDue);
            EXPECT_EQ(shownBytes(editing.draw()), shownBytes(c.screens[i]));
            EXPECT_FALSE(editing.editor.drawDue);
        }
    }
}

TEST(Editor, AsksForNoDrawingForAKeyThatChangesNothing) {
    Editing editing;
    editing.send("12");
    editing.draw();
    for (const std::string& key : {UP, F3, INSERT, std::string("\t"), RIGHT, END, DELETE, CTRL_K}) {
        SCOPED_TRACE(shownBytes(key));
        editing.send(key);
        EXPECT_FALSE(editing.editor.drawDue);
    }
}

TEST(Editor, ShowsALineFromAGbkTerminalInGbk) {
    Editing editing(80, "GBK");
    editing.send(gbk(u8"一加") + "2");
    EXPECT_EQ(shownBytes(editing.draw()), shownBytes("\r" + gbk(u8"一加") + "2\x1b[K"));
    std::string left;
    leaveLine(appendTo, &left);
    EXPECT_EQ(left, "\r\n");
}

}  // namespace
