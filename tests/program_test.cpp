// The built program end to end, stdin and stdout as pipes: whole outputs,
// compared byte for byte as GBK.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/calculator.h"
#include "support/gbk.h"
#include "support/program.h"
#include "support/pty.h"
#include "support/repeated.h"
#include "support/scratch.h"
#include "support/texts.h"
#include "common/version.h"

namespace {

// The texts as the program writes them to a pipe, from their readable forms.
const std::string GBK_BANNER = gbk(BANNER);
const std::string GBK_FINISHED = gbk(FINISHED + "\n");
const std::string VERSION_TEXT =
    "kestrune " KESTRUNE_VERSION "\n"
    "License: MIT <https://opensource.org/license/mit>\n";

// A whole dialogue: the banner, then everything after the line is read.
std::string session(const std::string& notices, const std::string& echoedLine,
                    const std::string& processed, const std::string& result) {
    return gbk(BANNER + results(notices, echoedLine, processed, result));
}

TEST(Program, WritesTheBannerInGbkByteForByte) {
    // Pinned independently of any converter: the banner as code page 936 bytes.
    const std::string expected =
        "Kestrune\xb1\xed\xb4\xef\xca\xbd\xbc\xc6\xcb\xe3\xc6\xf7  Ver" KESTRUNE_VERSION "\n"
        "\xb9\xd9\xcd\xf8\xa3\xba" "https://kestrune.example/\n"
        "\xc7\xeb\xca\xe4\xc8\xeb\xc4\xe3\xb5\xc4\xb1\xed\xb4\xef\xca\xbd\xa3\xa8\xd2\xaa\xc7\xf3"
        "\xb1\xed\xb4\xef\xca\xbd\xd2\xaa\xd5\xfd\xc8\xb7\xa3\xa9\xa3\xba\n";
    ProgramRun run = runProgram("");
    EXPECT_EQ(run.output.substr(0, expected.size()), expected);
    EXPECT_EQ(GBK_BANNER, expected);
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
        {"Chinese in the line", gbk(u8"一加1+1\nR"), session("", u8"一加1+1", "1+1", "2")},
        {"brackets folded", "[1+2]\nR", session("", "[1+2]", "(1+2)", "3")},
        {"inserted zeros", "-5+(-2)\nR", session("", "-5+(-2)", "0-5+(0-2)", "-7")},
        {"leading minus times a square bracket", "-3*[2+1]\nR", session("", "-3*[2+1]", "0-3*(2+1)", "-9")},
        // One digit, the first of two, and numbers that wrap to negative ones.
        {"numbers as the expression holds them", "0+9+10+4294967295+2147483648\nR",
         session("", "0+9+10+4294967295+2147483648", "0+9+10+-1+-2147483648", "-2147483630")},
        // Only a terminal gets them in caret notation.
        {"control bytes pass unchanged", "1+2\x1b" "c\x07\x7f\nR", session("", "1+2\x1b" "c\x07\x7f", "1+2", "3")},
        {"division by zero", "7/0+1\nR", session(DIVIDE_BY_ZERO, "7/0+1", "7/0+1", "1")},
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
    // The notice has no newline of its own: the one that opens the echo ends
    // it. Spelled out line by line, this also pins what results() builds.
    const std::string sixLines = gbk(u8"余数已忽略\n"
                                     u8"原算式：7/2\n"
                                     u8"\n"
                                     u8"处理后算式：7/2\n"
                                     u8"计算结果：3\n"
                                     u8"按R结束...\n");
    ProgramRun run = runProgram("7/2\nR");
    EXPECT_EQ(run.output, GBK_BANNER + sixLines);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(gbk(results(REMAINDER, "7/2", "7/2", "3")), sixLines);
}

TEST(Program, CutsALineOver511BytesAndSaysSo) {
    const std::string kept = longestKeptLine();
    ASSERT_EQ(kept.size(), 511u);

    // The rest of the line holds an R: read as a key it would end the wait.
    Session program = startProgram();
    ASSERT_TRUE(sendInput(program, kept + "+1000+R+r\n"));
    ASSERT_TRUE(readUntil(program, GBK_FINISHED, startBoundMs()));
    EXPECT_EQ(program.received, session(TOO_LONG, kept, kept, "256"));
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
        ASSERT_TRUE(readUntil(program, GBK_BANNER, startBoundMs()));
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
        ASSERT_TRUE(readUntil(program, GBK_FINISHED, startBoundMs()));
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
    ASSERT_TRUE(readUntil(program, GBK_BANNER, startBoundMs()));
    ASSERT_TRUE(waitsForMoreInput(program, REPLY_BOUND_MS)) << "nothing to read yet was taken for the end";
    ASSERT_TRUE(sendInput(program, "9-4\n"));
    ASSERT_TRUE(readUntil(program, GBK_FINISHED, REPLY_BOUND_MS));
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
    const std::string expected = session(TOO_LONG, kept, kept, "256");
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
    const std::string ending = gbk("\n" + RESULT_LABEL + std::to_string(evaluation.result) + "\n") + GBK_FINISHED;
    ASSERT_GE(run.output.size(), ending.size());
    EXPECT_EQ(run.output.substr(run.output.size() - ending.size()), ending);
    EXPECT_EQ(run.output.substr(0, GBK_BANNER.size()), GBK_BANNER);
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

// --- Failed input: a read that fails is no end of input.

Plumbing inputFrom(const std::string& path) {
    Plumbing plumbing;
    plumbing.inputPath = path;
    return plumbing;
}

Plumbing withoutStdin() {
    Plumbing plumbing;
    plumbing.withoutStdin = true;
    return plumbing;
}

TEST(FailedInput, EndsWithStatus1AndTheReasonAfterTheBanner) {
    struct FailedInputCase {
        std::string name;
        Plumbing plumbing;
        std::string errors;
        // Under wine both stdins fail with ERROR_INVALID_FUNCTION, EINVAL to
        // the C runtime: wine opens the current directory before the program
        // starts, and where fd 0 was closed, that directory becomes stdin.
        std::string windowsErrors;
    };
    const FailedInputCase cases[] = {
        {"a directory", inputFrom("/"), CANNOT_READ + "Is a directory\n", CANNOT_READ + "Invalid argument\n"},
        {"a closed stdin", withoutStdin(), CANNOT_READ + "Bad file descriptor\n",
         CANNOT_READ + "Invalid argument\n"},
    };
    for (const FailedInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session program = startProgram({}, c.plumbing);
        EXPECT_EQ(finish(program, startBoundMs()), 1);
        EXPECT_EQ(program.received, GBK_BANNER);
        EXPECT_EQ(program.errors, testsWindowsProgram() ? c.windowsErrors : c.errors);
    }
}

// --- Failed output: a write that fails is never taken for success.

// How stdout fails, and what each platform's program does then. A reader
// that goes away ends a POSIX filter by SIGPIPE and says nothing; the Windows
// program has no such signal and ends with status 1, also saying nothing.
struct FailedOutputCase {
    std::string name;
    Plumbing plumbing;
    std::string closeReaderAfter;  // once this much is read, the reader goes away
    int status;                    // of the Linux program
    int windowsStatus;
    std::string errors;  // what it says on stderr
};

constexpr int KILLED_BY_SIGPIPE = 128 + SIGPIPE;

Plumbing outputTo(const std::string& path) {
    Plumbing plumbing;
    plumbing.outputPath = path;
    return plumbing;
}

Plumbing withoutStdout() {
    Plumbing plumbing;
    plumbing.withoutStdout = true;
    return plumbing;
}

Plumbing readerGoneAtStart(bool brokenPipesIgnored) {
    Plumbing plumbing;
    plumbing.readerGoneAtStart = true;
    plumbing.brokenPipesIgnored = brokenPipesIgnored;
    return plumbing;
}

TEST(FailedOutput, EndsWithTheStatusAndTheWordsOfEachPlatform) {
    const FailedOutputCase cases[] = {
        {"a full disk", outputTo("/dev/full"), "", 1, 1, CANNOT_WRITE + "No space left on device\n"},
        {"a closed stdout", withoutStdout(), "", 1, 1, CANNOT_WRITE + "Bad file descriptor\n"},
        {"reader gone before the first write", readerGoneAtStart(false), "", KILLED_BY_SIGPIPE, 1, ""},
        // Started with SIGPIPE ignored, it must stay ignored: no signal to end by.
        {"reader gone, SIGPIPE ignored from the start", readerGoneAtStart(true), "", 1, 1, ""},
        {"reader gone while the line is awaited", Plumbing(), GBK_BANNER, KILLED_BY_SIGPIPE, 1, ""},
        // Everything was read: nothing written is lost, and nothing more is written.
        {"reader gone during the wait for R", Plumbing(), GBK_FINISHED, 0, 0, ""},
    };
    for (const FailedOutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session program = startProgram({}, c.plumbing);
        if (!c.closeReaderAfter.empty()) {
            // The line comes only once the reader has gone, so that its
            // results meet no reader.
            if (c.closeReaderAfter == GBK_FINISHED) {
                ASSERT_TRUE(sendInput(program, "1+1\n"));
            }
            ASSERT_TRUE(readUntil(program, c.closeReaderAfter, startBoundMs()));
            closeOutput(program);
        }
        sendInput(program, "1+1\nR");
        closeInput(program);
        EXPECT_EQ(finish(program, startBoundMs()), testsWindowsProgram() ? c.windowsStatus : c.status);
        EXPECT_EQ(program.errors, c.errors);
    }
}

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(FailedOutput, SaysThatAFileAtTheSizeLimitIsTooLarge) {
    // The limit is a POSIX process's own: under it wine itself ends by
    // SIGXFSZ, before the Windows program could say anything.
    if (testsWindowsProgram()) GTEST_SKIP() << "wine is killed by SIGXFSZ under RLIMIT_FSIZE";
    constexpr long long LIMIT = 16;
    struct SizeLimitCase {
        std::string name;
        std::vector<std::string> arguments;
        std::string output;  // of which the file keeps the first LIMIT bytes
    };
    const SizeLimitCase cases[] = {
        {"the dialogue", {}, session("", "1+1", "1+1", "2")},
        {"the version", {"--version"}, VERSION_TEXT},
    };
    const std::string path = testing::TempDir() + "kestrune-size-limit-" + std::to_string(getpid());
    for (const SizeLimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::trunc).close();
        Plumbing plumbing = outputTo(path);
        plumbing.fileSizeLimit = LIMIT;
        ProgramRun run = runProgram("1+1\nR", c.arguments, startBoundMs(), plumbing);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, CANNOT_WRITE + "File too large\n");
        EXPECT_EQ(contentsOf(path), c.output.substr(0, LIMIT));
    }
    unlink(path.c_str());
}

