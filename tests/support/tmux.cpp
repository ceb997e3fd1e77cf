#include "support/tmux.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/clock.h"
#include "support/spawn.h"
#include "common/version.h"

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
    close(out[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t count; (count = read(out[0], chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<size_t>(count));
    }
    close(out[0]);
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

std::string Terminal::everything() const {
    return tmux({"capture-pane", "-p", "-S", "-", "-t", "test"});
}

std::string Terminal::title() const {
    return withoutNewline(tmux({"display-message", "-p", "-t", "test", "#{pane_title}"}));
}

std::string Terminal::settings() const { return withoutNewline(capture({"stty", "-g"}, tty)); }

void Terminal::type(const std::string& text) const { tmux({"send-keys", "-t", "test", "-l", text}); }

void Terminal::press(const std::vector<std::string>& keys) const {
    std::vector<std::string> arguments = {"send-keys", "-t", "test"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    tmux(arguments);
}

bool Terminal::waitFor(const std::string& text, int timeoutMs) const {
    return pollUntil(timeoutMs, [&] { return screen().find(text) != std::string::npos; });
}

bool Terminal::shellReceivedNothingElse(int timeoutMs) const {
    type("echo sync-$((6*7))");
    press({"Enter"});
    if (!waitFor("\nsync-42", timeoutMs)) return false;
    return screen().find("\n$ echo sync-$((6*7))\nsync-42") != std::string::npos;
}

int Terminal::foregroundChild() const {
    std::string shell = withoutNewline(tmux({"display-message", "-p", "-t", "test", "#{pane_pid}"}));
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
}

Terminal startTerminal(const std::string& name) {
    Terminal terminal;
    terminal.socket = "kestrune-test-" + name + "-" + std::to_string(getpid());
    terminal.tmux({"new-session", "-d", "-s", "test", "-x", "100", "-y", "30",
                   "env LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='$ ' KESTRUNE_HISTORY= "
                   "bash --norc --noprofile --noediting -i"});
    terminal.tty = withoutNewline(terminal.tmux({"display-message", "-p", "-t", "test", "#{pane_tty}"}));
    terminal.waitFor("$");
    return terminal;
}

void stopTerminal(const Terminal& terminal) { terminal.tmux({"kill-server"}); }

void TerminalTest::SetUp() {
    terminal = startTerminal(testing::UnitTest::GetInstance()->current_test_info()->name());
    before = terminal.settings();
    ASSERT_FALSE(before.empty()) << "cannot read the pane's terminal settings";
}

void TerminalTest::TearDown() { stopTerminal(terminal); }

bool TerminalTest::waitForTheEnd() const {
    return pollUntil(TERMINAL_BOUND_MS, [&] { return terminal.foregroundChild() == 0; });
}

void expectBannerShown(const Terminal& terminal) {
    std::string banner = terminal.screen();
    EXPECT_NE(
        banner.find(u8"Kestrune表达式计算器  Ver" KESTRUNE_VERSION u8"\n官网：https://kestrune.example/\n" + PROMPT),
        std::string::npos)
        << banner;
}

void expectResultsOnAClearedScreen(const Terminal& terminal, const std::string& results) {
    std::string screen = terminal.screen();
    EXPECT_NE(screen.find(results + FINISHED), std::string::npos) << screen;
    EXPECT_EQ(terminal.everything().find(u8"官网"), std::string::npos)
        << "the banner is still on the screen or in the scrollback";
    EXPECT_EQ(terminal.title(), u8"Kestrune表达式计算器");
}
