// Paired wall time of whole processes: runs each command in turn, round after
// round, each with the same file on stdin and stdout to /dev/null, and prints
// each command's median and its ratio to the first command's. Taking the
// commands in turn within one run keeps the machine's drift out of the ratio.
//
//   paired_wall ROUNDS INPUT_FILE COMMAND [COMMAND ...]   (a command is one path)
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace {

double secondsNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double timeOneRun(const std::string& command, const char* inputPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = command;
    char* argv[] = {path.data(), nullptr};
    double start = secondsNow();
    pid_t pid;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ) != 0) exit(2);
    waitpid(pid, nullptr, 0);
    double elapsed = secondsNow() - start;
    posix_spawn_file_actions_destroy(&actions);
    return elapsed;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s ROUNDS INPUT_FILE COMMAND [COMMAND ...]\n", argv[0]);
        return 2;
    }
    int rounds = atoi(argv[1]);
    const char* inputPath = argv[2];
    std::vector<std::string> commands(argv + 3, argv + argc);
    std::vector<std::vector<double>> times(commands.size());
    for (int round = 0; round < rounds; round++) {
        for (size_t i = 0; i < commands.size(); i++) times[i].push_back(timeOneRun(commands[i], inputPath));
    }
    double base = median(times[0]);
    for (size_t i = 0; i < commands.size(); i++) {
        double m = median(times[i]);
        printf("%-40s median %8.1f us   ratio %.2f\n", commands[i].c_str(), m * 1e6, m / base);
    }
    return 0;
}
