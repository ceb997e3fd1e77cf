// Long test lines, built from their pieces.
#pragma once

#include <stddef.h>

#include <string>

// `piece` written `n` times over.
inline std::string repeated(const std::string& piece, size_t n) {
    std::string text;
    text.reserve(piece.size() * n);
    for (size_t i = 0; i < n; i++) text += piece;
    return text;
}

// 255 times "1+" and a 1: 511 bytes, the most a line keeps, adding up to 256.
inline std::string longestKeptLine() { return repeated("1+", 255) + "1"; }
