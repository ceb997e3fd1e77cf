// The whole path from raw stdin bytes to the result: the bounded line read,
// the scan of the 512-byte buffer, the evaluation, then the keys after the
// line, read until stdin ends. Any length, any byte, newline or not. A line
// the argument form's check accepts must come out of the evaluator with the
// value the check found and no notice but the remainder's.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "common/tables.h"
#include "console/console.h"
#include "console/input_buffer.h"
#include "evaluator/evaluator.h"
#include "fuzz/invariants.h"
#include "scanner/checker.h"
#include "scanner/scanner.h"

namespace {

int stdinFile = -1;

// Makes `data` the whole of stdin, read from its first byte.
void feedStdin(const uint8_t* data, size_t size) {
    ftruncate(stdinFile, 0);
    lseek(stdinFile, 0, SEEK_SET);
    for (size_t written = 0; written < size;) {
        ssize_t count = write(stdinFile, data + written, size - written);
        if (count <= 0) abort();
        written += static_cast<size_t>(count);
    }
    lseek(stdinFile, 0, SEEK_SET);
    dup2(stdinFile, STDIN_FILENO);
    restartInput();
}

// The check is given the line up to its last byte that is not zero: a zero
// byte inside it is no part of an expression, and the scanner reads past it.
void checkAcceptedLine(bool lineCut) {
    int32_t length = MAX_LINE - 1;
    while (length > 0 && inputLine[length - 1] == '\0') length--;
    LineCheck verdict = checkLine(inputLine, length, lineCut);
    if (verdict.refusal != REFUSAL_NONE) return;
    if (verdict.value != result) abort();
    for (int32_t i = 0; i < noticeCount; i++) {
        if (notices[i] != NOTICE_REMAINDER) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    stdinFile = memfd_create("stdin", 0);
    if (stdinFile < 0) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    feedStdin(data, size);
    memset(inputLine, 0, sizeof inputLine);
    bool lineCut = readConsoleLine(inputLine, MAX_LINE);
    if (inputLine[MAX_LINE - 1] != '\0') abort();
    scanExpression();
    evaluateTokens();
    checkTables();
    checkAcceptedLine(lineCut);
    while (readConsoleKey() != KEY_END_OF_INPUT) {
    }
    return 0;
}
