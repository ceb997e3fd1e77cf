// Every text the calculator writes, as GBK (code page 936) bytes: the program
// thinks in GBK, and only the console layer converts, at the terminal. Each
// constant is preceded by its text as a reader sees it.
#pragma once

#include "common/notice.h"
#include "common/version.h"

// The banner: title line with the version, official site, and the prompt
// ("the expression must be correct").
// "Kestrune表达式计算器  Ver" KESTRUNE_VERSION "\n官网：https://kestrune.example/\n请输入你的表达式（要求表达式要正确）：\n"
inline constexpr char BANNER[] =
    "Kestrune\xb1\xed\xb4\xef\xca\xbd\xbc\xc6\xcb\xe3\xc6\xf7  Ver" KESTRUNE_VERSION "\n"
    "\xb9\xd9\xcd\xf8\xa3\xbahttps://kestrune.example/\n"
    "\xc7\xeb\xca\xe4\xc8\xeb\xc4\xe3\xb5\xc4\xb1\xed\xb4\xef\xca\xbd\xa3\xa8\xd2\xaa\xc7\xf3\xb1\xed\xb4\xef\xca\xbd\xd2\xaa\xd5\xfd\xc8\xb7\xa3\xa9\xa3\xba\n";

// Label for the line as typed.
// "\n原算式："
inline constexpr char LABEL_INPUT_LINE[] = "\n\xd4\xad\xcb\xe3\xca\xbd\xa3\xba";

// Label for the expression as the scanner understood it.
// "\n处理后算式："
inline constexpr char LABEL_PROCESSED[] = "\n\xb4\xa6\xc0\xed\xba\xf3\xcb\xe3\xca\xbd\xa3\xba";

// Label for the value of the expression.
// "\n计算结果："
inline constexpr char LABEL_RESULT[] = "\n\xbc\xc6\xcb\xe3\xbd\xe1\xb9\xfb\xa3\xba";

// After the value: the instruction to press R to finish.
// "\n按R结束...\n"
inline constexpr char PROMPT_FINISH[] = "\n\xb0\xb4R\xbd\xe1\xca\xf8...\n";

// The notices' texts, for the kinds the scanner and the evaluator record.
// ORDER: NoticeKind in common/notice.h.
inline constexpr const char* NOTICE_TEXTS[] = {
    // "MISS BUG!\n"
    "MISS BUG!\n",
    // "余数已忽略", with no newline of its own
    "\xd3\xe0\xca\xfd\xd2\xd1\xba\xf6\xc2\xd4",
    // "表达式过长\n"
    "\xb1\xed\xb4\xef\xca\xbd\xb9\xfd\xb3\xa4\n",
    // "除数不能为0\n", split where the 0 would otherwise join the hex escape
    ("\xb3\xfd\xca\xfd\xb2\xbb\xc4\xdc\xce\xaa" "0\n"),
};
static_assert(sizeof NOTICE_TEXTS / sizeof NOTICE_TEXTS[0] == NOTICE_KINDS, "one text for each notice kind");

// A write to stdout failed: said on stderr, before the reason and a newline.
// "kestrune: cannot write the output: "
inline constexpr char FAILED_OUTPUT[] = "kestrune: cannot write the output: ";

// A read of stdin failed: said on stderr, before the reason and a newline.
// "kestrune: cannot read the input: "
inline constexpr char FAILED_INPUT[] = "kestrune: cannot read the input: ";

// The console window's title.
// "Kestrune表达式计算器"
inline constexpr char CONSOLE_TITLE[] = "Kestrune\xb1\xed\xb4\xef\xca\xbd\xbc\xc6\xcb\xe3\xc6\xf7";
