// Starting a process for a test, checked: a harness that cannot start what it
// drives must fail the test, never read an empty run as a pass.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Starts `path` with argv `words` (words[0] is the program's name), the given
// file actions and attributes (either may be null) and environment (null:
// the test's own). `searchPath` looks `path` up in PATH. Returns the pid, or
// -1 after failing the test.
pid_t spawnChecked(const std::string& path, const std::vector<std::string>& words,
                   const posix_spawn_file_actions_t* actions = nullptr,
                   const posix_spawnattr_t* attributes = nullptr, char* const* environment = nullptr,
                   bool searchPath = false);

// pipe2 with O_CLOEXEC; false after failing the test, both ends then -1.
bool makePipe(int ends[2]);