TEST(FailedOutput, SaysNothingOnStderrWhenEveryWriteSucceeds) {
    for (const char* input : {"1+1\nR", "7/0\nR", ""}) {
        SCOPED_TRACE(input);
        ProgramRun run = runProgram(input);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, "");
    }
}

// --- The command line: options, and an expression given as arguments.

// Every run of the command line's forms starts in English and UTF-8 unless a
// case says otherwise, and the program run from the build tree finds its
// catalogue there.
std::vector<std::string> commandLineEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> environment = {"LC_ALL=C.UTF-8", "LANGUAGE=",
                                            std::string("KESTRUNE_LOCALEDIR=") + KESTRUNE_TEST_LOCALEDIR};
    for (const std::string& variable : overrides) {
        std::string name = variable.substr(0, variable.find('=') + 1);
        for (std::string& given : environment) {
            if (given.compare(0, name.size(), name) == 0) given.clear();
        }
        environment.push_back(variable);
    }
    std::vector<std::string> set;
    for (const std::string& variable : environment) {
        if (!variable.empty()) set.push_back(variable);
    }
    return set;
}

// A run that asks nothing of the user: stdin stays open and unread, so a
// program that waited for a line or for R would run out of time instead.
ProgramRun runWithArguments(const std::vector<std::string>& arguments, const Plumbing& plumbing = {}) {
    Plumbing withEnvironment = plumbing;
    withEnvironment.environment = commandLineEnvironment(plumbing.environment);
    Session program = startProgram(arguments, withEnvironment);
    int status = finish(program, startBoundMs());
    return ProgramRun{program.received, status, program.errors};
}

