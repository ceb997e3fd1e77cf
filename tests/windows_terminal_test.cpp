// The Windows program in a real terminal: tmux runs kestrune.exe under wine,
// whose console then draws on the pane in a UTF-8 locale. Typed at and read
// as a person would; the console's own state is checked from inside by
// console_handback.exe, run in the same way.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "support/clock.h"
#include "support/tmux.h"

namespace {

// A cold wine takes a second or two to start a program; the bounds are generous.
constexpr int START_MS = 30000;
// A step in wine's console: on a machine loaded by other builds one took
// more than 10 s here, while a pipe test beside it took 13 s for its runs.
constexpr int RUN_MS = 30000;

std::string windowsProgram(const std::string& name) {
    return std::string(KESTRUNE_WINDOWS_BUILD) + "/" + name;
}

class WindowsConsole : public TerminalTest {
protected:
    // Runs a Windows program from the shell, which says how it ended; the
    // command line as typed does not read "ended:".
    void run(const std::string& commandLine) {
        terminal.type(std::string(KESTRUNE_WINE_LAUNCHER) + " " + commandLine +
                      "; echo \"end\"\"ed: $?\"");
        terminal.press({"Enter"});
    }

    // Keys typed before wine's console starts are echoed by the terminal and
    // lost, so nothing is typed before the banner shows.
    void startCalculator() {
        run(windowsProgram("kestrune.exe"));
        ASSERT_TRUE(terminal.waitFor(PROMPT, START_MS)) << terminal.screen();
    }

    // The console echoes the line as it is typed; Enter shows the results.
    void enterLine(const std::string& line) {
        terminal.type(line);
        ASSERT_TRUE(terminal.waitFor(line, RUN_MS)) << terminal.screen();
        terminal.press({"Enter"});
        ASSERT_TRUE(terminal.waitFor(FINISHED, RUN_MS)) << terminal.screen();
    }

    // Runs kestrune.exe from the shell with stdin from `producer`'s output.
    void runPiped(const std::string& producer) {
        terminal.type(producer + " | " + std::string(KESTRUNE_WINE_LAUNCHER) + " " +
                      windowsProgram("kestrune.exe") + "; echo \"end\"\"ed: $?\"");
        terminal.press({"Enter"});
    }

