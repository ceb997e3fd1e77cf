// Editing the line in a real terminal emulator: tmux types keys at the
// calculator in a UTF-8 pane, and the screen shows the row being edited and
// then the line that was computed.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/clock.h"
#include "support/repeated.h"
#include "support/scratch.h"
#include "support/tmux.h"
#include "common/version.h"

namespace {

constexpr int PATIENCE_MS = TERMINAL_BOUND_MS;

std::vector<std::string> rowsOf(const std::string& screen) {
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
        rows.push_back(screen.substr(start, end - start));
    }
    if (start < screen.size()) rows.push_back(screen.substr(start));
    return rows;
}

// The last row that shows anything: the one the cursor is on while editing.
std::string lastRow(const std::string& screen) {
    std::vector<std::string> rows = rowsOf(screen);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows.empty() ? "" : rows.back();
}

// One step of typing: literal text, then tmux key names.
struct Step {
    std::string text;
    std::vector<std::string> keys;
};

class Editing : public TerminalTest {
protected:
    // `environment`, when given, is a command that runs the calculator in an
    // environment of its own, such as "env HOME=/tmp/x ".
    void startCalculator(const std::string& environment = "") {
        terminal.type("clear; " + environment + KESTRUNE_BINARY + "; echo \"ended: $?\"");
        terminal.press({"Enter"});
        ASSERT_TRUE(terminal.waitFor(PROMPT)) << terminal.screen();
        ASSERT_TRUE(waitForChild()) << "the calculator did not start";
    }

    void typeSteps(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            if (!step.text.empty()) terminal.type(step.text);
            if (!step.keys.empty()) terminal.press(step.keys);
        }
    }

    // Waits until the row being edited shows `row`.
    bool waitForRow(const std::string& row) {
        return pollUntil(PATIENCE_MS, [&] { return lastRow(terminal.screen()) == row; });
    }

    bool waitForChild() {
        return pollUntil(PATIENCE_MS, [&] { return terminal.foregroundChild() != 0; });
    }

    bool bellRang() const {
        return terminal.tmux({"display-message", "-p", "-t", "test", "#{window_bell_flag}"}) == "1\n";
    }

    bool waitForBell() const {
        return pollUntil(PATIENCE_MS, [&] { return bellRang(); });
    }

    // Enter, the results, then R: the line computed and its value.
    void expectResults(const std::string& line, const std::string& result) {
        terminal.press({"Enter"});
        ASSERT_TRUE(terminal.waitFor(FINISHED)) << terminal.screen();
        std::string screen = terminal.screen();
        EXPECT_NE(screen.find(LINE_LABEL + line + "\n"), std::string::npos) << screen;
        EXPECT_NE(screen.find(RESULT_LABEL + result + "\n"), std::string::npos) << screen;
        terminal.press({"R"});
        EXPECT_TRUE(waitForTheEnd()) << terminal.screen();
        EXPECT_EQ(terminal.settings(), before);
    }
};

