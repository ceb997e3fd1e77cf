// The calculator's entry: one dialogue, run once. Banner and prompt, one line,
// a cleared console, the line scanned and evaluated, the three results, and a
// wait for R.
#include <stdio.h>
#include <string.h>

#include "common/messages.h"
#include "common/tables.h"
#include "console/console.h"
#include "evaluator/evaluator.h"
#include "scanner/scanner.h"

namespace {

// The line as typed, up to its first zero byte, and a newline.
void printInputLine() {
    fputs(LABEL_INPUT_LINE, stdout);
    fwrite(inputLine, 1, strnlen(inputLine, sizeof inputLine), stdout);
    fputc('\n', stdout);
}

// The token table as the evaluator read it, with nothing between the tokens.
void printProcessedExpression() {
    fputs(LABEL_PROCESSED, stdout);
    for (int32_t i = 0; i < tokenCount && i < MAX_TOKENS; i++) {
        if (tokens[i].kind == TOKEN_NUMBER) {
            printf(FORMAT_NUMBER, tokens[i].value);
        } else {
            printf(FORMAT_OPERATOR, tokens[i].symbol);
        }
    }
}

bool isFinishKey(int32_t key) { return key == 'R' || key == 'r'; }

// Every other key is consumed silently; end of input ends the wait too.
void waitForFinishKey() {
    for (int32_t key = readConsoleKey(); key != KEY_END_OF_INPUT; key = readConsoleKey()) {
        if (isFinishKey(key)) return;
    }
}

}  // namespace

// Command-line arguments change nothing, and the environment changes no
// result. On a terminal it does change what the terminal receives: TERM says
// whether the clear and title sequences are sent (none to a dumb terminal, no
// title to one that has none), and the locale (LANG, LC_ALL, LC_CTYPE) names
// the character set the texts are converted to. Pipes and files get the same
// GBK bytes whatever the environment.
int main() {
    startConsole();
    fputs(BANNER, stdout);
    fflush(stdout);  // the prompt must be seen before the program waits for the line
    bool lineCut = readConsoleLine(inputLine, MAX_LINE);
    clearConsole();
    setConsoleTitle(CONSOLE_TITLE);
    // A silently cut expression would print a wrong result as if it were right.
    if (lineCut) fputs(NOTICE_TOO_LONG, stdout);
    scanExpression();
    evaluateTokens();
    printInputLine();
    printProcessedExpression();
    printf(FORMAT_RESULT, result);
    fflush(stdout);
    waitForFinishKey();
    return 0;
}