std::string refusal(const std::string& option) {
    return "kestrune: unknown option '" + option + "'; see 'kestrune --help'\n";
}

// A refused expression: the message, the expression, and the caret `column`
// columns into it.
std::string refused(const std::string& message, const std::string& expression, size_t column) {
    return "kestrune: " + message + "\n  " + expression + "\n  " + std::string(column, ' ') + "^\n";
}

const std::string REMAINDER_NOTE = "kestrune: a remainder was dropped\n";

struct CommandCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string output;
    std::string errors;
    int status;
};

// Runs the case's arguments and compares stdout, stderr and the status.
void expectRun(const CommandCase& c, const Plumbing& plumbing = {}) {
    SCOPED_TRACE(c.name);
    ProgramRun run = runWithArguments(c.arguments, plumbing);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(shownBytes(run.errors), shownBytes(c.errors));
    EXPECT_EQ(run.status, c.status);
}

TEST(CommandLine, ComputesTheArgumentsAsOneLine) {
    const CommandCase cases[] = {
        {"a value alone", {"2*21"}, "42\n", "", 0},
        {"a leading minus is no option", {"-5+3"}, "-2\n", "", 0},
        {"minus before each bracket kind", {"-(2)*3"}, "-6\n", "", 0},
        {"minus before a square bracket", {"-[1+1]"}, "-2\n", "", 0},
        {"minus before a curly bracket", {"-{4}/2"}, "-2\n", "", 0},
        {"joined with single spaces", {"5", "-", "3"}, "2\n", "", 0},
        {"a shell's quoted star", {"2", "*", "[3+4]"}, "14\n", "", 0},
        {"beyond 32 bits on the way, exact at the end", {"2147483648-1"}, "2147483647\n", "", 0},
        {"the lowest value", {"-2147483648"}, "-2147483648\n", "", 0},
        {"the remainder is a note", {"7/2"}, "3\n", REMAINDER_NOTE, 0},
        {"one note a line", {"(7/2)*(5/3)"}, "3\n", REMAINDER_NOTE + REMAINDER_NOTE, 0},
        {"-- is left out of the line", {"1+", "--", "2"}, "3\n", "", 0},
        {"an option after the expression still counts", {"1+2", "-V"}, VERSION_TEXT, "", 0},
    };
    for (const CommandCase& c : cases) expectRun(c);
}

