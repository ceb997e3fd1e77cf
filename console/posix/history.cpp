// The history file: found from the environment, its tail read whole and cut
// into the lines that may be entries, each converted into GBK when it is
// first asked for; and a line added under the file's lock, the file replaced
// by its newest entries once it holds more.
#include "console/posix/history.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "common/token.h"
#include "console/gbk_text.h"
#include "console/posix/charset.h"

namespace {

constexpr char FILE_CHARSET[] = "UTF-8";

// The longest a line can be and still be an entry: a GBK byte is at most
// three bytes of UTF-8 (0x80, the euro sign, is one byte that becomes three;
// a character of two bytes becomes two or three).
constexpr int32_t LONGEST_LINE = 3 * (MAX_LINE - 1);

// How much of the file is read, from its end: HISTORY_ENTRIES of the longest
// lines, each with its newline. Only a file written by something else holds
// more than that, and what lies before it is never read.
constexpr int32_t TAIL_BYTES = HISTORY_ENTRIES * (LONGEST_LINE + 1);

// Room for every entry kept, in GBK.
constexpr int32_t ENTRY_BYTES = HISTORY_ENTRIES * (MAX_LINE - 1);

// How long adding waits for the lock another run holds, in polls of a
// millisecond. Another run holds it for well under a millisecond; one
// stopped while holding it must not keep this run from ending.
constexpr int32_t LOCK_POLLS = 1000;
constexpr long LOCK_POLL_NS = 1000000;

// How often adding opens the file again because another run replaced it
// between the open and the lock: once for each run that trimmed meanwhile.
constexpr int32_t REOPENS = 100;

// Beside the file, the name its replacement is written under.
constexpr char TEMPORARY_SUFFIX[] = ".new";

constexpr mode_t PRIVATE_FOLDER = 0700;
constexpr mode_t PRIVATE_FILE = 0600;

// Every open: a FIFO or a device at the path never holds the run, a terminal
// never becomes the controlling one, and no program started later inherits it.
constexpr int OPEN_FLAGS = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// ---- The one place where text crosses between the file's UTF-8 and GBK ----

// A converter opened on first use and kept for the run.
struct FileConverter {
    const char* from;
    const char* to;
    bool tried;
    bool usable;
    Converter converter;
    Transcoder transcoder;
};

FileConverter fileToProgram = {FILE_CHARSET, PROGRAM_CHARSET, false, false, {}, {}};
FileConverter programToFile = {PROGRAM_CHARSET, FILE_CHARSET, false, false, {}, {}};

Transcoder* transcoderOf(FileConverter* converter) {
    if (!converter->tried) {
        converter->tried = true;
        converter->usable = openConverter(&converter->converter, converter->from, converter->to);
        converter->transcoder = transcoderThrough(&converter->converter);
    }
    return converter->usable ? &converter->transcoder : nullptr;
}

// A converted line's room, of which a conversion takes no more.
struct ConvertedLine {
    char* bytes;
    int32_t capacity;
    int32_t length;
    bool overflowed;
};

void collectConverted(const char* bytes, size_t length, void* context) {
    ConvertedLine* line = static_cast<ConvertedLine*>(context);
    if (line->overflowed || length > static_cast<size_t>(line->capacity - line->length)) {
        line->overflowed = true;
        return;
    }
    memcpy(line->bytes + line->length, bytes, length);
    line->length += static_cast<int32_t>(length);
}

int32_t questionMarks(const char* bytes, int32_t length) {
    int32_t count = 0;
    for (int32_t i = 0; i < length; i++) count += bytes[i] == '?';
    return count;
}

// Converts a whole line into `out`; its length there, or -1 unless every
// character converted within `capacity` bytes. The transcoder writes '?' for
// what it cannot convert, and in UTF-8 and GBK alike '?' is the byte 0x3F,
// which is part of no other character: a line that converted whole has as
// many as it had.
int32_t convertLine(FileConverter* converter, const char* line, int32_t length, char* out,
                    int32_t capacity) {
    Transcoder* transcoder = transcoderOf(converter);
    if (transcoder == nullptr) return -1;
    ConvertedLine converted = {out, capacity, 0, false};
    transcode(transcoder, line, static_cast<size_t>(length), collectConverted, &converted);
    finishTranscoding(transcoder, collectConverted, &converted);
    if (converted.overflowed || questionMarks(out, converted.length) != questionMarks(line, length)) {
        return -1;
    }
    return converted.length;
}

// ---- The file's lines ----

// The end of a history file as read, and the lines in it that may be
// entries, newest first.
struct FileTail {
    char bytes[TAIL_BYTES];
    int32_t length;
    int32_t starts[HISTORY_ENTRIES];
    int32_t lengths[HISTORY_ENTRIES];
    int32_t lineCount;
    bool onlyTheseLines;  // the file holds these lines and nothing else
};

// Text in either character set: no control byte, and so no newline. Every
// byte of a character of several bytes is 0x40 or above, in UTF-8 and in GBK.
bool isText(const char* bytes, int32_t length) {
    for (int32_t i = 0; i < length; i++) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x20 || byte == DEL) return false;
    }
    return true;
}

