// Runs the built calculator as a separate process, stdin, stdout and stderr
// as pipes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// How long a started program may take to write its first bytes. Under a
// launcher (wine) the first program after the wine server starts also starts
// wine's services, which takes seconds even on an idle machine.
int startBoundMs();
// How long a running program may take to answer what it was sent, on a
// loaded machine with two cores.
constexpr int REPLY_BOUND_MS = 10000;

// Exit status of a process that is still running after the time allowed.
constexpr int TIMED_OUT = -1;
// Exit status when no process was started (the test has failed already).
constexpr int NOT_STARTED = -2;

struct Session {
    pid_t pid = -1;
    int input = -1;        // the program's stdin
    int output = -1;       // the program's stdout
    int errorOutput = -1;  // the program's stderr
    std::string received;  // everything read from its stdout so far
    std::string errors;    // everything read from its stderr, once finished
};

// How the program's stdin and stdout are set up.
struct Plumbing {
    std::string outputPath;  // a file to open as stdout instead of a pipe
    bool withoutStdin = false;  // start with no file descriptor 0 at all
    std::string inputPath;      // a file or a directory to open as stdin instead of a pipe
    bool nonBlockingStdin = false;  // stdin's pipe left O_NONBLOCK, as other programs leave it
    bool withoutStdout = false;     // start with no file descriptor 1 at all
    bool readerGoneAtStart = false;  // stdout a pipe whose reader has gone before the start
    // SIGPIPE ignored when it starts, as under nohup or a parent that
    // ignores it; otherwise its default, as a shell gives it.
    bool brokenPipesIgnored = false;
    // When not 0, the largest file it may write, in bytes (RLIMIT_FSIZE, as
    // `ulimit -f` sets it), set by prlimit(1), which then starts it.
    long long fileSizeLimit = 0;
    std::vector<std::string> environment;  // NAME=value, set over the test's own
};

// Whether the program under test is the Windows build's, run under wine.
bool testsWindowsProgram();

// Starts the program with these arguments, stdin and stdout pipes unless
// `plumbing` says otherwise. A program that cannot start fails the test and
// leaves a session with pid -1, whose input and output are closed.
Session startProgram(const std::vector<std::string>& arguments = {},
                     const Plumbing& plumbing = {});

// Writes all bytes to the program's stdin; false when the program no longer
// reads it.
bool sendInput(Session& session, const std::string& bytes);
void closeInput(Session& session);

// Reads the program's stdout until `marker` has been received; false when
// the output ended or timeoutMs passed first.
bool readUntil(Session& session, const std::string& marker, int timeoutMs);

// Waits until the program has read every byte sent to its stdin so far;
// false when timeoutMs passed first.
bool waitUntilInputRead(Session& session, int timeoutMs);

// True while the process has not ended.
bool isRunning(Session& session);

// Waits until the program has read everything sent to its stdin and waits for
// more: the pipe is empty and the program is blocked reading stdin. False when
// it ended or timeoutMs passed first. This, not a pause, proves that the input
// sent so far did not end it.
bool waitsForMoreInput(Session& session, int timeoutMs);

// Closes the program's stdout: nobody reads what it writes from now on.
void closeOutput(Session& session);

// Reads the rest of stdout and stderr and waits for the end: the exit status,
// 128 plus the signal that ended it, or TIMED_OUT (the process is then killed).
int finish(Session& session, int timeoutMs);

struct ProgramRun {
    std::string output;
    int status;
    std::string errors;  // what it wrote to stderr
};

// One whole run: all of `input` on stdin (written while stdout is read, so any
// size works), then end of input.
ProgramRun runProgram(const std::string& inputBytes, const std::vector<std::string>& arguments = {},
               int timeoutMs = startBoundMs(), const Plumbing& plumbing = {});
