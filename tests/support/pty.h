// Runs the built calculator on a pseudo-terminal of its own, to see the exact
// bytes a terminal receives: the master side reads them unchanged, since the
// terminal neither echoes nor translates newlines.
//
// As under a shell with job control, a session leader of the test's own holds
// the terminal and the program runs in a process group of its own, in the
// foreground unless asked otherwise; so Ctrl-Z and SIGTSTP can stop it.
#pragma once

#include <string>
#include <vector>

// Status of a program that stopped (it is then killed), of one that could not
// be started (the test has failed already), and of one still running after
// the time allowed (it is then killed).
constexpr int TERMINAL_STOPPED = -3;
constexpr int TERMINAL_NOT_STARTED = -2;
constexpr int TERMINAL_TIMED_OUT = -1;

struct TerminalRun {
    std::string output;     // every byte the program wrote to the terminal
    int status;             // exit status, 128 plus a signal, or one of the above
    bool settingsRestored;  // the terminal's settings at the end are those at the start
    int settingsChanges;    // how often the settings were set, when watched
    std::string errors;     // everything the program wrote to stderr, unless the terminal got it
};

// Where the program's stdout goes when it is not the terminal it reads.
enum class Output {
    TERMINAL,         // the terminal it reads: the usual case
    FILE,             // the file `outputPath` names
    PIPE_WITHOUT_READER,  // a pipe whose reader went away before the start
    OTHER_TERMINAL,   // a second terminal, read as `output` is
    HUNG_UP_TERMINAL,  // a second terminal, hung up before the start
};

// Typed once the output, since the previous piece was typed, holds `after`,
// and then `delayMs` later: for keys that must come in pieces.
struct TypedPiece {
    std::string after;
    std::string bytes;
    int delayMs = 0;
    bool stopsOutput = false;  // the bytes hold Ctrl-S: the run goes on once the output is stopped
    int signalAfter = 0;       // sent to the program once the bytes are typed
};

// What the session leader, acting as the shell, does when the program stops.
enum StopAnswer {
    ANSWER_FG,         // gives it the terminal and continues it, as `fg`
    ANSWER_KILL,       // takes the terminal back, then SIGTERM and SIGCONT, as bash's `kill %1`
    ANSWER_BG,         // takes the terminal back and continues it in the background, as `bg`
};

struct TerminalSetup {
    std::vector<std::string> environment;  // NAME=value pairs on top of PATH
    std::vector<std::string> arguments;    // the program's, after its name
    std::string typed;                     // typed once the prompt has appeared
    std::string keys;                      // typed once the program waits for keys
    int signalDuringWait = 0;              // sent to it once it waits for keys, before `keys`
    bool stdinIsPipe = false;              // stdin a pipe holding `piped`; stdout the terminal
    std::string piped;
    bool pipeStaysOpen = false;            // the pipe's writer kept until the end: no end of input
    bool nonBlocking = false;   // the terminal's open file left O_NONBLOCK, as other programs do
    bool inBackground = false;  // not the foreground process group, SIGTTIN ignored: reads fail
    bool startsInBackground = false;  // not the foreground process group, as `kestrune &`
    // The program leads the terminal's session itself, as a tmux pane's or an
    // xterm's own command does: its parent is outside the session, so its
    // process group is orphaned, and the kernel stops it for no Ctrl-Z.
    // stdout is the terminal, and there is no stop to answer.
    bool orphaned = false;
    bool tostop = false;              // `stty tostop`: the background may not write
    std::vector<TypedPiece> pieces;   // after `typed`, before `keys`
    // One answer for each stop, in turn; a stop with none left ends the run
    // as TERMINAL_STOPPED.
    std::vector<StopAnswer> stopAnswers;
    std::vector<int> ignoredSignals;  // ignored when the program starts
    Output output = Output::TERMINAL;
    std::string outputPath;
    // With OTHER_TERMINAL: hung up once the program waits for keys, before `keys`.
    bool hangUpOutputBeforeKeys = false;
    bool errorsToTerminal = false;  // stderr the terminal too, not a pipe of the test's
    // Counts every setting of the terminal's settings (packet mode with
    // EXTPROC); the terminal then reads no line, so type nothing.
    bool watchesSettings = false;
};

TerminalRun runOnTerminal(const TerminalSetup& setup);

// `input` is typed after the prompt has appeared.
TerminalRun runOnTerminal(const std::string& input, const std::vector<std::string>& environment);

// A directory holding the zh_CN.GBK locale, made once with localedef; empty
// when this machine cannot make it. Point LOCPATH at it.
std::string gbkLocaleDirectory();

// The same directory, holding zh_CN.UTF-8 too; empty when this machine
// cannot make both.
std::string chineseLocaleDirectory();

// A directory holding a Latin-1 locale, xx_XX.KESTRUNE-NOCONV, whose character set has
// a name iconv does not know, so that no converter can be opened for it; empty
// when this machine cannot make it. Point LOCPATH at it.
std::string unconvertibleLocaleDirectory();
