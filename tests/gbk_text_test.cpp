// GBK text as every console cuts and shows it: measuring a character, holding
// one split across pieces, and the visible form with control bytes in caret
// notation. Pure byte work, so it runs in the Linux and the Windows builds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/gbk_text.h"
#include "support/gbk.h"

namespace {

const unsigned char* bytesOf(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

TEST(GbkText, MeasuresTheFirstCharacterWhole) {
    struct Case {
        std::string bytes;
        bool moreMayCome;
        int32_t length;  // 0 means "wait for more"
    };
    const Case cases[] = {
        {"1+", true, 1},
        {gbk(u8"表") + "1", true, 2},
        {"\x81R", true, 2},               // R is a trail byte: 丷, never the key R
        {"\xb1", true, 0},                // a lead byte waits for its trail
        {"\xb1", false, 1},               // and stands alone at the end
        {"\xb1\x7f", true, 1},            // DEL is no trail byte
        {"\xb1\n", true, 1},
        {"\x81\x30", true, 0},            // the start of a four-byte GB18030 character
        {"\x81\x30\x81", false, 3},       // cut short by the end
        {"\x81\x30\x81\x30", true, 4},
        {"\x81\x30" "a", true, 1},        // no lead byte third: the lead stands alone
        {"\x81\x30\x81" "a", true, 1},    // no digit fourth
        {"\x80\xff", true, 1},            // neither is a lead byte
        {"\xff", true, 1},
        {"", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shownBytes(c.bytes) + (c.moreMayCome ? " (more may come)" : " (at the end)"));
        EXPECT_EQ(measureGbkCharacter(bytesOf(c.bytes), static_cast<int32_t>(c.bytes.size()),
                                      c.moreMayCome),
                  c.length);
    }
}

// The characters the pieces make, one string each, as HeldGbk hands them on
// when the bytes arrive one at a time and the text then ends.
std::vector<std::string> heldCharacters(const std::vector<std::string>& pieces) {
    HeldGbk held = {};
    std::vector<std::string> characters;
    auto take = [&characters](const unsigned char* character, int32_t length) {
        characters.emplace_back(reinterpret_cast<const char*>(character), static_cast<size_t>(length));
    };
    for (const std::string& piece : pieces) {
        for (char byte : piece) {
            holdGbkByte(&held, static_cast<unsigned char>(byte));
            takeWholeGbk(&held, true, take);
        }
    }
    takeWholeGbk(&held, false, take);
    EXPECT_EQ(held.length, 0) << "bytes left held after the end";
    return characters;
}

TEST(GbkText, HoldsACharacterSplitAcrossPiecesUntilItIsWhole) {
    const std::string text = gbk(u8"Kestrune表达式计算器\n计算结果：-7\n") + "\x81\x30\x81\x30" + "\x81R";
    std::vector<std::string> expected;
    for (size_t i = 0; i < text.size();) {
        size_t length = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 2;
        if (text.compare(i, 4, "\x81\x30\x81\x30") == 0) length = 4;
        expected.push_back(text.substr(i, length));
        i += length;
    }
    for (size_t cut = 0; cut <= text.size(); cut++) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(heldCharacters({text.substr(0, cut), text.substr(cut)}), expected);
    }
}

TEST(GbkText, LetsABrokenCharacterGoAsBytesOfTheirOwn) {
    EXPECT_EQ(heldCharacters({"7\xb1"}), (std::vector<std::string>{"7", "\xb1"}));
    EXPECT_EQ(heldCharacters({"\xb1", "\n"}), (std::vector<std::string>{"\xb1", "\n"}));
    EXPECT_EQ(heldCharacters({"\x81\x30", "\x81"}), (std::vector<std::string>{"\x81\x30\x81"}));
    EXPECT_EQ(heldCharacters({"\x81\x30", "+"}), (std::vector<std::string>{"\x81", "0", "+"}));
}

void append(const char* bytes, size_t length, void* context) {
    std::string* out = static_cast<std::string*>(context);
    EXPECT_LE(length, 4u) << "more than one character in one piece";
    out->append(bytes, length);
}

std::string shownVisibly(const std::vector<std::string>& pieces) {
    VisibleText text = {};
    std::string out;
    for (const std::string& piece : pieces) showVisibly(&text, piece.data(), piece.size(), append, &out);
    return out;
}

TEST(VisibleText, ShowsControlBytesInCaretNotationAndKeepsCharactersWhole) {
    struct VisibleCase {
        std::string in;
        std::string out;
    };
    const VisibleCase cases[] = {
        {"1+2\n", "1+2\n"},
        {"a\x1b]2;x\x07" "b", "a^[]2;x^Gb"},
        {std::string("\x00\x01\t\r\x1f\x7f", 6), "^@^A^I^M^_^?"},
        {gbk(u8"一二") + "\n", gbk(u8"一二") + "\n"},
        {"\x81\x30\x81\x30", "\x81\x30\x81\x30"},  // a four-byte GB18030 character
        {"\x81\x1b[6n", "?^[[6n"},  // a lead byte that begins no character
        {"\x81\n", "?\n"},
        {"\xb1\x7f", "?^?"},
        {"\x80\xff", "\x80\xff"},  // not characters of GBK, but no lead bytes either
    };
    for (const VisibleCase& c : cases) {
        SCOPED_TRACE(shownBytes(c.in));
        EXPECT_EQ(shownBytes(shownVisibly({c.in})), shownBytes(c.out));
        for (size_t cut = 0; cut <= c.in.size(); cut++) {
            EXPECT_EQ(shownVisibly({c.in.substr(0, cut), c.in.substr(cut)}), c.out) << cut;
        }
    }
}

}  // namespace
