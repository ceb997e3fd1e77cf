// The bytes a terminal receives, read on a pseudo-terminal's master side: the
// texts in the terminal's own character set, the control sequences only for a
// terminal that understands them, and the settings handed back as they were.
#include <signal.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gbk.h"
#include "support/pty.h"
#include "support/repeated.h"
#include "support/scratch.h"
#include "support/texts.h"

namespace {

const std::string CLEAR = "\x1b[H\x1b[2J\x1b[3J";
const std::string CLEAR_SCREEN = "\x1b[H\x1b[2J";  // the editor's Ctrl-L: the scrollback kept
const std::string SAVE_TITLE = "\x1b[22;2t";
const std::string RESTORE_TITLE = "\x1b[23;2t";
const std::string PASTE_ON = "\x1b[?2004h";
const std::string PASTE_OFF = "\x1b[?2004l";

// The title saved on the terminal's title stack, then set.
std::string titled(const std::string& title) { return SAVE_TITLE + "\x1b]2;" + title + "\x07"; }

// The editor's row as the terminal receives it while the line is edited:
// pastes bracketed from the start, until the row is left for the next.
std::string editedRows(const std::string& rows) { return PASTE_ON + rows + PASTE_OFF + "\r\n"; }

// The row once the line is done: drawn once, since every key came in one read.
std::string edited(const std::string& shown) { return editedRows("\r" + shown + "\x1b[K"); }

// The results with no notice before them.
std::string results(const std::string& line, const std::string& processed,
                    const std::string& result) {
    return ::results("", line, processed, result);
}

const std::string SET_TITLE = titled(TITLE);
const std::vector<std::string> UTF8_XTERM = {"LANG=C.UTF-8", "TERM=xterm"};

// A whole run on a UTF-8 xterm: the results between the title and its restoring.
std::string xtermSession(const std::string& notices, const std::string& line,
                         const std::string& processed, const std::string& result) {
    return BANNER + CLEAR + SET_TITLE + notices + results(line, processed, result) + RESTORE_TITLE;
}

// The same for a line typed at the terminal: the editor draws its row first.
std::string typedSession(const std::string& notices, const std::string& line,
                         const std::string& processed, const std::string& result) {
    return BANNER + edited(line) + CLEAR + SET_TITLE + notices + results(line, processed, result) +
           RESTORE_TITLE;
}

TEST(TerminalBytes, ConvertsEveryTextForAUtf8Terminal) {
    for (const char* locale : {"LANG=C.UTF-8", "LANG=C", "LC_ALL=POSIX"}) {
        SCOPED_TRACE(locale);
        // Typed in UTF-8, stored as GBK, echoed back in UTF-8.
        TerminalRun run = runOnTerminal(u8"一加1+1\nR", {locale, "TERM=xterm"});
        EXPECT_EQ(run.output, typedSession("", u8"一加1+1", "1+1", "2"));
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.settingsRestored);
    }
}

TEST(TerminalBytes, CountsTheLineBoundInGbkBytesAndNeverSplitsACharacter) {
    // 200 Chinese characters are 600 bytes of UTF-8 but 400 of GBK: no cut.
    const std::string chinese = repeated(u8"一", 200);
    TerminalRun whole = runOnTerminal(chinese + "5\nR", {"LANG=C.UTF-8", "TERM=dumb"});
    EXPECT_EQ(whole.output, BANNER + results(chinese + "5", "5", "5"));

    // One byte short of room for a last character: it goes whole, with the
    // rest of the line, and the notice says so.
    const std::string kept = "1" + repeated(u8"一", 255);  // 1 + 510 = 511 GBK bytes
    TerminalRun cut = runOnTerminal(kept + u8"二9\nR", {"LANG=C.UTF-8", "TERM=dumb"});
    EXPECT_EQ(cut.output, BANNER + TOO_LONG + results(kept, "1", "1"));
}

// The text as a terminal without a converter shows it: ASCII as it is, every
// other character as '?'.
std::string asciiOnly(const std::string& utf8) {
    std::string shown;
    for (unsigned char c : utf8) {
        if (c < 0x80) shown += static_cast<char>(c);
        if (c >= 0xc0) shown += '?';  // the lead byte of a character; its other bytes go
    }
    return shown;
}

