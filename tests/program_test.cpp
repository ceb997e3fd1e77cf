// The built program end to end, stdin and stdout as pipes: whole outputs,
// compared byte for byte as GBK.
#include <unistd.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/calculator.h"
#include "support/gbk.h"
#include "support/program.h"
#include "support/repeated.h"
#include "common/version.h"

namespace {

const std::string BANNER = gbk(
    "Kestrune表达式计算器  Ver" KESTRUNE_VERSION "\n"
    "官网：https://kestrune.example/\n"
    "请输入你的表达式（要求表达式要正确）：\n");

// Everything after the line is read: the notices, then the three results.
std::string resultsAfter(const std::string& notices, const std::string& echoedLine,
                         const std::string& processed, const std::string& result) {
    return notices + gbk("\n原算式：") + echoedLine + "\n" + gbk("\n处理后算式：") + processed +
           gbk("\n计算结果：") + result + gbk("\n按R结束...\n");
}

std::string session(const std::string& notices, const std::string& echoedLine,
                    const std::string& processed, const std::string& result) {
    return BANNER + resultsAfter(notices, echoedLine, processed, result);
}

const std::string MISS = "MISS BUG!\n";
const std::string FINISHED = gbk("按R结束...\n");

TEST(Program, WritesTheBannerInGbkByteForByte) {
    // Pinned independently of any converter: the banner as code page 936 bytes.
    const std::string expected =
        "Kestrune\xb1\xed\xb4\xef\xca\xbd\xbc\xc6\xcb\xe3\xc6\xf7  Ver" KESTRUNE_VERSION "\n"
        "\xb9\xd9\xcd\xf8\xa3\xba" "https://kestrune.example/\n"
        "\xc7\xeb\xca\xe4\xc8\xeb\xc4\xe3\xb5\xc4\xb1\xed\xb4\xef\xca\xbd\xa3\xa8\xd2\xaa\xc7\xf3"
        "\xb1\xed\xb4\xef\xca\xbd\xd2\xaa\xd5\xfd\xc8\xb7\xa3\xa9\xa3\xba\n";
    ProgramRun run = runProgram("");
    EXPECT_EQ(run.output.substr(0, expected.size()), expected);
    EXPECT_EQ(BANNER, expected);
}

struct SessionCase {
    std::string name;
    std::string input;
    std::string expected;
};

TEST(Program, RunsWholeSessions) {
    const SessionCase cases[] = {
        {"sample", "1-2+3-4+5\nR", session("", "1-2+3-4+5", "1-2+3-4+5", "3")},
        {"negative result", "2-5\nR", session("", "2-5", "2-5", "-3")},
        {"blanks and letters are dropped", "a1 + 2b\nR", session("", "a1 + 2b", "1+2", "3")},
        // The notice ends a line only through the newline that opens the echo.
        {"notice before the results", "12 34\nR", session(MISS, "12 34", "1234", "0")},
        {"empty line", "\nR", session(MISS, "", "", "0")},
        {"end of input before any line", "", session(MISS, "", "", "0")},
        {"line without a newline", "7+1", session("", "7+1", "7+1", "8")},
        {"zero byte inside the line", std::string("1+2\0+5\nR", 8), session("", "1+2", "1+2+5", "8")},
        {"CR before the newline", "1+2\r\nR", session("", "1+2", "1+2", "3")},
        {"CR elsewhere is kept", "1\r+2\nR", session("", "1\r+2", "1+2", "3")},
        // Windows ends a text-mode stdin at 0x1A; the line must not end there.
        {"0x1A is a byte like any other", "1+2\x1a+5\nR", session("", "1+2\x1a+5", "1+2+5", "8")},
        {"Chinese in the line", gbk("一加") + "1+1" + "\nR", session("", gbk("一加") + "1+1", "1+1", "2")},
        {"brackets folded", "[1+2]\nR", session("", "[1+2]", "(1+2)", "3")},
        {"inserted zeros", "-5+(-2)\nR", session("", "-5+(-2)", "0-5+(0-2)", "-7")},
        {"leading minus times a square bracket", "-3*[2+1]\nR", session("", "-3*[2+1]", "0-3*(2+1)", "-9")},
        // One digit, the first of two, and numbers that wrap to negative ones.
        {"numbers as the expression holds them", "0+9+10+4294967295+2147483648\nR",
         session("", "0+9+10+4294967295+2147483648", "0+9+10+-1+-2147483648", "-2147483630")},
        // Only a terminal gets them in caret notation.
        {"control bytes pass unchanged", "1+2\x1b" "c\x07\x7f\nR", session("", "1+2\x1b" "c\x07\x7f", "1+2", "3")},
        {"division by zero", "7/0+1\nR", session(gbk("除数不能为0\n"), "7/0+1", "7/0+1", "1")},
        {"broken bracket", "2*()+5\nR", session(MISS, "2*()+5", "2*()+5", "5")},
        {"unopened bracket", "1+2)\nR", session(MISS, "1+2)", "1+2)", "3")},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = runProgram(c.input);
        EXPECT_EQ(run.output, c.expected);
        EXPECT_EQ(run.status, 0);
    }
}

TEST(Program, ShowsSixLinesAfterARemainderNotice) {
    // The notice has no newline of its own: the one that opens the echo ends it.
    ProgramRun run = runProgram("7/2\nR");
    EXPECT_EQ(run.output, BANNER + gbk("余数已忽略\n"
                                       "原算式：7/2\n"
                                       "\n"
                                       "处理后算式：7/2\n"
                                       "计算结果：3\n"
                                       "按R结束...\n"));
    EXPECT_EQ(run.status, 0);
}

TEST(Program, IgnoresCommandLineArguments) {
    const std::string expected = session("", "1+2", "1+2", "3");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"-5", "x"}, {"", "cls"}}) {
        ProgramRun run = runProgram("1+2\nR", arguments);
        EXPECT_EQ(run.output, expected);
        EXPECT_EQ(run.status, 0);
    }
}

