/*
 * Composes each message whole in one static buffer, writes it with a single call and empties the
 * buffer for the next.
 */
#include "frontend/user_messages.h"

#include <string.h>

#include "console/console.h"
#include "frontend/results_text.h"

namespace {

constexpr char PROGRAM_PREFIX[] = "kestrune: ";
constexpr char INDENT[] = "  ";

// A message and what it shows: longer than any message by far.
ResultsText messageText;

void appendMessageLine(ResultsText* text, const char* message) {
    appendText(text, PROGRAM_PREFIX);
    appendText(text, message);
    appendText(text, "\n");
}

void appendSpaces(ResultsText* text, int32_t count) {
    memset(text->bytes + text->length, ' ', static_cast<size_t>(count));
    text->length += count;
}

void writeMessage() {
    writeLocalizedError(messageText.bytes, messageText.length);
    // Without this the next message would be appended after this one and write it again.
    messageText.length = 0;
}

}  // namespace

void sayMessage(const char* message) {
    appendMessageLine(&messageText, message);
    writeMessage();
}

void sayRefusal(const char* message, const char* expression, int32_t length, int32_t at) {
    appendMessageLine(&messageText, message);
    appendText(&messageText, INDENT);
    appendBytes(&messageText, expression, static_cast<size_t>(length));
    appendText(&messageText, "\n");
    appendText(&messageText, INDENT);
    // The expression has the same indent, so only the columns before `at` are added: with 2 of
    // them, four spaces precede the caret.
    appendSpaces(&messageText, shownColumns(expression, at));
    appendText(&messageText, "^\n");
    writeMessage();
}
