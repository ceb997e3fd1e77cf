// Runs the scan and evaluation of one benchmark line once, inside a function
// of its own, so that `valgrind --tool=callgrind --toggle-collect=scanAndEvaluate`
// counts exactly the instructions they take. With --text it only prints the
// line, so that a script can pipe the very same bytes into the program.
// It is linked to bind every library function at its start (see
// CMakeLists.txt), so that the loader's one binding of the first notice's
// fwrite falls outside the count: the whole-process figures count it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bench/lines.h"
#include "common/tables.h"
#include "evaluator/evaluator.h"
#include "scanner/scanner.h"

__attribute__((noinline)) void scanAndEvaluate() {
    scanExpression();
    evaluateTokens();
}

int main(int argc, char** argv) {
    bool printOnly = argc > 2 && strcmp(argv[2], "--text") == 0;
    int which = argc > 1 ? atoi(argv[1]) : 0;
    if (which < 0 || which >= static_cast<int>(sizeof BENCH_LINES / sizeof BENCH_LINES[0])) return 2;
    const std::string& text = BENCH_LINES[which].text;
    if (printOnly) {
        fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    memcpy(inputLine, text.data(), text.size());
    if (!freopen("/dev/null", "w", stdout)) return 1;
    // stdout gets a buffer of its own, as the program gives it on a pipe, so
    // that the first notice does not count stdio's allocation of one.
    static char outputBuffer[BUFSIZ];
    setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    scanAndEvaluate();
    fprintf(stderr, "%s: %zu bytes, result %d\n", BENCH_LINES[which].name, text.size(), result);
    return 0;
}