TEST(Program, CutsALineOver511BytesAndSaysSo) {
    const std::string kept = longestKeptLine();
    ASSERT_EQ(kept.size(), 511u);

    // The rest of the line holds an R: read as a key it would end the wait.
    Session program = startProgram();
    ASSERT_TRUE(sendInput(program, kept + "+1000+R+r\n"));
    ASSERT_TRUE(readUntil(program, FINISHED, startBoundMs()));
    EXPECT_EQ(program.received,
              BANNER + resultsAfter(gbk("表达式过长\n"), kept, kept, "256"));
    EXPECT_TRUE(waitsForMoreInput(program, REPLY_BOUND_MS)) << "the dropped rest of the line was taken as keys";
    ASSERT_TRUE(sendInput(program, "R"));
    EXPECT_EQ(finish(program, REPLY_BOUND_MS), 0);
}

TEST(Program, DoesNotCountTheCrBeforeTheNewlineTowardTheBound) {
    const std::string kept = longestKeptLine();
    ProgramRun run = runProgram(kept + "\r\nR");
    EXPECT_EQ(run.output, session("", kept, kept, "256"));
}

TEST(Program, ReadsALineThatArrivesInPieces) {
    // Each piece is read on its own before the next is sent, so a CR can end
    // one read and its newline begin the next.
    struct PiecesCase {
        std::string name;
        std::vector<std::string> pieces;
        std::string echoedLine;
        std::string processed;
        std::string result;
    };
    const PiecesCase cases[] = {
        {"CR, then its newline", {"1+1\r", "\nR"}, "1+1", "1+1", "2"},
        {"CR, then more of the line", {"1+\r", "2\nR"}, "1+\r2", "1+2", "3"},
        {"CR, then end of input", {"4*2\r"}, "4*2\r", "4*2", "8"},
        {"newline alone", {"5-", "1", "\n", "R"}, "5-1", "5-1", "4"},
    };
    for (const PiecesCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session program = startProgram();
        ASSERT_TRUE(readUntil(program, BANNER, startBoundMs()));
        for (const std::string& piece : c.pieces) {
            ASSERT_TRUE(sendInput(program, piece));
            ASSERT_TRUE(waitUntilInputRead(program, REPLY_BOUND_MS));
        }
        closeInput(program);
        EXPECT_EQ(finish(program, REPLY_BOUND_MS), 0);
        EXPECT_EQ(program.received, session("", c.echoedLine, c.processed, c.result));
    }
}

TEST(Program, WaitsForRorRAndIgnoresEveryOtherKey) {
    for (const char* finishKey : {"R", "r"}) {
        SCOPED_TRACE(finishKey);
        Session program = startProgram();
        ASSERT_TRUE(sendInput(program, "4\n"));
        ASSERT_TRUE(readUntil(program, FINISHED, startBoundMs()));
        ASSERT_TRUE(sendInput(program, "\nx \x1b[A\x1bOP" + gbk("人")));
        EXPECT_TRUE(waitsForMoreInput(program, REPLY_BOUND_MS)) << "a key other than R ended the wait";
        ASSERT_TRUE(sendInput(program, finishKey));
        EXPECT_EQ(finish(program, REPLY_BOUND_MS), 0);
        EXPECT_EQ(program.received, session("", "4", "4", "4"));
    }
}

