// The history file in process: where it is, what a hostile file offers, what
// adding writes, its privacy, its bound of entries, ten runs adding at once,
// and a run adding while another replaces the file.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/posix/history.h"
#include "support/gbk.h"
#include "support/repeated.h"
#include "support/scratch.h"

namespace {

using namespace std::string_literals;

// A call into the module that waited on something it opened would hang the
// test; SIGALRM ends the whole test program instead, which fails it.
constexpr unsigned HANG_BOUND_SECONDS = 30;

// The alarm runs for the life of the scope and the destructor cancels it. A process has a single
// alarm, so a Bounded nested inside another would cancel the outer one as it ended; keep the
// scopes side by side.
struct Bounded {
    Bounded() { alarm(HANG_BOUND_SECONDS); }
    ~Bounded() { alarm(0); }
};

// Asks for ages from 0, the newest, upwards until findHistoryEntry says there is none. It reads
// whatever the last loadHistory left, so a load must come first.
std::vector<std::string> loadedEntries() {
    std::vector<std::string> entries;
    HistoryEntry entry;
    // The same entry is filled again for the next age, so its bytes are copied out here, by length
    // and not up to a NUL.
    for (int32_t age = 0; findHistoryEntry(age, &entry); age++) entries.emplace_back(entry.bytes, entry.length);
    return entries;
}

// The result is newest first and in GBK bytes, while the file itself is UTF-8. Loading and reading
// both run under the alarm.
std::vector<std::string> entriesOf(const std::string& path) {
    Bounded bounded;
    loadHistory(path.c_str());
    return loadedEntries();
}

// The line goes over as a pointer and a length, so control characters and halves of GBK characters
// reach the module as they are.
void add(const std::string& path, const std::string& gbkLine) {
    Bounded bounded;
    addToHistory(path.c_str(), gbkLine.data(), static_cast<int32_t>(gbkLine.size()));
}

// Lines as a history file holds them, oldest first, each with its newline.
std::string fileOf(const std::vector<std::string>& lines) {
    std::string file;
    for (const std::string& line : lines) file += line + "\n";
    return file;
}

// "1+first" to "1+(first + count - 1)", oldest first.
std::vector<std::string> numbered(int first, int count) {
    std::vector<std::string> lines;
    // With first 5 and count 2 this gives "1+5" and "1+6"; a count of 0 gives no line, which the
    // tests that start from an empty file use.
    for (int i = first; i < first + count; i++) lines.push_back("1+" + std::to_string(i));
    return lines;
}

// Turns the order of the file into the order loadedEntries gives. The parameter is a copy, so the
// caller's lines keep their order.
std::vector<std::string> newestFirst(std::vector<std::string> lines) {
    std::reverse(lines.begin(), lines.end());
    return lines;
}

// getline drops the newlines, and a last line without one still counts, so a missing final newline
// does not show here. Tests that care about it compare the whole file.
std::vector<std::string> linesOf(const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream stream(file);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// lstat looks at the link itself, so a dangling link counts as existing. That is what lets a
// leftover link at the temporary name be noticed.
bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type, so
// the result compares directly with values like 0600.
mode_t modeOf(const std::string& path) {
    struct stat status;
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// stat follows links. A file appended to in place keeps its inode, while one renamed over the path
// brings its own, which is how the tests tell the two apart.
ino_t inodeOf(const std::string& path) {
    struct stat status;
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

// The environment variables the history's path comes from, put back as they
// were when the test is done.
class HistoryVariables {
public:
    // Unset is saved as nullopt, apart from an empty value, because an empty KESTRUNE_HISTORY
    // turns the history off and an unset one does not. The value is copied, since a later setenv
    // may overwrite what getenv points to.
    HistoryVariables() {
        for (const char* name : NAMES) {
            const char* value = getenv(name);
            saved.push_back(value == nullptr ? std::nullopt : std::optional<std::string>(value));
        }
    }
    ~HistoryVariables() {
        for (size_t i = 0; i < std::size(NAMES); i++) set(NAMES[i], saved[i] ? saved[i]->c_str() : nullptr);
    }
    // A nullptr unsets the variable; an empty string sets it to empty. The last argument of setenv
    // makes it replace a value already there.
    static void set(const char* name, const char* value) {
        if (value == nullptr) {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
    }

private:
    static constexpr const char* NAMES[] = {"KESTRUNE_HISTORY", "XDG_STATE_HOME", "HOME"};
    // Runs parallel to NAMES: saved[i] is the value NAMES[i] had, as the destructor relies on.
    std::vector<std::optional<std::string>> saved;
};

// Root opens whatever it likes; run as nobody, it meets a file's mode as its
// user would. Back to root at the end of the scope.
class AsNobodyWhenRoot {
public:
    // Only the effective user changes; the real one stays root, so the destructor can change back.
    // The group does not change either, so a mode meant to shut this user out must also deny the
    // group, as 0, 0444 and 0555 do for writing. For a user other than root the class does
    // nothing.
    AsNobodyWhenRoot() : wasRoot(geteuid() == 0) {
        if (wasRoot) {
            EXPECT_EQ(seteuid(65534), 0);
        }
    }
    ~AsNobodyWhenRoot() {
        if (wasRoot) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }

private:
    bool wasRoot;
};

TEST(HistoryFile, IsFoundFromTheEnvironment) {
    struct PathCase {
        const char* name;
        const char* named;  // KESTRUNE_HISTORY; nullptr for unset
        const char* state;  // XDG_STATE_HOME
        const char* home;
        const char* path;  // nullptr: history is off
    };
    // The order of precedence: KESTRUNE_HISTORY is taken as it stands, even relative, and when
    // empty switches the history off; then an absolute XDG_STATE_HOME; then an absolute HOME. A
    // state folder that is empty or relative counts as unset, and a HOME of "/" is not trimmed,
    // hence the double slash.
    const PathCase cases[] = {
        {"in the state folder", nullptr, "/s", "/h", "/s/kestrune/history"},
        {"in the home's state folder", nullptr, nullptr, "/h", "/h/.local/state/kestrune/history"},
        {"a state folder that is not absolute", nullptr, "s", "/h", "/h/.local/state/kestrune/history"},
        {"an empty state folder", nullptr, "", "/h", "/h/.local/state/kestrune/history"},
        {"a file named", "/f/history", "/s", "/h", "/f/history"},
        {"a file named relative to the working folder", "history", nullptr, "/h", "history"},
        {"turned off", "", "/s", "/h", nullptr},
        {"no home", nullptr, nullptr, nullptr, nullptr},
        {"a home that is not absolute", nullptr, nullptr, "h", nullptr},
        {"a home that is the root", nullptr, nullptr, "/", "//.local/state/kestrune/history"},
    };
    HistoryVariables variables;
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryVariables::set("KESTRUNE_HISTORY", c.named);
        HistoryVariables::set("XDG_STATE_HOME", c.state);
        HistoryVariables::set("HOME", c.home);
        // Filled beforehand, so that a call which reports success without writing a path fails the
        // comparison.
        char path[PATH_MAX] = "unchanged";
        bool found = findHistoryFile(path, sizeof path);
        EXPECT_EQ(found, c.path != nullptr);
        if (found && c.path != nullptr) {
            EXPECT_STREQ(path, c.path);
        }
    }
}

TEST(HistoryFile, IsOffWhenItsPathDoesNotFit) {
    HistoryVariables variables;
    // Unset because it would take precedence over the state folder whose path length is measured
    // here.
    HistoryVariables::set("KESTRUNE_HISTORY", nullptr);
    HistoryVariables::set("XDG_STATE_HOME", "/state");
    // sizeof counts the closing NUL: 23 characters make 24 bytes. A buffer of 24 is just enough,
    // and one of 23 must be refused, not given a shortened path.
    char path[sizeof "/state/kestrune/history"];
    EXPECT_TRUE(findHistoryFile(path, sizeof path));
    EXPECT_FALSE(findHistoryFile(path, sizeof path - 1));
}

// GoogleTest builds a new fixture for each test. The folder must stay declared before the path,
// whose initializer reads it. No file is at the path until a test writes one.
class History : public testing::Test {
protected:
    ScratchFolder folder;
    std::string path = folder.path + "/history";
};

// The file is written byte for byte. The entries are turned into GBK by the first test that uses
// them; the second compares them directly, which works because its entries are ASCII, the same in
// both encodings.
struct ContentCase {
    std::string name;
    std::string file;
    std::vector<std::string> entries;  // newest first, in UTF-8
};

TEST_F(History, OffersTheLinesOfAHostileFileThatAreEntries) {
    // 511 GBK bytes but 1533 bytes of UTF-8, so a limit counted in the file's own encoding would
    // wrongly drop this line.
    const std::string euros511 = repeated("\u20ac", 511);  // one GBK byte each, three of UTF-8
    // A line is dropped whole when any part of it is bad, as with the cut character followed by
    // "1". The limit is 511 GBK bytes: 255 characters of two bytes and an "x" just fit, 256 such
    // characters make 512 and do not. Of 1005 numbered lines the newest 1000 start at "1+5". The
    // literals with NUL bytes need the s suffix, without which the string would end at the first
    // NUL.
    const ContentCase cases[] = {
        {"empty", "", {}},
        {"newest first", "1+1\n2+2\n", {"2+2", "1+1"}},
        {"no final newline", "1+1\n2+2", {"2+2", "1+1"}},
        {"blank lines", "\n\n1+1\n\n\n2+2\n\n", {"2+2", "1+1"}},
        {"Chinese", u8"一+1\n（2）\n", {u8"（2）", u8"一+1"}},
        {"a question mark is a character like any other", "1?2\n?\n", {"?", "1?2"}},
        {"invalid UTF-8",
         "a\n\xc0\xaf\nb\n\x80\nc\n\xe4\xb8\nd\n\xed\xa0\x80\ne\n\xf4\x90\x80\x80\nf\n\xe4\xb8" "1\n"
         "g\n\xff\xfe\nh\n\xe4\xb8",
         {"h", "g", "f", "e", "d", "c", "b", "a"}},
        {"characters GBK lacks", u8"1\n😀\n2\n\u0e01\n3\nx\u00a0\n", {"3", "2", "1"}},
        {"control characters",
         "1\n\0\n2\nx\ty\n3\n1+2\r\n4\n\x1b[A\n5\n\x7f\n6\n\xc2\x85\n7\n"s,
         {"7", "6", "5", "4", "3", "2", "1"}},
        {"binary garbage",
         "1+1\n\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\n\xff\xd8\xff\xe0\0\x10JFIF\n2+2\n"s,
         {"2+2", "1+1"}},
        {"the most a line keeps", repeated("x", 511) + "\n" + repeated("y", 512) + "\n",
         {repeated("x", 511)}},
        {"the most a line keeps, in characters of two bytes",
         repeated(u8"一", 255) + "x\n" + repeated(u8"二", 256) + "\n", {repeated(u8"一", 255) + "x"}},
        {"the longest line that keeps within the bound", euros511 + "\n" + euros511 + "\u20ac\n",
         {euros511}},
        {"more than a thousand entries", fileOf(numbered(0, 1005)), newestFirst(numbered(5, 1000))},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.file);
        std::vector<std::string> expected;
        for (const std::string& entry : c.entries) expected.push_back(gbk(entry));
        EXPECT_EQ(entriesOf(path), expected);
    }
}

TEST_F(History, ReadsOnlyTheTailOfAHugeFile) {
    const std::string tenMegabytes = repeated("x", 10 << 20);
    // "1+1" is a good entry in each file but lies some 10 MB before the end, out of reach of a
    // read of the tail. Where the tail holds only part of one line, or only blank lines, nothing
    // is offered, and the piece of a cut line is not taken for an entry.
    const ContentCase cases[] = {
        {"a line of 10 MB", "1+1\n" + tenMegabytes + "\n2+2\n", {"2+2"}},
        {"a last line of 10 MB without a newline", "1+1\n" + tenMegabytes, {}},
        {"10 MB of newlines", "1+1\n" + std::string(10 << 20, '\n'), {}},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.file);
        EXPECT_EQ(entriesOf(path), c.entries);
    }

    // A file of 1 GB, nearly all of it a hole of zero bytes: the entry at its
    // start is never reached, and the read takes a bounded part of it.
    writeFile(path, "1+1\n");
    // Nine bytes short of 1 GB, because the append below writes exactly nine: a newline and two
    // lines of four bytes.
    ASSERT_EQ(truncate(path.c_str(), (1 << 30) - 9), 0);
    {
        std::ofstream end(path, std::ios::binary | std::ios::app);
        // The newline in front ends the line of zero bytes; without it "2+2" would be the tail of
        // that line and no entry.
        end << "\n2+2\n3+3\n";
    }
    // rchar counts the bytes this process got from read calls, including those served from the
    // cache. If /proc/self/io cannot be opened both values are -1, the difference is 0, and the
    // check for more than 0 fails instead of passing unnoticed.
    auto bytesRead = [] {
        std::ifstream io("/proc/self/io");
        std::string name;
        long long value = -1;
        while (io >> name >> value && name != "rchar:") {
        }
        return value;
    };
    long long before = bytesRead();
    EXPECT_EQ(entriesOf(path), (std::vector<std::string>{"3+3", "2+2"}));
    long long read = bytesRead() - before;
    EXPECT_GT(read, 0) << "/proc/self/io counts no read";
    // 2 MB, a 512th of the file. The room above what the module needs also takes in the reading of
    // /proc/self/io itself.
    EXPECT_LT(read, 2 << 20);
}

// A file holding "1+1", closed as `mode` says, in a folder any user may enter.
std::string fileWithMode(const std::string& in, const std::string& name, mode_t mode) {
    // Without this the other user could be stopped at the folder, and the file's own mode would go
    // untested.
    chmod(in.c_str(), 0755);
    writeFile(in + "/" + name, "1+1\n");
    // Set after the writing, so a mode without write permission does not hinder it, and by chmod,
    // which ignores the umask.
    chmod((in + "/" + name).c_str(), mode);
    return in + "/" + name;
}

// make runs with the test's own rights, before any change to nobody, so it can create what the
// call under test is then kept out of.
struct SetupCase {
    std::string name;
    std::function<std::string(const std::string& folder)> make;  // returns the path to use
    bool asNobody = false;  // a mode that only closes it to a user who is not root
};

TEST_F(History, PassesOverWhatIsNoFileWithoutWaitingForIt) {
    int writer = -1;  // a FIFO's writer that never writes
    const SetupCase cases[] = {
        {"missing", [](const std::string& in) { return in + "/missing"; }},
        {"a folder", [](const std::string& in) { mkdir((in + "/folder").c_str(), 0700); return in + "/folder"; }},
        {"a FIFO", [](const std::string& in) { mkfifo((in + "/fifo").c_str(), 0600); return in + "/fifo"; }},
        {"a FIFO whose writer never writes",
         [&writer](const std::string& in) {
             mkfifo((in + "/open-fifo").c_str(), 0600);
             // Opening a FIFO for both directions does not wait for another end on Linux. While
             // this descriptor is open the FIFO has a writer, so a blocking read would wait for
             // ever instead of meeting the end of the file.
             writer = open((in + "/open-fifo").c_str(), O_RDWR | O_CLOEXEC);
             return in + "/open-fifo";
         }},
        {"a device that never ends", [](const std::string& in) {
             // A read of this one succeeds each time and never comes to an end, so a loader that
             // read until the end would not return.
             if (symlink("/dev/zero", (in + "/zero").c_str()) != 0) ADD_FAILURE() << "cannot link /dev/zero";
             return in + "/zero";
         }},
        {"under a file", [](const std::string& in) {
             writeFile(in + "/file", "1+1\n");
             return in + "/file/history";
         }},
        {"unreadable", [](const std::string& in) { return fileWithMode(in, "unreadable", 0); }, true},
    };
    writeFile(path, "2+2\n");
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string odd = c.make(folder.path);
        // Loads a good file first, so there is an entry to forget. Without it, an empty result
        // would not show that a failed load clears the earlier one.
        ASSERT_EQ(entriesOf(path), (std::vector<std::string>{"2+2"}));
        // Holds the change of user to the end of this round, so only the load of the odd path runs
        // as nobody and the next make has its rights back.
        std::optional<AsNobodyWhenRoot> nobody;
        if (c.asNobody) nobody.emplace();
        EXPECT_EQ(entriesOf(odd), std::vector<std::string>{}) << "what the last load read is still offered";
    }
    if (writer >= 0) close(writer);
}

TEST_F(History, OffersNoEntryPastTheOldest) {
    writeFile(path, fileOf({"1+1", "2+2"}));
    loadHistory(path.c_str());
    HistoryEntry entry;
    EXPECT_TRUE(findHistoryEntry(1, &entry));
    // Two entries have the ages 0 and 1, so 2 is the first miss. The ages below 0 and at the bound
    // of entries must miss as well, and not wrap round to an entry.
    EXPECT_FALSE(findHistoryEntry(2, &entry));
    EXPECT_FALSE(findHistoryEntry(-1, &entry));
    EXPECT_FALSE(findHistoryEntry(HISTORY_ENTRIES, &entry));
    EXPECT_TRUE(findHistoryEntry(0, &entry)) << "an entry is found again after a miss";
    EXPECT_EQ(std::string(entry.bytes, entry.length), "2+2");
}

// For both file fields nullopt differs from an empty string: no file before the call, or none
// created by it, as against a file of no bytes.
struct AddCase {
    std::string name;
    std::optional<std::string> before;  // the file; nullopt: none
    std::string line;                   // GBK
    std::optional<std::string> after;
};

TEST_F(History, AddsALineThatIsAnEntryAndNothingElse) {
    // Only the newest entry is compared for a repeat, so an older equal one is added again. Lines
    // that are no entries disappear from the file when a line is added. A refused line leaves the
    // file as it was and does not create a missing one.
    const AddCase cases[] = {
        {"to a missing file", std::nullopt, "1+1", "1+1\n"},
        {"after the newest", "1+1\n", "2+2", "1+1\n2+2\n"},
        {"equal to the newest", "1+1\n2+2\n", "2+2", "1+1\n2+2\n"},
        {"equal to an older one", "1+1\n2+2\n", "1+1", "1+1\n2+2\n1+1\n"},
        {"Chinese, written as UTF-8", "1+1\n", gbk(u8"一+（2）"), u8"1+1\n一+（2）\n"},
        {"after a last line without its newline", "1+1", "2+2", "1+1\n2+2\n"},
        {"to a file holding lines that are no entries", "1+1\n\x01\n\n" + repeated("x", 2000) + "\n2+2\n",
         "3+3", "1+1\n2+2\n3+3\n"},
        {"the most a line keeps", "", repeated("x", 511), repeated("x", 511) + "\n"},
        {"empty, to a missing file", std::nullopt, "", std::nullopt},
        {"empty", "1+1\n", "", "1+1\n"},
        {"longer than a line keeps", "1+1\n", repeated("x", 512), "1+1\n"},
        {"with a newline", "1+1\n", "2\n2", "1+1\n"},
        {"with a control character", "1+1\n", "2\t2", "1+1\n"},
        {"with an escape sequence", "1+1\n", "\x1b[A", "1+1\n"},
        {"with a byte that is no GBK character", "1+1\n", "2\xff", "1+1\n"},
        {"ending in half a GBK character", "1+1\n", "2\x81", "1+1\n"},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the previous case, which would otherwise stand in for the missing
        // one.
        unlink(path.c_str());
        if (c.before) writeFile(path, *c.before);
        add(path, c.line);
        EXPECT_EQ(exists(path), c.after.has_value());
        if (c.after && exists(path)) {
            EXPECT_EQ(readFile(path), *c.after);
        }
    }
}

TEST_F(History, KeepsTheNewestThousandByReplacingTheFileWhole) {
    struct TrimCase {
        int before;     // lines in the file
        bool replaced;  // a new file, renamed over the old one
    };
    // Up to 999 lines there is room for one more, so the line is appended and the inode stays.
    // From 1000 lines on, the addition passes the bound and a new file takes the path.
    for (const TrimCase& c : {TrimCase{998, false}, TrimCase{999, false}, TrimCase{1000, true},
                              TrimCase{1500, true}}) {
        SCOPED_TRACE(std::to_string(c.before) + " lines before");
        writeFile(path, fileOf(numbered(0, c.before)));
        // The file as it was: a reader that has it open keeps reading it whole.
        int old = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The descriptor opened above keeps the old inode in use, so a replacement cannot be given
        // the same number and pass for the old file.
        ino_t inode = inodeOf(path);
        add(path, "new");
        // With a bound of 1000 and 1500 lines before, the first line kept is 1500 + 1 - 1000 = 501
        // and the count is 999: 501 to 1499, then "new". With 998 lines before, all of them stay.
        std::vector<std::string> kept = numbered(std::max(0, c.before + 1 - HISTORY_ENTRIES),
                                                 std::min(c.before, HISTORY_ENTRIES - 1));
        kept.push_back("new");
        EXPECT_EQ(readFile(path), fileOf(kept));
        EXPECT_EQ(inodeOf(path) != inode, c.replaced);
        // Opening it through /proc/self/fd reaches the old file from its start, even after another
        // was renamed over its path. It ends in "new" in the replaced cases too: the line is
        // appended first and the trimmed copy made after that.
        EXPECT_EQ(readFile("/proc/self/fd/" + std::to_string(old)),
                  fileOf(numbered(0, c.before)) + "new\n") << "the old file was cut in place";
        EXPECT_FALSE(exists(path + ".new"));
        close(old);
    }
}

TEST_F(History, ReplacesTheFileALinkNamesAndKeepsTheLink) {
    std::string real = folder.path + "/real";
    writeFile(real, fileOf(numbered(0, HISTORY_ENTRIES)));
    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    add(path, "new");
    struct stat status;
    // lstat and not stat, which would follow the link and report on the file behind it.
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    std::vector<std::string> kept = numbered(1, HISTORY_ENTRIES - 1);
    kept.push_back("new");
    // A rename over the link's own name would leave this file untrimmed and turn the link into a
    // plain file.
    EXPECT_EQ(readFile(real), fileOf(kept));
}

TEST_F(History, KeepsItsFoldersAndFilePrivateWhateverTheUmask) {
    chmod(folder.path.c_str(), 0755);
    // 0 takes nothing away, so the modes asked for must be private by themselves. 0277 takes the
    // owner's write permission too: 0700 would become 0500 and 0600 would become 0400, so the
    // modes have to be set whatever the umask left.
    for (mode_t mask : {022, 0, 077, 0277}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        std::string state = folder.path + "/state" + std::to_string(mask);
        std::string file = state + "/kestrune/history";
        mode_t previous = umask(mask);
        add(file, "1+1");
        // The umask belongs to the whole process, so it is put back at once and the test's own
        // writing below runs under the usual one.
        umask(previous);
        EXPECT_EQ(modeOf(state), 0700u);
        EXPECT_EQ(modeOf(state + "/kestrune"), 0700u);
        EXPECT_EQ(modeOf(file), 0600u);
        EXPECT_EQ(readFile(file), "1+1\n");

        // Its replacement too, though the file it replaces was made open to all.
        writeFile(file, fileOf(numbered(0, HISTORY_ENTRIES)));
        chmod(file.c_str(), 0644);
        umask(mask);
        add(file, "new");
        umask(previous);
        EXPECT_EQ(modeOf(file), 0600u);
    }
    EXPECT_EQ(modeOf(folder.path), 0755u) << "a folder that was there keeps its mode";
}

TEST_F(History, NeverFollowsALinkAtTheTemporaryName) {
    std::string target = folder.path + "/target";
    struct LinkCase {
        std::string name;
        std::optional<std::string> target;  // nullopt: a dangling link
    };
    const LinkCase cases[] = {{"to a file", "precious\n"}, {"dangling", std::nullopt}};
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(target.c_str());
        if (c.target) writeFile(target, *c.target);
        writeFile(path, fileOf(numbered(0, HISTORY_ENTRIES)));
        // The link waits where the trimmed copy is to be made. The file is full, so the add cannot
        // avoid that name.
        ASSERT_EQ(symlink(target.c_str(), (path + ".new").c_str()), 0);
        add(path, "new");
        // Opening the dangling link for creation would have made its target, so the target must
        // still be missing.
        EXPECT_EQ(exists(target), c.target.has_value());
        if (c.target) {
            EXPECT_EQ(readFile(target), *c.target);
        }
        std::vector<std::string> kept = numbered(1, HISTORY_ENTRIES - 1);
        kept.push_back("new");
        EXPECT_EQ(readFile(path), fileOf(kept));
        // The next case also depends on this: its symlink call fails if the name is still taken.
        EXPECT_FALSE(exists(path + ".new"));
    }
}

