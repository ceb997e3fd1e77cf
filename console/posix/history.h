// Internal to the POSIX console layer.
// The lines of earlier runs, kept in a file: UTF-8 text, one entry a line,
// oldest first. The program thinks in GBK, so entries are handed out as GBK
// and taken in as GBK; the file's character set stays inside this module.
//
// Nothing here touches a terminal, and nothing here fails aloud: a history
// that cannot be found, read or written leaves no entry, or adds none, and
// changes nothing else in the run (no output, no status, no signal, no
// descriptor left open).
//
// The file is private: a folder made on the way to it is 0700 and the file
// 0600, set through their descriptors whatever the umask. Several runs may
// add at once without losing or mixing an entry: each entry is appended with
// one write, under an flock that every run adding to the file takes, and a
// file grown past its bound is replaced whole by a new one renamed over it,
// never cut in place.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The most entries kept. Adding one to a full history drops the oldest.
constexpr int32_t HISTORY_ENTRIES = 1000;

// Writes the history file's path into `path`: $KESTRUNE_HISTORY as it is,
// else $XDG_STATE_HOME/kestrune/history where XDG_STATE_HOME is absolute,
// else $HOME/.local/state/kestrune/history where HOME is absolute. False
// when history is off (KESTRUNE_HISTORY set to the empty string), when no
// absolute folder is named, or when the path does not fit.
bool findHistoryFile(char* path, size_t capacity);

// Reads the file's newest part: at most HISTORY_ENTRIES lines of the longest
// an entry can be, from its end. A line is an entry when it is UTF-8 text
// (no control character) whose GBK form is whole and fits a line, 1 to 511
// bytes; any other line is passed over. What is not a regular file (a
// folder, a FIFO, a device) is not read, and nothing here waits for it.
// Entries are converted into GBK only as they are asked for, so that loading
// costs a read and no conversion.
void loadHistory(const char* path);

// An entry in GBK: `length` bytes, not ended by a zero byte.
struct HistoryEntry {
    const char* bytes;
    int32_t length;
};

// The entry `age` steps back from the newest (0) of those loadHistory read;
// false when there are not that many. Its bytes stay until the next load.
bool findHistoryEntry(int32_t age, HistoryEntry* entry);

// Adds the GBK `line` to the file as its newest entry, making the file and
// its folders when missing. An empty line, one equal to the newest entry the
// file holds now, and one that cannot be an entry (a control character, not
// whole GBK, over 511 bytes) are not added. A file that then holds more than
// HISTORY_ENTRIES lines, or a line that cannot be one (empty, a control
// character, longer than any entry), or more than loading reads, is replaced
// by one of its newest HISTORY_ENTRIES lines that can. What loadHistory read
// is left as it was.
void addToHistory(const char* path, const char* line, int32_t length);
