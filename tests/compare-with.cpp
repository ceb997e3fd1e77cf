// Runs two builds of the calculator on the same generated input and compares
// what each writes to a pipe, and how it ends, byte for byte. Each case starts
// each program once, with the case's bytes on stdin and stdin then closed; the
// cases run on every core. tests/compare-with.sh builds both programs and this
// driver, then runs it:
//
//   compare-with OLD NEW COUNT SEED JOBS
//
// A case is one family's line, one way of ending it, and the keys after it;
// the family comes round in turn, everything else from the case's own random
// stream, seeded by SEED and the case's number, so a seed repeats a run
// whatever JOBS is. Exit status: 0 when every case matched, 1 on a difference
// (the first few are shown, then the run stops), 2 when the comparison could
// not run: a program that cannot start, or no output at all.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Random = std::mt19937_64;

// --- Picking ----------------------------------------------------------------

// Uniform enough in [0, bound): the bias of a 64-bit modulo is invisible here.
int32_t below(Random& random, int32_t bound) {
    return static_cast<int32_t>(random() % static_cast<uint64_t>(bound));
}

int32_t between(Random& random, int32_t low, int32_t high) { return low + below(random, high - low + 1); }

bool chance(Random& random, int32_t percent) { return below(random, 100) < percent; }

char pickFrom(Random& random, const std::string& set) {
    return set[static_cast<size_t>(below(random, static_cast<int32_t>(set.size())))];
}

const std::string OPERATORS = "+-*/";
const std::string OPENING = "([{";
const std::string CLOSING = ")]}";
const std::string DIGITS = "0123456789";
const std::string SYMBOLS = "+-*/()[]{}";
const std::string LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Bytes the calculator ignores: blanks, and ASCII punctuation it has no use for.
const std::string IGNORED = " \t\v\f=.,;:!?%^&|~`'\"<>@#$_\\";

void insertAnywhere(std::string& text, Random& random, const std::string& piece) {
    size_t at = static_cast<size_t>(below(random, static_cast<int32_t>(text.size()) + 1));
    text.insert(at, piece);
}

// --- Numbers and well-formed expressions -------------------------------------

// Values at the edges of 32-bit arithmetic, and divisors that leave remainders.
const char* const EDGE_NUMBERS[] = {"0",          "1",          "2",          "3",          "7",
                                    "10",         "46341",      "65536",      "1000000000", "2147483647",
                                    "2147483648", "4294967295", "4294967296", "99999999999"};

std::string edgeNumber(Random& random) {
    constexpr int32_t count = sizeof EDGE_NUMBERS / sizeof EDGE_NUMBERS[0];
    return EDGE_NUMBERS[below(random, count)];
}

std::string digitRun(Random& random, int32_t length) {
    std::string digits;
    for (int32_t i = 0; i < length; i++) digits += pickFrom(random, DIGITS);
    return digits;
}

// Mostly one digit, some longer, some past 32 bits, some with leading zeros.
std::string number(Random& random) {
    switch (below(random, 8)) {
        case 0:
            return std::to_string(below(random, 100000));
        case 1:
            return edgeNumber(random);
        case 2:
            return std::string(static_cast<size_t>(between(random, 1, 4)), '0') +
                   digitRun(random, between(random, 0, 3));
        case 3:
            return digitRun(random, between(random, 10, 30));
        default:
            return std::string(1, pickFrom(random, DIGITS));
    }
}

void appendExpression(std::string& text, Random& random, int32_t depth);

void appendTerm(std::string& text, Random& random, int32_t depth) {
    if (depth > 0 && chance(random, 30)) {
        int32_t kind = below(random, 3);
        text += OPENING[static_cast<size_t>(kind)];
        appendExpression(text, random, depth - 1);
        text += CLOSING[static_cast<size_t>(kind)];
    } else {
        text += number(random);
    }
}

// Terms joined by operators; a term is a number or a bracketed expression of
// any kind, and a minus may open the line or a bracket.
void appendExpression(std::string& text, Random& random, int32_t depth) {
    if (chance(random, 20)) text += '-';
    int32_t terms = between(random, 1, 4);
    for (int32_t i = 0; i < terms; i++) {
        if (i > 0) text += pickFrom(random, OPERATORS);
        appendTerm(text, random, depth);
    }
}

std::string expression(Random& random) {
    std::string text;
    appendExpression(text, random, below(random, 5));
    return text;
}

