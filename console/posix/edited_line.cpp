// The editor on the real terminal: keys read whole from the input buffer in
// key mode, the row redrawn when no key is waiting, on a new width, and after
// the program was stopped and continued; the lines of earlier runs offered
// from the history file, and the line added to it once Enter ends it.
#include "console/posix/edited_line.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/input_buffer.h"
#include "console/posix/editor_keys.h"
#include "console/posix/editor_model.h"
#include "console/posix/editor_row.h"
#include "console/posix/history.h"
#include "console/posix/keys.h"
#include "console/posix/terminal.h"
#include "console/posix/terminal_record.h"

namespace {

constexpr int32_t DEFAULT_COLUMNS = 80;  // for a terminal that does not tell its width

bool editorReady;
volatile sig_atomic_t resized;

// What the terminal showed above the line when it began: the banner and the
// prompt take a few hundred bytes. More than this is kept not at all, rather
// than in part, and Ctrl-L then shows the line alone.
constexpr size_t MOST_SHOWN_ABOVE = 4096;
char shownAbove[MOST_SHOWN_ABOVE];
size_t shownAboveLength;
bool shownAboveLost;  // more was shown than is kept
bool lineBegun;       // nothing more is kept

int32_t terminalColumns() {
    winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return DEFAULT_COLUMNS;
}

void noteResize(int) { resized = 1; }

enum Wait { WAIT_READY, WAIT_TIMED_OUT, WAIT_INTERRUPTED };

// Waits for stdin with the signals that call for a redraw let through, and
// only here: none can slip in between looking at their flags and waiting.
Wait waitForKeysOrSignals(int timeoutMs, const sigset_t* waitingMask) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    timespec timeout = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    int ready = ppoll(&input, 1, timeoutMs == WAIT_FOREVER ? nullptr : &timeout, waitingMask);
    if (ready == 0) return WAIT_TIMED_OUT;
    if (ready < 0 && errno == EINTR) return WAIT_INTERRUPTED;
    return WAIT_READY;  // also on an error: the read that follows finds it
}

// A new width, or the program continued in the foreground after Ctrl-Z
// (whatever the shell wrote meanwhile, the row must show the line again).
void noticeSignals(EditorRow* row) {
    if (resized) {
        resized = 0;
        resizeRow(row, terminalColumns());
    }
    if (terminalWasResumed()) row->drawDue = true;
}

void redrawIfDue(EditorRow* row, EditedLine* edited) {
    if (!rowIsDue(row, edited)) return;
    TerminalChunk screen = chunkFor(STDOUT_FILENO);
    drawRow(row, edited, collectForTerminal, &screen);
    flushTerminalChunk(&screen);
}

// Whether the key begun in the input waits for its rest as long as it takes,
// as editor_keys.h decides: the start of an escape sequence does (but for a
// lone Esc during a search), so that a tail late over a slow link never
// enters the line as text. Any other key begun is taken as it is once
// KEY_REST_TIMEOUT_MS pass.
bool restWaitsForever(const EditedLine* edited) {
    return keyRestWaitsForever(edited, pendingInput(), pendingInputCount());
}

// Edits with every key read until one ends the line or the input. The row is
// drawn only when no key is waiting, or an escape sequence's rest is late, so
// a paste is drawn once.
EditResult editUntilDone(EditedLine* edited, EditorRow* row, const sigset_t* waitingMask) {
    bool restIsLate = false;  // the rest of the key begun did not come in time
    for (;;) {
        bool moreMayCome = moreInputMayCome() && !(restIsLate && !restWaitsForever(edited));
        EditResult result = EDIT_GOES_ON;
        consumeInput(editBytes(edited, &terminalRecord()->charset, pendingInput(), pendingInputCount(),
                               moreMayCome, &result));
        if (result != EDIT_GOES_ON) return result;
        noticeSignals(row);
        bool keyBegun = pendingInputCount() > 0;
        if (!keyBegun && inputHasEnded()) return EDIT_INPUT_ENDED;
        if (!keyBegun || restIsLate) redrawIfDue(row, edited);
        Wait wait = waitForKeysOrSignals(keyBegun && !restIsLate ? KEY_REST_TIMEOUT_MS : WAIT_FOREVER,
                                         waitingMask);
        if (wait == WAIT_READY) readMoreInput();
        // Stopped and continued in the background: the terminal is not ours
        // until the program is brought back.
        if (wait == WAIT_INTERRUPTED) waitForForeground();
        restIsLate = wait == WAIT_TIMED_OUT;
    }
}

