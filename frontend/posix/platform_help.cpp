#include "frontend/arguments.h"

// "/?" is a path here, or an expression: no option.
bool isPlatformHelp(const char*) { return false; }
