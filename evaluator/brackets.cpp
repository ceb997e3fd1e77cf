#include "evaluator/brackets.h"

void closeBracket() {}
