#include "frontend/usage.h"

#include <stdio.h>

#include "common/tables.h"
#include "common/version.h"
#include "console/console.h"
#include "frontend/catalogue.h"
#include "frontend/results_text.h"
#include "frontend/status.h"
#include "frontend/user_messages.h"

namespace {

// The help, a paragraph at a time. In English it is ASCII: read wherever the
// program runs, in any character set.
constexpr const char* HELP_PARAGRAPHS[] = {
    N_("Usage: kestrune                 ask for one expression and show its value\n"
       "       kestrune EXPRESSION...   print the value of the expression\n"
       "       kestrune -h | --help     print this help (on Windows, /? too)\n"
       "       kestrune -V | --version  print the version\n"),
    N_("Computes an expression of decimal numbers, + - * / and the brackets\n"
       "() [] {} in 32-bit integers. Without arguments it shows its banner, reads\n"
       "one line, shows the line, the expression as it read it and its value, and\n"
       "waits for R.\n"),
    N_("Given an expression, it joins the arguments with spaces, checks the line\n"
       "and prints its value alone. A line that is no well-formed expression,\n"
       "divides by zero, or whose value or an operand of a division does not fit\n"
       "in 32 bits is refused: nothing on stdout, and on stderr what is wrong, the\n"
       "expression and a caret under the place. An argument that begins with '-'\n"
       "and a digit or an opening bracket (-5+3) belongs to the expression; every\n"
       "argument after '--' does too.\n"),
    N_("Exit status: 0 for a value (a dropped remainder is noted on stderr); 1 for\n"
       "a refused expression; 2 for an unknown option.\n"),
    N_("See kestrune(1), or README.txt on Windows.\n"),
};

ResultsText helpText;

// What an unknown option's refusal says; the option as typed stands for %s.
constexpr const char* UNKNOWN_OPTION = N_("unknown option '%s'; see 'kestrune --help'");

}  // namespace

int writeHelp() {
    startPlainConsole();
    bool first = true;
    for (const char* paragraph : HELP_PARAGRAPHS) {
        if (!first) appendText(&helpText, "\n");
        appendText(&helpText, translated(paragraph));
        first = false;
    }
    writeLocalizedText(helpText.bytes, helpText.length);
    return STATUS_SUCCESS;
}

// The version is the project's, given by the build.
int writeVersion() {
    startPlainConsole();
    appendText(&helpText, "kestrune " KESTRUNE_VERSION "\n");
    appendText(&helpText, translated(N_("License: MIT <https://opensource.org/license/mit>")));
    appendText(&helpText, "\n");
    writeLocalizedText(helpText.bytes, helpText.length);
    return STATUS_SUCCESS;
}

// The option as typed, in GBK as every text: the line's own capacity holds
// as much of it as anyone reads.
int refuseOption(char** argv, int option) {
    startPlainConsole();
    char name[MAX_LINE];
    readConsoleArguments(argv, option, option + 1, 0, name, MAX_LINE);
    char message[2 * MAX_LINE];
    snprintf(message, sizeof message, translated(UNKNOWN_OPTION), name);
    sayMessage(message);
    return STATUS_USAGE;
}
