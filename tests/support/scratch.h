// Files a test makes for the program and the console layer to find: a folder
// of the test's own, and whole files read and written as bytes.
#pragma once

#include <string>

// A new, empty folder, removed with all it holds when the test is done. A
// folder that cannot be made fails the test and leaves `path` empty.
struct ScratchFolder {
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path;
};

// The file's bytes, or "" when it cannot be read (which fails the test).
std::string readFile(const std::string& path);

// Makes or replaces the file with exactly these bytes; fails the test when it cannot.
void writeFile(const std::string& path, const std::string& bytes);
