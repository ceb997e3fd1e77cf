// The console layer's pure parts: telling whole keys apart, and converting
// between GBK and the terminal's character set.
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "common/token.h"
#include "console/console.h"
#include "console/input_buffer.h"
#include "console/line_store.h"
#include "console/posix/charset.h"
#include "console/posix/keys.h"
#include "support/gbk.h"
#include "support/repeated.h"

namespace {

struct KeyCase {
    std::string bytes;
    Charset charset;
    bool moreMayCome;
    int32_t length;  // of the first key; 0 means "wait for more"
};

int32_t measure(const KeyCase& c) {
    return measureKey(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                      static_cast<int32_t>(c.bytes.size()), c.charset, c.moreMayCome);
}

TEST(Keys, ReadsEachSequenceAsOneKey) {
    const KeyCase cases[] = {
        {"R", CHARSET_UTF8, true, 1},
        {"rR", CHARSET_UTF8, true, 1},
        {"\x1b[A", CHARSET_UTF8, true, 3},        // Up
        {"\x1b[AR", CHARSET_UTF8, true, 3},       // Up, then a real R
        {"\x1bOA", CHARSET_UTF8, true, 3},        // Up in application mode
        {"\x1bOR", CHARSET_UTF8, true, 3},        // F3: its last byte is an R
        {"\x1b[1;2R", CHARSET_UTF8, true, 6},     // Shift+F3
        {"\x1bO2R", CHARSET_UTF8, true, 4},       // Shift+F3 in SS3 form
        {"\x1b[13;5r", CHARSET_UTF8, true, 7},    // anything ending in r
        {"\x1b[2~", CHARSET_UTF8, true, 4},       // Insert
        {"\x1b[3;5~", CHARSET_UTF8, true, 6},     // Ctrl+Delete
        {"\x1b[5~\x1b[6~", CHARSET_UTF8, true, 4},  // PgUp, then PgDn
        {"\x1b[24;8~", CHARSET_UTF8, true, 7},    // Ctrl+Alt+Shift+F12
        {"\x1b[H", CHARSET_UTF8, true, 3},        // Home
        {"\x1b[[A", CHARSET_UTF8, true, 4},       // F1 on the Linux console
        {"\x1b\x1b[A", CHARSET_UTF8, true, 4},    // Alt+Up
        {"\x1bR", CHARSET_UTF8, true, 2},         // Alt+R
        {"\x1b" "a", CHARSET_UTF8, true, 2},      // Alt+a
        {"\x1b\x1b", CHARSET_UTF8, false, 2},     // Alt+Esc
        {"\x1b[\n", CHARSET_UTF8, true, 2},       // a broken sequence ends early
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(shownBytes(c.bytes));
        EXPECT_EQ(measure(c), c.length);
    }
}

TEST(Keys, WaitsForTheRestOfAKeyOnlyWhileMoreMayCome) {
    const KeyCase cases[] = {
        {"\x1b", CHARSET_UTF8, true, 0},
        {"\x1b", CHARSET_UTF8, false, 1},  // a lone Esc
        {"\x1b[", CHARSET_UTF8, true, 0},
        {"\x1b[1;2", CHARSET_UTF8, true, 0},
        {"\x1b[1;2", CHARSET_UTF8, false, 5},
        {"\x1bO", CHARSET_UTF8, true, 0},
        {"\x1b[[", CHARSET_UTF8, true, 0},
        {"\xe4\xba", CHARSET_UTF8, true, 0},
        {"\xe4\xba", CHARSET_UTF8, false, 2},
        {"\x81", CHARSET_GBK, true, 0},
        {"\x81", CHARSET_GBK, false, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(shownBytes(c.bytes) + (c.moreMayCome ? ", more may come" : ", no more"));
        EXPECT_EQ(measure(c), c.length);
    }
}

TEST(Keys, ReadsEachCharacterAsOneKeyInTheTerminalsCharacterSet) {
    const KeyCase cases[] = {
        {"\xe4\xba\xba", CHARSET_UTF8, true, 3},      // 人
        {"\xf0\x9f\x98\x80", CHARSET_UTF8, true, 4},  // an emoji
        {"\xe4R", CHARSET_UTF8, true, 1},             // a broken character gives up its R
        {"\xff", CHARSET_UTF8, true, 1},
        {gbk("丷"), CHARSET_GBK, true, 2},  // 81 52: the second byte is an R
        {gbk("乺"), CHARSET_GBK, true, 2},  // 81 72: the second byte is an r
        {"\x81\x30\x81\x30", CHARSET_GBK, true, 4},  // a four-byte GB18030 character
        {"\x81\n", CHARSET_GBK, true, 1},
        {"\x81\xff", CHARSET_GBK, true, 1},  // 0xFF is no trail byte
        {"\x1b\x81R", CHARSET_GBK, true, 3},  // Alt with 丷
        {"\x81R", CHARSET_UTF8, true, 1},
        {"\x81\x30\x81", CHARSET_GBK, true, 0},       // four bytes begun
        {"\x81\x30\n\n", CHARSET_GBK, true, 1},      // no four-byte character: the newlines stay
        {"\x81\x30\x81\n", CHARSET_GBK, true, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(shownBytes(c.bytes));
        EXPECT_EQ(measure(c), c.length);
    }
}

TEST(Charset, KnowsTheGbkFamilyAndTakesALocaleWithoutOneAsUtf8) {
    for (const char* name : {"GBK", "gbk", "GB18030", "GB2312", "CP936", "EUC-CN"}) {
        EXPECT_EQ(classifyCodeset(name), CHARSET_GBK) << name;
    }
    for (const char* name : {"UTF-8", "utf8"}) EXPECT_EQ(classifyCodeset(name), CHARSET_UTF8) << name;
    for (const char* name : {"ISO-8859-1", "BIG5", "EUC-JP"}) {
        EXPECT_EQ(classifyCodeset(name), CHARSET_OTHER) << name;
    }
    for (const char* locale : {"C", "POSIX", "C.UTF-8", "no_SUCH.locale"}) {
        setenv("LC_ALL", locale, 1);
        EXPECT_STREQ(setLocaleFromEnvironment(), "UTF-8") << locale;
    }
    unsetenv("LC_ALL");
}

void append(const char* bytes, size_t length, void* context) {
    static_cast<std::string*>(context)->append(bytes, length);
}

// Converts the pieces one call each, then ends the stream.
std::string convertPieces(const char* from, const char* to, const std::vector<std::string>& pieces) {
    Converter converter;
    EXPECT_TRUE(openConverter(&converter, from, to));
    Transcoder transcoder = transcoderThrough(&converter);
    std::string out;
    for (const std::string& piece : pieces) {
        transcode(&transcoder, piece.data(), piece.size(), append, &out);
    }
    finishTranscoding(&transcoder, append, &out);
    closeConverter(&converter);
    return out;
}

TEST(Charset, NeverGarblesACharacterSplitAcrossTwoWrites) {
    const std::string text = u8"Kestrune表达式计算器\n计算结果：-7\n";
    const std::string bytes = gbk(text);
    for (size_t cut = 0; cut <= bytes.size(); cut++) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(convertPieces("GBK", "UTF-8", {bytes.substr(0, cut), bytes.substr(cut)}), text);
    }
    const std::string typed = u8"1+1 一二";
    for (size_t cut = 0; cut <= typed.size(); cut++) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(convertPieces("UTF-8", "GBK", {typed.substr(0, cut), typed.substr(cut)}),
                  gbk(typed));
    }
}

TEST(Charset, PutsOneQuestionMarkForEachCharacterItCannotConvert) {
    struct ConversionCase {
        const char* from;
        const char* to;
        std::string in;
        std::string out;
    };
    const ConversionCase cases[] = {
        {"UTF-8", "GBK", u8"1\U0001F600+2", "1?+2"},           // GBK has no emoji
        {"UTF-8", "GBK", "1\xff+2", "1?+2"},                   // no UTF-8 at all
        {"UTF-8", "GBK", "7\xe4\xba", "7?"},                   // cut short by the end
        {"GBK", "UTF-8", "\xb1\n", "?\n"},                     // a lead byte, then no trail
        {"GBK", "ISO-8859-1", gbk(u8"表达式") + "+1", "???+1"},  // one "?" per character
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(shownBytes(c.in) + " from " + c.from + " to " + c.to);
        EXPECT_EQ(convertPieces(c.from, c.to, {c.in}), c.out);
    }
}

// The line and every key after it, read in this process with stdin a memfd
// that holds `input`, as the fuzz target feeds it: what a pipe gives the
// program, with no time in it.
struct ReadBack {
    std::string line;
    bool cut;
    std::string keys;  // one byte per key, up to the end of input
};

ReadBack readBack(const std::string& input) {
    int file = memfd_create("stdin", 0);
    EXPECT_EQ(write(file, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    lseek(file, 0, SEEK_SET);
    int savedStdin = dup(STDIN_FILENO);
    dup2(file, STDIN_FILENO);
    close(file);
    restartInput();
    ReadBack back;
    char line[MAX_LINE] = {};
    back.cut = readConsoleLine(line, MAX_LINE);
    back.line = line;
    for (int32_t key = readConsoleKey(); key != KEY_END_OF_INPUT; key = readConsoleKey()) {
        back.keys += static_cast<char>(key);
    }
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    return back;
}

TEST(ConsoleInput, TakesTheKeysOnlyFromAfterTheLine) {
    const std::string kept = longestKeptLine();
    const struct {
        std::string input;
        ReadBack expected;
    } cases[] = {
        // An R in the dropped rest of a cut line would end the wait at once.
        {kept + "+1000+R+r\n" + "xy", {kept, true, "xy"}},
        {"4\n\nx \x1b[A\x1bOP" + gbk(u8"人") + "R",
         {"4", false, "\nx \x1b[A\x1bOP" + gbk(u8"人") + "R"}},
        {"1+2\r\nr", {"1+2", false, "r"}},
        {"5", {"5", false, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shownBytes(c.input.substr(0, 40)));
        ReadBack back = readBack(c.input);
        EXPECT_EQ(back.line, c.expected.line);
        EXPECT_EQ(back.cut, c.expected.cut);
        EXPECT_EQ(shownBytes(back.keys), shownBytes(c.expected.keys));
    }
}

// Every length, onto every length already stored, must arrive whole, and
// nothing be written past it, whether it fits, fills the line or is cut.
TEST(LineStore, StoresBytesOfEveryLengthWholeAndNothingPastThem) {
    constexpr int32_t CAPACITY = 160;
    unsigned char source[2 * CAPACITY];
    for (int32_t i = 0; i < 2 * CAPACITY; i++) source[i] = static_cast<unsigned char>(i * 7 + 1);
    for (int32_t stored = 0; stored < CAPACITY; stored++) {
        for (int32_t count = 0; count <= 2 * CAPACITY - stored; count++) {
            // A line already holding `stored` bytes, in a buffer with guard
            // bytes after its capacity.
            std::string buffer(CAPACITY + 16, '#');
            LineStore line = startLine(&buffer[0], CAPACITY);
            storeBytes(&line, source, stored);
            storeBytes(&line, source + stored, count);
            int32_t kept = std::min(stored + count, CAPACITY - 1);
            SCOPED_TRACE("stored " + std::to_string(stored) + ", count " + std::to_string(count));
            ASSERT_EQ(line.length, kept);
            ASSERT_EQ(line.cut, stored + count > CAPACITY - 1);
            ASSERT_EQ(buffer.substr(0, kept), std::string(reinterpret_cast<const char*>(source), kept));
            ASSERT_EQ(buffer.substr(kept), std::string(CAPACITY + 16 - kept, '#'));
        }
    }
}

}  // namespace
