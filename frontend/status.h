// Internal to the front end: the program's exit statuses. A script tells a
// refused expression and a wrong command line apart from a value.
#pragma once

constexpr int STATUS_SUCCESS = 0;
constexpr int STATUS_REFUSED = 1;  // the expression given as arguments was refused
constexpr int STATUS_USAGE = 2;    // the command line asked for nothing the program does
