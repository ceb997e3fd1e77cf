#include "support/spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

pid_t spawnChecked(const std::vector<std::string>& words, const posix_spawn_file_actions_t& actions,
                   bool searchPath, const posix_spawnattr_t* attributes) {
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (std::string& word : copy) argv.push_back(word.data());
    argv.push_back(nullptr);
    const char* path = words[0].c_str();
    pid_t pid = -1;
    int failed = searchPath ? posix_spawnp(&pid, path, &actions, attributes, argv.data(), environ)
                            : posix_spawn(&pid, path, &actions, attributes, argv.data(), environ);
    if (failed != 0) {
        ADD_FAILURE() << "cannot start " << path << ": " << strerror(failed);
        return -1;
    }
    return pid;
}

bool makePipe(int ends[2]) {
    if (pipe2(ends, O_CLOEXEC) == 0) return true;
    ADD_FAILURE() << "cannot make a pipe: " << strerror(errno);
    ends[0] = ends[1] = -1;
    return false;
}