TEST(TerminalBytes, RestoresSettingsAndTitleWhenAnyEndingSignalArrivesDuringTheWait) {
    const int signals[] = {SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
                           SIGXCPU,   SIGPWR,  SIGRTMIN,  SIGRTMAX, SIGABRT,
                           SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,    SIGTRAP, SIGSYS,
                           SIGQUIT,   SIGTERM};
    for (int signalNumber : signals) {
        SCOPED_TRACE(signalNumber);
        TerminalSetup setup;
        setup.environment = UTF8_XTERM;
        setup.typed = "5-8\n";
        setup.signalDuringWait = signalNumber;
        TerminalRun run = runOnTerminal(setup);
        EXPECT_EQ(run.status, 128 + signalNumber);
        EXPECT_TRUE(run.settingsRestored);
        EXPECT_EQ(run.output, typedSession("", "5-8", "5-8", "-3"));
    }
}

TEST(TerminalBytes, GoesOnWhenAnIgnoredSignalArrives) {
    struct IgnoredCase {
        const char* name;
        int ignored;         // ignored when the program starts, or 0
        int sent;            // sent once it waits for keys, before the keys are typed
        std::string keys;
    };
    const IgnoredCase cases[] = {
        {"SIGUSR1", SIGUSR1, SIGUSR1, "R"},
        {"SIGTERM", SIGTERM, SIGTERM, "R"},
        // Under a parent without job control nothing would ever continue it.
        {"Ctrl-Z with SIGTSTP ignored", SIGTSTP, 0, "\x1aR"},
        {"SIGTSTP", SIGTSTP, SIGTSTP, "R"},
        // Ignored by the program itself: a file-size limit is a failed write.
        {"SIGXFSZ", 0, SIGXFSZ, "R"},
    };
    for (const IgnoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalSetup setup;
        setup.environment = UTF8_XTERM;
        if (c.ignored != 0) setup.ignoredSignals = {c.ignored};
        setup.typed = "2*3\n";
        setup.signalDuringWait = c.sent;
        setup.keys = c.keys;
        TerminalRun run = runOnTerminal(setup);
        EXPECT_EQ(run.status, 0) << (run.status == TERMINAL_STOPPED ? "it stopped" : "");
        EXPECT_TRUE(run.settingsRestored);
        EXPECT_EQ(run.output, typedSession("", "2*3", "2*3", "6"));
    }
}

TEST(TerminalBytes, HandsTheTerminalBackAndSaysWhyWhenStdoutFails) {
    struct FailedOutputCase {
        std::string name;
        Output output;
        std::string outputPath;
        bool hangUpBeforeKeys;
        std::string typed;
        std::string keys;
        int status;
        std::string errors;
        std::string shown;  // what the program's stdout received, if it is read
    };
    const FailedOutputCase cases[] = {
        {"a full disk", Output::FILE, "/dev/full", false, "", "", 1,
         CANNOT_WRITE + "No space left on device\n", ""},
        {"a pipe whose reader has gone", Output::PIPE_WITHOUT_READER, "", false, "", "", 128 + SIGPIPE,
         "", ""},
        // Both terminals: the keys are read one by one from the start, so
        // the settings are changed when the first write fails.
        {"a terminal hung up before the start", Output::HUNG_UP_TERMINAL, "", false, "", "", 1,
         CANNOT_WRITE + "Input/output error\n", ""},
        // Only the title's restoring is left to write at the end, and it fails.
        {"a terminal hung up during the wait for R", Output::OTHER_TERMINAL, "", true, "1+1\n", "R", 1,
         CANNOT_WRITE + "Input/output error\n",
         BANNER + edited("1+1") + CLEAR + SET_TITLE + results("1+1", "1+1", "2")},
    };
    for (const FailedOutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalSetup setup;
        setup.environment = UTF8_XTERM;
        setup.output = c.output;
        setup.outputPath = c.outputPath;
        setup.hangUpOutputBeforeKeys = c.hangUpBeforeKeys;
        setup.typed = c.typed;
        setup.keys = c.keys;
        TerminalRun run = runOnTerminal(setup);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_TRUE(run.settingsRestored);
        EXPECT_EQ(run.output, c.shown);
    }
}

TEST(TerminalBytes, LeavesTheSettingsAloneInTheBackground) {
    // The settings belong to the foreground job: not one tcsetattr, not even
    // a "restore". The read from the background fails (SIGTTIN ignored),
    // which is no end of input: it ends the program after the banner.
    TerminalSetup setup;
    setup.environment = UTF8_XTERM;
    setup.inBackground = true;
    setup.watchesSettings = true;
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(run.settingsChanges, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, CANNOT_READ + "Input/output error\n");
    EXPECT_EQ(run.output, BANNER);
}