    bool waitUntilGone(const std::string& text) {
        return pollUntil(RUN_MS, [&] { return terminal.screen().find(text) == std::string::npos; });
    }
};

TEST_F(WindowsConsole, ShowsChineseTextsEchoesTheLineClearsTheScreenAndSetsTheTitle) {
    startCalculator();
    expectBannerShown(terminal);
    enterLine(u8"1+2*3 一二");
    expectResultsOnAClearedScreen(terminal, u8"1+2*3 一二", "1+2*3", "7");

    terminal.press({"r"});
    EXPECT_TRUE(terminal.waitFor("ended: 0", RUN_MS)) << terminal.screen();
    EXPECT_EQ(terminal.settings(), before);
    // wine's console tells no title to save, so the program's stays.
    EXPECT_EQ(terminal.title(), TITLE);
}

TEST_F(WindowsConsole, EchoesNoKeyDuringTheWaitAndEndsAtR) {
    startCalculator();
    enterLine("40+2");
    terminal.press({"F3", "Up", "Down", "Left", "Right", "Home", "End", "IC", "M-r", "M-R", "C-r"});
    terminal.type(u8"x 一");

    // wine's console swallows what is left unread when a program ends, so
    // the shell cannot tell here whether one of these keys ended the wait;
    // console_handback proves that they do not (the same keys typed ahead,
    // and the r last: had one of them ended it, the r would be left unread).
    terminal.press({"r"});
    EXPECT_TRUE(terminal.waitFor("ended: 0", RUN_MS)) << terminal.screen();
    EXPECT_EQ(terminal.settings(), before);
    EXPECT_EQ(terminal.screen().find(u8"x 一"), std::string::npos) << "a key was echoed";
}

TEST_F(WindowsConsole, EndsAtCtrlCWithTheStatusOfAProgramStoppedByIt) {
    for (bool duringTheLine : {true, false}) {
        SCOPED_TRACE(duringTheLine ? "during the line" : "in the wait");
        terminal.type("clear");
        terminal.press({"Enter"});
        ASSERT_TRUE(waitUntilGone("ended:")) << terminal.screen();
        startCalculator();
        if (!duringTheLine) enterLine("1");
        terminal.press({"C-c"});
        // 0xC000013A, of which a POSIX shell sees the low byte.
        EXPECT_TRUE(terminal.waitFor("ended: 58", RUN_MS)) << terminal.screen();
        if (duringTheLine) {
            EXPECT_EQ(terminal.screen().find(FINISHED), std::string::npos)
                << "the cut-short read was taken as a line";
        }
        EXPECT_EQ(terminal.settings(), before);
    }
}

TEST_F(WindowsConsole, ReadsAPipeAsKeysWithoutWaitingForTheConsoleAtEachByte) {
    // 20000 keys from a pipe, output on the console: waiting until the
    // console shows everything before each key took over 30 s under wine.
    runPiped("(echo 6*7; head -c 20000 /dev/zero | tr '\\0' x)");
    EXPECT_TRUE(terminal.waitFor("ended: 0", RUN_MS)) << terminal.screen();
    EXPECT_NE(terminal.screen().find(RESULT_LABEL + "42\n" + FINISHED), std::string::npos)
        << terminal.screen();
}

TEST_F(WindowsConsole, ShowsControlBytesOfAPipedLineInCaretNotation) {
    // OSC 2 would set the pane's title, BEL ring, ESC c reset the terminal.
    runPiped("printf '1+2\\033]2;pwned\\007\\033c\\177\\nR'");
    ASSERT_TRUE(terminal.waitFor("ended: 0", START_MS)) << terminal.screen();
    EXPECT_NE(terminal.screen().find(LINE_LABEL + "1+2^[]2;pwned^G^[c^?\n"), std::string::npos)
        << terminal.screen();
    EXPECT_NE(terminal.title(), "pwned");
}

TEST_F(WindowsConsole, ComputesArgumentsAndShowsTheirMessagesInTheConsole) {
    // A refusal on stderr, the caret under the place; no banner and no wait.
    run(windowsProgram("kestrune.exe") + " 7/0");
    ASSERT_TRUE(terminal.waitFor("ended: 1", START_MS)) << terminal.screen();
    EXPECT_NE(terminal.screen().find("kestrune: division by zero\n  7/0\n   ^\nended: 1"), std::string::npos)
        << terminal.screen();
    EXPECT_EQ(terminal.screen().find(PROMPT), std::string::npos) << terminal.screen();

    // An unknown option is named as typed, its control bytes as glyphs.
    // \055 is the '-', written so that printf takes no option from it.
    run(windowsProgram("kestrune.exe") + " \"$(printf '\\055\\033]2;pwned\\007')\"");
    ASSERT_TRUE(terminal.waitFor("ended: 2", RUN_MS)) << terminal.screen();
    EXPECT_NE(terminal.screen().find("unknown option '-^[]2;pwned^G'"), std::string::npos)
        << terminal.screen();
    EXPECT_NE(terminal.title(), "pwned");
    EXPECT_EQ(terminal.settings(), before);
}

// The console's own line input keeps the lines typed in one console window,
// across the programs run there; the calculator keeps no history of its own
// on Windows. Run twice from one cmd, the second run recalls the first one's
// line with Up (in wine's console after cmd's own command lines, which share
// the history there). Run from a Unix shell, each run has a console of its
// own, and there is nothing to recall.
TEST_F(WindowsConsole, RecallsALineOfAnEarlierRunOnlyInTheSameConsoleWindow) {
    std::string dosPath = "Z:" + windowsProgram("kestrune.exe");
    std::replace(dosPath.begin(), dosPath.end(), '/', '\\');
    run("cmd /k 'prompt ready$G'");
    ASSERT_TRUE(terminal.waitFor("ready>", START_MS)) << terminal.screen();
    for (int time = 1; time <= 2; time++) {
        SCOPED_TRACE("run " + std::to_string(time));
        terminal.type(dosPath);
        terminal.press({"Enter"});
        ASSERT_TRUE(terminal.waitFor(PROMPT, START_MS)) << terminal.screen();
        if (time == 1) {
            enterLine("6*7");
        } else {
            // Up until the line shows, at most three times: cmd's lines come first.
            for (int press = 0; press < 3 && terminal.screen().find(PROMPT + "\n6*7") == std::string::npos;
                 press++) {
                terminal.press({"Up"});
                terminal.waitFor(PROMPT + "\n6*7", 3000);
            }
            // The results clear the screen, the first run's results with it.
            terminal.press({"Enter"});
            ASSERT_TRUE(waitUntilGone(PROMPT)) << terminal.screen();
            ASSERT_TRUE(terminal.waitFor(FINISHED, RUN_MS)) << terminal.screen();
            EXPECT_NE(terminal.screen().find(LINE_LABEL + "6*7\n"), std::string::npos) << terminal.screen();
        }
        terminal.press({"r"});
        // The results' clearing took the earlier prompts away.
        ASSERT_TRUE(terminal.waitFor("ready>", RUN_MS)) << terminal.screen();
    }
    terminal.type("exit");
    terminal.press({"Enter"});
    ASSERT_TRUE(terminal.waitFor("ended: 0", RUN_MS)) << terminal.screen();

    // Had Up recalled 6*7 in a console of its own, the line would be 6*71.
    terminal.type("clear");
    terminal.press({"Enter"});
    ASSERT_TRUE(waitUntilGone(FINISHED)) << terminal.screen();
    startCalculator();
    terminal.press({"Up"});
    enterLine("1");
    EXPECT_NE(terminal.screen().find(LINE_LABEL + "1\n"), std::string::npos) << terminal.screen();
    terminal.press({"r"});
    EXPECT_TRUE(terminal.waitFor("ended: 0", RUN_MS)) << terminal.screen();
}

TEST_F(WindowsConsole, HandsTheConsoleBackAsItWas) {
    run(windowsProgram("console_handback.exe") + " " + windowsProgram("kestrune.exe"));
    ASSERT_TRUE(terminal.waitFor("ended:", 120000)) << terminal.screen();
    std::string screen = terminal.screen();
    EXPECT_NE(screen.find("handback: all 36 runs ok"), std::string::npos) << screen;
    EXPECT_NE(screen.find("ended: 0"), std::string::npos) << screen;
    EXPECT_EQ(terminal.settings(), before);
}

}  // namespace
