#include "evaluator/multiply_divide.h"

int32_t applyImmediateStep(int32_t) { return 1; }
