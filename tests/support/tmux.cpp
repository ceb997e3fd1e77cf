/*
 * Drives a tmux server by running one tmux command per operation and reading what it prints. A
 * Terminal carries the server's socket name, which each command needs, and the pane's tty path,
 * which stty reads directly. Starting a terminal creates the server and then asks it for that
 * path; stopTerminal kills the server. Waiting is done by polling the screen or the process list.
 */
#include "support/tmux.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/clock.h"
#include "support/spawn.h"

namespace {

// Runs a program and returns its stdout; a program that cannot start fails
// the test.
std::string capture(const std::vector<std::string>& words, const std::string& stdinPath = "") {
    int out[2];
    if (!makePipe(out)) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (!stdinPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdinPath.c_str(), O_RDONLY, 0);
    }
    pid_t pid = spawnChecked(words, actions, true);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end must go before the loop, or read would never report end of input.
    // If the spawn failed, no writer is left and the loop ends at once.
    close(out[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t count; (count = read(out[0], chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<size_t>(count));
    }
    close(out[0]);
    // Waiting comes after the reading, since a child that filled the pipe would otherwise block
    // forever. Its exit status is dropped: a command that fails just yields whatever it printed.
    if (pid > 0) waitpid(pid, nullptr, 0);
    return text;
}

std::string withoutNewline(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace

std::string Terminal::tmux(const std::vector<std::string>& arguments) const {
    // In a UTF-8 locale of its own, whatever the test's: tmux shows every other
    // character it reports, such as the pane's title, as '_'.
    std::vector<std::string> words = {"env", "LC_ALL=C.UTF-8", "tmux", "-u", "-L", socket,
                                      "-f", "/dev/null"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return capture(words);
}

std::string Terminal::screen() const { return tmux({"capture-pane", "-p", "-t", "test"}); }

// `-S -` starts at the beginning of the scrollback, where screen() takes the visible rows alone.
std::string Terminal::everything() const {
    return tmux({"capture-pane", "-p", "-S", "-", "-t", "test"});
}

std::string Terminal::title() const {
    return withoutNewline(tmux({"display-message", "-p", "-t", "test", "#{pane_title}"}));
}

// stty reports on the terminal that is its stdin, so the pane's tty is opened there.
std::string Terminal::settings() const { return withoutNewline(capture({"stty", "-g"}, tty)); }

// `-l` sends the text literally: "Enter" is typed as five letters here, but is a key in press().
void Terminal::type(const std::string& text) const { tmux({"send-keys", "-t", "test", "-l", text}); }

void Terminal::press(const std::vector<std::string>& keys) const {
    std::vector<std::string> arguments = {"send-keys", "-t", "test"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    tmux(arguments);
}

// Text already on the screen before the call matches too.
bool Terminal::waitFor(const std::string& text, int timeoutMs) const {
    return pollUntil(timeoutMs, [&] { return screen().find(text) != std::string::npos; });
}

// The command as typed holds `$((6*7))`, so "sync-42" at the start of a row can only be the
// shell's answer. The prompt must then stand directly before the command: a stray "x" left in the
// input would show as "$ xecho" and fail the match.
bool Terminal::shellReceivedNothingElse(int timeoutMs) const {
    type("echo sync-$((6*7))");
    press({"Enter"});
    if (!waitFor("\nsync-42", timeoutMs)) return false;
    return screen().find("\n$ echo sync-$((6*7))\nsync-42") != std::string::npos;
}

// Takes the first pid the kernel lists as the shell's child; 0 when there is none or the list
// cannot be read.
int Terminal::foregroundChild() const {
    std::string shell = withoutNewline(tmux({"display-message", "-p", "-t", "test", "#{pane_pid}"}));
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
}

// Needs remain-on-exit, as startTerminalRunning sets it, for the pane to outlive its command.
bool Terminal::commandEnded() const {
    return tmux({"display-message", "-p", "-t", "test", "#{pane_dead}"}) == "1\n";
}

Terminal startTerminal(const std::string& name) {
    Terminal terminal;
    // The pid keeps test processes that run at the same time on separate servers.
    terminal.socket = "kestrune-test-" + name + "-" + std::to_string(getpid());
    terminal.tmux({"new-session", "-d", "-s", "test", "-x", "100", "-y", "30",
                   "env LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='$ ' KESTRUNE_HISTORY= HISTFILE= "
                   "bash --norc --noprofile --noediting -i"});
    terminal.tty = withoutNewline(terminal.tmux({"display-message", "-p", "-t", "test", "#{pane_tty}"}));
    // Returns only after the prompt shows or the wait runs out, so that typing and the settings
    // snapshot come after the shell's start.
    terminal.waitFor("$");
    return terminal;
}

Terminal startTerminalRunning(const std::string& name, const std::vector<std::string>& words) {
    Terminal terminal;
    terminal.socket = "kestrune-test-" + name + "-" + std::to_string(getpid());
    // Given as several words, the command is run as it is, not by a shell.
    std::vector<std::string> arguments = {"new-session", "-d", "-s", "test", "-x", "100", "-y", "30",
                                          "env", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "KESTRUNE_HISTORY="};
    arguments.insert(arguments.end(), words.begin(), words.end());
    // The ";" makes this a second command of the same tmux call; in a later call, a short program
    // might already have ended and taken its pane along.
    arguments.insert(arguments.end(), {";", "set-option", "-t", "test", "remain-on-exit", "on"});
    terminal.tmux(arguments);
    terminal.tty = withoutNewline(terminal.tmux({"display-message", "-p", "-t", "test", "#{pane_tty}"}));
    return terminal;
}

void stopTerminal(const Terminal& terminal) { terminal.tmux({"kill-server"}); }

void TerminalTest::SetUp() {
    terminal = startTerminal(testing::UnitTest::GetInstance()->current_test_info()->name());
    before = terminal.settings();
    // A failed assertion here skips the test's body, but TearDown still runs and stops the server.
    ASSERT_FALSE(before.empty()) << "cannot read the pane's terminal settings";
}

void TerminalTest::TearDown() { stopTerminal(terminal); }

bool TerminalTest::waitForTheEnd() const {
    return pollUntil(TERMINAL_BOUND_MS, [&] { return terminal.foregroundChild() == 0; });
}

void expectBannerShown(const Terminal& terminal) {
    std::string banner = terminal.screen();
    EXPECT_NE(banner.find(BANNER), std::string::npos) << banner;
}

void expectResultsOnAClearedScreen(const Terminal& terminal, const std::string& line,
                                   const std::string& processed, const std::string& result) {
    std::string screen = terminal.screen();
    EXPECT_NE(screen.find(results("", line, processed, result)), std::string::npos) << screen;
    // Searching the scrollback as well catches a banner that was merely scrolled away. SITE is
    // searched for, not TITLE, which the window's title still holds.
    EXPECT_EQ(terminal.everything().find(SITE), std::string::npos)
        << "the banner is still on the screen or in the scrollback";
    EXPECT_EQ(terminal.title(), TITLE);
}
