// The calculator's texts as a reader sees them, in UTF-8, for every test that
// expects them: gbk() turns them into the bytes the program writes to a pipe,
// and a UTF-8 terminal shows them as they stand. program_test.cpp pins the
// banner's GBK bytes once, apart from any converter.
#pragma once

#include <string>

#include "common/version.h"

// The console window's title, which also opens the banner.
inline const std::string TITLE = u8"Kestrune表达式计算器";
// The official site, and the prompt ("the expression must be correct").
inline const std::string SITE = u8"官网：https://kestrune.example/";
inline const std::string PROMPT = u8"请输入你的表达式（要求表达式要正确）：";
inline const std::string BANNER = TITLE + "  Ver" KESTRUNE_VERSION "\n" + SITE + "\n" + PROMPT + "\n";

// The notices. The remainder's has no newline of its own.
inline const std::string MISS = "MISS BUG!\n";
inline const std::string REMAINDER = u8"余数已忽略";
inline const std::string TOO_LONG = u8"表达式过长\n";
inline const std::string DIVIDE_BY_ZERO = u8"除数不能为0\n";

// The labels of the three results, and the instruction to press R after them.
inline const std::string LINE_LABEL = u8"原算式：";
inline const std::string PROCESSED_LABEL = u8"处理后算式：";
inline const std::string RESULT_LABEL = u8"计算结果：";
inline const std::string FINISHED = u8"按R结束...";

// The start of the line on stderr that says why the program ended when its
// output or its input failed; the system's words for the error and a newline
// follow.
inline const std::string CANNOT_WRITE = "kestrune: cannot write the output: ";
inline const std::string CANNOT_READ = "kestrune: cannot read the input: ";

// Everything the dialogue writes once the line is read: the notices, the line
// as typed, the expression as processed, its value, and the instruction to
// press R. The newline before the line as typed ends the last notice.
inline std::string results(const std::string& notices, const std::string& line,
                           const std::string& processed, const std::string& result) {
    return notices + "\n" + LINE_LABEL + line + "\n\n" + PROCESSED_LABEL + processed + "\n" + RESULT_LABEL +
           result + "\n" + FINISHED + "\n";
}
