// Capturing stdout on Windows: the C runtime's descriptors, in binary mode so
// that the bytes are the ones written. Under wine each descriptor call costs
// a round trip to the wine server, and the tests capture tens of thousands of
// short outputs: so the scratch file is only appended to (emptied now and
// then), and stdout's own descriptor is kept once.
#include "support/capture.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

namespace {

constexpr long SCRATCH_LIMIT = 1 << 20;

int scratchFile() {
    static FILE* file = tmpfile();
    return _fileno(file);
}

int stdoutCopy() {
    static int copy = _dup(1);
    return copy;
}

}  // namespace

std::string captureStdout(const std::function<void()>& work) {
    int scratch = scratchFile();
    long start = _lseek(scratch, 0, SEEK_END);
    if (start > SCRATCH_LIMIT) {
        _chsize(scratch, 0);
        start = _lseek(scratch, 0, SEEK_SET);
    }
    fflush(stdout);
    int saved = stdoutCopy();
    _dup2(scratch, 1);
    _setmode(1, _O_BINARY);
    work();
    fflush(stdout);
    _dup2(saved, 1);

    std::string written;
    _lseek(scratch, start, SEEK_SET);
    char chunk[4096];
    for (int count; (count = _read(scratch, chunk, sizeof chunk)) > 0;) {
        written.append(chunk, static_cast<size_t>(count));
    }
    return written;
}
