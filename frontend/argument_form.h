// Internal to the front end: the expression given as arguments, the form a
// script uses. It asks nothing of the user, and takes or changes nothing of
// the terminal.
#pragma once

// Computes the expression given as argv[1] to argv[argc - 1], all but
// argv[endOfOptions] (0: none), as the dialogue computes a typed line, once
// the line has passed the check: the value alone on stdout, and a note on
// stderr for each remainder dropped. A line that does not pass is refused
// with one message, the expression and a caret on stderr. Returns the exit
// status.
int computeArguments(int argc, char** argv, int endOfOptions);