TEST(TerminalBytes, ComputesArgumentsWithoutTouchingTheTerminal) {
    // No banner, clear, title or wait, and not one tcsetattr; the messages,
    // on stderr, in the terminal's character set and control bytes shown
    // as glyphs, the caret counted in the columns the terminal shows.
    struct ArgumentsCase {
        std::vector<std::string> arguments;
        std::string output;
        int status;
    };
    const ArgumentsCase cases[] = {
        {{"2*21"}, "42\n", 0},
        {{"7/0"}, "kestrune: division by zero\n  7/0\n   ^\n", 1},
        {{u8"中+x"}, u8"kestrune: a character that is no part of an expression\n  中+x\n  ^\n", 1},
        {{u8"2*中"}, u8"kestrune: a character that is no part of an expression\n  2*中\n    ^\n", 1},
        {{"1\x01"}, "kestrune: a character that is no part of an expression\n  1^A\n   ^\n", 1},
        {{"-\x1b]2;x\x07"}, "kestrune: unknown option '-^[]2;x^G'; see 'kestrune --help'\n", 2},
        {{"-" + std::string(u8"中")}, u8"kestrune: unknown option '-中'; see 'kestrune --help'\n", 2},
    };
    for (const ArgumentsCase& c : cases) {
        SCOPED_TRACE(c.output);
        TerminalSetup setup;
        setup.environment = UTF8_XTERM;
        setup.arguments = c.arguments;
        setup.errorsToTerminal = true;
        setup.watchesSettings = true;
        TerminalRun run = runOnTerminal(setup);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.settingsChanges, 0);
        EXPECT_EQ(run.status, c.status);
    }
}

TEST(TerminalBytes, ShowsControlBytesOfAPipedLineInCaretNotation) {
    // ESC c resets the terminal, BEL rings, and a lead byte before a BEL
    // begins no character.
    const std::string line = "1+2\x1b" "c\x07\x7f\x01" + gbk(u8"一") + "\x81\x07";
    const std::string shown = u8"1+2^[c^G^?^A一?^G";
    std::string locales = gbkLocaleDirectory();
    struct TerminalCase {
        std::vector<std::string> environment;
        bool gbk;
    };
    std::vector<TerminalCase> cases = {{UTF8_XTERM, false}};
    if (!locales.empty()) {
        cases.push_back({{"LOCPATH=" + locales, "LANG=zh_CN.GBK", "TERM=xterm"}, true});
    }
    for (const TerminalCase& c : cases) {
        SCOPED_TRACE(c.gbk ? "GBK" : "UTF-8");
        TerminalSetup setup;
        setup.environment = c.environment;
        setup.stdinIsPipe = true;
        setup.piped = line + "\nR";
        TerminalRun run = runOnTerminal(setup);
        std::string expected = xtermSession("", shown, "1+2", "3");
        EXPECT_EQ(shownBytes(run.output), shownBytes(c.gbk ? gbk(expected) : expected));
        EXPECT_EQ(run.status, 0);
    }
}

TEST(TerminalBytes, SetsNoTitleOnATerminalThatHasNone) {
    for (const char* term : {"TERM=linux", "TERM=vt100", "TERM=vt220", "TERM=linux-16color"}) {
        SCOPED_TRACE(term);
        TerminalRun run = runOnTerminal("1\nR", {"LANG=C.UTF-8", term});
        EXPECT_EQ(run.output, BANNER + edited("1") + CLEAR + results("1", "1", "1"));
        EXPECT_EQ(run.status, 0);
    }
}

const std::string FINISHED_UTF8 = FINISHED + "\n";
const std::string LEFT = "\x1b[D";

// A run stopped by Ctrl-Z or SIGTSTP, and the output it gives.
struct StoppedCase {
    const char* name;
    TerminalSetup setup;
    std::string output;
};

TerminalSetup stoppedAtTheWait(StopAnswer answer, bool tostop) {
    TerminalSetup setup;
    setup.environment = UTF8_XTERM;
    setup.tostop = tostop;
    setup.typed = "1\n";
    setup.pieces = {{FINISHED_UTF8, "\x1a"}};  // Ctrl-Z
    setup.stopAnswers = {answer};
    return setup;
}

TerminalSetup stoppedWhileEditing(StopAnswer answer, bool tostop) {
    TerminalSetup setup;
    setup.environment = UTF8_XTERM;
    setup.tostop = tostop;
    setup.typed = "12";
    setup.pieces = {{"\r12\x1b[K", "\x1a"}};
    setup.stopAnswers = {answer};
    return setup;
}

TerminalSetup startedInTheBackground(std::vector<StopAnswer> answers) {
    TerminalSetup setup;
    setup.environment = UTF8_XTERM;
    setup.startsInBackground = true;
    setup.stopAnswers = answers;
    return setup;
}

