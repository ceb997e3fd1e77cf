// Internal to the front end: the runs that ask nothing of the user, each
// returning the program's exit status. None takes or changes the terminal.
#pragma once

// The exit statuses: a script tells a wrong expression and a wrong command
// line apart from a result.
constexpr int STATUS_SUCCESS = 0;
constexpr int STATUS_NOTICE = 1;  // a notice other than the remainder's was written
constexpr int STATUS_USAGE = 2;   // the command line asked for nothing the program does

// Computes the expression given as argv[1] to argv[argc - 1], all but
// argv[endOfOptions] (0: none), as the dialogue computes a typed line: the
// value alone on stdout, the notices on stderr.
int computeArguments(int argc, char** argv, int endOfOptions);

int writeHelp();
int writeVersion();

// One line on stderr naming argv[option], which is no option the program has.
int refuseOption(char** argv, int option);