TEST(CommandLine, RefusesWhatIsNoExpressionAndPointsAtIt) {
    const std::string empty = "kestrune: the expression is empty\n";
    const CommandCase cases[] = {
        {"numbers side by side", {"1 2 3"}, "", refused("two numbers side by side", "1 2 3", 2), 1},
        {"arguments side by side", {"5", "7"}, "", refused("two numbers side by side", "5 7", 2), 1},
        {"a bracket after a number", {"2(3)"}, "", refused("an operator is missing", "2(3)", 1), 1},
        {"a trailing operator", {"2*"}, "", refused("an operand is missing", "2*", 2), 1},
        {"a lone operator", {"+"}, "", refused("an operand is missing", "+", 0), 1},
        {"two operators", {"**"}, "", refused("an operand is missing", "**", 0), 1},
        {"a minus after an operator", {"6*-2"}, "", refused("an operand is missing", "6*-2", 2), 1},
        {"an unclosed bracket", {"(1"}, "", refused("a bracket that is never closed", "(1", 0), 1},
        {"an unopened bracket", {"1)"}, "", refused("a closing bracket that closes nothing", "1)", 1), 1},
        {"brackets of two kinds", {"(1+2]"}, "", refused("the brackets do not match", "(1+2]", 4), 1},
        {"an empty pair", {"2*()+5"}, "", refused("an empty pair of brackets", "2*()+5", 2), 1},
        {"a letter", {"2x"}, "", refused("a character that is no part of an expression", "2x", 1), 1},
        {"files a shell's star made", {"2", "README", "3"}, "",
         refused("a character that is no part of an expression", "2 README 3", 2), 1},
        {"a division by zero", {"7/0"}, "", refused("division by zero", "7/0", 1), 1},
        {"beyond 32 bits", {"2147483648"}, "", refused("the value does not fit in 32 bits", "2147483648", 0), 1},
        {"a long number", {"99999999999"}, "", refused("the value does not fit in 32 bits", "99999999999", 0), 1},
        {"a product beyond 32 bits", {"65536*65536"}, "",
         refused("the value does not fit in 32 bits", "65536*65536", 5), 1},
        {"a sum beyond 32 bits", {"2147483647+1"}, "",
         refused("the value does not fit in 32 bits", "2147483647+1", 10), 1},
        {"a quotient of a value beyond 32 bits", {"4294967296/2"}, "",
         refused("an operand of a division does not fit in 32 bits", "4294967296/2", 10), 1},
        {"beyond 64 bits on the way", {"4294967296*4294967296-1"}, "",
         refused("a value on the way does not fit in 64 bits", "4294967296*4294967296-1", 10), 1},
        {"after --, an option is expression", {"--", "--help"}, "",
         refused("an operand is missing", "--help", 1), 1},
        {"only the first -- ends the options", {"1", "--", "--"}, "", refused("an operand is missing", "1 --", 3), 1},
        {"control bytes are shown", {"1\x1b" "c"}, "",
         refused("a character that is no part of an expression", "1^[c", 1), 1},
        {"an empty argument", {""}, "", empty, 1},
        {"-- alone", {"--"}, "", empty, 1},
        {"blanks alone", {" \t "}, "", empty, 1},
    };
    for (const CommandCase& c : cases) expectRun(c);
}