TEST_F(Editing, ComputesExactlyTheLineTheRowShows) {
    struct TypedCase {
        const char* name;
        std::vector<Step> steps;
        std::string row;  // as the row shows it before Enter
        std::string result;
    };
    const TypedCase cases[] = {
        {"a typo fixed with Left and Backspace", {{"1+23", {"Left", "BSpace"}}}, "1+3", "4"},
        {"Home, then a leading 9", {{"1+2", {"Home"}}, {"9", {}}}, "91+2", "93"},
        {"Up, Down, F3 and Insert while typing",
         {{"1", {"Up", "Down", "F3", "IC"}}, {"+", {"F3", "S-F3", "PPage", "NPage", "F12"}}, {"2", {}}},
         "1+2", "3"},
        {"Backspace over a Chinese character leaves no blank column",
         {{u8"中", {"BSpace"}}, {"1+2", {}}}, "1+2", "3"},
        {"Ctrl-U clears the line", {{"5*5", {"C-u"}}, {"7", {}}}, "7", "7"},
        {"End, Delete and Ctrl-K", {{"8-1x9", {"Left", "Left", "DC", "End", "Left", "C-k"}}}, "8-1",
         "7"},
        {"Alt-b and Ctrl-Right over Chinese",
         {{u8"12+中文*3", {"M-b", "M-b"}}, {"9", {"C-Right", "C-Right"}}, {"0", {}}}, u8"12+9中文*30",
         "282"},
        {"Ctrl-Left and Alt-f", {{"1+2", {"C-Left", "C-Left", "M-f"}}, {"0", {}}}, "10+2", "12"},
        {"Alt-Backspace twice, then Ctrl-Y puts both back",
         {{"2*3 +4", {"M-BSpace", "M-BSpace", "C-y"}}}, "2*3 +4", "10"},
        {"Alt-d", {{"5*12 34", {"Home", "Right", "Right", "M-d"}}}, "5* 34", "170"},
        {"Ctrl-T, then Ctrl-_ undoes what was typed after it", {{"12", {"C-t"}}, {"+5", {"C-_"}}},
         "21", "21"},
        {"Ctrl-X Ctrl-U undoes Ctrl-U", {{"6*7", {"C-u", "C-x", "C-u"}}}, "6*7", "42"},
        {"Ctrl-D on a line with text", {{"123", {"Left", "Left", "C-d"}}}, "13", "13"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startCalculator());
        typeSteps(c.steps);
        EXPECT_TRUE(waitForRow(c.row)) << terminal.screen();
        expectResults(c.row, c.result);
    }
}

TEST_F(Editing, KeepsAPasteWithinTheBoundRingsTheBellAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(startCalculator());
    terminal.type("1+");
    ASSERT_TRUE(waitForRow("1+"));
    EXPECT_FALSE(bellRang());
    terminal.type(repeated("1+", 300));  // a paste of 600 characters
    EXPECT_TRUE(waitForBell()) << "the bell did not ring";
    const std::string kept = longestKeptLine();
    // The row is 100 columns wide: it shows the last 99 characters kept.
    EXPECT_TRUE(waitForRow(kept.substr(kept.size() - 99))) << terminal.screen();
    terminal.press({"Enter"});
    ASSERT_TRUE(terminal.waitFor(FINISHED)) << terminal.screen();
    std::string screen = terminal.screen();
    EXPECT_NE(screen.find(TOO_LONG), std::string::npos) << screen;
    EXPECT_NE(screen.find(RESULT_LABEL + "256\n"), std::string::npos) << screen;
    terminal.press({"r"});
    EXPECT_TRUE(waitForTheEnd());
    EXPECT_EQ(terminal.settings(), before);
}

TEST_F(Editing, SaysTheLineIsTooLongOnlyWhileItIsStillCut) {
    ASSERT_NO_FATAL_FAILURE(startCalculator());
    terminal.type(repeated("1", 512));
    EXPECT_TRUE(waitForBell()) << "the bell did not ring";
    terminal.press({"C-u"});
    terminal.type("1+2");
    EXPECT_TRUE(waitForRow("1+2")) << terminal.screen();
    terminal.press({"Enter"});
    ASSERT_TRUE(terminal.waitFor(FINISHED)) << terminal.screen();
    EXPECT_EQ(terminal.screen().find(TOO_LONG), std::string::npos) << terminal.screen();
    terminal.press({"R"});
    EXPECT_TRUE(waitForTheEnd()) << terminal.screen();
    EXPECT_EQ(terminal.settings(), before);
}

