// Test texts are written in UTF-8, readable in the source, and compared as the
// GBK bytes the calculator must write.
#pragma once

#include <string>

// The GBK bytes of a UTF-8 text; fails the test when GBK lacks a character.
std::string gbk(const std::string& utf8);

// The UTF-8 form of GBK bytes, for messages that a person reads.
std::string utf8FromGbk(const std::string& gbkBytes);

// Bytes as a test message shows them: printable ASCII as it is, every other
// byte as \xNN.
std::string shownBytes(const std::string& bytes);
