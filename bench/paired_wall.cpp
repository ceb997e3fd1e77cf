// Paired wall time of whole processes, as a user feels it: runs /bin/true and
// a command in turn, pair after pair, both with the same file on stdin and
// stdout to /dev/null, and gives the command's time as a ratio to the
// /bin/true of its own pair. Taking the two in turn keeps the machine's drift
// out of each ratio; which of the two runs first alternates from pair to pair.
// Prints the median ratio and its spread, the middle half of the pairs (25th
// to 75th percentile), and the median times of both.
//
//   paired_wall PAIRS INPUT_FILE COMMAND [ARGUMENT ...]   (COMMAND is a path)
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

extern char** environ;

namespace {

char TRUE_PATH[] = "/bin/true";

double secondsNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One run of argv[0] with its arguments, from the start to its end.
double timeOneRun(char** argv, const char* inputPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    double start = secondsNow();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
        fprintf(stderr, "paired_wall: cannot run %s\n", argv[0]);
        exit(2);
    }
    waitpid(pid, nullptr, 0);
    double elapsed = secondsNow() - start;
    posix_spawn_file_actions_destroy(&actions);
    return elapsed;
}

// The value below which `fraction` of the values lie.
double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    int pairs = argc >= 4 ? atoi(argv[1]) : 0;
    if (pairs <= 0) {
        fprintf(stderr, "usage: %s PAIRS INPUT_FILE COMMAND [ARGUMENT ...]\n", argv[0]);
        return 2;
    }
    const char* inputPath = argv[2];
    char** command = argv + 3;
    char* trueCommand[] = {TRUE_PATH, nullptr};
    std::vector<double> baseTimes, commandTimes, ratios;
    for (int pair = 0; pair < pairs; pair++) {
        double base, own;
        if (pair % 2 == 0) {
            base = timeOneRun(trueCommand, inputPath);
            own = timeOneRun(command, inputPath);
        } else {
            own = timeOneRun(command, inputPath);
            base = timeOneRun(trueCommand, inputPath);
        }
        baseTimes.push_back(base);
        commandTimes.push_back(own);
        ratios.push_back(own / base);
    }
    printf("ratio %.3f (middle half %.3f to %.3f)   /bin/true %6.0f us   command %6.0f us\n",
           percentile(ratios, 0.5), percentile(ratios, 0.25), percentile(ratios, 0.75),
           percentile(baseTimes, 0.5) * 1e6, percentile(commandTimes, 0.5) * 1e6);
    return 0;
}
