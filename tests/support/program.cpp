#include "support/program.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/clock.h"
#include "support/spawn.h"

namespace {

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Reads what `fd` holds into `into`; closes it once its output has ended.
void readReady(int& fd, std::string& into) {
    char chunk[65536];
    ssize_t count = read(fd, chunk, sizeof chunk);
    if (count > 0) {
        into.append(chunk, static_cast<size_t>(count));
    } else if (count == 0 || errno != EINTR) {
        closeFd(fd);
    }
}

// Reads what stdout holds within waitMs; false once it has ended.
bool readSome(Session& session, int waitMs) {
    if (session.output < 0) return false;
    pollfd ready = {session.output, POLLIN, 0};
    if (poll(&ready, 1, waitMs) > 0) readReady(session.output, session.received);
    return session.output >= 0;
}

// Reads what stdout and stderr hold within waitMs, whichever comes.
void readBoth(Session& session, int waitMs) {
    pollfd ready[2] = {{session.output, POLLIN, 0}, {session.errorOutput, POLLIN, 0}};
    if (poll(ready, 2, waitMs) <= 0) return;
    if (ready[0].revents != 0) readReady(session.output, session.received);
    if (ready[1].revents != 0) readReady(session.errorOutput, session.errors);
}

bool writeAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (fd >= 0 && sent < bytes.size()) {
        ssize_t count = write(fd, bytes.data() + sent, bytes.size() - sent);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        sent += static_cast<size_t>(count);
    }
    return sent == bytes.size();
}

// The system call a thread is blocked in, from /proc: its number and first
// argument; false while it runs or once it has ended.
bool blockedCall(const std::string& task, long* number, unsigned long* firstArgument) {
    std::ifstream file(task + "/syscall");
    std::string first, argument;
    if (!(file >> first >> argument) || first == "running") return false;
    *number = std::stol(first);
    *firstArgument = std::stoul(argument, nullptr, 16);
    return true;
}

// Whether the process's file descriptor `fd` is its stdin, or a copy of it:
// wine reads a Windows program's stdin through a descriptor of its own.
bool isStdin(const std::string& process, unsigned long fd) {
    struct stat input, other;
    return stat((process + "/fd/0").c_str(), &input) == 0 &&
           stat((process + "/fd/" + std::to_string(fd)).c_str(), &other) == 0 &&
           input.st_dev == other.st_dev && input.st_ino == other.st_ino;
}

// The descriptor of the first pollfd at `address` in the process's memory.
bool firstPolledDescriptor(const std::string& process, unsigned long address, unsigned long* fd) {
    int memory = open((process + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (memory < 0) return false;
    pollfd first = {};
    bool read = pread(memory, &first, sizeof first, static_cast<off_t>(address)) ==
                static_cast<ssize_t>(sizeof first);
    close(memory);
    if (!read || first.fd < 0) return false;
    *fd = static_cast<unsigned long>(first.fd);
    return true;
}

bool isPoll(long number) {
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    return number == SYS_ppoll;
}

// Blocked in a read of stdin, or in a poll whose first descriptor is stdin
// (the program polls for stdout too, when a non-blocking stdout is full).
bool taskReadsStdin(const std::string& process, const std::string& task) {
    long number = -1;
    unsigned long firstArgument = 0;
    if (!blockedCall(task, &number, &firstArgument)) return false;
    if (number == SYS_read) return isStdin(process, firstArgument);
    unsigned long fd = 0;
    return isPoll(number) && firstPolledDescriptor(process, firstArgument, &fd) &&
           isStdin(process, fd);
}

// Any of the process's threads blocked reading stdin.
bool blockedReadingStdin(pid_t pid) {
    std::string process = "/proc/" + std::to_string(pid);
    std::string tasks = process + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (directory == nullptr) return false;
    bool reading = false;
    while (dirent* entry = readdir(directory)) {
        if (entry->d_name[0] != '.' && taskReadsStdin(process, tasks + "/" + entry->d_name)) {
            reading = true;
        }
    }
    closedir(directory);
    return reading;
}

// The launcher the program is started through, or nullptr.
const char* launcher() {
    const char* program = getenv("KESTRUNE_PROGRAM");
    const char* launcher = getenv("KESTRUNE_LAUNCHER");
    if (program == nullptr || *program == '\0' || launcher == nullptr || *launcher == '\0') {
        return nullptr;
    }
    return launcher;
}

// The program under test: this build's own, or the one KESTRUNE_PROGRAM
// names (the Windows build's, or a missing one to prove that the tests then
// fail), started through KESTRUNE_LAUNCHER (wine) when that is set.
std::vector<std::string> programCommand() {
    const char* program = getenv("KESTRUNE_PROGRAM");
    if (program == nullptr || *program == '\0') return {KESTRUNE_BINARY};
    std::vector<std::string> words;
    if (launcher() != nullptr) {
        // The launcher starts whatever it is given, so it cannot tell.
        if (access(program, R_OK) != 0) ADD_FAILURE() << "the program to test is missing: " << program;
        words.push_back(launcher());
    }
    words.push_back(program);
    return words;
}

// A launcher that ends without a byte from the program, on stdout or stderr,
// did not start it: said as such, so that it is not read as the program's
// wrong output. Only where the test reads stdout: a program whose stdout fails
// may rightly end with no byte at all.
bool startedNothing(const std::string& received, const std::string& errors) {
    return received.empty() && errors.empty() && launcher() != nullptr;
}

void reportALauncherThatStartedNothing(const std::string& received, const std::string& errors) {
    if (startedNothing(received, errors)) {
        ADD_FAILURE() << launcher() << " ended without a byte from the program: it did not start"
                      << " (the launcher's own messages are on stderr, above)";
    }
}

int decodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return TIMED_OUT;
}

}  // namespace