bool mayBeEntry(const char* line, int32_t length) {
    return length >= 1 && length <= LONGEST_LINE && isText(line, length);
}

// Notes the line from `start` if it may be an entry; false once the lines
// kept are all there is room for.
bool takeLine(FileTail* tail, int32_t start, int32_t length) {
    if (tail->lineCount == HISTORY_ENTRIES) return false;
    if (!mayBeEntry(tail->bytes + start, length)) {
        tail->onlyTheseLines = false;
        return true;
    }
    tail->starts[tail->lineCount] = start;
    tail->lengths[tail->lineCount] = length;
    tail->lineCount++;
    return true;
}

// Finds the lines from the newest back. The file's last line may lack its
// newline. A tail read from inside the file may begin with the end of a
// longer line: what comes before its first newline is passed over.
void findLines(FileTail* tail, bool fromTheStart) {
    tail->lineCount = 0;
    tail->onlyTheseLines = fromTheStart;
    if (tail->length == 0) return;
    int32_t end = tail->length;
    if (tail->bytes[end - 1] == '\n') end--;
    for (;;) {
        const char* newline = static_cast<const char*>(memrchr(tail->bytes, '\n', static_cast<size_t>(end)));
        int32_t start = newline == nullptr ? 0 : static_cast<int32_t>(newline - tail->bytes) + 1;
        if (newline == nullptr && !fromTheStart) return;
        if (!takeLine(tail, start, end - start)) {
            tail->onlyTheseLines = false;
            return;
        }
        if (newline == nullptr) return;
        end = start - 1;
    }
}

// Reads the last TAIL_BYTES of a file and finds its lines; false, with no
// line, when it cannot be read.
bool readTail(int fd, FileTail* tail) {
    tail->length = 0;
    tail->lineCount = 0;
    struct stat status;
    if (fstat(fd, &status) != 0) return false;
    off_t start = status.st_size > TAIL_BYTES ? status.st_size - TAIL_BYTES : 0;
    while (tail->length < TAIL_BYTES) {
        ssize_t count = pread(fd, tail->bytes + tail->length,
                              static_cast<size_t>(TAIL_BYTES - tail->length), start + tail->length);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) break;
        tail->length += static_cast<int32_t>(count);
    }
    findLines(tail, start == 0);
    return true;
}

// Converts the lines from *line on until one is an entry, into `out` (room
// for MAX_LINE - 1 bytes); its length, or 0 once no line is left. *line is
// then just past it.
int32_t convertNextEntry(const FileTail* tail, int32_t* line, char* out) {
    while (*line < tail->lineCount) {
        int32_t index = (*line)++;
        int32_t length = convertLine(&fileToProgram, tail->bytes + tail->starts[index],
                                     tail->lengths[index], out, MAX_LINE - 1);
        if (length > 0) return length;
    }
    return 0;
}

