// What a Windows console reads, UTF-16, as the GBK bytes the program keeps.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/windows/wide_text.h"
#include "support/gbk.h"

namespace {

// Hands the pieces over one call each.
std::string gbkOf(const std::vector<std::wstring>& pieces) {
    WideSplit split = {};
    std::string out;
    for (const std::wstring& piece : pieces) {
        std::string bytes(gbkFromWideCapacity(piece.size()), '\0');
        size_t length = gbkFromWide(&split, piece.data(), piece.size(), bytes.data());
        EXPECT_LE(length, bytes.size());
        out.append(bytes, 0, length);
    }
    return out;
}

TEST(WideText, ConvertsTypedTextIntoGbk) {
    EXPECT_EQ(gbkOf({L"1+2*3 \x4e00\x4e8c\r\n"}), "1+2*3 " + gbk(u8"一二") + "\r\n");
    EXPECT_EQ(gbkOf({L"\xff08\x0031\xff09"}), gbk(u8"（1）"));
}

TEST(WideText, PutsOneQuestionMarkForEachCharacterGbkLacks) {
    struct Case {
        std::vector<std::wstring> pieces;
        std::string out;
    };
    const Case cases[] = {
        {{L"1\xd83d\xde00+2"}, "1?+2"},      // an emoji: one character, two units
        {{L"1\xd83d", L"\xde00+2"}, "1?+2"},  // its halves read apart
        {{L"1\xd83d+2"}, "1?+2"},             // a high surrogate alone
        {{L"1\xde00+2"}, "1?+2"},             // a low surrogate alone
        {{L"\x0e01"}, "?"},                   // Thai: GBK has none
        {{L"\x00e9"}, gbk(u8"é")},            // GBK has this one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shownBytes(c.out));
        EXPECT_EQ(gbkOf(c.pieces), c.out);
    }
}

}  // namespace
