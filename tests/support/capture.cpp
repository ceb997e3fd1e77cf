#include "support/capture.h"

#include <stdio.h>
#include <unistd.h>

std::string captureStdout(const std::function<void()>& work) {
    fflush(stdout);
    FILE* file = tmpfile();
    int savedStdout = dup(STDOUT_FILENO);
    dup2(fileno(file), STDOUT_FILENO);
    work();
    fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    std::string written;
    rewind(file);
    char chunk[4096];
    for (size_t count; (count = fread(chunk, 1, sizeof chunk, file)) > 0;) written.append(chunk, count);
    fclose(file);
    return written;
}
