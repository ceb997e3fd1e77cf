#include "support/pty.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "support/clock.h"
#include "support/gbk.h"
#include "support/spawn.h"
#include "support/texts.h"

namespace {

constexpr int RUN_BOUND_MS = 10000;

// How the session leader tells the test what became of the program.
constexpr int LEADER_SAW_A_STOP = 126;
constexpr int LEADER_COULD_NOT_START = 127;

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

struct Terminal {
    int master = -1;
    int slave = -1;  // the test's own hold on the terminal keeps its settings between runs
    std::string slavePath;
    bool packetMode = false;
};

// Reads what arrives within waitMs; false when nothing did. In packet mode
// every read starts with a status byte: 0 before data, or flags, among them
// one for each setting of the terminal's settings.
bool readSome(const Terminal& terminal, TerminalRun& run, int waitMs) {
    pollfd ready = {terminal.master, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0) return false;
    char chunk[4096];
    ssize_t count = read(terminal.master, chunk, sizeof chunk);
    if (count <= 0) return false;
    const char* data = chunk;
    if (terminal.packetMode) {
        if (chunk[0] != TIOCPKT_DATA && (chunk[0] & TIOCPKT_IOCTL) != 0) run.settingsChanges++;
        if (chunk[0] != TIOCPKT_DATA) return true;
        data++;
        count--;
    }
    run.output.append(data, static_cast<size_t>(count));
    return true;
}

Terminal openTerminal(bool watchesSettings, bool tostop, termios* start) {
    Terminal terminal;
    terminal.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.master < 0 || grantpt(terminal.master) != 0 || unlockpt(terminal.master) != 0) {
        ADD_FAILURE() << "cannot open a pseudo-terminal: " << strerror(errno);
        return terminal;
    }
    terminal.slavePath = ptsname(terminal.master);
    terminal.slave = open(terminal.slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    tcgetattr(terminal.slave, start);
    start->c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    start->c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // With EXTPROC, every later tcsetattr on the terminal shows on the
    // master in packet mode.
    if (watchesSettings) start->c_lflag |= EXTPROC;
    if (tostop) start->c_lflag |= TOSTOP;
    tcsetattr(terminal.slave, TCSANOW, start);
    tcgetattr(terminal.slave, start);
    if (watchesSettings) {
        int on = 1;
        ioctl(terminal.master, TIOCPKT, &on);
        terminal.packetMode = true;
    }
    return terminal;
}

void closeTerminal(Terminal& terminal) {
    if (terminal.slave >= 0) close(terminal.slave);
    if (terminal.master >= 0) close(terminal.master);
    terminal.slave = terminal.master = -1;
}

// Hung up: the master side is gone, and every write to the slave side fails.
void hangUp(Terminal& terminal) {
    if (terminal.master >= 0) close(terminal.master);
    terminal.master = -1;
}

// What the ended program left in its stderr pipe (non-blocking: all of it is
// there already).
std::string drainErrors(int errors) {
    std::string said;
    char chunk[4096];
    ssize_t count;
    while ((count = read(errors, chunk, sizeof chunk)) != 0) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        said.append(chunk, static_cast<size_t>(count));
    }
    return said;
}

