// A real terminal for the acceptance tests: a tmux server of the test's own,
// with one pane that runs an interactive shell in a UTF-8 locale.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/texts.h"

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

    // Whether the pane's own command (startTerminalRunning) has ended: its
    // terminal is closed. Its status is not always to be had: tmux 3.3 now
    // and then reads the terminal's end and never collects the status.
    bool commandEnded() const;
};

// Both start the pane with the calculator's history off (KESTRUNE_HISTORY
// set to the empty string): no test reads or writes the history of whoever
// runs it, and a test that wants one names its own.

// Starts a fresh tmux server with a shell (no line editing, so that the
// shell leaves the terminal's settings alone) in a 100x30 pane. The shell
// keeps no history file either (HISTFILE empty): the commands the tests type
// stay out of the user's ~/.bash_history.
Terminal startTerminal(const std::string& name);
// Starts a fresh tmux server whose one 100x30 pane runs `words` itself, with
// no shell between: the program leads the pane's session, and its process
// group is orphaned, as a terminal window's own command's is. The pane stays
// once the program has ended, so that commandEnded can tell.
Terminal startTerminalRunning(const std::string& name, const std::vector<std::string>& words);

void stopTerminal(const Terminal& terminal);

// The dialogue as a person sees it in the pane, the same for every build of
// the calculator: the banner and the prompt, as the line is awaited ...
void expectBannerShown(const Terminal& terminal);

// ... and, once the line is entered and gives no notice, its three results
// and the instruction to press R, on a screen cleared of the banner
// (scrollback too), with the pane titled for the calculator.
void expectResultsOnAClearedScreen(const Terminal& terminal, const std::string& line,
                                   const std::string& processed, const std::string& result);

// A test on a tmux server of its own, named for the test, with the pane's
// terminal settings as they were before the test ran anything in it.
class TerminalTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Waits until the shell runs nothing in the foreground: the program it
    // started has ended. False after TERMINAL_BOUND_MS.
    bool waitForTheEnd() const;

    Terminal terminal;
    std::string before;
};
