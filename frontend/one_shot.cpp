#include "frontend/one_shot.h"

#include "common/messages.h"
#include "common/tables.h"
#include "common/version.h"
#include "console/console.h"
#include "evaluator/evaluator.h"
#include "frontend/results_text.h"
#include "scanner/scanner.h"

namespace {

// In ASCII: read wherever the program runs, in any character set.
constexpr char HELP_TEXT[] =
    "Usage: kestrune                 ask for one expression and show its value\n"
    "       kestrune EXPRESSION...   print the value of the expression\n"
    "       kestrune -h | --help     print this help (on Windows, /? too)\n"
    "       kestrune -V | --version  print the version\n"
    "\n"
    "Computes an expression of decimal numbers, + - * / and the brackets\n"
    "() [] {} in 32-bit integers. Without arguments it shows its banner, reads\n"
    "one line, shows the line, the expression as it read it and its value, and\n"
    "waits for R. Given an expression, it joins the arguments with spaces and\n"
    "prints the value alone, with the notices on stderr. An argument that\n"
    "begins with '-' and a digit or an opening bracket (-5+3) belongs to the\n"
    "expression; every argument after '--' does too.\n"
    "\n"
    "Exit status: 0 for a value; 1 after a notice other than the remainder's\n"
    "(MISS BUG!, a division by zero, a line cut to 511 bytes); 2 for an\n"
    "unknown option.\n"
    "\n"
    "See kestrune(1), or README.md on Windows.\n";

// The version is the project's, given by the build.
constexpr char VERSION_TEXT[] =
    "kestrune " KESTRUNE_VERSION "\n"
    "License: MIT <https://opensource.org/license/mit>\n";

constexpr char REFUSAL_START[] = "kestrune: unknown option '";
constexpr char REFUSAL_END[] = "'; see 'kestrune --help'\n";

// The notices, then the value; and the option a refusal names.
ResultsText errorText;
ResultsText valueText;

// Only the remainder's notice leaves the value as right as integers can be.
bool anyNoticeButRemainder(bool lineCut) {
    if (lineCut) return true;
    for (int32_t i = 0; i < noticeCount; i++) {
        if (notices[i] != NOTICE_REMAINDER) return true;
    }
    return false;
}

// The notices as the dialogue writes them, with a newline after the last,
// which in the dialogue the echo's first newline gives (the remainder's has
// none of its own).
void appendNoticeLines(ResultsText* text, bool lineCut) {
    appendNotices(text, lineCut);
    if (text->length > 0 && text->bytes[text->length - 1] != '\n') appendText(text, "\n");
}

}  // namespace

int computeArguments(int argc, char** argv, int endOfOptions) {
    startPlainConsole();
    bool lineCut = readConsoleArguments(argv, 1, argc, endOfOptions, inputLine, MAX_LINE);
    scanExpression();
    evaluateTokens();
    appendNoticeLines(&errorText, lineCut);
    writeConsoleError(errorText.bytes, errorText.length);
    appendNumber(&valueText, result);
    appendText(&valueText, "\n");
    writeConsoleText(valueText.bytes, valueText.length);
    return anyNoticeButRemainder(lineCut) ? STATUS_NOTICE : STATUS_SUCCESS;
}

int writeHelp() {
    startPlainConsole();
    writeConsoleText(HELP_TEXT, textLength(HELP_TEXT));
    return STATUS_SUCCESS;
}

int writeVersion() {
    startPlainConsole();
    writeConsoleText(VERSION_TEXT, textLength(VERSION_TEXT));
    return STATUS_SUCCESS;
}

// The option as typed, in GBK as every text: the line's own capacity holds
// as much of it as anyone reads.
int refuseOption(char** argv, int option) {
    startPlainConsole();
    appendText(&errorText, REFUSAL_START);
    char name[MAX_LINE];
    readConsoleArguments(argv, option, option + 1, 0, name, MAX_LINE);
    appendBytes(&errorText, name, strlen(name));
    appendText(&errorText, REFUSAL_END);
    writeConsoleError(errorText.bytes, errorText.length);
    return STATUS_USAGE;
}
