#include "support/spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

pid_t spawnChecked(const std::string& path, const std::vector<std::string>& words,
                   const posix_spawn_file_actions_t* actions,
                   const posix_spawnattr_t* attributes, char* const* environment,
                   bool searchPath) {
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (std::string& word : copy) argv.push_back(word.data());
    argv.push_back(nullptr);
    char* const* envp = environment != nullptr ? environment : environ;
    pid_t pid = -1;
    int failed = searchPath
                     ? posix_spawnp(&pid, path.c_str(), actions, attributes, argv.data(), envp)
                     : posix_spawn(&pid, path.c_str(), actions, attributes, argv.data(), envp);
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
