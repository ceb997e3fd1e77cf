// Random well-formed expressions, evaluated by the calculator and by an
// independent recursive-descent evaluator written here: they must agree on the
// result and on the remainder notices, and nothing may be reported malformed.
// Then the check of the argument form against a reference in 64 bits: it
// accepts exactly the lines whose exact value the calculator gives, and
// refuses the others, and the lines made malformed on purpose, for the right
// reason.
#include <stdint.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "common/tables.h"
#include "scanner/checker.h"
#include "support/calculator.h"
#include "support/gbk.h"
#include "support/repeated.h"
#include "support/texts.h"

namespace {

// --- The reference: ordinary integer arithmetic over the line's text -------

uint32_t wrap(int64_t value) { return static_cast<uint32_t>(value); }

bool isDigitByte(char c) { return c >= '0' && c <= '9'; }

// The line's text as both references read it: tokens with blanks between.
struct TextCursor {
    const std::string& text;
    size_t position = 0;

    char peek() {
        while (position < text.size() && text[position] == ' ') position++;
        return position < text.size() ? text[position] : '\0';
    }
    char take() {
        char c = peek();
        position++;
        return c;
    }
    bool atDigit() { return isDigitByte(peek()); }
    // The next digit of a number, or -1 where the number ends.
    int nextDigit() {
        if (position >= text.size() || !isDigitByte(text[position])) return -1;
        return text[position++] - '0';
    }
};

struct Reference : TextCursor {
    bool dividesByZero = false;
    int remainderNotices = 0;  // divisions by a number literal that drop a remainder

    // An expression may open with a minus: 0 minus its first term.
    int32_t expression() {
        bool negated = peek() == '-';
        if (negated) take();
        uint32_t value = wrap(term());
        if (negated) value = 0u - value;
        while (peek() == '+' || peek() == '-') {
            char op = take();
            uint32_t right = wrap(term());
            value = op == '+' ? value + right : value - right;
        }
        return static_cast<int32_t>(value);
    }

    int32_t term() {
        int32_t value = factor();
        while (peek() == '*' || peek() == '/') {
            char op = take();
            bool literal = atDigit();
            int32_t right = factor();
            if (op == '*') {
                value = static_cast<int32_t>(wrap(value) * wrap(right));
            } else if (right == 0) {
                dividesByZero = true;
                value = 0;
            } else if (right == -1) {
                value = static_cast<int32_t>(0u - wrap(value));
            } else {
                if (literal && value % right != 0) remainderNotices++;
                value /= right;
            }
        }
        return value;
    }

    int32_t factor() {
        if (atDigit()) {
            uint32_t value = 0;
            for (int digit = nextDigit(); digit >= 0; digit = nextDigit()) value = value * 10u + static_cast<uint32_t>(digit);
            return static_cast<int32_t>(value);
        }
        take();  // an opening bracket of any kind
        int32_t value = expression();
        take();  // a closing bracket of any kind
        return value;
    }
};

// --- The generator -----------------------------------------------------------

struct Generator {
    std::mt19937 random;
    int tokens = 0;  // as the scanner will count them, inserted zeros included
    int widePercent = 0;  // how many numbers have up to 20 digits
    bool matchedBrackets = false;  // each closing bracket of its opening one's kind

    explicit Generator(uint32_t seed) : random(seed) {}

