#include "support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/clock.h"

namespace {

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Reads what arrives within waitMs; false when nothing did.
bool readSome(int master, std::string& output, int waitMs) {
    pollfd ready = {master, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0) return false;
    char chunk[4096];
    ssize_t count = read(master, chunk, sizeof chunk);
    if (count > 0) output.append(chunk, static_cast<size_t>(count));
    return count > 0;
}

}  // namespace

TerminalRun runOnTerminal(const std::string& input, const std::vector<std::string>& environment) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    std::string slavePath = ptsname(master);

    // The test's own hold on the terminal keeps its settings between runs.
    int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios start;
    tcgetattr(slave, &start);
    start.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    start.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &start);
    tcgetattr(slave, &start);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened in the new session, the terminal becomes its controlling terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slavePath.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);

    std::vector<std::string> variables = {"PATH=/usr/bin:/bin"};
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = KESTRUNE_BINARY;
    char* argv[] = {program.data(), nullptr};

    pid_t pid = -1;
    posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    TerminalRun run = {"", -1, false};
    long long deadline = nowMs() + 10000;
    // Type only once the program waits for the line, as a person would.
    while (run.output.find("\xa3\xba\n") == std::string::npos &&
           run.output.find(u8"：\n") == std::string::npos && nowMs() < deadline) {
        readSome(master, run.output, 20);
    }
    write(master, input.data(), input.size());

    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0 && nowMs() < deadline) {
        readSome(master, run.output, 20);
    }
    if (nowMs() >= deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    while (readSome(master, run.output, 50)) {
    }
    termios end;
    tcgetattr(slave, &end);
    run.settingsRestored = sameSettings(start, end);
    close(slave);
    close(master);
    return run;
}

std::string gbkLocaleDirectory() {
    // Kept in the build tree, so that it is made once and litters nothing.
    const std::string directory = std::string(KESTRUNE_TEST_SCRATCH) + "/locales";
    const std::string ctype = directory + "/zh_CN.GBK/LC_CTYPE";
    if (access(ctype.c_str(), R_OK) != 0) {
        std::string command = "mkdir -p " + directory + " && localedef -i zh_CN -f GBK " +
                              directory + "/zh_CN.GBK >/dev/null 2>&1";
        // localedef may warn about the charmap and still write the locale.
        if (system(command.c_str()) < 0) return "";
    }
    return access(ctype.c_str(), R_OK) == 0 ? directory : "";
}