// --- GBK ----------------------------------------------------------------------

unsigned char gbkLead(Random& random) { return static_cast<unsigned char>(between(random, 0x81, 0xfe)); }

unsigned char gbkTrail(Random& random) {
    int32_t trail = between(random, 0x40, 0xfd);
    return static_cast<unsigned char>(trail >= 0x7f ? trail + 1 : trail);  // 0x7f trails nothing
}

std::string gbkCharacter(Random& random) {
    return {static_cast<char>(gbkLead(random)), static_cast<char>(gbkTrail(random))};
}

// A whole character, or a lead byte that something else follows: a trail
// byte that is also a bracket, a byte no character has as its trail, or
// nothing at all.
std::string gbkPiece(Random& random) {
    std::string piece(1, static_cast<char>(gbkLead(random)));
    switch (below(random, 6)) {
        case 0:
            return piece + pickFrom(random, "[]{}");
        case 1:
            return piece + pickFrom(random, "0123456789+-*/()");
        case 2:
            return piece;
        case 3:
            return "\xb1\xed\xb4\xef\xca\xbd";  // the banner's own "表达式"
        default:
            return gbkCharacter(random);
    }
}

// --- Filling a line to a given length ------------------------------------------

std::string repeatedTo(Random& random, int32_t length, std::string (*piece)(Random&)) {
    std::string text;
    while (static_cast<int32_t>(text.size()) < length) text += piece(random);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string expressionAndOperator(Random& random) { return expression(random) + pickFrom(random, OPERATORS); }
std::string oneDigit(Random& random) { return std::string(1, pickFrom(random, DIGITS)); }
std::string oneLetterOrBlank(Random& random) { return std::string(1, pickFrom(random, LETTERS + IGNORED)); }
std::string oneSymbolOrDigit(Random& random) { return std::string(1, pickFrom(random, SYMBOLS + DIGITS)); }

// Exactly `length` bytes: a long expression cut wherever the length falls,
// digits, letters and blanks, GBK characters (cut after a lead byte when the
// length is odd), an expression padded with blanks, or tokens at random.
std::string lineOfLength(Random& random, int32_t length) {
    switch (below(random, 6)) {
        case 0:
            return repeatedTo(random, length, expressionAndOperator);
        case 1:
            return repeatedTo(random, length, oneDigit);
        case 2:
            return repeatedTo(random, length, oneLetterOrBlank);
        case 3:
            return repeatedTo(random, length, gbkCharacter);
        case 4: {
            std::string text = expression(random);
            text.resize(static_cast<size_t>(length), ' ');
            return text;
        }
        default:
            return repeatedTo(random, length, oneSymbolOrDigit);
    }
}

// --- The families of lines -------------------------------------------------------

std::string wellFormed(Random& random, int64_t) { return expression(random); }

// Brackets of every kind nested deep, with operators and minus signs between;
// the numbers are short, so that most of these lines fit whole.
std::string deepBrackets(Random& random, int64_t) {
    int32_t depth = between(random, 1, 200);
    std::string text;
    std::vector<char> closings;
    for (int32_t level = 0; level < depth; level++) {
        if (chance(random, 30)) text += oneDigit(random) + pickFrom(random, OPERATORS);
        int32_t kind = below(random, 3);
        text += OPENING[static_cast<size_t>(kind)];
        if (chance(random, 30)) text += '-';
        closings.push_back(CLOSING[static_cast<size_t>(kind)]);
    }
    text += number(random);
    for (size_t i = closings.size(); i-- > 0;) {
        text += closings[i];
        if (chance(random, 30)) text += pickFrom(random, OPERATORS) + oneDigit(random);
    }
    return text;
}

// Products and quotients of edge values: wrapping, INT32_MIN over -1,
// remainders, division by zero.
std::string divisionAndWrapping(Random& random, int64_t) {
    std::string text = chance(random, 30) ? "-" : "";
    int32_t terms = between(random, 2, 6);
    for (int32_t i = 0; i < terms; i++) {
        if (i > 0) text += pickFrom(random, "**//+-");
        std::string value = chance(random, 70) ? edgeNumber(random) : number(random);
        text += chance(random, 30) ? "(-" + value + ")" : value;
    }
    return text;
}

std::string tokenSoup(Random& random, int64_t) {
    return repeatedTo(random, between(random, 0, 80), oneSymbolOrDigit);
}

std::string lettersAndBlanks(Random& random, int64_t) {
    std::string text = expression(random);
    int32_t pieces = between(random, 1, 10);
    for (int32_t i = 0; i < pieces; i++) {
        insertAnywhere(
            text, random,
            std::string(static_cast<size_t>(between(random, 1, 3)), pickFrom(random, LETTERS + IGNORED)));
    }
    return text;
}

// Any bytes, a line end among them now and then.
std::string rawBytes(Random& random, int64_t) {
    std::string text;
    int32_t length = between(random, 0, 700);
    for (int32_t i = 0; i < length; i++) text += static_cast<char>(below(random, 256));
    return text;
}

// Each byte value from 0x00 to 0xFF in turn, put into an expression.
std::string everyByteValue(Random& random, int64_t ordinal) {
    std::string text = expression(random);
    std::string byte(1, static_cast<char>(ordinal % 256));
    int32_t times = between(random, 1, 3);
    for (int32_t i = 0; i < times; i++) insertAnywhere(text, random, byte);
    return text;
}

std::string gbkCharacters(Random& random, int64_t) {
    std::string text = expression(random);
    int32_t pieces = between(random, 1, 8);
    for (int32_t i = 0; i < pieces; i++) insertAnywhere(text, random, gbkPiece(random));
    if (chance(random, 20)) text += static_cast<char>(gbkLead(random));
    return text;
}

std::string anyLength(Random& random, int64_t) { return lineOfLength(random, between(random, 0, 700)); }

// Lengths where something gives: the shortest lines, those around the most a
// line holds (511 bytes), and those around the input's blocks.
const int32_t EDGE_LENGTHS[] = {0, 1, 2, 509, 510, 511, 512, 513, 514, 700, 4095, 4096, 4097, 8193};

std::string edgeLength(Random& random, int64_t) {
    constexpr int32_t count = sizeof EDGE_LENGTHS / sizeof EDGE_LENGTHS[0];
    int32_t length = EDGE_LENGTHS[below(random, count)];
    std::string text = lineOfLength(random, length);
    // Now and then a character or a number across the last byte that fits.
    if (length > 512 && chance(random, 50)) {
        std::string across = chance(random, 50) ? gbkCharacter(random) : digitRun(random, 4);
        text.replace(static_cast<size_t>(between(random, 508, 511)), across.size(), across);
    }
    return text;
}

// The malformed shapes, each made from a well-formed expression.

std::string byteDropped(Random& random, int64_t) {
    std::string text = expression(random);
    text.erase(static_cast<size_t>(below(random, static_cast<int32_t>(text.size()))), 1);
    return text;
}

std::string operatorPutIn(Random& random, int64_t) {
    std::string text = expression(random);
    insertAnywhere(text, random, std::string(1, pickFrom(random, OPERATORS)));
    return text;
}

std::string operatorAtEnd(Random& random, int64_t) {
    return expression(random) + pickFrom(random, OPERATORS);
}

std::string operatorAtStart(Random& random, int64_t) { return pickFrom(random, "+*/") + expression(random); }

std::string twoOperators(Random& random, int64_t) {
    std::string pair = {pickFrom(random, OPERATORS), pickFrom(random, OPERATORS)};
    return number(random) + pair + expression(random);
}

std::string emptyBrackets(Random& random, int64_t) {
    int32_t kind = below(random, 3);
    std::string empty = {OPENING[static_cast<size_t>(kind)], CLOSING[static_cast<size_t>(kind)]};
    if (chance(random, 30)) empty.insert(1, "-");
    std::string text = expression(random);
    insertAnywhere(text, random, empty);
    return text;
}

std::string unclosedBracket(Random& random, int64_t) {
    std::string text = expression(random);
    insertAnywhere(text, random, std::string(1, pickFrom(random, OPENING)));
    return text;
}

std::string extraClosing(Random& random, int64_t) {
    std::string text = expression(random);
    insertAnywhere(text, random, std::string(1, pickFrom(random, CLOSING)));
    return text;
}

std::string numberAgainstBracket(Random& random, int64_t) {
    int32_t kind = below(random, 3);
    std::string bracketed =
        OPENING[static_cast<size_t>(kind)] + expression(random) + CLOSING[static_cast<size_t>(kind)];
    switch (below(random, 3)) {
        case 0:
            return number(random) + bracketed;
        case 1:
            return bracketed + number(random);
        default:
            return bracketed + bracketed;
    }
}

std::string mismatchedKinds(Random& random, int64_t) {
    int32_t kind = below(random, 3);
    int32_t other = (kind + between(random, 1, 2)) % 3;
    return OPENING[static_cast<size_t>(kind)] + expression(random) + CLOSING[static_cast<size_t>(other)];
}

std::string loneSymbols(Random& random, int64_t) {
    return repeatedTo(random, between(random, 1, 4),
                      [](Random& r) { return std::string(1, pickFrom(r, SYMBOLS)); });
}

struct Family {
    const char* name;
    std::string (*line)(Random&, int64_t ordinal);
};

const Family FAMILIES[] = {
    {"well-formed", wellFormed},
    {"brackets nested deep", deepBrackets},
    {"division and wrapping", divisionAndWrapping},
    {"operators, brackets and digits at random", tokenSoup},
    {"letters and blanks", lettersAndBlanks},
    {"raw bytes 0x00 to 0xFF", rawBytes},
    {"each byte value in turn", everyByteValue},
    {"GBK characters, whole and split", gbkCharacters},
    {"lengths 0 to 700", anyLength},
    {"lengths at the edges", edgeLength},
    {"malformed: a byte dropped", byteDropped},
    {"malformed: an operator put in", operatorPutIn},
    {"malformed: an operator at the end", operatorAtEnd},
    {"malformed: an operator at the start", operatorAtStart},
    {"malformed: two operators together", twoOperators},
    {"malformed: empty brackets", emptyBrackets},
    {"malformed: an unclosed bracket", unclosedBracket},
    {"malformed: an extra closing bracket", extraClosing},
    {"malformed: a number against a bracket", numberAgainstBracket},
    {"malformed: bracket kinds mismatched", mismatchedKinds},
    {"malformed: lone operators and brackets", loneSymbols},
};
constexpr int32_t FAMILY_COUNT = sizeof FAMILIES / sizeof FAMILIES[0];

// --- How the line ends, and the keys after it ---------------------------------------

struct Ending {
    const char* name;
    const char* bytes;
    int32_t weight;
};

const Ending ENDINGS[] = {
    {"LF", "\n", 40},
    {"CRLF", "\r\n", 30},
    {"no newline (end of input)", "", 20},
    {"CR alone", "\r", 10},
};
constexpr int32_t ENDING_COUNT = sizeof ENDINGS / sizeof ENDINGS[0];

std::string anyBytes(Random& random, int32_t length) {
    std::string bytes;
    for (int32_t i = 0; i < length; i++) bytes += static_cast<char>(below(random, 256));
    return bytes;
}

std::string noKeys(Random&) { return ""; }
std::string finishKey(Random& random) {
    return std::string(1, pickFrom(random, "Rr")) + (chance(random, 50) ? "\n" : "");
}
// Keys of several bytes, some ending in an R of their own (xterm's F3 is ESC O R).
std::string otherKeysThenR(Random& random) {
    static const char* const keys[] = {"a", "\x1b[A", "\x1bOR", "\x1b[15~", "\xb1\xed",
                                       " ", "\n",     "\x03",   "\x1a"};
    std::string bytes;
    for (int32_t i = between(random, 1, 6); i > 0; i--)
        bytes += keys[below(random, sizeof keys / sizeof keys[0])];
    return bytes + "R";
}
std::string anotherLine(Random& random) { return expression(random) + "\nR\n"; }
std::string randomKeys(Random& random) { return anyBytes(random, between(random, 1, 64)); }
// More than the input's block holds, with or without an R at the end.
std::string longBurst(Random& random) {
    std::string bytes = repeatedTo(random, between(random, 4000, 12000), oneLetterOrBlank);
    return chance(random, 50) ? bytes + "R" : bytes;
}

struct Keys {
    const char* name;
    std::string (*bytes)(Random&);
};

const Keys KEYS[] = {
    {"no keys", noKeys},
    {"R or r", finishKey},
    {"other keys, then R", otherKeysThenR},
    {"another line, then R", anotherLine},
    {"random bytes", randomKeys},
    {"a burst of 4000 to 12000 bytes", longBurst},
};
constexpr int32_t KEYS_COUNT = sizeof KEYS / sizeof KEYS[0];

int32_t pickEnding(Random& random) {
    int32_t roll = below(random, 100);
    for (int32_t i = 0; i < ENDING_COUNT; i++) {
        if (roll < ENDINGS[i].weight) return i;
        roll -= ENDINGS[i].weight;
    }
    return 0;
}

struct Case {
    std::string input;
    int32_t family;
    int32_t ending;
    int32_t keys;
};

Case makeCase(uint64_t seed, int64_t index) {
    std::seed_seq seeds{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                        static_cast<uint32_t>(index), static_cast<uint32_t>(index >> 32)};
    Random random(seeds);
    Case made;
    made.family = static_cast<int32_t>(index % FAMILY_COUNT);
    made.input = FAMILIES[made.family].line(random, index / FAMILY_COUNT);
    made.ending = pickEnding(random);
    made.input += ENDINGS[made.ending].bytes;
    // With no line end, keys would only lengthen the line.
    bool endsLine = ENDINGS[made.ending].bytes[0] != '\0';
    made.keys = endsLine ? below(random, KEYS_COUNT) : 0;
    made.input += KEYS[made.keys].bytes(random);
    return made;
}

// --- Running a program on a case ---------------------------------------------------

// Generous: a loaded machine can stall a process for seconds, and a program
// that does not end is reported, not waited for.
constexpr int32_t CASE_TIMEOUT_MS = 20000;

struct Run {
    std::string output;
    int status = 0;
    bool timedOut = false;
};

struct Child {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
};

// Starts `path` with stdin and stdout as pipes and stderr on /dev/null, with
// every signal at its default action and none blocked, as a shell would.
// Returns 0, or the error number of the failed start.
int startProgram(const char* path, Child* child) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return errno;
    if (pipe2(out, O_CLOEXEC) != 0) {
        int error = errno;
        close(in[0]);
        close(in[1]);
        return error;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    char* argv[] = {const_cast<char*>(path), nullptr};
    int failed = posix_spawn(&child->pid, path, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    child->input = in[1];
    child->output = out[0];
    if (failed != 0) {
        close(child->input);
        close(child->output);
    }
    return failed;
}

// The whole case, then end of input. A program that ended before reading it
// all (EPIPE) has had what it wanted.
void feedInput(int fd, const std::string& input) {
    size_t written = 0;
    while (written < input.size()) {
        ssize_t count = write(fd, input.data() + written, input.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        written += static_cast<size_t>(count);
    }
    close(fd);
}

int64_t nowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads both outputs to their ends, closing each there, or until the
// deadline; an output left open did not end. poll skips a negative
// descriptor, so a closed one drops out.
void readOutputs(Child* children, Run* runs, int64_t deadline) {
    while (children[0].output >= 0 || children[1].output >= 0) {
        int64_t left = deadline - nowMs();
        if (left <= 0) return;
        pollfd fds[2] = {{children[0].output, POLLIN, 0}, {children[1].output, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) return;
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char block[8192];
            ssize_t count = read(fds[i].fd, block, sizeof block);
            if (count > 0) {
                runs[i].output.append(block, static_cast<size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                close(children[i].output);
                children[i].output = -1;
            }
        }
    }
}

// Waits for the program to end; past the deadline it is killed. Its output
// has ended, so it is most likely ending: the first looks come quickly.
bool waitForEnd(pid_t pid, int* status, int64_t deadline) {
    for (useconds_t pause = 20;; pause = pause < 10000 ? pause * 2 : pause) {
        pid_t ended = waitpid(pid, status, WNOHANG);
        if (ended == pid) return true;
        if (ended < 0 && errno != EINTR) return false;
        if (nowMs() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, status, 0);
            return false;
        }
        usleep(pause);
    }
}

void closeIfOpen(int fd) {
    if (fd >= 0) close(fd);
}

// A program that could not start, and why.
struct StartFailure {
    const char* program = nullptr;
    int error = 0;
};

// Both programs on one case at once. Returns false if one could not start.
bool runBoth(const char* const programs[2], const std::string& input, Run runs[2], StartFailure* failure) {
    Child children[2];
    for (int i = 0; i < 2; i++) {
        int failed = startProgram(programs[i], &children[i]);
        if (failed == 0) continue;
        if (i == 1) {
            close(children[0].input);
            close(children[0].output);
            kill(children[0].pid, SIGKILL);
            waitpid(children[0].pid, nullptr, 0);
        }
        *failure = {programs[i], failed};
        return false;
    }
    for (Child& child : children) feedInput(child.input, input);
    int64_t deadline = nowMs() + CASE_TIMEOUT_MS;
    readOutputs(children, runs, deadline);
    for (int i = 0; i < 2; i++) {
        bool outputEnded = children[i].output < 0;
        closeIfOpen(children[i].output);
        bool ended = waitForEnd(children[i].pid, &runs[i].status, outputEnded ? deadline : nowMs());
        runs[i].timedOut = !outputEnded || !ended;
    }
    return true;
}

// --- Reporting ----------------------------------------------------------------------

std::string hex(const std::string& bytes, size_t from, size_t to) {
    std::string text;
    char pair[4];
    for (size_t i = from; i < to && i < bytes.size(); i++) {
        if (i > from && (i - from) % 32 == 0) text += "\n    ";
        snprintf(pair, sizeof pair, "%02x ", static_cast<unsigned char>(bytes[i]));
        text += pair;
    }
    return text;
}

std::string describeStatus(const Run& run) {
    if (run.timedOut) return "did not end within " + std::to_string(CASE_TIMEOUT_MS / 1000) + " s";
    if (WIFEXITED(run.status)) return "exit " + std::to_string(WEXITSTATUS(run.status));
    if (WIFSIGNALED(run.status)) return std::string("signal ") + strsignal(WTERMSIG(run.status));
    return "status " + std::to_string(run.status);
}

size_t firstDifference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
    return i;
}

std::string describeDifference(int64_t index, const Case& made, const Run runs[2]) {
    static const char* const names[2] = {"old", "new"};
    std::string text = "DIFFERENCE in case " + std::to_string(index) + " (" + FAMILIES[made.family].name +
                       "; " + ENDINGS[made.ending].name + "; " + KEYS[made.keys].name + "), " +
                       std::to_string(made.input.size()) + " bytes of input:\n    " +
                       hex(made.input, 0, made.input.size()) + "\n";
    size_t at = firstDifference(runs[0].output, runs[1].output);
    size_t from = at < 16 ? 0 : at - 16;
    for (int i = 0; i < 2; i++) {
        text += "  " + std::string(names[i]) + ": " + describeStatus(runs[i]) + ", " +
                std::to_string(runs[i].output.size()) + " bytes of output";
        if (at < runs[0].output.size() || at < runs[1].output.size()) {
            text += "; from byte " + std::to_string(from) + " (first difference at byte " +
                    std::to_string(at) + "):\n    " + hex(runs[i].output, from, at + 32);
        }
        text += "\n";
    }
    return text;
}

// --- The run ------------------------------------------------------------------------

// Stop after this many differences: the first few say what went wrong.
constexpr int32_t MOST_DIFFERENCES_SHOWN = 5;

struct Tally {
    int64_t families[FAMILY_COUNT] = {};
    int64_t endings[ENDING_COUNT] = {};
    int64_t keys[KEYS_COUNT] = {};
    int64_t cases = 0;
    int64_t withOutput = 0;
    int64_t inputBytes = 0;
};

struct Shared {
    const char* programs[2];
    uint64_t seed;
    int64_t count;
    std::atomic<int64_t> next{0};
    std::atomic<int64_t> done{0};
    std::atomic<int32_t> differences{0};
    std::atomic<bool> cannotStart{false};
    std::mutex reporting;
};

bool shouldStop(const Shared& shared) {
    return shared.differences.load() >= MOST_DIFFERENCES_SHOWN || shared.cannotStart.load();
}

void report(Shared& shared, const std::string& text) {
    std::lock_guard<std::mutex> hold(shared.reporting);
    fputs(text.c_str(), stdout);
    fflush(stdout);
}

// A long run says how far it is, every tenth of the way.
constexpr int64_t LONG_RUN = 10000;

void reportProgress(Shared& shared, int64_t done) {
    if (shared.count >= LONG_RUN && done % (shared.count / 10) == 0 && done < shared.count) {
        report(shared, std::to_string(done) + " of " + std::to_string(shared.count) + " cases done\n");
    }
}

void runCases(Shared* shared, Tally* tally) {
    for (int64_t index = shared->next++; index < shared->count && !shouldStop(*shared);
         index = shared->next++) {
        Case made = makeCase(shared->seed, index);
        Run runs[2];
        StartFailure failure;
        if (!runBoth(shared->programs, made.input, runs, &failure)) {
            if (!shared->cannotStart.exchange(true)) {
                report(*shared, std::string("cannot start ") + failure.program + ": " +
                                    strerror(failure.error) + "\n");
            }
            return;
        }
        tally->cases++;
        tally->families[made.family]++;
        tally->endings[made.ending]++;
        tally->keys[made.keys]++;
        tally->inputBytes += static_cast<int64_t>(made.input.size());
        if (!runs[0].output.empty() || !runs[1].output.empty()) tally->withOutput++;
        bool same = runs[0].output == runs[1].output && runs[0].status == runs[1].status &&
                    !runs[0].timedOut && !runs[1].timedOut;
        if (!same && shared->differences++ < MOST_DIFFERENCES_SHOWN) {
            report(*shared, describeDifference(index, made, runs));
        }
        reportProgress(*shared, ++shared->done);
    }
}

void add(Tally& sum, const Tally& part) {
    for (int32_t i = 0; i < FAMILY_COUNT; i++) sum.families[i] += part.families[i];
    for (int32_t i = 0; i < ENDING_COUNT; i++) sum.endings[i] += part.endings[i];
    for (int32_t i = 0; i < KEYS_COUNT; i++) sum.keys[i] += part.keys[i];
    sum.cases += part.cases;
    sum.withOutput += part.withOutput;
    sum.inputBytes += part.inputBytes;
}

template <typename Named>
void printCounts(const char* heading, const Named* named, const int64_t* counts, int32_t size) {
    printf("%s:\n", heading);
    for (int32_t i = 0; i < size; i++)
        printf("  %8lld  %s\n", static_cast<long long>(counts[i]), named[i].name);
}

void printTally(const Tally& tally) {
    printCounts("cases per family", FAMILIES, tally.families, FAMILY_COUNT);
    printCounts("cases per line ending", ENDINGS, tally.endings, ENDING_COUNT);
    printCounts("cases per keys after the line", KEYS, tally.keys, KEYS_COUNT);
}

bool parseNumber(const char* text, uint64_t* value) {
    char* end = nullptr;
    errno = 0;
    *value = strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t count = 0, seed = 0, jobs = 0;
    if (argc != 6 || !parseNumber(argv[3], &count) || !parseNumber(argv[4], &seed) ||
        !parseNumber(argv[5], &jobs) || count == 0 || jobs == 0 || count > INT64_MAX) {
        fprintf(stderr, "usage: %s OLD NEW COUNT SEED JOBS (COUNT and JOBS above 0)\n", argv[0]);
        return 2;
    }
    // A program that ends before reading all of its input must not end us.
    signal(SIGPIPE, SIG_IGN);
    Shared shared;
    shared.programs[0] = argv[1];
    shared.programs[1] = argv[2];
    shared.seed = seed;
    shared.count = static_cast<int64_t>(count);
    int64_t started = nowMs();
    std::vector<Tally> tallies(jobs);
    std::vector<std::thread> workers;
    for (uint64_t i = 0; i < jobs; i++) workers.emplace_back(runCases, &shared, &tallies[i]);
    for (std::thread& worker : workers) worker.join();
    Tally sum;
    for (const Tally& part : tallies) add(sum, part);
    double seconds = static_cast<double>(nowMs() - started) / 1000.0;

    if (shared.cannotStart.load()) return 2;
    printTally(sum);
    printf("%lld cases (%lld bytes of input) in %.1f s on %llu jobs, seed %llu\n",
           static_cast<long long>(sum.cases), static_cast<long long>(sum.inputBytes), seconds,
           static_cast<unsigned long long>(jobs), static_cast<unsigned long long>(seed));
    if (sum.withOutput == 0) {
        printf("FAILED: neither program wrote anything in any case\n");
        return 2;
    }
    int32_t differences = shared.differences.load();
    if (differences >= MOST_DIFFERENCES_SHOWN) {
        printf("FAILED: %d differences shown; the run stopped there\n", MOST_DIFFERENCES_SHOWN);
        return 1;
    }
    if (differences > 0) {
        printf("FAILED: %d difference%s\n", differences, differences == 1 ? "" : "s");
        return 1;
    }
    printf("every case matched: the same stdout bytes and the same status\n");
    return 0;
}
