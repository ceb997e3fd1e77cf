// Bytes for a test's failure message, the same on every platform.
#include <stdio.h>

#include "support/gbk.h"

std::string shownBytes(const std::string& bytes) {
    std::string shown;
    for (unsigned char c : bytes) {
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02x", c);
        shown += (c >= 0x20 && c < 0x7f) ? std::string(1, static_cast<char>(c)) : hex;
    }
    return shown;
}