TEST(CommandLine, AnswersVersionAndRefusesUnknownOptions) {
    const CommandCase cases[] = {
        {"-V", {"-V"}, VERSION_TEXT, "", 0},
        {"--version", {"--version"}, VERSION_TEXT, "", 0},
        {"the first option decides", {"--version", "--bogus"}, VERSION_TEXT, "", 0},
        {"an unknown long option", {"--foo"}, "", refusal("--foo"), 2},
        {"an unknown short option", {"-x"}, "", refusal("-x"), 2},
        {"short options do not combine", {"-hV"}, "", refusal("-hV"), 2},
        {"no value is taken", {"--help=1"}, "", refusal("--help=1"), 2},
        {"no abbreviation", {"--vers"}, "", refusal("--vers"), 2},
        {"a sign before a number is no bracket", {"-+1"}, "", refusal("-+1"), 2},
        {"a closing bracket opens nothing", {"-)"}, "", refusal("-)"), 2},
        {"the unknown one named, after an expression", {"1+2", "--bogus", "-h"}, "", refusal("--bogus"), 2},
    };
    for (const CommandCase& c : cases) expectRun(c);
}

// The user's language and character set: Chinese in a Chinese locale, in the
// locale's character set on Linux and in the code page on Windows, a pipe
// as much as a terminal; English elsewhere.
TEST(CommandLine, SpeaksTheUsersLanguageInItsCharacterSet) {
    const std::string directory = chineseLocaleDirectory();
    if (directory.empty()) GTEST_SKIP() << "localedef cannot make the zh_CN locales on this machine";
    struct LocaleCase {
        std::string name;
        std::vector<std::string> environment;
        bool gbkLocale;  // the arguments are given in GBK
    };
    const LocaleCase locales[] = {
        {"UTF-8", {"LC_ALL=zh_CN.UTF-8", "LOCPATH=" + directory}, false},
        {"GBK", {"LC_ALL=zh_CN.GBK", "LOCPATH=" + directory}, true},
        {"LANG alone", {"LC_ALL=", "LANG=zh_CN.UTF-8", "LOCPATH=" + directory}, false},
    };
    const CommandCase cases[] = {
        {"full-width digits", {"1+２"}, "", refused("表达式中不能有这个字符", "1+２", 2), 1},
        {"full-width brackets", {"（1+2）*3"}, "", refused("表达式中不能有这个字符", "（1+2）*3", 0), 1},
        {"the caret after a Chinese character", {"二", "+"}, "", refused("表达式中不能有这个字符", "二 +", 0), 1},
        {"numbers side by side", {"1 2"}, "", refused("两个数相邻，中间缺少运算符", "1 2", 2), 1},
        {"a division by zero", {"7/0"}, "", refused("除数不能为0", "7/0", 1), 1},
        {"the remainder's note", {"7/2"}, "3\n", "kestrune: 余数已忽略\n", 0},
        {"an unknown option", {"--foo"}, "", "kestrune: 未知选项“--foo”；请参阅“kestrune --help”\n", 2},
        {"the version", {"-V"}, "kestrune " KESTRUNE_VERSION "\n许可证：MIT <https://opensource.org/license/mit>\n", "", 0},
    };
    for (const LocaleCase& locale : locales) {
        SCOPED_TRACE(locale.name);
        Plumbing plumbing;
        plumbing.environment = locale.environment;
        // Windows takes the UI language and the code page from the same
        // locale, a Chinese one: code page 936.
        bool gbkBytes = locale.gbkLocale || testsWindowsProgram();
        for (const CommandCase& c : cases) {
            std::vector<std::string> arguments;
            for (const std::string& argument : c.arguments) {
                arguments.push_back(locale.gbkLocale ? gbk(argument) : argument);
            }
            CommandCase inCharset = {c.name, arguments, gbkBytes ? gbk(c.output) : c.output,
                                     gbkBytes ? gbk(c.errors) : c.errors, c.status};
            expectRun(inCharset, plumbing);
        }
        const std::string usage = gbkBytes ? gbk("用法：") : std::string("用法：");
        ProgramRun help = runWithArguments({"--help"}, plumbing);
        EXPECT_EQ(help.output.substr(0, usage.size()), usage);
    }
}

