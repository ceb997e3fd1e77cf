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
    // As many tokens as 511 bytes hold in a plain expression (433), and as
    // many brackets: the line that costs most to scan, evaluate and print.
    {"token-dense 511", repeatTo511("(12+345)*[6-7]/{8+9}-", "1")},
};