    int below(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

    std::string blanks() { return chance(20) ? std::string(1 + below(2), ' ') : ""; }

    std::string number() {
        tokens++;
        int digits = widePercent > 0 && chance(widePercent) ? 1 + below(20)
                     : chance(70)                           ? 1 + below(3)
                                                            : 1 + below(10);
        // Mostly no leading zero, so that few lines divide by zero.
        std::string text(1, static_cast<char>(chance(90) ? '1' + below(9) : '0'));
        for (int i = 1; i < digits; i++) text += static_cast<char>('0' + below(10));
        return text;
    }

    // No blank may come between the start or an opening bracket and a leading
    // minus: that minus would then be an ordinary operator.
    std::string expression(int depth) {
        std::string text;
        if (chance(20)) {
            text += '-';
            tokens += 2;
        } else {
            text += blanks();
        }
        int terms = 1 + below(depth > 0 ? 4 : 3);
        for (int i = 0; i < terms; i++) {
            if (i > 0) {
                text += blanks() + "+-"[below(2)] + blanks();
                tokens++;
            }
            text += term(depth);
        }
        return text;
    }

    std::string term(int depth) {
        std::string text = factor(depth);
        int more = below(3);
        for (int i = 0; i < more; i++) {
            text += blanks() + "*/"[below(2)] + blanks();
            tokens++;
            text += factor(depth);
        }
        return text;
    }

    std::string factor(int depth) {
        // Past a budget of tokens only numbers follow, so that few lines
        // come out too long and have to be made again.
        if (depth == 0 || tokens > 160 || chance(55)) return number();
        tokens += 2;
        if (matchedBrackets) {
            int kind = below(3);
            return std::string(1, "([{"[kind]) + expression(depth - 1) + ")]}"[kind];
        }
        return std::string(1, "([{"[below(3)]) + expression(depth - 1) + ")]}"[below(3)];
    }

    // Deep nesting now and then: a chain of brackets around a small sum.
    std::string nested() {
        int depth = 1 + below(40);
        std::string open, close;
        for (int i = 0; i < depth; i++) {
            int kind = below(3);
            open += "([{"[kind];
            if (chance(30)) {
                open += '-';
                tokens++;
                close = "*" + number() + close;
                tokens++;
            }
            close = ")]}"[matchedBrackets ? kind : below(3)] + close;
            tokens += 2;
        }
        std::string inner = open.back() == '-' ? term(1) : expression(1);
        return open + inner + close;
    }

    // A line the scanner keeps whole: at most 511 bytes and 512 tokens.
    std::string line() {
        for (;;) {
            tokens = 0;
            std::string text = chance(10) ? nested() : expression(1 + below(6));
            if (text.size() <= 511 && tokens <= MAX_TOKENS) return text;
        }
    }
};

TEST(Differential, AgreesWithOrdinaryArithmeticOnRandomWellFormedLines) {
    constexpr uint32_t SEED = 20261220;
    constexpr int CASES = 40000;
    Generator generator(SEED);
    int compared = 0;
    for (int i = 0; i < CASES; i++) {
        std::string line = generator.line();
        Reference reference{{line}};
        int32_t expected = reference.expression();
        if (reference.dividesByZero) continue;
        ASSERT_EQ(reference.position, line.size()) << "the generator wrote a broken line: " << line;

        Evaluation evaluation = evaluateLine(line);
        std::string notices;
        for (int n = 0; n < reference.remainderNotices; n++) notices += gbk(REMAINDER);
        ASSERT_EQ(evaluation.result, expected) << "seed " << SEED << ", case " << i << ": " << line;
        ASSERT_EQ(evaluation.written, notices) << "seed " << SEED << ", case " << i << ": " << line;
        compared++;
    }
    EXPECT_GT(compared, CASES / 2);  // the rest divide by zero somewhere
}

// --- The check against a reference in 64 bits ---------------------------------

bool fits32(__int128 value) { return value >= INT32_MIN && value <= INT32_MAX; }
bool fits64(__int128 value) { return value >= INT64_MIN && value <= INT64_MAX; }

// Ordinary arithmetic on the line's text, each value kept in 64 bits, and the
// first fault met from the left: a division by zero, a quotient's operand
// outside 32 bits, a value outside 64 bits, and at the end a value outside 32.
struct Reference64 : TextCursor {
    Refusal fault = REFUSAL_NONE;
    int64_t faulty(Refusal refusal) {
        if (fault == REFUSAL_NONE) fault = refusal;
        return 0;
    }
    int64_t kept(__int128 value) { return fits64(value) ? static_cast<int64_t>(value) : faulty(REFUSAL_BEYOND_64_BITS); }

