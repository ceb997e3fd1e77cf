/*
 * Makes a test's folder under the system's temporary directory, and reads and writes whole files
 * in binary mode. Failures go through ADD_FAILURE, which lets the test run on, so callers still
 * get a value back: an empty path or an empty string.
 */
#include "support/scratch.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

ScratchFolder::ScratchFolder() {
    std::string name = std::filesystem::temp_directory_path().string() + "/kestrune-test-XXXXXX";
    // mkdtemp replaces the X's in place, so `name` has to be a writable buffer.
    if (mkdtemp(name.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch folder from " << name;
        return;
    }
    path = name;
}

// A test may leave a folder inside closed to its owner; the owner can open
// it again.
ScratchFolder::~ScratchFolder() {
    if (path.empty()) return;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ignored)) {
        // The iterator enters a folder only when it advances, so opening it here comes in time.
        // chmod follows links, hence the symlink check.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) chmod(entry.path().c_str(), 0700);
    }
    std::filesystem::remove_all(path, ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) ADD_FAILURE() << "cannot write " << path;
}