TEST(CommandLine, LeavesTheLanguageToGettextsRules) {
    const std::string directory = chineseLocaleDirectory();
    if (directory.empty()) GTEST_SKIP() << "localedef cannot make the zh_CN locales on this machine";
    if (testsWindowsProgram()) GTEST_SKIP() << "Windows takes the UI language instead";
    const std::string english = refusal("--foo");
    const std::string chinese = "kestrune: 未知选项“--foo”；请参阅“kestrune --help”\n";
    const struct {
        std::string name;
        std::vector<std::string> environment;
        std::string errors;
    } cases[] = {
        {"LC_MESSAGES alone", {"LC_ALL=", "LC_MESSAGES=zh_CN.UTF-8", "LANG=C.UTF-8"}, chinese},
        {"LANGUAGE before LANG", {"LC_ALL=", "LANG=zh_CN.UTF-8", "LANGUAGE=en"}, english},
        {"LANGUAGE in another locale", {"LC_ALL=", "LANG=C.UTF-8", "LANGUAGE=zh_CN"}, chinese},
        // gettext reads no LANGUAGE in the C locale.
        {"LANGUAGE in the C locale", {"LC_ALL=C", "LANGUAGE=zh_CN"}, english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Plumbing plumbing;
        plumbing.environment = c.environment;
        plumbing.environment.push_back("LOCPATH=" + directory);
        ProgramRun run = runWithArguments({"--foo"}, plumbing);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.status, 2);
    }
}

TEST(CommandLine, PrintsOneHelpForEveryHelpForm) {
    ProgramRun help = runWithArguments({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.errors, "");
    for (char byte : help.output) {
        ASSERT_TRUE(static_cast<unsigned char>(byte) < 0x80) << "the help is ASCII";
    }
    // What a user looks for in it: the forms, the options, the statuses, the page.
    for (const char* part : {"kestrune EXPRESSION...", "-h | --help", "-V | --version", "'--'", "refused",
                             "Exit status: 0", "1 for", "2 for", "kestrune(1)"}) {
        EXPECT_NE(help.output.find(part), std::string::npos) << part;
    }
    ASSERT_FALSE(help.output.empty());
    EXPECT_EQ(help.output.back(), '\n');

    std::vector<std::vector<std::string>> forms = {{"-h"}, {"1+2", "-h"}, {"-h", "--bogus"}};
    if (testsWindowsProgram()) forms.push_back({"/?"});
    for (const std::vector<std::string>& arguments : forms) {
        SCOPED_TRACE(arguments[0]);
        ProgramRun run = runWithArguments(arguments);
        EXPECT_EQ(run.output, help.output);
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(run.status, 0);
    }
}

TEST(CommandLine, SlashQuestionMarkIsHelpOnWindowsOnly) {
    // Elsewhere "/?" is an expression, a malformed one.
    ProgramRun run = runWithArguments({"/?"});
    if (testsWindowsProgram()) {
        EXPECT_EQ(run.output, runWithArguments({"-h"}).output);
        EXPECT_EQ(run.status, 0);
    } else {
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, refused("an operand is missing", "/?", 0));
        EXPECT_EQ(run.status, 1);
    }
}

// UTF-8 text as a program writes it for the C.UTF-8 locale of the test
// below: as it is on Linux; on Windows, where that locale makes the ANSI code
// page 1252, with '?' for every character beyond ASCII that the cases hold.
std::string inCodePageOfTheTest(const std::string& utf8) {
    if (!testsWindowsProgram()) return utf8;
    std::string shown;
    for (size_t i = 0; i < utf8.size(); i++) {
        unsigned char byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            shown += utf8[i];
        } else if (byte >= 0xc0) {
            shown += '?';
        }
    }
    return shown;
}