TEST(TerminalBytes, EndsAtOnceWhenKilledWhileStopped) {
    // Ctrl-Z hands everything back before the stop: the title at the wait,
    // the paste mode while editing. Nothing is written after it: under
    // tostop a write from the background would stop the program again.
    const std::string atTheWait = typedSession("", "1", "1", "1");
    const std::string whileEditing = BANNER + PASTE_ON + "\r12\x1b[K" + PASTE_OFF;
    const StoppedCase cases[] = {
        {"kill %1 at the wait, under tostop", stoppedAtTheWait(ANSWER_KILL, true), atTheWait},
        {"kill %1 at the wait", stoppedAtTheWait(ANSWER_KILL, false), atTheWait},
        {"kill %1 while editing, under tostop", stoppedWhileEditing(ANSWER_KILL, true),
         whileEditing},
        {"kill %1 while editing", stoppedWhileEditing(ANSWER_KILL, false), whileEditing},
        {"kill %1, stopped in the background before the line",
         startedInTheBackground({ANSWER_KILL}), BANNER},
    };
    for (const StoppedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalRun run = runOnTerminal(c.setup);
        EXPECT_EQ(run.status, 128 + SIGTERM)
            << (run.status == TERMINAL_STOPPED ? "it stopped again" : "");
        EXPECT_TRUE(run.settingsRestored);
        EXPECT_EQ(shownBytes(run.output), shownBytes(c.output));
    }
}

TEST(TerminalBytes, EndsWithTheReasonWhenAReadFromTheBackgroundFails) {
    // Ctrl-Z, then `bg` with SIGTTIN ignored: the next read fails (EIO),
    // while editing and in the wait for R alike, and the terminal has been
    // handed back already.
    const StoppedCase cases[] = {
        {"at the wait", stoppedAtTheWait(ANSWER_BG, false), typedSession("", "1", "1", "1")},
        {"while editing", stoppedWhileEditing(ANSWER_BG, false),
         BANNER + PASTE_ON + "\r12\x1b[K" + PASTE_OFF},
    };
    for (const StoppedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalSetup setup = c.setup;
        setup.ignoredSignals = {SIGTTIN};
        // The editor waits for stdin before it reads again: for a line, once
        // the terminal is handed back.
        setup.pieces.push_back({PASTE_OFF, "3\r"});
        TerminalRun run = runOnTerminal(setup);
        EXPECT_EQ(run.status, 1) << (run.status == TERMINAL_STOPPED ? "it stopped again" : "");
        EXPECT_EQ(run.errors, CANNOT_READ + "Input/output error\n");
        EXPECT_TRUE(run.settingsRestored);
        EXPECT_EQ(shownBytes(run.output), shownBytes(c.output));
    }
}

// Ctrl-Z where no stop comes: the kernel does not stop an orphaned process
// group, and nothing would ever continue it.
TerminalSetup orphaned(TerminalSetup setup) {
    setup.orphaned = true;
    setup.stopAnswers.clear();
    return setup;
}

// At the wait: R once the title is set again.
TerminalSetup thenR(TerminalSetup setup) {
    setup.pieces.push_back({SET_TITLE, "R"});
    return setup;
}

// While editing: more of the line once the row is drawn again, then R.
TerminalSetup thenMoreOfTheLine(TerminalSetup setup) {
    setup.pieces.push_back({PASTE_ON + "\r12\x1b[K", "+3\r"});
    setup.pieces.push_back({FINISHED_UTF8, "R"});
    return setup;
}

TEST(TerminalBytes, TakesTheTerminalAgainAtFgOrAtOnceWhereCtrlZStopsNothing) {
    // Handed back at Ctrl-Z: the title at the wait, the paste brackets while
    // editing; and then taken again, with the row drawn again.
    const std::string atTheWait = typedSession("", "1", "1", "1") + SET_TITLE + RESTORE_TITLE;
    const std::string whileEditing = BANNER + PASTE_ON + "\r12\x1b[K" + PASTE_OFF + PASTE_ON +
                                     "\r12\x1b[K" + "\r12+3\x1b[K" + PASTE_OFF + "\r\n" + CLEAR +
                                     SET_TITLE + results("12+3", "12+3", "15") + RESTORE_TITLE;
    const StoppedCase cases[] = {
        {"at the wait, fg under tostop", thenR(stoppedAtTheWait(ANSWER_FG, true)), atTheWait},
        {"at the wait, an orphaned process group",
         thenR(orphaned(stoppedAtTheWait(ANSWER_FG, false))), atTheWait},
        {"while editing, fg", thenMoreOfTheLine(stoppedWhileEditing(ANSWER_FG, false)), whileEditing},
        {"while editing, an orphaned process group",
         thenMoreOfTheLine(orphaned(stoppedWhileEditing(ANSWER_FG, false))), whileEditing},
    };
    for (const StoppedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalRun run = runOnTerminal(c.setup);
        EXPECT_EQ(shownBytes(run.output), shownBytes(c.output));
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.settingsRestored);
    }
}

