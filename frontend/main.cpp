// The calculator's entry: one dialogue, run once. Banner and prompt, one line,
// a cleared console, the line scanned and evaluated, the three results, and a
// wait for R.
#include <stdio.h>
#include <string.h>

#include <charconv>

#include "common/copy_bytes.h"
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

// Everything written after the line is read but the notices: the line as
// typed, the expression as the evaluator read it and its value. They go out as
// one text, so that a pipe gets one write. The capacity holds the longest of
// them, a full line and a full token table of the longest numbers, so no
// append below needs to check for room.
constexpr int32_t RESULTS_CAPACITY = textLength(LABEL_INPUT_LINE) + MAX_LINE + 1 +
                                     textLength(LABEL_PROCESSED) + MAX_TOKENS * MAX_NUMBER_TEXT +
                                     textLength(LABEL_RESULT) + MAX_NUMBER_TEXT +
                                     textLength(PROMPT_FINISH);

struct ResultsText {
    char bytes[RESULTS_CAPACITY];
    int32_t length;
};

ResultsText results;

void appendBytes(ResultsText* text, const char* bytes, int32_t length) {
    copyBytes(text->bytes + text->length, bytes, length);
    text->length += length;
}

template <int32_t size>
void appendLabel(ResultsText* text, const char (&label)[size]) {
    // A length known when compiling: memcpy becomes moves, with no call.
    memcpy(text->bytes + text->length, label, textLength(label));
    text->length += textLength(label);
}

// Writes the number's decimal text at `out`; returns the end of that text.
// Most numbers of an expression are one digit, which needs no conversion;
// to_chars would first measure the text's length.
char* writeNumber(char* out, int32_t value) {
    if (value >= 0 && value <= 9) {
        *out = static_cast<char>('0' + value);
        return out + 1;
    }
    return std::to_chars(out, out + MAX_NUMBER_TEXT, value).ptr;
}

void appendNumber(ResultsText* text, int32_t value) {
    char* start = text->bytes + text->length;
    text->length += static_cast<int32_t>(writeNumber(start, value) - start);
}

// The line as typed, up to its first zero byte, and a newline.
void appendInputLine(ResultsText* text) {
    appendLabel(text, LABEL_INPUT_LINE);
    const char* end = static_cast<const char*>(memchr(inputLine, 0, sizeof inputLine));
    int32_t length = end == nullptr ? MAX_LINE : static_cast<int32_t>(end - inputLine);
    if (length > 0) appendBytes(text, inputLine, length);  // an empty line needs no copy
    text->bytes[text->length++] = '\n';
}

// Writes a token's text at `out`; returns the end of that text.
char* appendToken(char* out, const Token& token) {
    if (token.kind == TOKEN_NUMBER) return writeNumber(out, token.value);
    *out = token.symbol;
    return out + 1;
}

// The token table as the evaluator read it, with nothing between the tokens.
void appendProcessedExpression(ResultsText* text) {
    appendLabel(text, LABEL_PROCESSED);
    int32_t count = filledTokenCount();
    char* out = text->bytes + text->length;
    const Token* token = tokens;
    // Two tokens a turn, so that the loop's own test is paid once for two,
    // and the odd one last.
    for (const Token* pairsEnd = tokens + (count & ~1); token < pairsEnd; token += 2) {
        out = appendToken(out, token[0]);
        out = appendToken(out, token[1]);
    }
    if (count & 1) out = appendToken(out, *token);
    text->length = static_cast<int32_t>(out - text->bytes);
}

void appendResult(ResultsText* text) {
    appendLabel(text, LABEL_RESULT);
    appendNumber(text, result);
    appendLabel(text, PROMPT_FINISH);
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
    // A silently cut expression would print a wrong result as if it were right.
    if (lineCut) fputs(NOTICE_TOO_LONG, stdout);
    scanExpression();
    evaluateTokens();
    appendInputLine(&results);
    appendProcessedExpression(&results);
    appendResult(&results);
    writeConsoleText(results.bytes, results.length);
    waitForFinishKey();
    return 0;
}