TEST(CommandLine, StartsAnOptionOnlyWithAnAsciiDashOrSlash) {
    // Under wine, C.UTF-8 makes the ANSI code page 1252, which best-fit maps
    // each look-alike below to its ASCII form, or lacks the character and puts
    // '?': an option matched in the narrow argv would answer every case.
    const std::string unknown = "a character that is no part of an expression";
    const CommandCase cases[] = {
        {"full-width -h", {"－ｈ"}, "", refused(unknown, "－ｈ", 0), 1},
        {"full-width --help", {"－－ｈｅｌｐ"}, "", refused(unknown, "－－ｈｅｌｐ", 0), 1},
        {"full-width /?", {"／？"}, "", refused(unknown, "／？", 0), 1},
        {"hyphen, then h", {"\u2010h"}, "", refused(unknown, "\u2010h", 0), 1},
        // GBK lacks the minus sign: the line holds "?h".
        {"minus sign, then h", {"\u2212h"}, "", refused(unknown, "?h", 0), 1},
        {"full-width -V", {"－Ｖ"}, "", refused(unknown, "－Ｖ", 0), 1},
        {"full-width -x", {"－ｘ"}, "", refused(unknown, "－ｘ", 0), 1},
        {"full-width --bogus after an expression", {"1+2", "－－ｂｏｇｕｓ"}, "",
         refused(unknown, "1+2 －－ｂｏｇｕｓ", 4), 1},
        // GBK lacks Thai: the line holds "/?", though no '?' was given.
        {"a slash, then a character GBK lacks", {"/\u0e01"}, "",
         refused("an operand is missing", "/?", 0), 1},
        {"an ASCII dash before a full-width h", {"-ｈ"}, "", refusal("-ｈ"), 2},
    };
    Plumbing utf8Locale;
    utf8Locale.environment = {"LC_ALL=C.UTF-8"};
    for (CommandCase c : cases) {
        c.errors = inCodePageOfTheTest(c.errors);
        expectRun(c, utf8Locale);
    }
}

TEST(CommandLine, RefusesArgumentsOver511BytesAtTheCut) {
    const std::string kept = longestKeptLine();
    const std::string tooLong = "the expression is longer than 511 bytes";
    const std::vector<std::string> manyArguments(10000, "1+");
    std::vector<std::string> manyArgumentsThenVersion = manyArguments;
    manyArgumentsThenVersion.push_back("-V");
    const CommandCase cases[] = {
        {"600 bytes in one argument", {kept + repeated("+9", 44) + "+"}, "", refused(tooLong, kept, 511), 1},
        // 255 + 1 + 1 + 1 + 253 bytes.
        {"511 bytes kept whole across arguments",
         {repeated("1+", 127) + "1", "+", repeated("1+", 126) + "1"}, "255\n", "", 0},
        // 508 + 1 + 3 bytes: the line is cut inside the second argument.
        {"cut inside a later argument", {kept.substr(0, 508), "123"}, "", refused(tooLong, kept.substr(0, 508) + " 12", 511), 1},
        // "1+ " 170 times and a "1" are kept. 30,000 bytes in all: a Windows
        // command line holds no more than 32,767 characters.
        {"thousands of arguments past the bound", manyArguments, "", refused(tooLong, repeated("1+ ", 170) + "1", 511), 1},
        {"an option after them still decides", manyArgumentsThenVersion, VERSION_TEXT, "", 0},
    };
    for (const CommandCase& c : cases) expectRun(c);
}

TEST(CommandLine, ConvertsArgumentsFromTheLocaleIntoGbk) {
    // 254 characters of two GBK bytes, then the expression: 511 bytes in GBK,
    // a line that keeps all of it, refused for its first character; one byte
    // more and it is cut. Stored as UTF-8, three bytes each, it would be cut
    // either way.
    const std::string directory = chineseLocaleDirectory();
    if (directory.empty()) GTEST_SKIP() << "localedef cannot make the zh_CN locales on this machine";
    const std::string characters = repeated("中", 254);
    struct LocaleCase {
        std::string name;
        std::vector<std::string> environment;
        bool gbkLocale;
    };
    const LocaleCase locales[] = {
        {"GBK in a GBK locale", {"LC_ALL=zh_CN.GBK", "LOCPATH=" + directory}, true},
        {"UTF-8 in a UTF-8 locale", {"LC_ALL=zh_CN.UTF-8", "LOCPATH=" + directory}, false},
    };
    for (const LocaleCase& locale : locales) {
        SCOPED_TRACE(locale.name);
        Plumbing plumbing;
        plumbing.environment = locale.environment;
        // Windows writes in code page 936 in a Chinese locale.
        bool gbkBytes = locale.gbkLocale || testsWindowsProgram();
        auto inLocale = [gbkBytes](const std::string& text) { return gbkBytes ? gbk(text) : text; };
        std::string typed = locale.gbkLocale ? gbk(characters) : characters;
        ProgramRun whole = runWithArguments({typed + "7+1"}, plumbing);
        EXPECT_EQ(whole.output, "");
        EXPECT_EQ(shownBytes(whole.errors), shownBytes(inLocale(refused("表达式中不能有这个字符", characters + "7+1", 0))));
        EXPECT_EQ(whole.status, 1);
        ProgramRun cut = runWithArguments({typed + "7+12"}, plumbing);
        EXPECT_EQ(cut.output, "");
        EXPECT_EQ(shownBytes(cut.errors),
                  shownBytes(inLocale(refused("表达式过长：超过 511 字节", characters + "7+1", 511))));
        EXPECT_EQ(cut.status, 1);
    }
}