TEST(TerminalBytes, ChangesNoSettingWhileStoppedInTheBackground) {
    TerminalSetup setup = startedInTheBackground({});
    setup.watchesSettings = true;
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(run.status, TERMINAL_STOPPED);
    EXPECT_EQ(run.settingsChanges, 0);
    EXPECT_EQ(run.output, BANNER);
}

TEST(TerminalBytes, EndsAtOnceBySignalWhileTheOutputIsStopped) {
    // Ctrl-S has stopped the output: the handler's paste-off or title
    // sequence cannot go out, and is dropped rather than waited for, while
    // the settings are still handed back. A program that waited would run
    // until the harness gives up.
    const std::string whileEditing = BANNER + PASTE_ON + "\r12\x1b[K";
    const std::string atTheWait = BANNER + edited("1") + CLEAR + SET_TITLE + results("1", "1", "1");
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        for (bool editing : {true, false}) {
            SCOPED_TRACE(std::string(editing ? "while editing, " : "at the wait, ") +
                         strsignal(signalNumber));
            TerminalSetup setup;
            setup.environment = UTF8_XTERM;
            setup.typed = editing ? "12" : "1\n";
            TypedPiece stop = {editing ? "\r12\x1b[K" : FINISHED_UTF8, "\x13"};
            stop.stopsOutput = true;
            stop.signalAfter = signalNumber;
            setup.pieces = {stop};
            TerminalRun run = runOnTerminal(setup);
            EXPECT_EQ(run.status, 128 + signalNumber);
            EXPECT_TRUE(run.settingsRestored);
            EXPECT_EQ(shownBytes(run.output), shownBytes(editing ? whileEditing : atTheWait));
        }
    }
}

TEST(TerminalBytes, ReadsAnEscapeSequenceWhoseTailComesLateAsOneKeyNeverAsText) {
    // Esc, then the rest of a key 600 ms later, past any timeout: the key it
    // completes, or its Alt form; no bracket or letter enters the line.
    struct LateCase {
        const char* name;
        std::vector<std::string> tails;  // each sent 600 ms after the one before
        std::string rows;                // as the tail leaves the row, then after "3"
        std::string line;
    };
    const LateCase cases[] = {
        {"Left", {"[D"}, "\r12\x1b[K\x1b[1D\r132\x1b[K\x1b[1D", "132"},
        {"Ctrl-Left", {"[1;5D"}, "\r12\x1b[K\x1b[2D\r312\x1b[K\x1b[2D", "312"},
        {"Alt-b", {"b"}, "\r12\x1b[K\x1b[2D\r312\x1b[K\x1b[2D", "312"},
        {"Left split twice", {"[", "D"}, "\r12\x1b[K\x1b[1D\r132\x1b[K\x1b[1D", "132"},
    };
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalSetup setup;
        setup.environment = UTF8_XTERM;
        setup.typed = "12";
        setup.pieces = {{"\r12\x1b[K", "\x1b"}};
        for (const std::string& tail : c.tails) setup.pieces.push_back({"", tail, 600});
        setup.pieces.push_back({"D", "3\r"});
        setup.keys = "R";
        TerminalRun run = runOnTerminal(setup);
        EXPECT_EQ(shownBytes(run.output),
                  shownBytes(BANNER + editedRows("\r12\x1b[K" + c.rows) + CLEAR + SET_TITLE +
                             results(c.line, c.line, c.line) + RESTORE_TITLE));
        EXPECT_EQ(run.status, 0);
    }
}

TEST(TerminalBytes, EndsASearchAtAnEscThatNothingFollowsForHalfASecond) {
    // During a Ctrl-R search a lone Esc is the key that takes the line found:
    // there the rest of a key is waited for 500 ms, not as long as it takes.
    // A key within that time still makes it an Alt key: Alt-f here.
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string history = folder.path + "/history";
    const std::string searchRow = "\r(reverse-i-search)`6': 6*7\x1b[K\x1b[3D";
    struct EscCase {
        const char* name;
        std::vector<TypedPiece> pieces;  // after the row shows the search
        std::string rows;                // as the search ends, then after "1"
        std::string line;
        std::string result;
    };
    const EscCase cases[] = {
        {"a lone Esc", {{"", "\x1b"}, {"\r6*7\x1b[K\x1b[3D", "1\r"}},
         "\r6*7\x1b[K\x1b[3D\r16*7\x1b[K\x1b[3D", "16*7", "112"},
        {"Esc, then f 200 ms later", {{"", "\x1b"}, {"", "f", 200}, {"\r6*7\x1b[K\x1b[2D", "1\r"}},
         "\r6*7\x1b[K\x1b[2D\r61*7\x1b[K\x1b[2D", "61*7", "427"},
    };
    for (const EscCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(history, "6*7\n");
        TerminalSetup setup;
        setup.environment = UTF8_XTERM;
        setup.environment.push_back("KESTRUNE_HISTORY=" + history);
        setup.typed = "\x12" "6";
        setup.pieces = c.pieces;
        setup.pieces.front().after = searchRow;
        setup.keys = "R";
        TerminalRun run = runOnTerminal(setup);
        EXPECT_EQ(shownBytes(run.output),
                  shownBytes(BANNER + editedRows(searchRow + c.rows) + CLEAR + SET_TITLE +
                             results(c.line, c.line, c.result) + RESTORE_TITLE));
        EXPECT_EQ(run.status, 0);
    }
}

