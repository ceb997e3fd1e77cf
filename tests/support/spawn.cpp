/*
 * Turns vectors of strings into the null-terminated arrays posix_spawn takes, and reports a failed
 * start or pipe as a test failure. The strings live in spawnChecked's locals, and the arrays only
 * point into them.
 */
#include "support/spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace {

std::string nameOf(const std::string& variable) { return variable.substr(0, variable.find('=')); }

// The test's environment less every variable that `variables` sets, then `variables`.
std::vector<std::string> environmentWith(const std::vector<std::string>& variables) {
    std::vector<std::string> environment;
    // Whole names are compared: setting LANG drops an inherited LANG=C but keeps LANGUAGE.
    // Dropping the old entry leaves the child no second value to find.
    for (char** entry = environ; *entry != nullptr; entry++) {
        std::string name = nameOf(*entry);
        bool replaced = false;
        for (const std::string& variable : variables) replaced = replaced || nameOf(variable) == name;
        if (!replaced) environment.push_back(*entry);
    }
    environment.insert(environment.end(), variables.begin(), variables.end());
    return environment;
}

// The pointers hold only while `strings` is neither changed nor destroyed.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

pid_t spawnChecked(const std::vector<std::string>& words, const posix_spawn_file_actions_t& actions,
                   bool searchPath, const posix_spawnattr_t* attributes,
                   const std::vector<std::string>& variables) {
    std::vector<std::string> copy = words;
    std::vector<char*> argv = pointersTo(copy);
    std::vector<std::string> environment = environmentWith(variables);
    std::vector<char*> envp = pointersTo(environment);
    const char* path = words[0].c_str();
    pid_t pid = -1;
    // Both calls return the error number instead of setting errno, so `failed` is what strerror
    // gets.
    int failed = searchPath ? posix_spawnp(&pid, path, &actions, attributes, argv.data(), envp.data())
                            : posix_spawn(&pid, path, &actions, attributes, argv.data(), envp.data());
    if (failed != 0) {
        ADD_FAILURE() << "cannot start " << path << ": " << strerror(failed);
        return -1;
    }
    return pid;
}

bool makePipe(int ends[2]) {
    // With close-on-exec a child keeps only the ends its file actions duplicate; a stray write end
    // would keep the reader from seeing end of input.
    if (pipe2(ends, O_CLOEXEC) == 0) return true;
    ADD_FAILURE() << "cannot make a pipe: " << strerror(errno);
    ends[0] = ends[1] = -1;
    return false;
}
