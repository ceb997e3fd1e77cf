// Internal to the front end: what the command line asks for.
#pragma once

// ORDER: main's switch has a case for each.
enum CommandKind {
    COMMAND_DIALOGUE,        // no arguments: the banner, one line, the wait for R
    COMMAND_EXPRESSION,      // the arguments are the expression
    COMMAND_HELP,            // -h or --help, and /? on Windows
    COMMAND_VERSION,         // -V or --version
    COMMAND_UNKNOWN_OPTION,  // any other argument that begins with '-' and is no expression
};

struct Command {
    CommandKind kind;
    int option;        // the unknown option's index in argv
    int endOfOptions;  // the index of the "--" that ended the options; 0 when none did
};

// Reads the arguments left to right, up to "--" or the first option. An
// option decides, wherever it stands before "--", even after arguments of the
// expression; an expression is the arguments once none is an option.
Command readCommand(int argc, char** argv);

// Whether the argument is help in the platform's own form as well: /? on
// Windows, none elsewhere.
bool isPlatformHelp(const char* argument);
