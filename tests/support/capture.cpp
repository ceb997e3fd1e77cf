/*
 * Points descriptor 1 at a temporary file while the work runs, then restores it and reads the file
 * back, so that no reader has to drain the output meanwhile.
 */
#include "support/capture.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One scratch file serves every capture: the tests capture tens of thousands
// of short outputs.
int scratchFile() {
    static FILE* file = tmpfile();
    return fileno(file);
}

}  // namespace

std::string captureStdout(const std::function<void()>& work) {
    int scratch = scratchFile();
    ftruncate(scratch, 0);
    lseek(scratch, 0, SEEK_SET);
    // Text buffered earlier must reach the real stdout before the switch, or it would land in the
    // capture.
    fflush(stdout);
    int savedStdout = dup(STDOUT_FILENO);
    dup2(scratch, STDOUT_FILENO);
    work();
    fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);

    struct stat info;
    fstat(scratch, &info);
    std::string written(static_cast<size_t>(info.st_size), '\0');
    size_t got = 0;
    while (got < written.size()) {
        // The writes left the file offset at their end, so each read names its own.
        ssize_t count = pread(scratch, written.data() + got, written.size() - got,
                              static_cast<off_t>(got));
        if (count <= 0) break;
        got += static_cast<size_t>(count);
    }
    written.resize(got);
    return written;
}