TEST_F(Editing, TakesABracketedPasteAndDropsWhatFollowsItsNewline) {
    ASSERT_NO_FATAL_FAILURE(startCalculator());
    terminal.type("1+");
    ASSERT_TRUE(waitForRow("1+"));
    // tmux brackets the paste because the calculator asked for it; without
    // the brackets, the r would end the wait and the rest reach the shell.
    terminal.tmux({"set-buffer", "-b", "lines", "6*7\nr\necho leaked\n"});
    terminal.tmux({"paste-buffer", "-p", "-b", "lines", "-t", "test"});
    ASSERT_TRUE(terminal.waitFor(FINISHED)) << terminal.screen();
    std::string screen = terminal.screen();
    EXPECT_NE(screen.find(LINE_LABEL + "1+6*7\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find(RESULT_LABEL + "43\n"), std::string::npos) << screen;
    terminal.press({"R"});
    EXPECT_TRUE(waitForTheEnd()) << terminal.screen();
    EXPECT_TRUE(terminal.shellReceivedNothingElse()) << terminal.screen();
    EXPECT_EQ(terminal.screen().find("leaked"), std::string::npos) << terminal.screen();
    EXPECT_EQ(terminal.settings(), before);
}

TEST_F(Editing, EndsTheInputAtCtrlDOnAnEmptyLine) {
    ASSERT_NO_FATAL_FAILURE(startCalculator());
    terminal.press({"C-d"});
    // Nothing is left to read, so nothing waits for R either.
    EXPECT_TRUE(terminal.waitFor("ended: 0")) << terminal.screen();
    EXPECT_NE(terminal.screen().find(RESULT_LABEL + "0\n"), std::string::npos) << terminal.screen();
    EXPECT_EQ(terminal.settings(), before);
}

TEST_F(Editing, ScrollsALongLineSidewaysAndRedrawsItForANewWidth) {
    ASSERT_NO_FATAL_FAILURE(startCalculator());
    const std::string line = repeated("1234567890", 15);
    terminal.type(line);
    EXPECT_TRUE(waitForRow(line.substr(line.size() - 99))) << terminal.screen();
    terminal.tmux({"resize-window", "-t", "test", "-x", "40"});
    EXPECT_TRUE(waitForRow(line.substr(line.size() - 39))) << terminal.screen();
    // Wider again: the row fills, rather than keep the narrow view.
    terminal.tmux({"resize-window", "-t", "test", "-x", "100"});
    EXPECT_TRUE(waitForRow(line.substr(line.size() - 99))) << terminal.screen();
    terminal.tmux({"resize-window", "-t", "test", "-x", "40"});
    terminal.press({"Home"});
    EXPECT_TRUE(waitForRow(line.substr(0, 39))) << terminal.screen();
    terminal.press({"C-k"});
    terminal.type("6*7");
    EXPECT_TRUE(waitForRow("6*7")) << terminal.screen();
    expectResults("6*7", "42");
}

TEST_F(Editing, ClearsWhatANarrowedPaneWrappedBelowTheRow) {
    ASSERT_NO_FATAL_FAILURE(startCalculator());
    const std::string line = repeated("1234567890", 9);
    terminal.type(line);
    ASSERT_TRUE(waitForRow(line)) << terminal.screen();
    terminal.press({"Home"});
    ASSERT_TRUE(pollUntil(PATIENCE_MS, [&] {
        return terminal.tmux({"display-message", "-p", "-t", "test", "#{cursor_x}"}) == "0\n";
    }));
    // tmux reflows the row of 90 into rows of 40, 40 and 10, the cursor on
    // the first: the line is redrawn there, and nothing of it stays below.
    terminal.tmux({"resize-window", "-t", "test", "-x", "40"});
    EXPECT_TRUE(waitForRow(line.substr(0, 39))) << terminal.screen();
    terminal.press({"C-k"});
    terminal.type("6*7");
    EXPECT_TRUE(waitForRow("6*7")) << terminal.screen();
    expectResults("6*7", "42");
}

TEST_F(Editing, ClearsTheScreenAndShowsTheBannerAndTheLineAgainAtCtrlL) {
    terminal.type("echo above; " + std::string(KESTRUNE_BINARY) + "; echo \"ended: $?\"");
    terminal.press({"Enter"});
    ASSERT_TRUE(terminal.waitFor(PROMPT)) << terminal.screen();
    ASSERT_TRUE(waitForChild()) << "the calculator did not start";
    terminal.type(u8"1+2中");
    ASSERT_TRUE(waitForRow(u8"1+2中"));
    terminal.press({"Left", "C-l"});
    // The screen as the calculator began it: the banner on the top row, the
    // prompt, the line, and nothing of what the shell showed before.
    const std::vector<std::string> top = {u8"Kestrune表达式计算器  Ver" KESTRUNE_VERSION,
                                          u8"官网：https://kestrune.example/", PROMPT, u8"1+2中"};
    EXPECT_TRUE(pollUntil(PATIENCE_MS, [&] {
        std::vector<std::string> rows = rowsOf(terminal.screen());
        return rows.size() >= top.size() && std::equal(top.begin(), top.end(), rows.begin());
    })) << terminal.screen();
    EXPECT_EQ(terminal.screen().find("above"), std::string::npos) << terminal.screen();
    terminal.type("0");
    EXPECT_TRUE(waitForRow(u8"1+20中")) << terminal.screen();
    expectResults(u8"1+20中", "21");
}

TEST_F(Editing, HandsTheTerminalBackWhenCtrlCEndsTheEditing) {
    ASSERT_NO_FATAL_FAILURE(startCalculator());
    terminal.type("12+");
    ASSERT_TRUE(waitForRow("12+"));
    terminal.press({"C-c"});
    EXPECT_TRUE(waitForTheEnd()) << terminal.screen();
    EXPECT_EQ(terminal.settings(), before);
}

TEST_F(Editing, RedrawsTheLineAndGoesOnEditingAfterCtrlZThenFg) {
    ASSERT_NO_FATAL_FAILURE(startCalculator());
    terminal.type("12+3");
    ASSERT_TRUE(waitForRow("12+3"));
    terminal.press({"C-z"});
    ASSERT_TRUE(terminal.waitFor("Stopped")) << terminal.screen();
    EXPECT_EQ(terminal.settings(), before);

    terminal.type("fg");
    terminal.press({"Enter"});
    // The shell writes the job's name; the row below it shows the line again.
    EXPECT_TRUE(waitForRow("12+3")) << terminal.screen();
    terminal.type("0");
    EXPECT_TRUE(waitForRow("12+30")) << terminal.screen();
    expectResults("12+30", "42");
}

// Three runs keep their history under a HOME of their own: the first run's
// line comes back with Up in the second, and Ctrl-R finds it in the third
// behind the line the second added.
TEST_F(Editing, OffersTheLinesOfEarlierRunsWithUpAndCtrlR) {
    ScratchFolder home;
    ASSERT_FALSE(home.path.empty());
    const std::string ownHistory = "env -u KESTRUNE_HISTORY -u XDG_STATE_HOME HOME='" + home.path + "' ";

    ASSERT_NO_FATAL_FAILURE(startCalculator(ownHistory));
    terminal.type("(1200+345)*12");
    ASSERT_TRUE(waitForRow("(1200+345)*12")) << terminal.screen();
    expectResults("(1200+345)*12", "18540");

    ASSERT_NO_FATAL_FAILURE(startCalculator(ownHistory));
    terminal.press({"Up"});
    EXPECT_TRUE(waitForRow("(1200+345)*12")) << terminal.screen();
    terminal.press({"BSpace"});
    terminal.type("3");
    EXPECT_TRUE(waitForRow("(1200+345)*13")) << terminal.screen();
    expectResults("(1200+345)*13", "20085");

    ASSERT_NO_FATAL_FAILURE(startCalculator(ownHistory));
    terminal.press({"C-r"});
    terminal.type("1200");
    EXPECT_TRUE(waitForRow("(reverse-i-search)`1200': (1200+345)*13")) << terminal.screen();
    terminal.press({"C-r"});
    EXPECT_TRUE(waitForRow("(reverse-i-search)`1200': (1200+345)*12")) << terminal.screen();
    expectResults("(1200+345)*12", "18540");

    EXPECT_EQ(readFile(home.path + "/.local/state/kestrune/history"),
              "(1200+345)*12\n(1200+345)*13\n(1200+345)*12\n");
}

}  // namespace