// What the program is started with, made before the fork.
struct Launch {
    std::string program = KESTRUNE_BINARY;
    std::vector<std::string> words;
    std::vector<char*> argv;
    std::vector<std::string> variables;
    std::vector<char*> envp;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// `output`, when not -1, becomes stdout once the program's process group has
// taken the terminal.
void prepareLaunch(Launch& launch, const TerminalSetup& setup, int output) {
    launch.words = {launch.program};
    launch.words.insert(launch.words.end(), setup.arguments.begin(), setup.arguments.end());
    for (std::string& word : launch.words) launch.argv.push_back(word.data());
    launch.argv.push_back(nullptr);
    launch.variables = {"PATH=/usr/bin:/bin"};
    launch.variables.insert(launch.variables.end(), setup.environment.begin(),
                            setup.environment.end());
    for (std::string& variable : launch.variables) launch.envp.push_back(variable.data());
    launch.envp.push_back(nullptr);
    posix_spawnattr_init(&launch.attributes);
    posix_spawnattr_setflags(&launch.attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&launch.attributes, 0);
    posix_spawn_file_actions_init(&launch.actions);
    // stdout is the terminal in every set-up; through it the program's own
    // process group takes the foreground, as a shell gives it to a job.
    if (!setup.inBackground && !setup.startsInBackground) {
        posix_spawn_file_actions_addtcsetpgrp_np(&launch.actions, STDOUT_FILENO);
    }
    if (output >= 0) posix_spawn_file_actions_adddup2(&launch.actions, output, STDOUT_FILENO);
}

// The descriptor to give the program as stdout when it is not `terminal`'s
// slave side, or -1. A second terminal is left in `other`.
int openOutput(const TerminalSetup& setup, Terminal& other) {
    termios unused;
    int ends[2];
    switch (setup.output) {
        case Output::TERMINAL:
            return -1;
        case Output::FILE:
            return open(setup.outputPath.c_str(), O_WRONLY | O_CLOEXEC);
        case Output::PIPE_WITHOUT_READER:
            if (!makePipe(ends)) return -1;
            close(ends[0]);
            return ends[1];
        case Output::OTHER_TERMINAL:
        case Output::HUNG_UP_TERMINAL:
            other = openTerminal(false, false, &unused);
            if (setup.output == Output::HUNG_UP_TERMINAL) hangUp(other);
            return other.slave >= 0 ? dup(other.slave) : -1;
    }
    return -1;
}

// The leader is in the background while the program runs: it gives or takes
// the terminal with SIGTTOU blocked, as a shell does.
void giveTerminalTo(pid_t group) {
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTTOU);
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    tcsetpgrp(STDOUT_FILENO, group);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void answerStop(StopAnswer answer, pid_t pid) {
    switch (answer) {
        case ANSWER_FG:
            giveTerminalTo(pid);
            kill(-pid, SIGCONT);
            return;
        case ANSWER_KILL:
            giveTerminalTo(getpgrp());
            kill(pid, SIGTERM);
            kill(pid, SIGCONT);
            return;
        case ANSWER_BG:
            giveTerminalTo(getpgrp());
            kill(-pid, SIGCONT);
            return;
    }
}

// The forked session leader: takes the terminal as its controlling terminal,
// starts the program, and ends as the program did. It tells the test the
// program's pid through `pidPipe`.
[[noreturn]] void leadSession(const Terminal& terminal, const TerminalSetup& setup, Launch& launch,
                              int stdinPipe, int pidPipe, int errors, int otherMaster) {
    // The test alone holds the other terminal's master side, so that closing
    // it hangs that terminal up.
    if (otherMaster >= 0) close(otherMaster);
    setsid();
    int tty = open(terminal.slavePath.c_str(), O_RDWR | (setup.nonBlocking ? O_NONBLOCK : 0));
    if (tty < 0) _exit(LEADER_COULD_NOT_START);
    dup2(tty, STDOUT_FILENO);
    dup2(setup.stdinIsPipe ? stdinPipe : tty, STDIN_FILENO);
    dup2(setup.errorsToTerminal ? tty : errors, STDERR_FILENO);
    close(tty);
    signal(SIGPIPE, SIG_DFL);  // as a shell starts a job, whatever the test ignores
    for (int signalNumber : setup.ignoredSignals) signal(signalNumber, SIG_IGN);
    if (setup.inBackground) signal(SIGTTIN, SIG_IGN);
    rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // a signal that dumps core leaves nothing behind
    if (setup.orphaned) {
        // The test, outside the session, is its parent and waits for it.
        pid_t self = getpid();
        (void)!write(pidPipe, &self, sizeof self);
        execve(launch.program.c_str(), launch.argv.data(), launch.envp.data());
        _exit(LEADER_COULD_NOT_START);
    }
    pid_t pid = -1;
    int failed = posix_spawn(&pid, launch.program.c_str(), &launch.actions, &launch.attributes,
                             launch.argv.data(), launch.envp.data());
    if (failed != 0) pid = -1;
    (void)!write(pidPipe, &pid, sizeof pid);
    if (failed != 0) _exit(LEADER_COULD_NOT_START);
    int status = 0;
    for (size_t stops = 0;; stops++) {
        while (waitpid(pid, &status, WUNTRACED) < 0 && errno == EINTR) {
        }
        if (!WIFSTOPPED(status)) break;
        if (stops >= setup.stopAnswers.size()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            _exit(LEADER_SAW_A_STOP);
        }
        answerStop(setup.stopAnswers[stops], pid);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// Ctrl-S has stopped the terminal's output: the slave side takes no byte.
bool outputStopped(const Terminal& terminal) {
    pollfd writable = {terminal.slave, POLLOUT, 0};
    return poll(&writable, 1, 0) == 0;
}

// The results are out, ending in the instruction to press R, and the terminal
// is in key mode. Key mode alone is no sign: the line is edited in it too.
// Keys are read from a piped stdin as it stands: there the finishing text
// alone says that the wait has begun.
bool waitsForKeys(const Terminal& terminal, const std::string& output, bool stdinIsPipe) {
    const std::string finish = FINISHED + "\n";
    bool finished = output.find(finish) != std::string::npos || output.find(gbk(finish)) != std::string::npos;
    termios now;
    return finished && (stdinIsPipe || (tcgetattr(terminal.slave, &now) == 0 && (now.c_lflag & ICANON) == 0));
}

int statusOfLeader(int status) {
    if (!WIFEXITED(status)) return 128 + WTERMSIG(status);
    if (WEXITSTATUS(status) == LEADER_SAW_A_STOP) return TERMINAL_STOPPED;
    if (WEXITSTATUS(status) == LEADER_COULD_NOT_START) {
        ADD_FAILURE() << "cannot start " << KESTRUNE_BINARY << " on the terminal";
        return TERMINAL_NOT_STARTED;
    }
    return WEXITSTATUS(status);
}

}  // namespace

TerminalRun runOnTerminal(const TerminalSetup& setup) {
    TerminalRun run = {"", TERMINAL_NOT_STARTED, false, 0, ""};
    termios start;
    Terminal terminal = openTerminal(setup.watchesSettings, setup.tostop, &start);
    if (terminal.slave < 0) return run;
    int stdinPipe[2] = {-1, -1};
    int pidPipe[2];
    if (setup.stdinIsPipe) {
        if (!makePipe(stdinPipe)) return run;
        (void)!write(stdinPipe[1], setup.piped.data(), setup.piped.size());
        if (!setup.pipeStaysOpen) close(stdinPipe[1]);
    }
    if (!makePipe(pidPipe)) return run;
    int errorPipe[2];
    if (!makePipe(errorPipe)) return run;
    fcntl(errorPipe[0], F_SETFL, O_NONBLOCK);
    Terminal other;
    int output = openOutput(setup, other);
    if (setup.output != Output::TERMINAL && output < 0) {
        ADD_FAILURE() << "cannot open the program's stdout";
        return run;
    }
    // What the program shows is read where it goes.
    Terminal& shown = setup.output == Output::OTHER_TERMINAL ? other : terminal;
    Launch launch;
    prepareLaunch(launch, setup, output);

    pid_t leader = fork();
    if (leader == 0) leadSession(terminal, setup, launch, stdinPipe[0], pidPipe[1], errorPipe[1],
                                  other.master);
    close(pidPipe[1]);
    close(errorPipe[1]);
    if (output >= 0) close(output);
    if (stdinPipe[0] >= 0) close(stdinPipe[0]);
    posix_spawn_file_actions_destroy(&launch.actions);
    posix_spawnattr_destroy(&launch.attributes);
    pid_t program = -1;
    if (leader < 0 || read(pidPipe[0], &program, sizeof program) != sizeof program) program = -1;
    close(pidPipe[0]);

    long long deadline = nowMs() + RUN_BOUND_MS;
    int status = 0;
    auto ended = [&] { return leader < 0 || waitpid(leader, &status, WNOHANG) != 0; };
    bool leaderEnded = false;
    if (!setup.typed.empty()) {
        // Type only once the program waits for the line, as a person would.
        const std::string prompt = PROMPT + "\n";
        const std::string gbkPrompt = gbk(prompt);
        while (run.output.find(gbkPrompt) == std::string::npos &&
               run.output.find(prompt) == std::string::npos && nowMs() < deadline &&
               !(leaderEnded = ended())) {
            readSome(shown, run, 20);
        }
        (void)!write(terminal.master, setup.typed.data(), setup.typed.size());
    }
    for (const TypedPiece& piece : setup.pieces) {
        size_t from = run.output.size();
        while (run.output.find(piece.after, from) == std::string::npos && nowMs() < deadline &&
               !leaderEnded && !(leaderEnded = ended())) {
            readSome(terminal, run, 5);
        }
        if (piece.delayMs > 0) usleep(static_cast<useconds_t>(piece.delayMs) * 1000);
        (void)!write(terminal.master, piece.bytes.data(), piece.bytes.size());
        // The line discipline takes the bytes in on its own time.
        while (piece.stopsOutput && !outputStopped(terminal) && nowMs() < deadline) usleep(1000);
        if (piece.signalAfter != 0 && program > 0) kill(program, piece.signalAfter);
    }
    if (!setup.keys.empty() || setup.signalDuringWait != 0) {
        while (!leaderEnded && !waitsForKeys(terminal, run.output, setup.stdinIsPipe) && nowMs() < deadline &&
               !(leaderEnded = ended())) {
            readSome(shown, run, 5);
        }
        if (setup.hangUpOutputBeforeKeys) hangUp(other);
        // The signal is pending before the keys arrive, so it is seen first.
        if (setup.signalDuringWait != 0 && program > 0) kill(program, setup.signalDuringWait);
        (void)!write(terminal.master, setup.keys.data(), setup.keys.size());
    }
    while (!leaderEnded && nowMs() < deadline && !(leaderEnded = ended())) {
        readSome(shown, run, 20);
    }
    if (leader < 0) {
        ADD_FAILURE() << "cannot fork a session leader: " << strerror(errno);
    } else if (!leaderEnded) {
        if (program > 0) kill(program, SIGKILL);
        waitpid(leader, &status, 0);
        run.status = TERMINAL_TIMED_OUT;
    } else {
        run.status = statusOfLeader(status);
    }
    while (readSome(shown, run, 50)) {
    }
    if (setup.pipeStaysOpen) close(stdinPipe[1]);
    run.errors = drainErrors(errorPipe[0]);
    close(errorPipe[0]);
    termios end;
    tcgetattr(terminal.slave, &end);
    run.settingsRestored = sameSettings(start, end);
    closeTerminal(terminal);
    closeTerminal(other);
    return run;
}

TerminalRun runOnTerminal(const std::string& input, const std::vector<std::string>& environment) {
    TerminalSetup setup;
    setup.typed = input;
    setup.environment = environment;
    return runOnTerminal(setup);
}

namespace {

// The directory of the test's locales, kept in the build tree so that each is
// made once and litters nothing.
std::string testLocales() { return std::string(KESTRUNE_TEST_SCRATCH) + "/locales"; }

// Makes `locale` in the test's locales unless it is there, and says whether it
// is. Tests side by side may make it at once, and one that found a locale half
// written would run in the C locale: each makes it under a name of its own,
// `makeCommand` given that name, and renames it into place whole. The first
// rename wins; a later one finds the place taken and drops its own copy.
bool madeLocale(const std::string& locale, const std::function<std::string(const std::string&)>& makeCommand) {
    const std::string directory = testLocales();
    const std::string place = directory + "/" + locale;
    const std::string ctype = place + "/LC_CTYPE";
    if (access(ctype.c_str(), R_OK) == 0) return true;
    const std::string ownCopy = directory + "/." + locale + "." + std::to_string(getpid());
    // localedef may warn about the charmap and still write the locale.
    std::string command = "mkdir -p " + directory + " && rm -rf " + ownCopy + " && { " + makeCommand(ownCopy) +
                          "; } >/dev/null 2>&1";
    if (system(command.c_str()) < 0) return false;
    if (rename(ownCopy.c_str(), place.c_str()) != 0) {
        std::string dropped = "rm -rf " + ownCopy;
        if (system(dropped.c_str()) < 0) return false;
    }
    return access(ctype.c_str(), R_OK) == 0;
}

// `locale` made from the zh_CN sources and `charmap`.
std::string localeDirectoryWith(const std::string& locale, const std::string& charmap) {
    auto make = [&charmap](const std::string& path) { return "localedef -i zh_CN -f " + charmap + " " + path; };
    return madeLocale(locale, make) ? testLocales() : "";
}

}  // namespace

std::string gbkLocaleDirectory() { return localeDirectoryWith("zh_CN.GBK", "GBK"); }

std::string chineseLocaleDirectory() {
    std::string directory = localeDirectoryWith("zh_CN.UTF-8", "UTF-8");
    return directory.empty() ? "" : gbkLocaleDirectory();
}

std::string unconvertibleLocaleDirectory() {
    // Latin-1's character map under a name of its own, beside the locale
    // made from it.
    auto make = [](const std::string& path) {
        return "zcat /usr/share/i18n/charmaps/ISO-8859-1.gz"
               " | sed 's/^<code_set_name>.*/<code_set_name> KESTRUNE-NOCONV/' > " +
               path + ".charmap && localedef -c -i en_US -f " + path + ".charmap " + path + "; rm -f " + path +
               ".charmap";
    };
    return madeLocale("xx_XX.KESTRUNE-NOCONV", make) ? testLocales() : "";
}
