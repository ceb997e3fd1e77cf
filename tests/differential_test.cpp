// Random well-formed expressions, evaluated by the calculator and by an
// independent recursive-descent evaluator written here: they must agree on the
// result and on the remainder notices, and nothing may be reported malformed.
#include <stdint.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "common/tables.h"
#include "support/calculator.h"
#include "support/gbk.h"
#include "support/texts.h"

namespace {

// --- The reference: ordinary integer arithmetic over the line's text -------

uint32_t wrap(int64_t value) { return static_cast<uint32_t>(value); }

struct Reference {
    const std::string& text;
    size_t position = 0;
    bool dividesByZero = false;
    int remainderNotices = 0;  // divisions by a number literal that drop a remainder

    char peek() {
        while (position < text.size() && text[position] == ' ') position++;
        return position < text.size() ? text[position] : '\0';
    }
    char take() {
        char c = peek();
        position++;
        return c;
    }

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
            bool literal = peek() >= '0' && peek() <= '9';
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
        if (peek() >= '0' && peek() <= '9') {
            uint32_t value = 0;
            while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
                value = value * 10u + static_cast<uint32_t>(text[position++] - '0');
            }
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

    explicit Generator(uint32_t seed) : random(seed) {}

    int below(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

    std::string blanks() { return chance(20) ? std::string(1 + below(2), ' ') : ""; }

    std::string number() {
        tokens++;
        int digits = chance(70) ? 1 + below(3) : 1 + below(10);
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
        return std::string(1, "([{"[below(3)]) + expression(depth - 1) + ")]}"[below(3)];
    }

    // Deep nesting now and then: a chain of brackets around a small sum.
    std::string nested() {
        int depth = 1 + below(40);
        std::string open, close;
        for (int i = 0; i < depth; i++) {
            open += "([{"[below(3)];
            if (chance(30)) {
                open += '-';
                tokens++;
                close = "*" + number() + close;
                tokens++;
            }
            close = ")]}"[below(3)] + close;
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
        Reference reference{line};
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

}  // namespace