// Every form writes through the same output streams as the dialogue: a
// failed write is no success there either.
TEST(CommandLine, FailsAsTheDialogueDoesWhenItsOutputCannotBeWritten) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"1+1"}, {"--help"}, {"--version"}}) {
        SCOPED_TRACE(arguments[0]);
        ProgramRun gone = runWithArguments(arguments, readerGoneAtStart(false));
        EXPECT_EQ(gone.status, testsWindowsProgram() ? 1 : KILLED_BY_SIGPIPE);
        EXPECT_EQ(gone.errors, "");
        ProgramRun full = runWithArguments(arguments, outputTo("/dev/full"));
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.errors, CANNOT_WRITE + "No space left on device\n");
    }
}

// --- The history file, which only a line edited on a terminal reads or writes.

// How many times the watched files were opened, read, written or made since
// the last call.
int eventsOn(int watch) {
    int events = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t count; (count = read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < count;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
            events++;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return events;
}

TEST(History, ARunWithoutTheEditorNeverOpensTheHistoryFile) {
    if (testsWindowsProgram()) GTEST_SKIP() << "the Windows program keeps no history file";
    ScratchFolder folder;
    // A home under a regular file: nothing can be made in it, not even by root.
    writeFile(folder.path + "/file", "");
    const std::string home = folder.path + "/file/home";
    // History files that are FIFOs: an open for reading would wait for a writer.
    const std::string named = folder.path + "/named";
    const std::string state = folder.path + "/state";
    ASSERT_EQ(mkfifo(named.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((state + "/kestrune").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((state + "/kestrune/history").c_str(), 0600), 0);
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const std::string& path : {named, state, state + "/kestrune", state + "/kestrune/history"}) {
        ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_ACCESS | IN_MODIFY | IN_CREATE), 0);
    }

    const char* given = getenv("KESTRUNE_HISTORY");
    const std::string saved = given == nullptr ? "" : given;
    unsetenv("KESTRUNE_HISTORY");
    struct EnvironmentCase {
        std::string name;
        std::vector<std::string> environment;
    };
    const EnvironmentCase environments[] = {
        {"a home that cannot be written", {"HOME=" + home, "XDG_STATE_HOME="}},
        {"a named history that is a FIFO", {"HOME=" + home, "KESTRUNE_HISTORY=" + named}},
        {"a state folder whose history is a FIFO", {"HOME=" + home, "XDG_STATE_HOME=" + state}},
    };
    struct RunCase {
        std::string input;
        std::vector<std::string> arguments;
    };
    const RunCase runs[] = {{"1+2\nR", {}}, {"", {}}, {"", {"1+2"}}, {"", {"--help"}}, {"", {"--version"}}};
    for (const RunCase& run : runs) {
        SCOPED_TRACE(run.arguments.empty() ? "piped: " + shownBytes(run.input) : run.arguments[0]);
        ProgramRun before = runProgram(run.input, run.arguments);
        for (const EnvironmentCase& c : environments) {
            SCOPED_TRACE(c.name);
            Plumbing plumbing;
            plumbing.environment = c.environment;
            ProgramRun now = runProgram(run.input, run.arguments, startBoundMs(), plumbing);
            EXPECT_EQ(now.output, before.output);
            EXPECT_EQ(now.errors, before.errors);
            EXPECT_EQ(now.status, before.status);
        }
    }
    if (given != nullptr) setenv("KESTRUNE_HISTORY", saved.c_str(), 1);
    EXPECT_EQ(eventsOn(watch), 0) << "a run opened a history file or made one";

    // The watch does see an open: the test's own.
    close(open(named.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    EXPECT_GT(eventsOn(watch), 0);
    close(watch);
}

}  // namespace