// The editor's earlier lines are the history file's entries, as loaded.
bool findHistoryLine(const void*, int32_t age, EarlierLine* line) {
    HistoryEntry entry;
    if (!findHistoryEntry(age, &entry)) return false;
    *line = EarlierLine{entry.bytes, entry.length};
    return true;
}

// Where this run's history is kept, if anywhere: found, and read, only once
// a line is edited.
struct RunHistory {
    bool kept;
    char path[PATH_MAX];
};

void offerHistory(RunHistory* history, EditedLine* edited) {
    history->kept = findHistoryFile(history->path, sizeof history->path);
    if (!history->kept) return;
    loadHistory(history->path);
    offerEarlierLines(edited, findHistoryLine, nullptr);
}

// A line ended by Enter, not by the end of input, is kept for later runs.
void keepLine(const RunHistory* history, const EditedLine* edited, EditResult result) {
    if (history->kept && result == EDIT_LINE_DONE) {
        addToHistory(history->path, edited->line.bytes, edited->line.length);
    }
}

void setResizeHandler(struct sigaction* previous) {
    struct sigaction action = {};
    action.sa_handler = noteResize;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, previous);
}

}  // namespace

bool startLineEditor() {
    editorReady = terminalRecord()->charset.converts;
    return editorReady;
}

// A process in the background must leave the terminal's settings to the
// shell: its line is read as the terminal gives it, which stops it until it
// is brought to the foreground.
bool lineEditorIsReady() { return editorReady && inForeground(); }

// A run the editor does not serve, as one with a piped line, would never show
// the text again: it pays for no copy of it.
void keepShownAboveLine(const char* bytes, size_t length) {
    if (!editorReady || lineBegun || shownAboveLost) return;
    if (length > sizeof shownAbove - shownAboveLength) {
        shownAboveLost = true;
        shownAboveLength = 0;
        return;
    }
    memcpy(shownAbove + shownAboveLength, bytes, length);
    shownAboveLength += length;
}

bool readEditedLine(char* bytes, int32_t capacity) {
    enterKeyMode();
    startPasteBrackets();
    struct sigaction previousResize;
    setResizeHandler(&previousResize);
    // Held back outside the waits: a new width, a continuation, and Ctrl-Z,
    // whose handler takes the terminal again at once where no stop comes.
    // Ctrl-Z stays blocked in the waits too if it was blocked at the start.
    sigset_t redrawing, previousMask, waitingMask;
    sigemptyset(&redrawing);
    sigaddset(&redrawing, SIGWINCH);
    sigaddset(&redrawing, SIGCONT);
    sigaddset(&redrawing, SIGTSTP);
    sigprocmask(SIG_BLOCK, &redrawing, &previousMask);
    waitingMask = previousMask;
    sigdelset(&waitingMask, SIGWINCH);
    sigdelset(&waitingMask, SIGCONT);
    terminalWasResumed();  // a stop before the line needs no redraw of it

    EditedLine edited;
    startEditedLine(&edited, bytes, capacity);
    RunHistory history;
    offerHistory(&history, &edited);
    EditorRow row;
    lineBegun = true;
    startRow(&row, terminalColumns(), &terminalRecord()->charset, shownAbove, shownAboveLength);
    // Ctrl-D ends stdin as the end of a pipe does: the wait for R ends too.
    EditResult result = editUntilDone(&edited, &row, &waitingMask);
    if (result == EDIT_INPUT_ENDED) endInput();
    redrawIfDue(&row, &edited);
    // Off before anything else is written: the results, and the wait for R,
    // take no paste brackets.
    endPasteBrackets();
    TerminalChunk screen = chunkFor(STDOUT_FILENO);
    leaveRow(collectForTerminal, &screen);
    flushTerminalChunk(&screen);
    keepLine(&history, &edited, result);

    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGWINCH, &previousResize, nullptr);
    return finishLine(&edited.line);
}