TEST(TerminalBytes, TakesAPasteAsTheSameBytesPipedInWouldBe) {
    // A control byte in a paste stays in the line, shown in caret notation:
    // no two numbers are joined that the same bytes piped keep apart.
    struct PastedCase {
        std::string pasted;
        std::string shown;
        std::string processed;
    };
    const PastedCase cases[] = {
        {"1\t2", "1^I2", "12"},
        {"3\x01" "2", "3^A2", "32"},
    };
    for (const PastedCase& c : cases) {
        SCOPED_TRACE(c.shown);
        TerminalSetup setup;
        setup.environment = UTF8_XTERM;
        setup.typed = "\x1b[200~" + c.pasted + "\x1b[201~\r";
        setup.keys = "R";
        TerminalRun run = runOnTerminal(setup);
        EXPECT_EQ(shownBytes(run.output), shownBytes(typedSession(MISS, c.shown, c.processed, "0")));
        EXPECT_EQ(run.status, 0);
    }
}

TEST(TerminalBytes, TurnsPastesOffWhenASignalEndsTheEditing) {
    struct EndingCase {
        const char* name;
        std::string key;  // typed while the row shows 12
        int status;
    };
    const EndingCase cases[] = {
        {"Ctrl-C", "\x03", 128 + SIGINT},
        {"Ctrl-\\", "\x1c", 128 + SIGQUIT},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalSetup setup;
        setup.environment = UTF8_XTERM;
        setup.typed = "12";
        setup.pieces = {{"\r12\x1b[K", c.key}};
        TerminalRun run = runOnTerminal(setup);
        EXPECT_EQ(shownBytes(run.output), shownBytes(BANNER + PASTE_ON + "\r12\x1b[K" + PASTE_OFF));
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.settingsRestored);
    }
}

// Where a run's locale comes from: its environment alone, or a locale made
// for the test, named on top of the environment (the run is skipped where
// this machine cannot make it).
enum RunLocale {
    LOCALE_IN_ENVIRONMENT,
    LOCALE_GBK,             // zh_CN.GBK
    LOCALE_WITHOUT_CONVERTER,  // a character set iconv does not know
};

// One run and every byte the terminal receives from it; the settings are
// handed back as they were in each.
struct OneRunCase {
    const char* name;
    RunLocale locale;
    TerminalSetup setup;
    std::string output;
    int status;
};

TerminalSetup typedOn(const std::vector<std::string>& environment, const std::string& typed) {
    TerminalSetup setup;
    setup.environment = environment;
    setup.typed = typed;
    return setup;
}

TerminalSetup pipedUnder(const std::vector<std::string>& environment, const std::string& piped) {
    TerminalSetup setup;
    setup.environment = environment;
    setup.stdinIsPipe = true;
    setup.piped = piped;
    return setup;
}

TerminalSetup withPieces(TerminalSetup setup, const std::vector<TypedPiece>& pieces,
                         const std::string& keys) {
    setup.pieces.insert(setup.pieces.end(), pieces.begin(), pieces.end());
    setup.keys = keys;
    return setup;
}

