#include "frontend/arguments.h"

#include <string.h>

#include "common/byte_classes.h"

namespace {

struct OptionForm {
    const char* text;
    CommandKind kind;
};

constexpr OptionForm OPTION_FORMS[] = {
    {"-h", COMMAND_HELP},
    {"--help", COMMAND_HELP},
    {"-V", COMMAND_VERSION},
    {"--version", COMMAND_VERSION},
};

constexpr char END_OF_OPTIONS[] = "--";

// What does not begin with '-' is no option; nor is '-' before a digit or an
// opening bracket, the start of a negative expression (-5+3, -(2)*3). A lone
// '-' is the minus of "kestrune 5 - 3": the program reads no file, so it has
// no use for '-' as standard input.
bool isExpressionArgument(const char* argument) {
    if (argument[0] != '-') return true;
    unsigned char second = static_cast<unsigned char>(argument[1]);
    return second == '\0' || isDigit(second) || isOpeningBracket(second);
}

CommandKind optionKind(const char* argument) {
    for (const OptionForm& form : OPTION_FORMS) {
        if (strcmp(argument, form.text) == 0) return form.kind;
    }
    return isPlatformHelp(argument) ? COMMAND_HELP : COMMAND_UNKNOWN_OPTION;
}

}  // namespace

Command readCommand(int argc, char** argv) {
    if (argc <= 1) return Command{COMMAND_DIALOGUE, 0, 0};
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], END_OF_OPTIONS) == 0) return Command{COMMAND_EXPRESSION, 0, i};
        if (isExpressionArgument(argv[i]) && !isPlatformHelp(argv[i])) continue;
        return Command{optionKind(argv[i]), i, 0};
    }
    return Command{COMMAND_EXPRESSION, 0, 0};
}
