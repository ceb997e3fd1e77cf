// Internal to the front end: the one place that composes what the command
// line's forms say on stderr. Every message is one line, "kestrune: " and
// the text in the user's language; a refusal adds the expression and a caret
// under the place it points at. Call startPlainConsole first.
#pragma once

#include <stdint.h>

// "kestrune: " and the GBK message, one line on stderr.
void sayMessage(const char* message);

// The message, then the GBK expression (`length` bytes) indented by two
// columns, then a caret under the byte at `at` (the expression's length: just
// past its end), counted in the columns the console shows.
void sayRefusal(const char* message, const char* expression, int32_t length, int32_t at);