// Opens a regular file, or returns -1; anything else at the path is closed
// again unread.
int openRegularFile(const char* path, int flags) {
    int fd = open(path, flags | OPEN_FLAGS);
    if (fd < 0) return -1;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// ---- What loadHistory read ----

// The file, and the entries found in it so far, newest first, their GBK
// bytes one after another. There are at most HISTORY_ENTRIES of at most
// MAX_LINE - 1 bytes each, so the room never runs out.
struct LoadedHistory {
    FileTail file;
    int32_t linesConverted;
    char entries[ENTRY_BYTES];
    int32_t entryEnds[HISTORY_ENTRIES];
    int32_t entryCount;
};

LoadedHistory loaded;

int32_t entryStart(int32_t index) { return index == 0 ? 0 : loaded.entryEnds[index - 1]; }

void convertEntriesUpTo(int32_t age) {
    while (loaded.entryCount <= age) {
        int32_t start = entryStart(loaded.entryCount);
        int32_t length = convertNextEntry(&loaded.file, &loaded.linesConverted, loaded.entries + start);
        if (length == 0) return;
        loaded.entryEnds[loaded.entryCount] = start + length;
        loaded.entryCount++;
    }
}

// ---- Adding a line ----

// The file as it is under the lock, while a line is added.
FileTail adding;

// Makes each missing folder on the way to the file, private: 0700 through
// its descriptor, whatever the umask. A folder that cannot be made is left
// for the file's own open to fail on.
void makeFolders(const char* path) {
    char folder[PATH_MAX];
    size_t length = strlen(path);
    if (length >= sizeof folder) return;
    for (size_t i = 1; i < length; i++) {
        if (path[i] != '/') continue;
        memcpy(folder, path, i);
        folder[i] = '\0';
        if (mkdir(folder, PRIVATE_FOLDER) != 0) continue;
        int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        fchmod(fd, PRIVATE_FOLDER);
        close(fd);
    }
}

// Opens the file to add to, made with its folders when missing. A file made
// here is 0600 through its descriptor, whatever the umask; one that was
// there keeps its mode.
int openForAdding(const char* path) {
    constexpr int flags = O_RDWR | O_APPEND;
    constexpr int making = flags | O_CREAT | O_EXCL | OPEN_FLAGS;
    int fd = open(path, making, PRIVATE_FILE);
    if (fd < 0 && errno == ENOENT) {
        makeFolders(path);
        fd = open(path, making, PRIVATE_FILE);
    }
    if (fd >= 0) {
        fchmod(fd, PRIVATE_FILE);
        return fd;
    }
    return errno == EEXIST ? openRegularFile(path, flags) : -1;
}

bool lockWithin(int fd, int32_t* polls) {
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (*polls == LOCK_POLLS) return false;
        (*polls)++;
        timespec pause = {0, LOCK_POLL_NS};
        nanosleep(&pause, nullptr);
    }
}

