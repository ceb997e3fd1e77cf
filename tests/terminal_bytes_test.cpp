// The bytes a terminal receives, read on a pseudo-terminal's master side: the
// texts in the terminal's own character set, the control sequences only for a
// terminal that understands them, and the settings handed back as they were.
#include <string>

#include <gtest/gtest.h>

#include "support/gbk.h"
#include "support/pty.h"

namespace {

const std::string BANNER = u8"Kestrune表达式计算器  Ver1.0\n"
                           u8"官网：https://kestrune.example/\n"
                           u8"请输入你的表达式（要求表达式要正确）：\n";
const std::string CLEAR = "\x1b[H\x1b[2J\x1b[3J";

std::string titled(const std::string& title) { return "\x1b]2;" + title + "\x07"; }

// The editor's row once the line is done: drawn once, since every key came in
// one read, then left for the next row.
std::string edited(const std::string& shown) { return "\r" + shown + "\x1b[K\r\n"; }

std::string results(const std::string& line, const std::string& processed,
                    const std::string& result) {
    return u8"\n原算式：" + line + u8"\n\n处理后算式：" + processed + u8"\n计算结果：" + result +
           u8"\n按R结束...\n";
}

TEST(TerminalBytes, ConvertsEveryTextForAUtf8Terminal) {
    for (const char* locale : {"LANG=C.UTF-8", "LANG=C", "LC_ALL=POSIX"}) {
        SCOPED_TRACE(locale);
        // Typed in UTF-8, stored as GBK, echoed back in UTF-8.
        TerminalRun run = runOnTerminal(u8"一加1+1\nR", {locale, "TERM=xterm"});
        EXPECT_EQ(run.output, BANNER + edited(u8"一加1+1") + CLEAR +
                                  titled(u8"Kestrune表达式计算器") +
                                  results(u8"一加1+1", "1+1", "2"));
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.settingsRestored);
    }
}

TEST(TerminalBytes, WritesNoControlSequenceToADumbTerminal) {
    TerminalRun run = runOnTerminal("7/2\nr", {"LANG=C.UTF-8", "TERM=dumb"});
    EXPECT_EQ(run.output, BANNER + u8"余数已忽略" + results("7/2", "7/2", "3"));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
}

TEST(TerminalBytes, CountsTheLineBoundInGbkBytesAndNeverSplitsACharacter) {
    // 200 Chinese characters are 600 bytes of UTF-8 but 400 of GBK: no cut.
    std::string chinese;
    for (int i = 0; i < 200; i++) chinese += u8"一";
    TerminalRun whole = runOnTerminal(chinese + "5\nR", {"LANG=C.UTF-8", "TERM=dumb"});
    EXPECT_EQ(whole.output, BANNER + results(chinese + "5", "5", "5"));

    // One byte short of room for a last character: it goes whole, with the
    // rest of the line, and the notice says so.
    std::string kept = std::string(1, '1') + [] {
        std::string text;
        for (int i = 0; i < 255; i++) text += u8"一";
        return text;
    }();  // 1 + 510 = 511 GBK bytes
    TerminalRun cut = runOnTerminal(kept + u8"二9\nR", {"LANG=C.UTF-8", "TERM=dumb"});
    EXPECT_EQ(cut.output, BANNER + u8"表达式过长\n" + results(kept, "1", "1"));
}

TEST(TerminalBytes, EditsTheLineAndShowsOnlyWhatItHolds) {
    // Left, Backspace: the expression holds no byte of the escape sequence.
    TerminalRun run = runOnTerminal("1+23\x1b[D\x7f\rR", {"LANG=C.UTF-8", "TERM=xterm"});
    EXPECT_EQ(run.output, BANNER + "\r1+3\x1b[K\x1b[1D\r\n" + CLEAR +
                              titled(u8"Kestrune表达式计算器") + results("1+3", "1+3", "4"));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
}

// n times "1+".
std::string onePlus(int n) {
    std::string text;
    for (int i = 0; i < n; i++) text += "1+";
    return text;
}

TEST(TerminalBytes, RingsTheBellOnceAndSaysSoForALineTooLong) {
    // 600 characters in one paste: 511 kept, and the row (80 columns, as for
    // a terminal that does not tell its width) shows the last 79 of them.
    TerminalRun run = runOnTerminal(onePlus(300) + "\nR", {"LANG=C.UTF-8", "TERM=xterm"});
    EXPECT_EQ(run.output, BANNER + "\r" + onePlus(39) + "1\x1b[K\a\r\n" + CLEAR +
                              titled(u8"Kestrune表达式计算器") + u8"表达式过长\n" +
                              results(onePlus(255) + "1", onePlus(255) + "1", "256"));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
}

TEST(TerminalBytes, EndsTheInputAtCtrlDOnAnEmptyLine) {
    // As at the end of a pipe: the empty line is computed and nothing waits for R.
    TerminalRun run = runOnTerminal("\x04", {"LANG=C.UTF-8", "TERM=xterm"});
    EXPECT_EQ(run.output, BANNER + "\r\n" + CLEAR + titled(u8"Kestrune表达式计算器") +
                              "MISS BUG!\n" + results("", "", "0"));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
}

TEST(TerminalBytes, PassesGbkUnchangedToAGbkTerminal) {
    std::string locales = gbkLocaleDirectory();
    if (locales.empty()) GTEST_SKIP() << "localedef cannot make zh_CN.GBK on this machine";
    TerminalRun run = runOnTerminal(gbk(u8"一加") + "2*3\nR",
                                    {"LOCPATH=" + locales, "LANG=zh_CN.GBK", "TERM=xterm"});
    EXPECT_EQ(run.output, gbk(BANNER) + gbk(edited(u8"一加2*3")) + CLEAR +
                              titled(gbk(u8"Kestrune表达式计算器")) +
                              gbk(results(u8"一加2*3", "2*3", "6")));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.settingsRestored);
}

}  // namespace
