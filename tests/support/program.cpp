#include "support/program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "support/clock.h"

extern char** environ;

namespace {

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Reads what is there within waitMs; false once the output has ended.
bool readSome(Session& session, int waitMs) {
    if (session.output < 0) return false;
    pollfd ready = {session.output, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0) return true;
    char chunk[65536];
    ssize_t count = read(session.output, chunk, sizeof chunk);
    if (count > 0) {
        session.received.append(chunk, static_cast<size_t>(count));
        return true;
    }
    if (count < 0 && errno == EINTR) return true;
    closeFd(session.output);
    return false;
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

// The program under test: this build's own, or the one KESTRUNE_PROGRAM
// names (the Windows build's), started through KESTRUNE_LAUNCHER (wine).
std::vector<std::string> programCommand() {
    const char* program = getenv("KESTRUNE_PROGRAM");
    if (program == nullptr || *program == '\0') return {KESTRUNE_BINARY};
    if (access(program, R_OK) != 0) ADD_FAILURE() << "the program to test is missing: " << program;
    std::vector<std::string> words;
    const char* launcher = getenv("KESTRUNE_LAUNCHER");
    if (launcher != nullptr && *launcher != '\0') words.push_back(launcher);
    words.push_back(program);
    return words;
}

int decodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return TIMED_OUT;
}

}  // namespace

Session startProgram(const std::vector<std::string>& arguments, const Plumbing& plumbing) {
    // A program that stops reading must fail our writes, not kill the test.
    signal(SIGPIPE, SIG_IGN);
    int toProgram[2];
    int fromProgram[2] = {-1, -1};
    pipe2(toProgram, O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (plumbing.withoutStdin) {
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, toProgram[0], STDIN_FILENO);
    }
    if (plumbing.outputPath.empty()) {
        pipe2(fromProgram, O_CLOEXEC);
        posix_spawn_file_actions_adddup2(&actions, fromProgram[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, plumbing.outputPath.c_str(),
                                         O_WRONLY, 0);
    }
    std::vector<std::string> words = programCommand();
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    Session session;
    posix_spawn(&session.pid, words[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toProgram[0]);
    if (fromProgram[1] >= 0) close(fromProgram[1]);
    session.input = toProgram[1];
    session.output = fromProgram[0];
    return session;
}

bool sendInput(Session& session, const std::string& bytes) {
    return writeAll(session.input, bytes);
}

void closeInput(Session& session) { closeFd(session.input); }

bool readUntil(Session& session, const std::string& marker, int timeoutMs) {
    long long deadline = nowMs() + timeoutMs;
    while (session.received.find(marker) == std::string::npos) {
        long long left = deadline - nowMs();
        if (left <= 0 || !readSome(session, static_cast<int>(std::min(left, 100LL)))) return false;
    }
    return true;
}

bool isRunning(Session& session) {
    int status;
    return session.pid > 0 && waitpid(session.pid, &status, WNOHANG) == 0;
}

int finish(Session& session, int timeoutMs) {
    long long deadline = nowMs() + timeoutMs;
    while (session.output >= 0 && nowMs() < deadline) readSome(session, 50);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(session.pid, &status, WNOHANG)) == 0 && nowMs() < deadline) {
        usleep(2000);
    }
    closeInput(session);
    closeFd(session.output);
    if (ended != session.pid) {
        kill(session.pid, SIGKILL);
        waitpid(session.pid, &status, 0);
        return TIMED_OUT;
    }
    return decodeStatus(status);
}

ProgramRun runProgram(const std::string& inputBytes, const std::vector<std::string>& arguments,
               int timeoutMs) {
    Session session = startProgram(arguments);
    // The writer owns stdin's pipe, so that a large input and a large output
    // cannot wait on each other.
    int input = session.input;
    session.input = -1;
    std::thread writer([input, &inputBytes] {
        writeAll(input, inputBytes);
        close(input);
    });
    int status = finish(session, timeoutMs);
    writer.join();
    return ProgramRun{session.received, status};
}