bool testsWindowsProgram() { return launcher() != nullptr; }

int startBoundMs() { return launcher() != nullptr ? 60000 : 10000; }

Session startProgram(const std::vector<std::string>& arguments, const Plumbing& plumbing) {
    // A program that stops reading must fail our writes, not kill the test.
    signal(SIGPIPE, SIG_IGN);
    Session session;
    int toProgram[2];
    int fromProgram[2] = {-1, -1};
    int errorsFromProgram[2] = {-1, -1};
    bool outputIsPipe = plumbing.outputPath.empty() && !plumbing.withoutStdout;
    if (!makePipe(toProgram)) return session;
    if ((outputIsPipe && !makePipe(fromProgram)) || !makePipe(errorsFromProgram)) {
        closeFd(toProgram[0]);
        closeFd(toProgram[1]);
        closeFd(fromProgram[0]);
        closeFd(fromProgram[1]);
        return session;
    }
    if (plumbing.readerGoneAtStart) closeFd(fromProgram[0]);
    if (plumbing.nonBlockingStdin) fcntl(toProgram[0], F_SETFL, O_NONBLOCK);
    fcntl(errorsFromProgram[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (plumbing.withoutStdin) {
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    } else if (!plumbing.inputPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, plumbing.inputPath.c_str(), O_RDONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, toProgram[0], STDIN_FILENO);
    }
    if (outputIsPipe) {
        posix_spawn_file_actions_adddup2(&actions, fromProgram[1], STDOUT_FILENO);
    } else if (plumbing.withoutStdout) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, plumbing.outputPath.c_str(),
                                         O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, errorsFromProgram[1], STDERR_FILENO);
    // The test ignores SIGPIPE itself; the program gets it as asked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (!plumbing.brokenPipesIgnored) {
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    std::vector<std::string> words = programCommand();
    words.insert(words.end(), arguments.begin(), arguments.end());
    bool limited = plumbing.fileSizeLimit != 0;
    if (limited) {
        words.insert(words.begin(), {"prlimit", "--fsize=" + std::to_string(plumbing.fileSizeLimit), "--"});
    }
    session.pid = spawnChecked(words, actions, limited, &attributes, plumbing.environment);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    closeFd(toProgram[0]);
    closeFd(fromProgram[1]);
    closeFd(errorsFromProgram[1]);
    session.input = toProgram[1];
    session.output = fromProgram[0];
    session.errorOutput = errorsFromProgram[0];
    // Nothing runs: no end of its output to wait for, nobody to write to.
    if (session.pid < 0) {
        closeInput(session);
        closeFd(session.output);
        closeFd(session.errorOutput);
    }
    return session;
}

bool sendInput(Session& session, const std::string& bytes) {
    return writeAll(session.input, bytes);
}

void closeInput(Session& session) { closeFd(session.input); }

void closeOutput(Session& session) { closeFd(session.output); }

bool readUntil(Session& session, const std::string& marker, int timeoutMs) {
    long long deadline = nowMs() + timeoutMs;
    while (session.received.find(marker) == std::string::npos) {
        long long left = deadline - nowMs();
        if (left <= 0) return false;
        if (!readSome(session, static_cast<int>(std::min(left, 100LL)))) {
            reportALauncherThatStartedNothing(session.received, session.errors);
            return false;
        }
    }
    return true;
}