TEST(Program, WaitsForInputOnANonBlockingStdin) {
    Plumbing plumbing;
    plumbing.nonBlockingStdin = true;
    Session program = startProgram({}, plumbing);
    ASSERT_TRUE(readUntil(program, BANNER, startBoundMs()));
    ASSERT_TRUE(waitsForMoreInput(program, REPLY_BOUND_MS)) << "nothing to read yet was taken for the end";
    ASSERT_TRUE(sendInput(program, "9-4\n"));
    ASSERT_TRUE(readUntil(program, FINISHED, REPLY_BOUND_MS));
    ASSERT_TRUE(waitsForMoreInput(program, REPLY_BOUND_MS));
    ASSERT_TRUE(sendInput(program, "R"));
    EXPECT_EQ(finish(program, REPLY_BOUND_MS), 0);
    EXPECT_EQ(program.received, session("", "9-4", "9-4", "5"));
}

TEST(Program, EndsAtEndOfInputWhileWaiting) {
    ProgramRun run = runProgram("5\nabc");
    EXPECT_EQ(run.output, session("", "5", "5", "5"));
    EXPECT_EQ(run.status, 0);
}

// --- Bad input: every run ends by itself, with status 0 and the right result.

TEST(BadInput, CutsHugeLinesWithOrWithoutANewline) {
    const std::string kept = longestKeptLine();
    const std::string expected =
        BANNER + resultsAfter(gbk("表达式过长\n"), kept, kept, "256");
    for (const std::string& input :
         {repeated("1+", 5 * 1000 * 1000) + "\nR", repeated("1+", 5 * 1000), repeated("1+", 256)}) {
        SCOPED_TRACE(input.size());
        ProgramRun run = runProgram(input);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, expected);
    }
}

TEST(BadInput, EndsWithTheRightResultOnRandomBytes) {
    std::mt19937 random(7);
    std::string input(1000 * 1000, '\0');
    for (char& byte : input) byte = static_cast<char>(random());
    ProgramRun run = runProgram(input);
    EXPECT_EQ(run.status, 0);

    // The line is everything before the first newline, less a CR just before it.
    std::string line = input.substr(0, input.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Evaluation evaluation = evaluateLine(line);
    const std::string ending = gbk("\n计算结果：") + std::to_string(evaluation.result) + "\n" + FINISHED;
    ASSERT_GE(run.output.size(), ending.size());
    EXPECT_EQ(run.output.substr(run.output.size() - ending.size()), ending);
    EXPECT_EQ(run.output.substr(0, BANNER.size()), BANNER);
}

TEST(BadInput, EndsWhereverTheInputIsCut) {
    const std::string whole = "12+34\nR";
    const struct {
        std::string notices, line, result;
    } expected[] = {
        {MISS, "", "0"},     {"", "1", "1"},        {"", "12", "12"},     {MISS, "12+", "0"},
        {"", "12+3", "15"},  {"", "12+34", "46"},   {"", "12+34", "46"},  {"", "12+34", "46"},
    };
    ASSERT_EQ(std::size(expected), whole.size() + 1) << "one expectation for every cut";
    for (size_t cut = 0; cut <= whole.size(); cut++) {
        SCOPED_TRACE(cut);
        ProgramRun run = runProgram(whole.substr(0, cut));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, session(expected[cut].notices, expected[cut].line, expected[cut].line,
                                      expected[cut].result));
    }
}

TEST(BadInput, RunsWithNoStdinAtAll) {
    Plumbing plumbing;
    plumbing.withoutStdin = true;
    Session program = startProgram({}, plumbing);
    EXPECT_EQ(finish(program, startBoundMs()), 0);
    EXPECT_EQ(program.received, session(MISS, "", "", "0"));
}

TEST(BadInput, EndsQuietlyWhenItsReaderGoesAway) {
    Session program = startProgram();
    close(program.output);  // nobody reads what it writes
    program.output = -1;
    sendInput(program, "1+1\nR");
    closeInput(program);
    EXPECT_EQ(finish(program, startBoundMs()), 0);
}

TEST(BadInput, EndsQuietlyWhenStdoutIsFull) {
    Plumbing plumbing;
    plumbing.outputPath = "/dev/full";
    Session program = startProgram({}, plumbing);
    sendInput(program, "1+1\nR");
    closeInput(program);
    EXPECT_EQ(finish(program, startBoundMs()), 0);
}

}  // namespace
