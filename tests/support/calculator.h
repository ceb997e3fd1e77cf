// Drives the scanner and the evaluator in this process over the shared tables.
#pragma once

#include <stdint.h>

#include <string>

// The token table as text, one space between tokens: "0 - 5 + 3". The spaces
// keep two number tokens (12 34) apart from one (1234).
std::string tokenTableText();

// Puts a line into inputLine as the front end would: at most 511 bytes, the
// rest of the buffer zero.
void setInputLine(const std::string& line);

// The notice record's texts, in order, as the front end writes them.
std::string recordedNotices();

struct Evaluation {
    std::string tokens;   // as tokenTableText gives it
    std::string written;  // every notice recorded, in order, as GBK bytes
    int32_t result;
};

// Scans and evaluates a line, as the front end does.
Evaluation evaluateLine(const std::string& line);