bool isFileAt(int fd, const char* path) {
    struct stat opened, named;
    return fstat(fd, &opened) == 0 && stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// The file at the path, opened and locked; -1 when that cannot be had. A run
// that held the lock may have replaced the file meanwhile: the descriptor
// must still be the file at the path once the lock is had.
int openLocked(const char* path) {
    int32_t polls = 0;
    for (int32_t attempt = 0; attempt < REOPENS; attempt++) {
        int fd = openForAdding(path);
        if (fd < 0) return -1;
        if (!lockWithin(fd, &polls)) {
            close(fd);
            return -1;
        }
        if (isFileAt(fd, path)) return fd;
        close(fd);
    }
    return -1;
}

bool isNewestEntry(const FileTail* tail, const char* line, int32_t length) {
    char newest[MAX_LINE - 1];
    int32_t next = 0;
    int32_t newestLength = convertNextEntry(tail, &next, newest);
    return newestLength == length && memcmp(newest, line, static_cast<size_t>(length)) == 0;
}

// The line and its newline, with room for a newline before it.
struct Record {
    char bytes[1 + LONGEST_LINE + 1];
    int32_t length;  // of the line alone
};

const char* lineOf(const Record* record) { return record->bytes + 1; }

// One write, so that runs adding at once cannot mix their entries. A file
// whose last line lacks its newline gets it first, in the same write.
bool appendRecord(int fd, const FileTail* tail, Record* record) {
    bool endsOpen = tail->length > 0 && tail->bytes[tail->length - 1] != '\n';
    record->bytes[0] = '\n';
    record->bytes[1 + record->length] = '\n';
    const char* from = endsOpen ? record->bytes : record->bytes + 1;
    ssize_t size = record->length + 1 + (endsOpen ? 1 : 0);
    return write(fd, from, static_cast<size_t>(size)) == size;
}

bool needsTrimming(const FileTail* tail) {
    return tail->lineCount >= HISTORY_ENTRIES || !tail->onlyTheseLines;
}

// Gathers the newest HISTORY_ENTRIES - 1 lines, oldest first, then the new
// one, each with its newline, at the start of the tail's own bytes; returns
// their length. Each line only moves toward the start, past bytes already
// gathered, and together they take no more than TAIL_BYTES.
int32_t gatherTrimmed(FileTail* tail, const Record* record) {
    int32_t kept = tail->lineCount < HISTORY_ENTRIES ? tail->lineCount : HISTORY_ENTRIES - 1;
    int32_t gathered = 0;
    for (int32_t index = kept - 1; index >= 0; index--) {
        int32_t length = tail->lengths[index];
        memmove(tail->bytes + gathered, tail->bytes + tail->starts[index], static_cast<size_t>(length));
        gathered += length;
        tail->bytes[gathered++] = '\n';
    }
    memcpy(tail->bytes + gathered, lineOf(record), static_cast<size_t>(record->length));
    gathered += record->length;
    tail->bytes[gathered++] = '\n';
    return gathered;
}

// Writes the whole file anew beside it and renames it over the old one, so
// that a reader sees either file whole and nothing is ever cut in place. A
// symlinked history stays a link: the file it names is replaced. The
// temporary name is never followed: a run that ended before its rename may
// have left it, and under the lock no other run uses it, so whatever is
// there goes, and the file is then made there afresh or not at all.
void replaceFile(const char* path, const char* bytes, int32_t length) {
    char real[PATH_MAX];
    if (realpath(path, real) == nullptr) return;
    char temporary[PATH_MAX + sizeof TEMPORARY_SUFFIX];
    snprintf(temporary, sizeof temporary, "%s%s", real, TEMPORARY_SUFFIX);
    unlink(temporary);
    int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | OPEN_FLAGS, PRIVATE_FILE);
    if (fd < 0) return;
    bool written = fchmod(fd, PRIVATE_FILE) == 0 && write(fd, bytes, static_cast<size_t>(length)) == length;
    if (close(fd) != 0) written = false;
    if (!written || rename(temporary, real) != 0) unlink(temporary);
}

}  // namespace

bool findHistoryFile(char* path, size_t capacity) {
    const char* named = getenv("KESTRUNE_HISTORY");
    const char* state = getenv("XDG_STATE_HOME");
    const char* home = getenv("HOME");
    int written = -1;
    if (named != nullptr) {
        if (named[0] == '\0') return false;
        written = snprintf(path, capacity, "%s", named);
    } else if (state != nullptr && state[0] == '/') {
        written = snprintf(path, capacity, "%s/kestrune/history", state);
    } else if (home != nullptr && home[0] == '/') {
        written = snprintf(path, capacity, "%s/.local/state/kestrune/history", home);
    }
    return written >= 0 && static_cast<size_t>(written) < capacity;
}

void loadHistory(const char* path) {
    loaded.file.length = 0;
    loaded.file.lineCount = 0;
    loaded.linesConverted = 0;
    loaded.entryCount = 0;
    int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0) return;
    readTail(fd, &loaded.file);
    close(fd);
}

bool findHistoryEntry(int32_t age, HistoryEntry* entry) {
    if (age < 0 || age >= HISTORY_ENTRIES) return false;
    convertEntriesUpTo(age);
    if (age >= loaded.entryCount) return false;
    entry->bytes = loaded.entries + entryStart(age);
    entry->length = loaded.entryEnds[age] - entryStart(age);
    return true;
}

void addToHistory(const char* path, const char* line, int32_t length) {
    if (length < 1 || length > MAX_LINE - 1 || !isText(line, length)) return;
    Record record;
    record.length = convertLine(&programToFile, line, length, record.bytes + 1, LONGEST_LINE);
    if (record.length < 0) return;
    int fd = openLocked(path);
    if (fd < 0) return;
    if (readTail(fd, &adding) && !isNewestEntry(&adding, line, length) &&
        appendRecord(fd, &adding, &record) && needsTrimming(&adding)) {
        replaceFile(path, adding.bytes, gatherTrimmed(&adding, &record));
    }
    close(fd);  // and with it the lock
}