    int64_t line() {
        int64_t value = expression();
        if (fault == REFUSAL_NONE && !fits32(value)) fault = REFUSAL_RESULT_TOO_WIDE;
        return value;
    }
    int64_t expression() {
        bool negated = peek() == '-';
        if (negated) take();
        int64_t value = term();
        if (negated) value = kept(-static_cast<__int128>(value));
        while (fault == REFUSAL_NONE && (peek() == '+' || peek() == '-')) {
            char op = take();
            __int128 right = term();
            value = kept(op == '+' ? value + right : value - right);
        }
        return value;
    }
    int64_t term() {
        int64_t value = factor();
        while (fault == REFUSAL_NONE && (peek() == '*' || peek() == '/')) {
            char op = take();
            int64_t right = factor();
            if (fault != REFUSAL_NONE) break;
            if (op == '*') {
                value = kept(static_cast<__int128>(value) * right);
            } else if (right == 0) {
                value = faulty(REFUSAL_DIVISION_BY_ZERO);
            } else if (!fits32(value) || !fits32(right)) {
                value = faulty(REFUSAL_QUOTIENT_TOO_WIDE);
            } else {
                value /= right;
            }
        }
        return value;
    }
    int64_t factor() {
        if (atDigit()) {
            __int128 value = 0;
            for (int digit = nextDigit(); digit >= 0; digit = nextDigit()) {
                if (fits64(value)) value = value * 10 + digit;
            }
            return kept(value);
        }
        take();
        int64_t value = expression();
        take();
        return value;
    }
};

LineCheck checkText(const std::string& line) {
    return checkLine(line.data(), static_cast<int32_t>(line.size()), false);
}

// Whether the text is `notice` said some number of times, nothing else.
bool onlyRepeats(const std::string& text, const std::string& notice) {
    return text.size() % notice.size() == 0 && text == repeated(notice, text.size() / notice.size());
}

// A line made malformed on purpose, and what its check must say.
struct Malformed {
    std::string line;
    Refusal refusal;
    int32_t at;  // -1: anywhere
};

// The positions of the line's bytes that are one of `bytes`.
std::vector<size_t> positionsOf(const std::string& line, const std::string& bytes) {
    std::vector<size_t> positions;
    for (size_t i = 0; i < line.size(); i++) {
        if (bytes.find(line[i]) != std::string::npos) positions.push_back(i);
    }
    return positions;
}

// The byte before `at`, blanks skipped; 0 at the start.
char byteBefore(const std::string& line, size_t at) {
    while (at > 0 && line[at - 1] == ' ') at--;
    return at > 0 ? line[at - 1] : '\0';
}

// One fault put into a well-formed line whose value fits: everything before
// it is still an expression's start, so the check must meet it first.
Malformed malform(Generator& generator, const std::string& line) {
    const int32_t end = static_cast<int32_t>(line.size());
    switch (generator.below(8)) {
        case 0: {
            // Not inside a number, which would end there and might then be a 0 divisor.
            size_t at = static_cast<size_t>(generator.below(end + 1));
            while (at > 0 && at < line.size() && isDigitByte(line[at - 1]) && isDigitByte(line[at])) at--;
            const std::string strangers[] = {"x", ".", "%", "=", gbk("一"), gbk("１")};
            std::string stranger = strangers[generator.below(6)];
            return {line.substr(0, at) + stranger + line.substr(at), REFUSAL_UNKNOWN_CHARACTER,
                    static_cast<int32_t>(at)};
        }
        case 1: {
            // A binary operator: one after a number or a closing bracket.
            std::vector<size_t> operators;
            for (size_t at : positionsOf(line, "+-*/")) {
                char before = byteBefore(line, at);
                if (isDigitByte(before) || before == ')' || before == ']' || before == '}') operators.push_back(at);
            }
            if (operators.empty()) break;
            size_t at = operators[static_cast<size_t>(generator.below(static_cast<int>(operators.size())))];
            std::string joined = line.substr(0, at) + " " + line.substr(at + 1);
            size_t next = joined.find_first_not_of(' ', at);
            bool numbers = isDigitByte(byteBefore(line, at)) && isDigitByte(joined[next]);
            return {joined, numbers ? REFUSAL_NUMBERS_SIDE_BY_SIDE : REFUSAL_OPERATOR_MISSING,
                    static_cast<int32_t>(next)};
        }
        case 2:
            return {line + " " + "+-*/"[generator.below(4)], REFUSAL_OPERAND_MISSING, end + 2};
        case 3:
            return {line + "+(1", REFUSAL_UNCLOSED_BRACKET, end + 1};
        case 4:
            return {line + ")", REFUSAL_UNOPENED_BRACKET, end};
        case 5: {
            std::vector<size_t> closings = positionsOf(line, ")]}");
            if (closings.empty()) break;
            size_t at = closings[static_cast<size_t>(generator.below(static_cast<int>(closings.size())))];
            std::string changed = line;
            changed[at] = line[at] == ')' ? ']' : ')';
            return {changed, REFUSAL_MISMATCHED_BRACKETS, static_cast<int32_t>(at)};
        }
        case 6: {
            // A number that stands alone, where "()" then stands.
            std::vector<size_t> starts;
            for (size_t at : positionsOf(line, "0123456789")) {
                if (at == 0 || !isDigitByte(line[at - 1])) starts.push_back(at);
            }
            size_t at = starts[static_cast<size_t>(generator.below(static_cast<int>(starts.size())))];
            size_t after = line.find_first_not_of("0123456789", at);
            std::string emptied = line.substr(0, at) + "()" + (after == std::string::npos ? "" : line.substr(after));
            return {emptied, REFUSAL_EMPTY_BRACKETS, static_cast<int32_t>(at)};
        }
        case 7: {
            // A blank before a leading minus makes it an operator with nothing before it.
            std::vector<size_t> minuses;
            for (size_t at : positionsOf(line, "-")) {
                if (at == 0 || line[at - 1] == '(' || line[at - 1] == '[' || line[at - 1] == '{') minuses.push_back(at);
            }
            if (minuses.empty()) break;
            size_t at = minuses[static_cast<size_t>(generator.below(static_cast<int>(minuses.size())))];
            return {line.substr(0, at) + " " + line.substr(at), REFUSAL_OPERAND_MISSING, static_cast<int32_t>(at + 1)};
        }
    }
    return {line + "  ", REFUSAL_NONE, end + 2};  // nothing to malform: blanks at the end change nothing
}

TEST(Differential, ChecksLinesAsAReferenceIn64BitsDoes) {
    constexpr uint32_t SEED = 20261221;
    constexpr int CASES = 40000;
    Generator generator(SEED);
    generator.widePercent = 2;
    generator.matchedBrackets = true;
    int outcomes[REFUSAL_KINDS] = {};
    int malformed[REFUSAL_KINDS] = {};
    const std::string remainder = gbk(REMAINDER);
    for (int i = 0; i < CASES; i++) {
        std::string line = generator.line();
        Reference64 reference{{line}};
        int64_t expected = reference.line();
        if (reference.fault == REFUSAL_NONE) {
            ASSERT_EQ(reference.position, line.size()) << "the generator wrote a broken line: " << line;
        }
        LineCheck verdict = checkText(line);
        ASSERT_EQ(verdict.refusal, reference.fault) << "seed " << SEED << ", case " << i << ": " << line;
        outcomes[verdict.refusal]++;
        if (verdict.refusal != REFUSAL_NONE) continue;

        // Accepted: the value the calculator prints is the exact one, and it
        // says nothing but that a remainder was dropped.
        ASSERT_EQ(verdict.value, expected) << "seed " << SEED << ", case " << i << ": " << line;
        Evaluation evaluation = evaluateLine(line);
        ASSERT_EQ(evaluation.result, expected) << "seed " << SEED << ", case " << i << ": " << line;
        ASSERT_TRUE(onlyRepeats(evaluation.written, remainder))
            << "seed " << SEED << ", case " << i << ": " << line << " says " << utf8FromGbk(evaluation.written);

        Malformed broken = malform(generator, line);
        LineCheck refused = checkText(broken.line);
        ASSERT_EQ(refused.refusal, broken.refusal) << "seed " << SEED << ", case " << i << ": " << shownBytes(broken.line);
        ASSERT_EQ(refused.at, broken.at) << "seed " << SEED << ", case " << i << ": " << shownBytes(broken.line);
        malformed[refused.refusal]++;
    }
    // Not vacuous: many lines accepted (about a fifth of them; the long
    // numbers make most of the rest divide what 32 bits do not hold), and
    // every fault the values can have and every fault put in met many times.
    EXPECT_GT(outcomes[REFUSAL_NONE], CASES / 8);
    for (Refusal refusal : {REFUSAL_DIVISION_BY_ZERO, REFUSAL_QUOTIENT_TOO_WIDE, REFUSAL_BEYOND_64_BITS,
                            REFUSAL_RESULT_TOO_WIDE}) {
        EXPECT_GT(outcomes[refusal], 100) << "refusal " << refusal;
    }
    for (Refusal refusal : {REFUSAL_UNKNOWN_CHARACTER, REFUSAL_NUMBERS_SIDE_BY_SIDE, REFUSAL_OPERATOR_MISSING,
                            REFUSAL_OPERAND_MISSING, REFUSAL_UNCLOSED_BRACKET, REFUSAL_UNOPENED_BRACKET,
                            REFUSAL_MISMATCHED_BRACKETS, REFUSAL_EMPTY_BRACKETS}) {
        EXPECT_GT(malformed[refusal], 100) << "refusal " << refusal;
    }
}

}  // namespace
