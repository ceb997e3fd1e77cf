// A real terminal for the acceptance tests: a tmux server of the test's own,
// with one pane that runs an interactive shell in a UTF-8 locale.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

// The calculator's prompt for the line, and its instruction to end, as the
// pane shows them.
inline const std::string PROMPT = u8"请输入你的表达式（要求表达式要正确）：";
inline const std::string FINISHED = u8"按R结束...";

// How long the pane may take to show what a key or a command brings about:
// a tmux server, a shell and the program share a loaded two-core machine.
constexpr int TERMINAL_BOUND_MS = 10000;

struct Terminal {
    std::string socket;  // the tmux server's own socket name
    std::string tty;     // the pane's terminal device

    // Runs a tmux command against this server; returns what it printed.
    std::string tmux(const std::vector<std::string>& arguments) const;

    std::string screen() const;      // the visible pane, as text
    std::string everything() const;  // the pane with its scrollback
    std::string title() const;
    std::string settings() const;    // `stty -g` of the pane's terminal

    void type(const std::string& text) const;               // literal text
    void press(const std::vector<std::string>& keys) const;  // tmux key names

    // Waits until the visible pane shows `text`; false after timeoutMs.
    bool waitFor(const std::string& text, int timeoutMs = TERMINAL_BOUND_MS) const;

    // Once the program has ended, has the shell received nothing but what is
    // typed now? Keys the program left unread would stand before it on the
    // shell's line; the shell's own answer (sync-42) marks that all arrived.
    bool shellReceivedNothingElse(int timeoutMs = TERMINAL_BOUND_MS) const;

    // The process the shell is running in the foreground, if any: its pid.
    int foregroundChild() const;
};

// Starts a fresh tmux server with a shell (no line editing, so that the
// shell leaves the terminal's settings alone) in a 100x30 pane. The shell
// turns the calculator's history off (KESTRUNE_HISTORY set to the empty
// string): no test reads or writes the history of whoever runs it, and a
// test that wants one names its own.
Terminal startTerminal(const std::string& name);
void stopTerminal(const Terminal& terminal);

// The dialogue as a person sees it in the pane, the same for every build of
// the calculator: the banner and the prompt, as the line is awaited ...
void expectBannerShown(const Terminal& terminal);

// ... and, once the line is entered, `results` followed by the instruction to
// press R, on a screen cleared of the banner (scrollback too), with the pane
// titled for the calculator.
void expectResultsOnAClearedScreen(const Terminal& terminal, const std::string& results);

// A test on a tmux server of its own, named for the test, with the pane's
// terminal settings as they were before the test ran anything in it.
class TerminalTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Waits until the shell runs nothing in the foreground: the program it
    // started has ended. False after 5 s.
    bool waitForTheEnd() const;

    Terminal terminal;
    std::string before;
};
