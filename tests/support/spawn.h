// Starting a process for a test, checked: a harness that cannot start what it
// drives must fail the test, never read an empty run as a pass.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Starts the program words[0] with argv `words`, the given file actions and
// the test's own environment, with `variables` (NAME=value) set over it.
// `searchPath` looks words[0] up in PATH; `attributes`, when given, are the
// spawn's attributes. Returns the pid, or -1 after failing the test.
pid_t spawnChecked(const std::vector<std::string>& words, const posix_spawn_file_actions_t& actions,
                   bool searchPath = false, const posix_spawnattr_t* attributes = nullptr,
                   const std::vector<std::string>& variables = {});

// pipe2 with O_CLOEXEC; false after failing the test, both ends then -1.
bool makePipe(int ends[2]);
