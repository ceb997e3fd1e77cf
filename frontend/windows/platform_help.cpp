#include "frontend/arguments.h"

#include <string.h>

// Every Windows command answers "/?" with its help.
bool isPlatformHelp(const char* argument) { return strcmp(argument, "/?") == 0; }
