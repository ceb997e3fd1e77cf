// The calculator's byte classes, on unsigned values: every byte from 0x80 up
// is data, never a digit, an operator or a bracket, whatever the locale (the
// functions of <ctype.h> ask it, and a negative char is undefined for them).
#pragma once

inline bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// Every kind of bracket is read as '(' or ')'.
inline bool isOpeningBracket(unsigned char byte) { return byte == '(' || byte == '[' || byte == '{'; }
inline bool isClosingBracket(unsigned char byte) { return byte == ')' || byte == ']' || byte == '}'; }

inline bool isArithmeticOperator(unsigned char byte) {
    return byte == '+' || byte == '-' || byte == '*' || byte == '/';
}
