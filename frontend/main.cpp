// The calculator's entry. Without arguments, one dialogue, run once: banner
// and prompt, one line, a cleared console, the line scanned and evaluated,
// the three results, and a wait for R. With arguments, what they ask for.
#include "common/messages.h"
#include "common/tables.h"
#include "console/console.h"
#include "evaluator/evaluator.h"
#include "frontend/argument_form.h"
#include "frontend/arguments.h"
#include "frontend/results_text.h"
#include "frontend/status.h"
#include "frontend/usage.h"
#include "scanner/scanner.h"

namespace {

// Everything written after the line is read: the notices, the line as typed,
// the expression as the evaluator read it and its value. They go out as one
// text, so that a pipe gets one write.
ResultsText results;

bool isFinishKey(int32_t key) { return key == 'R' || key == 'r'; }

// Every other key is consumed silently; end of input ends the wait too.
void waitForFinishKey() {
    for (int32_t key = readConsoleKey(); key != KEY_END_OF_INPUT; key = readConsoleKey()) {
        if (isFinishKey(key)) return;
    }
}

// The dialogue: banner and prompt, one line, a cleared console, the three
// results and the wait for R.
int runDialogue() {
    startConsole();
    // The prompt is out before the program waits for the line.
    writeConsoleText(BANNER, textLength(BANNER));
    bool lineCut = readConsoleLine(inputLine, MAX_LINE);
    clearConsole();
    setConsoleTitle(CONSOLE_TITLE);
    scanExpression();
    evaluateTokens();
    appendNotices(&results, lineCut);
    appendInputLine(&results);
    appendProcessedExpression(&results);
    appendResult(&results);
    writeConsoleText(results.bytes, results.length);
    waitForFinishKey();
    return STATUS_SUCCESS;
}

}  // namespace

// The environment changes no result. On a terminal it does change what the
// terminal receives: TERM says whether the clear and title sequences are sent
// (none to a dumb terminal, no title to one that has none), and the locale
// (LANG, LC_ALL, LC_CTYPE) names the character set the texts are converted
// to. The dialogue's pipes and files get the same GBK bytes whatever the
// environment. The command line's forms speak the user's language and
// character set (LANGUAGE and LC_MESSAGES too), wherever they write.
int main(int argc, char** argv) {
    readConsoleCommandLine(&argc, &argv);
    Command command = readCommand(argc, argv);
    switch (command.kind) {
        case COMMAND_DIALOGUE:
            return runDialogue();
        case COMMAND_EXPRESSION:
            return computeArguments(argc, argv, command.endOfOptions);
        case COMMAND_HELP:
            return writeHelp();
        case COMMAND_VERSION:
            return writeVersion();
        case COMMAND_UNKNOWN_OPTION:
            return refuseOption(argv, command.option);
    }
    return STATUS_SUCCESS;
}
