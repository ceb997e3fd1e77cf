// The operations on the evaluation stack. They keep its invariant: every slot
// from stackCount on is all-zero.
#pragma once

#include <stdint.h>

#include "common/token.h"

// The stack never holds more entries than tokens have been walked, so a push
// cannot overflow a table as large as the token table; the pushes still refuse
// a full stack so that no index can leave the table.
void pushNumber(int32_t value);
void pushOperator(char symbol);

// Copies the top entry out and clears its slot. On an empty stack it returns
// the number 0 and changes nothing.
Token popTop();

// Overwrites the top entry with a number; does nothing on an empty stack.
void replaceTop(int32_t value);

// The entry `depth` places below the top (0 is the top), or the number 0 when
// the stack is not that deep.
Token entryBelowTop(int32_t depth);