bool waitUntilInputRead(Session& session, int timeoutMs) {
    long long deadline = nowMs() + timeoutMs;
    for (;;) {
        // Both ends of a pipe tell how many bytes it holds.
        int unread = 0;
        if (session.input < 0 || ioctl(session.input, FIONREAD, &unread) < 0) return false;
        if (unread == 0) return true;
        if (nowMs() >= deadline) return false;
        usleep(1000);
    }
}

// Looks without reaping: finish() still collects the status of a program
// that has ended.
bool isRunning(Session& session) {
    siginfo_t info = {};
    return session.pid > 0 &&
           waitid(P_PID, static_cast<id_t>(session.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

bool waitsForMoreInput(Session& session, int timeoutMs) {
    long long deadline = nowMs() + timeoutMs;
    for (;;) {
        // FIONREAD on the pipe's write end counts what its reader has not read.
        int unread = -1;
        if (session.input >= 0) ioctl(session.input, FIONREAD, &unread);
        if (unread == 0 && blockedReadingStdin(session.pid)) return true;
        if (!isRunning(session) || nowMs() >= deadline) return false;
        usleep(2000);
    }
}

namespace {

// finish() without a word about a launcher that started nothing.
int waitForTheEnd(Session& session, int timeoutMs) {
    // waitpid(-1) would report some other child, or none, as a clean end.
    if (session.pid <= 0) {
        ADD_FAILURE() << "no program was started";
        return NOT_STARTED;
    }
    long long deadline = nowMs() + timeoutMs;
    while (session.output >= 0 && nowMs() < deadline) readBoth(session, 50);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(session.pid, &status, WNOHANG)) == 0 && nowMs() < deadline) {
        readBoth(session, 2);
    }
    // What the program wrote to stderr is in the pipe by its end; a process
    // of wine's that inherited the pipe may hold it open for longer.
    pollfd ready = {session.errorOutput, POLLIN, 0};
    while (session.errorOutput >= 0 && poll(&ready, 1, 0) > 0) readReady(session.errorOutput, session.errors);
    closeInput(session);
    closeFd(session.output);
    closeFd(session.errorOutput);
    if (ended != session.pid) {
        kill(session.pid, SIGKILL);
        waitpid(session.pid, &status, 0);
        return TIMED_OUT;
    }
    return decodeStatus(status);
}

ProgramRun runOnce(const std::string& inputBytes, const std::vector<std::string>& arguments,
                   int timeoutMs, const Plumbing& plumbing) {
    Session session = startProgram(arguments, plumbing);
    // The writer owns stdin's pipe, so that a large input and a large output
    // cannot wait on each other.
    int input = session.input;
    session.input = -1;
    std::thread writer([input, &inputBytes] {
        writeAll(input, inputBytes);
        close(input);
    });
    int status = waitForTheEnd(session, timeoutMs);
    writer.join();
    return ProgramRun{session.received, status, session.errors};
}

}  // namespace

int finish(Session& session, int timeoutMs) {
    bool readsOutput = session.output >= 0;
    int status = waitForTheEnd(session, timeoutMs);
    if (readsOutput) reportALauncherThatStartedNothing(session.received, session.errors);
    return status;
}

ProgramRun runProgram(const std::string& inputBytes, const std::vector<std::string>& arguments,
               int timeoutMs, const Plumbing& plumbing) {
    // Under wine a start now and then ends at once with status 1 and no byte,
    // though the program writes its banner or a notice before anything else:
    // that is wine's failure, not the program's, so it is said and the run
    // made again. A stdout the test does not read tells nothing of it.
    bool readsOutput = plumbing.outputPath.empty() && !plumbing.withoutStdout && !plumbing.readerGoneAtStart;
    ProgramRun run = runOnce(inputBytes, arguments, timeoutMs, plumbing);
    for (int again = 0; again < 2 && readsOutput && startedNothing(run.output, run.errors) && run.status != 0;
         again++) {
        fprintf(stderr, "%s ended with status %d and no byte from the program; starting it again\n",
                launcher(), run.status);
        run = runOnce(inputBytes, arguments, timeoutMs, plumbing);
    }
    if (readsOutput) reportALauncherThatStartedNothing(run.output, run.errors);
    return run;
}