// What the module writes on stdout and stderr while `call` runs.
std::string standardOutputsDuring(const std::function<void()>& call) {
    int ends[2];
    // Nobody reads the pipe while the call runs, so with O_NONBLOCK a flood of output fails to
    // write instead of hanging the test, and the reading afterwards cannot wait either.
    EXPECT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    // Copies of the two descriptors, from which they are restored after the call. The pipe's
    // writing end is closed only then, and the output is read from what the pipe has kept.
    int savedOut = dup(STDOUT_FILENO);
    int savedError = dup(STDERR_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    call();
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedError, STDERR_FILENO);
    close(savedOut);
    close(savedError);
    close(ends[1]);
    std::string written;
    char chunk[256];
    for (ssize_t count; (count = read(ends[0], chunk, sizeof chunk)) > 0;) written.append(chunk, count);
    close(ends[0]);
    return written;
}

TEST_F(History, FailsToAddSilentlyAndLeavesWhatIsThereAlone) {
    int reader = -1;  // a FIFO's reader, which must get nothing
    const SetupCase cases[] = {
        {"a folder", [](const std::string& in) { mkdir((in + "/folder").c_str(), 0700); return in + "/folder"; }},
        {"a FIFO nobody reads", [](const std::string& in) {
             mkfifo((in + "/fifo").c_str(), 0600);
             return in + "/fifo";
         }},
        {"a FIFO with a reader",
         [&reader](const std::string& in) {
             mkfifo((in + "/read-fifo").c_str(), 0600);
             // Without O_NONBLOCK this open would wait for a writer, which only the add below
             // could be.
             reader = open((in + "/read-fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             return in + "/read-fifo";
         }},
        {"under a file", [](const std::string& in) {
             writeFile(in + "/file", "1+1\n");
             return in + "/file/state/history";
         }},
        {"in a folder closed to the user", [](const std::string& in) {
             chmod(in.c_str(), 0755);
             mkdir((in + "/closed").c_str(), 0555);
             return in + "/closed/state/history";
         },
         true},
        {"a file closed to the user", [](const std::string& in) { return fileWithMode(in, "read-only", 0444); },
         true},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string odd = c.make(folder.path);
        std::string said = standardOutputsDuring([&] {
            // Nobody for the add alone: the scope ends before the outputs are put back, and the
            // checks after the loop run with the test's own rights.
            std::optional<AsNobodyWhenRoot> nobody;
            if (c.asNobody) nobody.emplace();
            add(odd, "2+2");
        });
        EXPECT_EQ(said, "");
    }
    EXPECT_EQ(readFile(folder.path + "/file"), "1+1\n");
    EXPECT_EQ(readFile(folder.path + "/read-only"), "1+1\n");
    EXPECT_FALSE(exists(folder.path + "/closed/state"));
    char byte;
    // 0 means that no writer is left, -1 that there is nothing to read; only 1 would mean that
    // something was written.
    EXPECT_LE(read(reader, &byte, 1), 0) << "the FIFO's reader got a byte";
    close(reader);
}

// Written to and replaced as a file, a device at the path would become one.
TEST_F(History, FailsToAddSilentlyToADeviceAndLeavesItAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "making a device needs root";
    std::string zero = folder.path + "/zero";
    ASSERT_EQ(mknod(zero.c_str(), S_IFCHR | 0600, makedev(1, 5)), 0);
    EXPECT_EQ(standardOutputsDuring([&] { add(zero, "2+2"); }), "");
    struct stat device;
    // A file renamed over the path would still exist but be a regular one, so the type is checked
    // and not just the presence.
    EXPECT_TRUE(stat(zero.c_str(), &device) == 0 && S_ISCHR(device.st_mode));
    EXPECT_FALSE(exists(zero + ".new"));
}

TEST_F(History, TenRunsAddingAtOnceLoseNoEntryAndMixNone) {
    constexpr int RUNS = 10;
    // The second start is 995 lines: five runs fill the file to 1000 and the rest have to trim, so
    // appending and replacing meet in one round.
    for (int before : {0, HISTORY_ENTRIES - RUNS / 2}) {
        SCOPED_TRACE(std::to_string(before) + " lines before");
        writeFile(path, fileOf(numbered(0, before)));
        // Long lines, so that a write split in two would show.
        std::vector<std::string> lines;
        // 2 + 500 = 502 bytes, within the 511 a line keeps. The digit in front makes each run's
        // line different.
        for (int run = 0; run < RUNS; run++) lines.push_back(std::to_string(run) + ":" + repeated("1+", 250));
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> children;
        for (const std::string& line : lines) {
            pid_t child = fork();
            if (child == 0) {
                // The read below ends only when every copy of the writing end is closed, the
                // child's own included; without this it would wait on itself for ever.
                close(gate[1]);
                char byte;
                while (read(gate[0], &byte, 1) > 0) {
                }
                addToHistory(path.c_str(), line.data(), static_cast<int32_t>(line.size()));
                // _exit leaves out the exit handlers and the flushing of stdio buffers that the
                // child inherited from the test program.
                _exit(0);
            }
            ASSERT_GT(child, 0);
            children.push_back(child);
        }
        close(gate[0]);
        close(gate[1]);  // all ten start adding at once
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        std::vector<std::string> file = linesOf(readFile(path));
        // For 995 lines before, 990 stay beside the ten new ones, and they begin at 995 - 990 = 5.
        // From an empty file nothing older is kept.
        int kept = std::min(before, HISTORY_ENTRIES - RUNS);
        ASSERT_EQ(file.size(), static_cast<size_t>(kept + RUNS));
        EXPECT_EQ(std::vector<std::string>(file.begin(), file.begin() + kept), numbered(before - kept, kept));
        // Shown by their starts and lengths: a line mixed from two differs in one of them.
        auto shortened = [](const std::string& line) {
            return line.substr(0, 8) + "... (" + std::to_string(line.size()) + " bytes)";
        };
        std::vector<std::string> added, expected;
        for (auto line = file.begin() + kept; line != file.end(); ++line) added.push_back(shortened(*line));
        for (const std::string& line : lines) expected.push_back(shortened(line));
        // The runs finish in any order, so the added lines are sorted. The expected ones are in
        // order already, as long as the run numbers have one digit; with more runs they would need
        // sorting too.
        std::sort(added.begin(), added.end());
        EXPECT_EQ(added, expected);
        // Compares the full lines, which the shortened forms do not. The size checked above
        // ensures that both ranges are equally long.
        EXPECT_TRUE(std::is_permutation(file.begin() + kept, file.end(), lines.begin(), lines.end()));
    }
}

// Whether the process has the file at the path open.
bool holdsOpen(pid_t process, const std::string& path) {
    struct stat file;
    if (stat(path.c_str(), &file) != 0) return false;
    std::string fds = "/proc/" + std::to_string(process) + "/fd/";
    for (int fd = 0; fd < 64; fd++) {
        struct stat opened;
        if (stat((fds + std::to_string(fd)).c_str(), &opened) == 0 && opened.st_dev == file.st_dev &&
            opened.st_ino == file.st_ino) {
            return true;
        }
    }
    return false;
}

// Another run holds the lock and replaces the file, as trimming does, while a
// run that opened the old file waits: that run's line must go into the file
// now at the path, not into the old one, which is gone with it. A run that
// took no lock, or did not look again once it had it, would add to the old.
TEST_F(History, AddsToTheFileThatReplacedTheOneItWaitedFor) {
    Bounded bounded;
    writeFile(path, "1+1\n");
    // This descriptor carries the lock. flock ties it to the open file, which a forked child
    // shares until it closes its copy.
    int holder = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        // The lock belongs to the holder's open file, which the child must not share.
        close(holder);
        close(ready[0]);
        close(ready[1]);
        addToHistory(path.c_str(), "3+3", 3);
        _exit(0);
    }
    ASSERT_GT(child, 0);
    // The parent's own copy has to go first, or the read below would never see the end of the
    // pipe.
    close(ready[1]);
    char byte;
    // No byte is ever sent: the end of the pipe is the signal. The child closes the holder's file
    // before its writing end, so from here on holdsOpen can only find a descriptor the child
    // opened itself, not the one it inherited.
    ASSERT_EQ(read(ready[0], &byte, 1), 0) << "the run must have let go of the holder's file";
    close(ready[0]);
    while (!holdsOpen(child, path)) {
        int status = 0;
        // WNOHANG gives 0 while the child is still running, so a run that did not wait for the
        // lock is reported here and not polled for until the alarm.
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the run ended before it opened the file";
        usleep(1000);
    }
    // Written in full under another name and then renamed, so the path never names a half-written
    // file. The child, which has the old file open by now, is left with one that no path leads to.
    writeFile(path + ".other", "1+1\n2+2\n");
    ASSERT_EQ(rename((path + ".other").c_str(), path.c_str()), 0);
    // Closes the last descriptor of the locked open file, which releases the lock and lets the
    // child go on. This must come after the rename, or the child could add to the old file while
    // it is still the current one.
    close(holder);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A line added to the old file would be missing here, and a child that wrote back what it had
    // read before the wait would have lost "2+2".
    EXPECT_EQ(readFile(path), "1+1\n2+2\n3+3\n");
}

}  // namespace
