// The scanner visits every byte of the 512-byte buffer, not only those of the
// line: this fills all of them, with no terminating zero, then scans and
// evaluates.
#include <stddef.h>
#include <stdint.h>

#include "common/tables.h"
#include "evaluator/evaluator.h"
#include "fuzz/invariants.h"
#include "scanner/scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // A short input repeats until the buffer is full.
    for (int32_t i = 0; i < MAX_LINE; i++) inputLine[i] = static_cast<char>(data[i % size]);
    scanExpression();
    evaluateTokens();
    checkTables();
    return 0;
}
