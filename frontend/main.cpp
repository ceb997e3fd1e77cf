// The calculator's entry: one dialogue, run once. Banner and prompt, one line,
// a cleared console, the line scanned and evaluated, the three results, and a
// wait for R.
#include <string.h>

#include <charconv>

#include "common/messages.h"
#include "common/tables.h"
#include "console/console.h"
#include "evaluator/evaluator.h"
#include "scanner/scanner.h"

namespace {

// The length of a text constant, without its terminating zero.
template <int32_t size>
constexpr int32_t textLength(const char (&)[size]) {
    return size - 1;
}

// The longest number text.
constexpr int32_t MAX_NUMBER_TEXT = textLength("-2147483648");
static_assert(INT32_MIN == -2147483647 - 1, "the longest number text is that of INT32_MIN");

// The longest notice text.
constexpr int32_t MAX_NOTICE_TEXT = textLength(NOTICE_DIVIDE_BY_ZERO);
static_assert(textLength(NOTICE_MALFORMED) <= MAX_NOTICE_TEXT &&
                  textLength(NOTICE_REMAINDER) <= MAX_NOTICE_TEXT &&
                  textLength(NOTICE_TOO_LONG) <= MAX_NOTICE_TEXT,
              "no notice text is longer than MAX_NOTICE_TEXT");

// Everything written after the line is read: the notices, the line as typed,
// the expression as the evaluator read it and its value. They go out as one
// text, so that a pipe gets one write. The capacity holds the longest of
// them, the line's own notice and a full record of notices, a full line and a
// full token table of the longest numbers, so no append below needs to check
// for room.
constexpr int32_t RESULTS_CAPACITY =
    (1 + MAX_NOTICES) * MAX_NOTICE_TEXT + textLength(LABEL_INPUT_LINE) + MAX_LINE + 1 +
    textLength(LABEL_PROCESSED) + MAX_TOKENS * MAX_NUMBER_TEXT + textLength(LABEL_RESULT) +
    MAX_NUMBER_TEXT + textLength(PROMPT_FINISH);

struct ResultsText {
    char bytes[RESULTS_CAPACITY];
    int32_t length;
};

ResultsText results;

void appendBytes(ResultsText* text, const char* bytes, size_t length) {
    memcpy(text->bytes + text->length, bytes, length);
    text->length += static_cast<int32_t>(length);
}

void appendText(ResultsText* text, const char* zeroEnded) {
    appendBytes(text, zeroEnded, strlen(zeroEnded));
}

void appendNumber(ResultsText* text, int32_t value) {
    char* start = text->bytes + text->length;
    text->length += static_cast<int32_t>(std::to_chars(start, start + MAX_NUMBER_TEXT, value).ptr - start);
}

// A silently cut expression would print a wrong result as if it were right,
// so the line's own notice comes first, then those of the scan and the
// evaluation in the order they were given.
void appendNotices(ResultsText* text, bool lineCut) {
    if (lineCut) appendText(text, NOTICE_TOO_LONG);
    for (int32_t i = 0; i < noticeCount; i++) appendText(text, notices[i]);
}

// The line as typed, up to its first zero byte, and a newline.
void appendInputLine(ResultsText* text) {
    appendText(text, LABEL_INPUT_LINE);
    const char* end = static_cast<const char*>(memchr(inputLine, 0, sizeof inputLine));
    appendBytes(text, inputLine, end == nullptr ? sizeof inputLine : static_cast<size_t>(end - inputLine));
    appendText(text, "\n");
}

// The token table as the evaluator read it, with nothing between the tokens.
void appendProcessedExpression(ResultsText* text) {
    appendText(text, LABEL_PROCESSED);
    for (int32_t i = 0; i < filledTokenCount(); i++) {
        if (tokens[i].kind == TOKEN_NUMBER) {
            appendNumber(text, tokens[i].value);
        } else {
            appendBytes(text, &tokens[i].symbol, 1);
        }
    }
}

void appendResult(ResultsText* text) {
    appendText(text, LABEL_RESULT);
    appendNumber(text, result);
    appendText(text, PROMPT_FINISH);
}

bool isFinishKey(int32_t key) { return key == 'R' || key == 'r'; }

// Every other key is consumed silently; end of input ends the wait too.
void waitForFinishKey() {
    for (int32_t key = readConsoleKey(); key != KEY_END_OF_INPUT; key = readConsoleKey()) {
        if (isFinishKey(key)) return;
    }
}

}  // namespace

// Command-line arguments change nothing, and the environment changes no
// result. On a terminal it does change what the terminal receives: TERM says
// whether the clear and title sequences are sent (none to a dumb terminal, no
// title to one that has none), and the locale (LANG, LC_ALL, LC_CTYPE) names
// the character set the texts are converted to. Pipes and files get the same
// GBK bytes whatever the environment.
int main() {
    startConsole();
    // The prompt is out before the program waits for the line.
    writeConsoleText(BANNER, textLength(BANNER));
    bool lineCut = readConsoleLine(inputLine, MAX_LINE);
    clearConsole();
    setConsoleTitle(CONSOLE_TITLE);
    scanExpression();
    evaluateTokens();
    appendNotices(&results, lineCut);
    appendInputLine(&results);
    appendProcessedExpression(&results);
    appendResult(&results);
    writeConsoleText(results.bytes, results.length);
    waitForFinishKey();
    return 0;
}
