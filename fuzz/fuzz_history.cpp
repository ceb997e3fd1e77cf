// A history file is outside input too: whatever it holds, every entry offered
// is a GBK line of 1 to 511 bytes, whole characters and no control byte, and
// there are at most HISTORY_ENTRIES of them. Adding the newest entry again
// changes no byte of the file; adding another line leaves a file of lines
// that may all be entries, at most HISTORY_ENTRIES of them, each with its
// newline, the new one last and offered first.
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "common/token.h"
#include "console/posix/history.h"
#include "fuzz/invariants.h"

namespace {

constexpr char ADDED[] = "1+1";
constexpr int32_t LONGEST_LINE = 3 * (MAX_LINE - 1);  // of UTF-8, for 511 bytes of GBK
constexpr size_t LARGEST_FILE = 4 << 20;

// In memory: a file system on disk would write each file out as it is replaced.
char folder[] = "/dev/shm/kestrune-fuzz-history-XXXXXX";
char path[PATH_MAX];
char file[LARGEST_FILE];  // the file as it is after adding

void removeFolder() {
    unlink(path);
    char temporary[PATH_MAX + 8];
    snprintf(temporary, sizeof temporary, "%s.new", path);
    unlink(temporary);
    rmdir(folder);
}

void writeHistory(const uint8_t* data, size_t size) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) abort();
    close(fd);
}

size_t readHistory() {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) abort();
    ssize_t size = read(fd, file, sizeof file);
    if (size < 0 || static_cast<size_t>(size) == sizeof file) abort();
    close(fd);
    return static_cast<size_t>(size);
}

bool isText(const char* bytes, size_t length) {
    for (size_t i = 0; i < length; i++) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x20 || byte == 0x7f) return false;
    }
    return true;
}

// Checks every entry loaded and returns how many there are.
int32_t checkEntries() {
    int32_t age = 0;
    for (HistoryEntry entry; findHistoryEntry(age, &entry); age++) {
        if (entry.length < 1 || entry.length > MAX_LINE - 1) abort();
        if (!isText(entry.bytes, static_cast<size_t>(entry.length))) abort();
        checkWholeGbk(entry.bytes, entry.length);
    }
    if (age > HISTORY_ENTRIES) abort();
    return age;
}

void checkUnchanged(const uint8_t* data, size_t size) {
    if (readHistory() != size || memcmp(file, data, size) != 0) abort();
}

// Every line of the file may be an entry, and each has its newline.
void checkLinesAfterAdding() {
    size_t size = readHistory();
    if (size == 0 || file[size - 1] != '\n') abort();
    int32_t lines = 0;
    for (size_t start = 0; start < size; lines++) {
        size_t end = static_cast<const char*>(memchr(file + start, '\n', size - start)) - file;
        size_t length = end - start;
        if (length < 1 || length > static_cast<size_t>(LONGEST_LINE) || !isText(file + start, length)) abort();
        start = end + 1;
    }
    if (lines > HISTORY_ENTRIES) abort();
    size_t added = sizeof ADDED - 1;
    if (size < added + 1 || memcmp(file + size - added - 1, ADDED, added) != 0) abort();
}

bool isAdded(const HistoryEntry& entry) {
    return entry.length == static_cast<int32_t>(sizeof ADDED - 1) &&
           memcmp(entry.bytes, ADDED, sizeof ADDED - 1) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (mkdtemp(folder) == nullptr) abort();
    snprintf(path, sizeof path, "%s/history", folder);
    atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > LARGEST_FILE / 2) return 0;
    writeHistory(data, size);
    loadHistory(path);
    HistoryEntry newest;
    bool any = checkEntries() > 0 && findHistoryEntry(0, &newest);
    if (any) {
        char line[MAX_LINE];
        memcpy(line, newest.bytes, static_cast<size_t>(newest.length));
        addToHistory(path, line, newest.length);
        checkUnchanged(data, size);
    }
    addToHistory(path, ADDED, sizeof ADDED - 1);
    if (any && isAdded(newest)) {
        checkUnchanged(data, size);
        return 0;
    }
    checkLinesAfterAdding();
    loadHistory(path);
    if (!findHistoryEntry(0, &newest) || !isAdded(newest)) abort();
    checkEntries();
    return 0;
}
