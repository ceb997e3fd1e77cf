// The bytes a terminal receives, read on a pseudo-terminal's master side: the
// texts in the terminal's own character set, the control sequences only for a
// terminal that understands them, and the settings handed back as they were.
#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gbk.h"
#include "support/pty.h"
#include "support/repeated.h"
#include "common/version.h"

namespace {

const std::string BANNER = u8"Kestrune表达式计算器  Ver" KESTRUNE_VERSION "\n"
                           u8"官网：https://kestrune.example/\n"
                           u8"请输入你的表达式（要求表达式要正确）：\n";
const std::string CLEAR = "\x1b[H\x1b[2J\x1b[3J";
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

std::string results(const std::string& line, const std::string& processed,
                    const std::string& result) {
    return u8"\n原算式：" + line + u8"\n\n处理后算式：" + processed + u8"\n计算结果：" + result +
           u8"\n按R结束...\n";
}

const std::string TITLE = titled(u8"Kestrune表达式计算器");
const std::vector<std::string> UTF8_XTERM = {"LANG=C.UTF-8", "TERM=xterm"};

// A whole run on a UTF-8 xterm: the results between the title and its restoring.
std::string xtermSession(const std::string& notices, const std::string& line,
                         const std::string& processed, const std::string& result) {
    return BANNER + CLEAR + TITLE + notices + results(line, processed, result) + RESTORE_TITLE;
}

// The same for a line typed at the terminal: the editor draws its row first.
std::string typedSession(const std::string& notices, const std::string& line,
                         const std::string& processed, const std::string& result) {
    return BANNER + edited(line) + CLEAR + TITLE + notices + results(line, processed, result) +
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

TEST(TerminalBytes, WritesNoControlSequenceToADumbTerminal) {
    TerminalRun run = runOnTerminal("7/2\nr", {"LANG=C.UTF-8", "TERM=dumb"});
    EXPECT_EQ(run.output, BANNER + u8"余数已忽略" + results("7/2", "7/2", "3"));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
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
    EXPECT_EQ(cut.output, BANNER + u8"表达式过长\n" + results(kept, "1", "1"));
}

TEST(TerminalBytes, EditsTheLineAndShowsOnlyWhatItHolds) {
    // Left, Backspace: the expression holds no byte of the escape sequence.
    TerminalRun run = runOnTerminal("1+23\x1b[D\x7f\rR", UTF8_XTERM);
    EXPECT_EQ(run.output, BANNER + editedRows("\r1+3\x1b[K\x1b[1D") + CLEAR + TITLE +
                              results("1+3", "1+3", "4") + RESTORE_TITLE);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
}

TEST(TerminalBytes, RingsTheBellOnceAndSaysSoForALineTooLong) {
    // 600 characters in one paste: 511 kept, and the row (80 columns, as for
    // a terminal that does not tell its width) shows the last 79 of them.
    TerminalRun run = runOnTerminal(repeated("1+", 300) + "\nR", UTF8_XTERM);
    EXPECT_EQ(run.output, BANNER + editedRows("\r" + repeated("1+", 39) + "1\x1b[K\a") + CLEAR + TITLE +
                              u8"表达式过长\n" +
                              results(longestKeptLine(), longestKeptLine(), "256") +
                              RESTORE_TITLE);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
}

TEST(TerminalBytes, EndsTheInputAtCtrlDOnAnEmptyLine) {
    // As at the end of a pipe: the empty line is computed and nothing waits for R.
    TerminalRun run = runOnTerminal("\x04", UTF8_XTERM);
    EXPECT_EQ(run.output, BANNER + editedRows("") + CLEAR + TITLE + "MISS BUG!\n" +
                              results("", "", "0") + RESTORE_TITLE);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
}

TEST(TerminalBytes, PassesGbkUnchangedToAGbkTerminal) {
    std::string locales = gbkLocaleDirectory();
    if (locales.empty()) GTEST_SKIP() << "localedef cannot make zh_CN.GBK on this machine";
    TerminalRun run = runOnTerminal(gbk(u8"一加") + "2*3\nR",
                                    {"LOCPATH=" + locales, "LANG=zh_CN.GBK", "TERM=xterm"});
    EXPECT_EQ(run.output, gbk(typedSession("", u8"一加2*3", "2*3", "6")));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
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

TEST(TerminalBytes, WaitsForTheLineOnANonBlockingTerminal) {
    TerminalSetup setup;
    setup.environment = UTF8_XTERM;
    setup.nonBlocking = true;
    setup.typed = "6*7\n";
    setup.keys = "x\x1b[AR";
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(run.output, typedSession("", "6*7", "6*7", "42"));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
}

TEST(TerminalBytes, RestoresSettingsAndTitleWhenAnyEndingSignalArrivesDuringTheWait) {
    const int signals[] = {SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
                           SIGXCPU,   SIGXFSZ, SIGPWR,  SIGRTMIN,  SIGRTMAX, SIGABRT,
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

TEST(TerminalBytes, LeavesSignalsIgnoredAtStartIgnored) {
    struct IgnoredCase {
        const char* name;
        int ignored;
        int sent;            // sent once it waits for keys, before the keys are typed
        std::string keys;
    };
    const IgnoredCase cases[] = {
        {"SIGUSR1", SIGUSR1, SIGUSR1, "R"},
        {"SIGTERM", SIGTERM, SIGTERM, "R"},
        // Under a parent without job control nothing would ever continue it.
        {"Ctrl-Z with SIGTSTP ignored", SIGTSTP, 0, "\x1aR"},
        {"SIGTSTP", SIGTSTP, SIGTSTP, "R"},
    };
    for (const IgnoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalSetup setup;
        setup.environment = UTF8_XTERM;
        setup.ignoredSignals = {c.ignored};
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
    const std::string cannotWrite = "kestrune: cannot write the output: ";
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
         cannotWrite + "No space left on device\n", ""},
        {"a pipe whose reader has gone", Output::PIPE_WITHOUT_READER, "", false, "", "", 128 + SIGPIPE,
         "", ""},
        // Both terminals: the keys are read one by one from the start, so
        // the settings are changed when the first write fails.
        {"a terminal hung up before the start", Output::HUNG_UP_TERMINAL, "", false, "", "", 1,
         cannotWrite + "Input/output error\n", ""},
        // Only the title's restoring is left to write at the end, and it fails.
        {"a terminal hung up during the wait for R", Output::OTHER_TERMINAL, "", true, "1+1\n", "R", 1,
         cannotWrite + "Input/output error\n",
         BANNER + edited("1+1") + CLEAR + TITLE + results("1+1", "1+1", "2")},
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

TEST(TerminalBytes, SaysWhyOnAStderrThatIsTheTerminal) {
    // A piped line, stdout a full disk: the terminal is stderr alone, and
    // gets the one line in its own character set.
    TerminalSetup setup;
    setup.environment = UTF8_XTERM;
    setup.stdinIsPipe = true;
    setup.piped = "1+1\nR";
    setup.output = Output::FILE;
    setup.outputPath = "/dev/full";
    setup.errorsToTerminal = true;
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "kestrune: cannot write the output: No space left on device\n");
    EXPECT_TRUE(run.settingsRestored);
}

TEST(TerminalBytes, LeavesTheSettingsAloneInTheBackground) {
    // The settings belong to the foreground job: not one tcsetattr, not even
    // a "restore". The read from the background fails (SIGTTIN ignored),
    // which is the end of input.
    TerminalSetup setup;
    setup.environment = UTF8_XTERM;
    setup.inBackground = true;
    setup.watchesSettings = true;
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(run.settingsChanges, 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, xtermSession("MISS BUG!\n", "", "", "0"));
}

TEST(TerminalBytes, ComputesArgumentsWithoutTouchingTheTerminal) {
    // No banner, clear, title or wait, and not one tcsetattr; the notices,
    // on stderr, in the terminal's character set and control bytes shown
    // as glyphs. stderr comes first: it is written before the value.
    struct ArgumentsCase {
        std::vector<std::string> arguments;
        std::string output;
        int status;
    };
    const ArgumentsCase cases[] = {
        {{"2147483647+1"}, "-2147483648\n", 0},
        {{"7/0"}, u8"除数不能为0\n0\n", 1},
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

TEST(TerminalBytes, ShowsOnlyAsciiWhenNoConverterCanBeOpened) {
    std::string locales = unconvertibleLocaleDirectory();
    if (locales.empty()) GTEST_SKIP() << "localedef cannot make a locale on this machine";
    TerminalSetup setup;
    setup.environment = {"LOCPATH=" + locales, "LANG=xx_XX.KESTRUNE-NOCONV", "TERM=xterm"};
    setup.stdinIsPipe = true;
    // 9B 41 is a GBK character; sent raw, 9B is CSI to a Latin-1 terminal.
    setup.piped = "7*6\x9b" "A\nR";
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(shownBytes(run.output),
              shownBytes(asciiOnly(BANNER) + CLEAR + SAVE_TITLE + "\x1b]2;Kestrune??????\x07" +
                         asciiOnly(results("7*6?", "7*6", "42")) + RESTORE_TITLE));
    EXPECT_EQ(run.status, 0);
}

TEST(TerminalBytes, KeepsWholeCharactersWhenCuttingALineOnAGbkTerminal) {
    std::string locales = gbkLocaleDirectory();
    if (locales.empty()) GTEST_SKIP() << "localedef cannot make zh_CN.GBK on this machine";
    // Two digits and 255 characters of two bytes: the 511th byte is the lead
    // of the last character, which is dropped whole. A dumb terminal reads
    // the line as the kernel hands it over, without the editor's own bound.
    const std::string kept = "12" + repeated(u8"一", 254);
    TerminalRun run = runOnTerminal(gbk(kept + u8"一") + "\nR",
                                    {"LOCPATH=" + locales, "LANG=zh_CN.GBK", "TERM=dumb"});
    EXPECT_EQ(shownBytes(run.output),
              shownBytes(gbk(BANNER) + gbk(u8"表达式过长\n" + results(kept, "12", "12"))));
    EXPECT_EQ(run.status, 0);
}

TEST(TerminalBytes, StoresAFourByteCharacterOfAGbkFamilyTerminalAsAQuestionMark) {
    std::string locales = gbkLocaleDirectory();
    if (locales.empty()) GTEST_SKIP() << "localedef cannot make zh_CN.GBK on this machine";
    // GB18030's 94 39 FC 36 is no GBK character; its bytes 39 and 36 are the
    // digits 9 and 6.
    TerminalRun run = runOnTerminal("1+2\x94\x39\xfc\x36\nR",
                                    {"LOCPATH=" + locales, "LANG=zh_CN.GBK", "TERM=dumb"});
    EXPECT_EQ(shownBytes(run.output), shownBytes(gbk(BANNER) + gbk(results("1+2?", "1+2", "3"))));
    EXPECT_EQ(run.status, 0);
}

TEST(TerminalBytes, SetsNoTitleOnATerminalThatHasNone) {
    for (const char* term : {"TERM=linux", "TERM=vt100", "TERM=vt220", "TERM=linux-16color"}) {
        SCOPED_TRACE(term);
        TerminalRun run = runOnTerminal("1\nR", {"LANG=C.UTF-8", term});
        EXPECT_EQ(run.output, BANNER + edited("1") + CLEAR + results("1", "1", "1"));
        EXPECT_EQ(run.status, 0);
    }
}

}  // namespace

namespace {

const std::string FINISHED_UTF8 = u8"按R结束...\n";
const std::string LEFT = "\x1b[D";

// The output of a run to which SIGTERM came while it was stopped.
struct KilledCase {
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
    const KilledCase cases[] = {
        {"kill %1 at the wait, under tostop", stoppedAtTheWait(ANSWER_KILL, true), atTheWait},
        {"kill %1 at the wait", stoppedAtTheWait(ANSWER_KILL, false), atTheWait},
        {"kill %1 while editing, under tostop", stoppedWhileEditing(ANSWER_KILL, true),
         whileEditing},
        {"kill %1 while editing", stoppedWhileEditing(ANSWER_KILL, false), whileEditing},
        {"kill %1, stopped in the background before the line",
         startedInTheBackground({ANSWER_KILL}), BANNER},
    };
    for (const KilledCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalRun run = runOnTerminal(c.setup);
        EXPECT_EQ(run.status, 128 + SIGTERM)
            << (run.status == TERMINAL_STOPPED ? "it stopped again" : "");
        EXPECT_TRUE(run.settingsRestored);
        EXPECT_EQ(shownBytes(run.output), shownBytes(c.output));
    }
}

TEST(TerminalBytes, HandsTheTitleBackWhileStoppedAndSetsItAgainAtFg) {
    TerminalSetup setup = stoppedAtTheWait(ANSWER_FG, true);
    setup.pieces.push_back({TITLE, "R"});
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(shownBytes(run.output),
              shownBytes(typedSession("", "1", "1", "1") + TITLE + RESTORE_TITLE));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
}

TEST(TerminalBytes, TurnsPastesBackOnAndRedrawsAtFgWhileEditing) {
    TerminalSetup setup = stoppedWhileEditing(ANSWER_FG, false);
    setup.pieces.push_back({PASTE_ON + "\r12\x1b[K", "+3\r"});
    setup.pieces.push_back({FINISHED_UTF8, "R"});
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(shownBytes(run.output),
              shownBytes(BANNER + PASTE_ON + "\r12\x1b[K" + PASTE_OFF + PASTE_ON + "\r12\x1b[K" +
                         "\r12+3\x1b[K" + PASTE_OFF + "\r\n" + CLEAR + TITLE +
                         results("12+3", "12+3", "15") + RESTORE_TITLE));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
}

TEST(TerminalBytes, EditsTheLineOnceBroughtFromTheBackgroundToTheForeground) {
    // As `kestrune &` then `fg`: the banner, a stop before the line, and the
    // editor once it has the terminal.
    TerminalSetup setup = startedInTheBackground({ANSWER_FG});
    setup.pieces = {{PASTE_ON, u8"1+2中文" + LEFT + LEFT + "\x7f" "5\r"}, {FINISHED_UTF8, "R"}};
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(shownBytes(run.output),
              shownBytes(BANNER + editedRows(u8"\r1+5中文\x1b[K\x1b[4D") + CLEAR + TITLE +
                         results(u8"1+5中文", "1+5", "6") + RESTORE_TITLE));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
}

TEST(TerminalBytes, ChangesNoSettingWhileStoppedInTheBackground) {
    TerminalSetup setup = startedInTheBackground({});
    setup.watchesSettings = true;
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(run.status, TERMINAL_STOPPED);
    EXPECT_EQ(run.settingsChanges, 0);
    EXPECT_EQ(run.output, BANNER);
}

TEST(TerminalBytes, TakesAKeyWhoseRestComesSixtyMillisecondsLater) {
    TerminalSetup setup;
    setup.environment = UTF8_XTERM;
    setup.typed = "12\x1b[";
    setup.pieces = {{"", "D", 60}, {"\x1b[1D", "+\r"}};
    setup.keys = "R";
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(shownBytes(run.output),
              shownBytes(BANNER + editedRows("\r12\x1b[K\x1b[1D\r1+2\x1b[K\x1b[1D") + CLEAR + TITLE +
                         results("1+2", "1+2", "3") + RESTORE_TITLE));
    EXPECT_EQ(run.status, 0);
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
                  shownBytes(BANNER + editedRows("\r12\x1b[K" + c.rows) + CLEAR + TITLE +
                             results(c.line, c.line, c.line) + RESTORE_TITLE));
        EXPECT_EQ(run.status, 0);
    }
}

TEST(TerminalBytes, EndsTheWaitAtAnRThatComesLongAfterALoneEsc) {
    // The wait takes a lone Esc as a key of its own once its rest is late.
    TerminalSetup setup;
    setup.environment = UTF8_XTERM;
    setup.typed = "1\r";
    setup.pieces = {{FINISHED_UTF8, "\x1b"}, {"", "R", 600}};
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(shownBytes(run.output), shownBytes(typedSession("", "1", "1", "1")));
    EXPECT_EQ(run.status, 0);
}

TEST(TerminalBytes, RingsTheBellAloneForAKeyWithNothingToDo) {
    // Left at the start: the row stays as drawn, and the bell is all it gets.
    TerminalSetup setup;
    setup.environment = UTF8_XTERM;
    setup.typed = "12\x1b[H";
    setup.pieces = {{"\r12\x1b[K\x1b[2D", LEFT}, {"\a", "3\r"}};
    setup.keys = "R";
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(shownBytes(run.output),
              shownBytes(BANNER + editedRows("\r12\x1b[K\x1b[2D\a\r312\x1b[K\x1b[2D") + CLEAR + TITLE +
                         results("312", "312", "312") + RESTORE_TITLE));
    EXPECT_EQ(run.status, 0);
}

TEST(TerminalBytes, ClearsTheScreenAndShowsTheBannerAndTheLineAgainAtCtrlL) {
    // The banner as the terminal was sent it, under a cleared screen (its
    // scrollback kept), then the row.
    const std::string clearScreen = "\x1b[H\x1b[2J";
    TerminalSetup setup;
    setup.environment = UTF8_XTERM;
    setup.typed = "12";
    setup.pieces = {{"\r12\x1b[K", "\x0c"}, {clearScreen + BANNER + "\r12\x1b[K", "+3\r"}};
    setup.keys = "R";
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(shownBytes(run.output),
              shownBytes(BANNER + editedRows("\r12\x1b[K" + clearScreen + BANNER + "\r12\x1b[K\r12+3\x1b[K") +
                         CLEAR + TITLE + results("12+3", "12+3", "15") + RESTORE_TITLE));
    EXPECT_EQ(run.status, 0);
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
        EXPECT_EQ(shownBytes(run.output), shownBytes(typedSession("MISS BUG!\n", c.shown, c.processed, "0")));
        EXPECT_EQ(run.status, 0);
    }
}

TEST(TerminalBytes, DropsTheRestOfABracketedPasteAfterItsNewline) {
    // Nothing after the newline of the paste ends the wait for R: it still
    // waits when SIGTERM comes.
    TerminalSetup setup;
    setup.environment = UTF8_XTERM;
    setup.typed = "\x1b[200~1+2\nR\nr9\x1b[201~";
    setup.signalDuringWait = SIGTERM;
    TerminalRun run = runOnTerminal(setup);
    EXPECT_EQ(shownBytes(run.output), shownBytes(typedSession("", "1+2", "1+2", "3")));
    EXPECT_EQ(run.status, 128 + SIGTERM);
    EXPECT_TRUE(run.settingsRestored);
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

}  // namespace
