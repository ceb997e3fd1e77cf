// The lines the benchmarks measure: a short one, and three of 511 bytes, the
// longest line the calculator keeps: two well-formed, one malformed.
#pragma once

#include <string>

struct BenchLine {
    const char* name;
    std::string text;
};

inline std::string repeatTo511(const std::string& piece, const std::string& end) {
    std::string line;
    while (line.size() + piece.size() + end.size() <= 511) line += piece;
    line += end;
    line.resize(511, ' ');
    return line;
}

inline const BenchLine BENCH_LINES[] = {
    {"short", "1+2*3"},
    // Nesting of every bracket kind and all four operators, 511 bytes.
    {"well-formed 511", repeatTo511("{(12+34)*5-678/[9+1]}+", "1+2*3")},
    // Stray operators, numbers side by side, unmatched brackets, letters.
    {"malformed 511", repeatTo511("3+(*(5)+1))2 34 x-*([ ", "7")},
    // The densest in every kind of token: numbers, brackets of every kind
    // and all four operators, 433 tokens in all; measure.sh bounds its cost.
    // (A chain 1+1+...+1 holds more tokens, 511, of two kinds only.)
    {"token-dense 511", repeatTo511("(12+345)*[6-7]/{8+9}-", "1")},
};