std::vector<OneRunCase> oneRunCases() {
    TerminalSetup nonBlocking = typedOn(UTF8_XTERM, "6*7\n");
    nonBlocking.nonBlocking = true;
    nonBlocking.keys = "x\x1b[AR";
    // A piped line, stdout a full disk: the terminal is stderr alone, and
    // gets the one line in its own character set.
    TerminalSetup stderrAlone = pipedUnder(UTF8_XTERM, "1+1\nR");
    stderrAlone.output = Output::FILE;
    stderrAlone.outputPath = "/dev/full";
    stderrAlone.errorsToTerminal = true;
    // Nothing after the newline of the paste ends the wait for R: it still
    // waits when SIGTERM comes.
    TerminalSetup pasteThenSignal = typedOn(UTF8_XTERM, "\x1b[200~1+2\nR\nr9\x1b[201~");
    pasteThenSignal.signalDuringWait = SIGTERM;
    // A piped line and stdout the terminal: SIGTERM in the wait for the rest
    // of the pipe still gives the terminal its title back.
    TerminalSetup pipedThenSignal = pipedUnder(UTF8_XTERM, "4*5\n");
    pipedThenSignal.pipeStaysOpen = true;
    pipedThenSignal.signalDuringWait = SIGTERM;
    // Two digits and 255 characters of two bytes: the 511th byte is the lead
    // of the last character, which is dropped whole. A dumb terminal reads
    // the line as the kernel hands it over, without the editor's own bound.
    const std::string keptOfGbk = "12" + repeated(u8"一", 254);
    return {
        {"WritesNoControlSequenceToADumbTerminal", LOCALE_IN_ENVIRONMENT,
         typedOn({"LANG=C.UTF-8", "TERM=dumb"}, "7/2\nr"),
         BANNER + REMAINDER + results("7/2", "7/2", "3"), 0},
        // Left, Backspace: the expression holds no byte of the escape sequence.
        {"EditsTheLineAndShowsOnlyWhatItHolds", LOCALE_IN_ENVIRONMENT,
         typedOn(UTF8_XTERM, "1+23\x1b[D\x7f\rR"),
         BANNER + editedRows("\r1+3\x1b[K\x1b[1D") + CLEAR + SET_TITLE + results("1+3", "1+3", "4") +
             RESTORE_TITLE,
         0},
        // 600 characters in one paste: 511 kept, and the row (80 columns, as
        // for a terminal that does not tell its width) shows the last 79 of them.
        {"RingsTheBellOnceAndSaysSoForALineTooLong", LOCALE_IN_ENVIRONMENT,
         typedOn(UTF8_XTERM, repeated("1+", 300) + "\nR"),
         BANNER + editedRows("\r" + repeated("1+", 39) + "1\x1b[K\a") + CLEAR + SET_TITLE +
             TOO_LONG + results(longestKeptLine(), longestKeptLine(), "256") + RESTORE_TITLE,
         0},
        // As at the end of a pipe: the empty line is computed and nothing waits for R.
        {"GivesTheTitleBackAtASignalWithAPipedLine", LOCALE_IN_ENVIRONMENT, pipedThenSignal,
         xtermSession("", "4*5", "4*5", "20"), 128 + SIGTERM},
        {"EndsTheInputAtCtrlDOnAnEmptyLine", LOCALE_IN_ENVIRONMENT, typedOn(UTF8_XTERM, "\x04"),
         BANNER + editedRows("") + CLEAR + SET_TITLE + MISS + results("", "", "0") + RESTORE_TITLE,
         0},
        {"PassesGbkUnchangedToAGbkTerminal", LOCALE_GBK, typedOn({"TERM=xterm"}, gbk(u8"一加") + "2*3\nR"),
         gbk(typedSession("", u8"一加2*3", "2*3", "6")), 0},
        {"WaitsForTheLineOnANonBlockingTerminal", LOCALE_IN_ENVIRONMENT, nonBlocking,
         typedSession("", "6*7", "6*7", "42"), 0},
        {"SaysWhyOnAStderrThatIsTheTerminal", LOCALE_IN_ENVIRONMENT, stderrAlone,
         CANNOT_WRITE + "No space left on device\n", 1},
        // 9B 41 is a GBK character; sent raw, 9B is CSI to a Latin-1 terminal.
        {"ShowsOnlyAsciiWhenNoConverterCanBeOpened", LOCALE_WITHOUT_CONVERTER,
         pipedUnder({"TERM=xterm"}, "7*6\x9b" "A\nR"),
         asciiOnly(BANNER) + CLEAR + SAVE_TITLE + "\x1b]2;Kestrune??????\x07" +
             asciiOnly(results("7*6?", "7*6", "42")) + RESTORE_TITLE,
         0},
        {"KeepsWholeCharactersWhenCuttingALineOnAGbkTerminal", LOCALE_GBK,
         typedOn({"TERM=dumb"}, gbk(keptOfGbk + u8"一") + "\nR"),
         gbk(BANNER) + gbk(TOO_LONG + results(keptOfGbk, "12", "12")), 0},
        // GB18030's 94 39 FC 36 is no GBK character; its bytes 39 and 36 are
        // the digits 9 and 6.
        {"StoresAFourByteCharacterOfAGbkFamilyTerminalAsAQuestionMark", LOCALE_GBK,
         typedOn({"TERM=dumb"}, "1+2\x94\x39\xfc\x36\nR"),
         gbk(BANNER) + gbk(results("1+2?", "1+2", "3")), 0},
        // As `kestrune &` then `fg`: the banner, a stop before the line, and
        // the editor once it has the terminal.
        {"EditsTheLineOnceBroughtFromTheBackgroundToTheForeground", LOCALE_IN_ENVIRONMENT,
         withPieces(startedInTheBackground({ANSWER_FG}),
                    {{PASTE_ON, u8"1+2中文" + LEFT + LEFT + "\x7f" "5\r"}, {FINISHED_UTF8, "R"}}, ""),
         BANNER + editedRows(u8"\r1+5中文\x1b[K\x1b[4D") + CLEAR + SET_TITLE +
             results(u8"1+5中文", "1+5", "6") + RESTORE_TITLE,
         0},
        {"TakesAKeyWhoseRestComesSixtyMillisecondsLater", LOCALE_IN_ENVIRONMENT,
         withPieces(typedOn(UTF8_XTERM, "12\x1b["), {{"", "D", 60}, {"\x1b[1D", "+\r"}}, "R"),
         BANNER + editedRows("\r12\x1b[K\x1b[1D\r1+2\x1b[K\x1b[1D") + CLEAR + SET_TITLE +
             results("1+2", "1+2", "3") + RESTORE_TITLE,
         0},
        // The wait takes a lone Esc as a key of its own once its rest is late.
        {"EndsTheWaitAtAnRThatComesLongAfterALoneEsc", LOCALE_IN_ENVIRONMENT,
         withPieces(typedOn(UTF8_XTERM, "1\r"), {{FINISHED_UTF8, "\x1b"}, {"", "R", 600}}, ""),
         typedSession("", "1", "1", "1"), 0},
        // Left at the start: the row stays as drawn, and the bell is all it gets.
        {"RingsTheBellAloneForAKeyWithNothingToDo", LOCALE_IN_ENVIRONMENT,
         withPieces(typedOn(UTF8_XTERM, "12\x1b[H"), {{"\r12\x1b[K\x1b[2D", LEFT}, {"\a", "3\r"}}, "R"),
         BANNER + editedRows("\r12\x1b[K\x1b[2D\a\r312\x1b[K\x1b[2D") + CLEAR + SET_TITLE +
             results("312", "312", "312") + RESTORE_TITLE,
         0},
        // The banner as the terminal was sent it, under a cleared screen (its
        // scrollback kept), then the row.
        {"ClearsTheScreenAndShowsTheBannerAndTheLineAgainAtCtrlL", LOCALE_IN_ENVIRONMENT,
         withPieces(typedOn(UTF8_XTERM, "12"),
                    {{"\r12\x1b[K", "\x0c"}, {CLEAR_SCREEN + BANNER + "\r12\x1b[K", "+3\r"}}, "R"),
         BANNER + editedRows("\r12\x1b[K" + CLEAR_SCREEN + BANNER + "\r12\x1b[K\r12+3\x1b[K") + CLEAR +
             SET_TITLE + results("12+3", "12+3", "15") + RESTORE_TITLE,
         0},
        {"DropsTheRestOfABracketedPasteAfterItsNewline", LOCALE_IN_ENVIRONMENT, pasteThenSignal,
         typedSession("", "1+2", "1+2", "3"), 128 + SIGTERM},
    };
}

// A failure names its case, not the bytes of its setup.
void PrintTo(const OneRunCase& c, std::ostream* out) { *out << c.name; }

class OneRun : public testing::TestWithParam<OneRunCase> {};

TEST_P(OneRun, ShowsWhatTheTerminalReceives) {
    const OneRunCase& c = GetParam();
    TerminalSetup setup = c.setup;
    if (c.locale != LOCALE_IN_ENVIRONMENT) {
        bool gbkLocale = c.locale == LOCALE_GBK;
        std::string locales = gbkLocale ? gbkLocaleDirectory() : unconvertibleLocaleDirectory();
        if (locales.empty()) GTEST_SKIP() << "localedef cannot make the locale on this machine";
        setup.environment.push_back("LOCPATH=" + locales);
        setup.environment.push_back(gbkLocale ? "LANG=zh_CN.GBK" : "LANG=xx_XX.KESTRUNE-NOCONV");
    }
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(shownBytes(run.output), shownBytes(c.output));
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.settingsRestored);
}

INSTANTIATE_TEST_SUITE_P(TerminalBytes, OneRun, testing::ValuesIn(oneRunCases()),
                         [](const testing::TestParamInfo<OneRunCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
