// Internal to the front end: the command line's own answers, the help, the
// version and the refusal of an option the program does not have, each in
// the user's language and returning the exit status.
#pragma once

int writeHelp();
int writeVersion();

// One line on stderr naming argv[option], which is no option the program has.
int refuseOption(char** argv, int option);
