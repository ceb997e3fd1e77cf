// Multiplication and division, which bind tighter than '+' and '-'.
#pragma once

#include <stdint.h>

// Applies the '*' or '/' at tokens[d]. Returns how many tokens it used.
int32_t applyImmediateStep(int32_t d);
