// The calculator in a real terminal emulator: tmux runs it in a pane with a
// UTF-8 locale, types at it, and reads the screen.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "support/clock.h"
#include "support/tmux.h"

namespace {

class InTerminal : public TerminalTest {
protected:
    // Starts the calculator from the shell, which says how it ended.
    void startCalculator() {
        terminal.type(std::string(KESTRUNE_BINARY) + "; echo \"ended: $?\"");
        terminal.press({"Enter"});
        ASSERT_TRUE(terminal.waitFor(PROMPT)) << terminal.screen();
    }

    // Enters a line and waits for the results.
    void enterLine(const std::string& line) {
        terminal.type(line);
        terminal.press({"Enter"});
        ASSERT_TRUE(terminal.waitFor(FINISHED)) << terminal.screen();
    }

    // Polls for the settings to differ from those before the calculator ran:
    // it waits for keys.
    bool waitForKeyMode() {
        return pollUntil(TERMINAL_BOUND_MS, [&] { return terminal.settings() != before; });
    }
};

TEST_F(InTerminal, ShowsChineseTextsClearsTheScreenAndSetsTheTitle) {
    startCalculator();
    expectBannerShown(terminal);
    enterLine(u8"1+2*3 一二");
    expectResultsOnAClearedScreen(terminal, u8"1+2*3 一二", "1+2*3", "7");

    terminal.press({"r"});
    EXPECT_TRUE(terminal.waitFor("ended: 0"));
    EXPECT_EQ(terminal.settings(), before);
}

TEST_F(InTerminal, EndsOnlyAtRAndEchoesNoKey) {
    startCalculator();
    enterLine("40+2");
    terminal.type("xyz 5");
    terminal.press({"Up", "Down", "Left", "Right", "Home", "End", "IC", "DC", "PPage", "NPage",
                    "Escape", "Enter", "Tab", "BSpace"});
    for (int f = 1; f <= 12; f++) terminal.press({"F" + std::to_string(f)});
    terminal.press({"S-F3", "C-F3", "M-r", "M-R", "C-Up", "S-Right"});
    terminal.type(u8"一丷");  // the second character's GBK bytes end in an R

    terminal.press({"r"});
    EXPECT_TRUE(terminal.waitFor("ended: 0")) << terminal.screen();
    EXPECT_EQ(terminal.settings(), before);
    EXPECT_TRUE(terminal.shellReceivedNothingElse()) << "a key before the r ended the wait\n"
                                            << terminal.screen();
    std::string screen = terminal.screen();
    EXPECT_EQ(screen.find("xyz"), std::string::npos) << screen;
    EXPECT_EQ(screen.find(u8"一丷"), std::string::npos) << screen;
}

TEST_F(InTerminal, EndsAtTheFirstRInAPastedText) {
    startCalculator();
    enterLine("6/2");
    terminal.type("abc" "R");
    EXPECT_TRUE(terminal.waitFor("ended: 0")) << terminal.screen();
    EXPECT_EQ(terminal.settings(), before);
}

TEST_F(InTerminal, KeepsAKeyTypedAheadOfTheWait) {
    startCalculator();
    // The r arrives while the line is still being handled, before the wait.
    terminal.type("2*21");
    terminal.press({"Enter", "r"});
    EXPECT_TRUE(terminal.waitFor("ended: 0")) << terminal.screen();
    EXPECT_NE(terminal.screen().find(RESULT_LABEL + "42"), std::string::npos);
    EXPECT_EQ(terminal.settings(), before);
}

TEST_F(InTerminal, RestoresTheTerminalWhenASignalEndsIt) {
    struct Ending {
        const char* name;
        int signal;  // sent from outside, or 0 for Ctrl-C typed in the pane
    };
    for (Ending ending : {Ending{"Ctrl-C", 0}, Ending{"SIGTERM", SIGTERM}, Ending{"SIGHUP", SIGHUP}}) {
        SCOPED_TRACE(ending.name);
        terminal.press({"C-l"});
        terminal.type("clear");
        terminal.press({"Enter"});
        startCalculator();
        enterLine("1");
        if (ending.signal == 0) {
            terminal.press({"C-c"});
        } else {
            ASSERT_GT(terminal.foregroundChild(), 0);
            kill(terminal.foregroundChild(), ending.signal);
        }
        EXPECT_TRUE(waitForTheEnd()) << terminal.screen();
        // An interactive shell drops the rest of a command list that Ctrl-C ended.
        if (ending.signal != 0) {
            EXPECT_TRUE(terminal.waitFor("ended: " + std::to_string(128 + ending.signal)));
        }
        EXPECT_EQ(terminal.settings(), before);
    }
}

TEST_F(InTerminal, SuspendsWithTheTerminalRestoredAndResumesInTheWait) {
    startCalculator();
    enterLine("3-4");
    terminal.press({"C-z"});
    ASSERT_TRUE(terminal.waitFor("Stopped")) << terminal.screen();
    EXPECT_EQ(terminal.settings(), before);

    terminal.type("fg");
    terminal.press({"Enter"});
    ASSERT_TRUE(waitForKeyMode()) << "the settings did not change back after fg";
    terminal.type("qwe");

    terminal.press({"R"});
    EXPECT_TRUE(waitForTheEnd()) << terminal.screen();
    EXPECT_EQ(terminal.settings(), before);
    EXPECT_TRUE(terminal.shellReceivedNothingElse()) << terminal.screen();
    EXPECT_EQ(terminal.screen().find("qwe"), std::string::npos) << "echo was on after fg";
}

// The calculator as a pane's own command, with no shell and no job control:
// its process group is orphaned, so Ctrl-Z stops nothing.
class AsAPanesCommand : public testing::Test {
protected:
    void SetUp() override {
        terminal = startTerminalRunning(testing::UnitTest::GetInstance()->current_test_info()->name(),
                                        {KESTRUNE_BINARY});
    }
    void TearDown() override { stopTerminal(terminal); }

    Terminal terminal;
};

TEST_F(AsAPanesCommand, GoesOnEditingAndWaitingForKeysAfterCtrlZ) {
    ASSERT_TRUE(terminal.waitFor(PROMPT)) << terminal.screen();
    terminal.type("2");
    ASSERT_TRUE(terminal.waitFor(PROMPT + "\n2\n")) << terminal.screen();
    // Left to the terminal's own line editing, Ctrl-A would show as ^A; the
    // editor moves to the start of the line.
    terminal.press({"C-z"});
    terminal.press({"C-a"});
    terminal.type("1+");
    EXPECT_TRUE(terminal.waitFor(PROMPT + "\n1+2\n")) << terminal.screen();
    terminal.press({"Enter"});
    ASSERT_TRUE(terminal.waitFor(FINISHED)) << terminal.screen();
    EXPECT_NE(terminal.screen().find(RESULT_LABEL + "3\n"), std::string::npos) << terminal.screen();

    // R alone ends the wait, with no Enter after it.
    terminal.press({"C-z"});
    terminal.press({"R"});
    EXPECT_TRUE(pollUntil(TERMINAL_BOUND_MS, [&] { return terminal.commandEnded(); }))
        << terminal.screen();
}

}  // namespace
