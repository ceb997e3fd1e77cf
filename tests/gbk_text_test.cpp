// Cutting GBK text at whole characters, as the Windows console needs it for
// what stdio writes in pieces and for the line it stores. Pure byte work, so
// it runs in every build.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/windows/gbk_text.h"
#include "support/gbk.h"

namespace {

// Hands the pieces over one call each, then ends the text.
std::string wholeCharacters(const std::vector<std::string>& pieces) {
    GbkSplit split = {};
    std::string out;
    for (const std::string& piece : pieces) {
        std::string whole(wholeGbkCapacity(piece.size()), '\0');
        size_t length =
            wholeGbkCharacters(&split, reinterpret_cast<const unsigned char*>(piece.data()),
                               piece.size(), whole.data());
        EXPECT_LE(length, whole.size());
        out.append(whole, 0, length);
    }
    char rest[1];
    out.append(rest, finishGbkText(&split, rest));
    return out;
}

TEST(GbkText, HoldsACharacterSplitAcrossTwoPiecesUntilItsSecondByte) {
    const std::string bytes = gbk(u8"Kestrune表达式计算器\n计算结果：-7\n");
    for (size_t cut = 0; cut <= bytes.size(); cut++) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(wholeCharacters({bytes.substr(0, cut), bytes.substr(cut)}), bytes);
    }
    std::vector<std::string> oneByteEach;
    for (char byte : bytes) oneByteEach.push_back(std::string(1, byte));
    EXPECT_EQ(wholeCharacters(oneByteEach), bytes);
}

TEST(GbkText, NeverLetsAPieceEndInsideACharacter) {
    GbkSplit split = {};
    const std::string piece = "1+" + gbk(u8"表").substr(0, 1);
    std::string whole(wholeGbkCapacity(piece.size()), '\0');
    size_t length = wholeGbkCharacters(
        &split, reinterpret_cast<const unsigned char*>(piece.data()), piece.size(), whole.data());
    EXPECT_EQ(whole.substr(0, length), "1+");
}

TEST(GbkText, PutsAQuestionMarkForALeadByteWithoutItsTrail) {
    struct Case {
        std::vector<std::string> pieces;
        std::string out;
    };
    const Case cases[] = {
        {{"\xb1\n"}, "?\n"},                  // the newline survives
        {{"\xb1", "\n"}, "?\n"},              // also across two pieces
        {{"7\xb1"}, "7?"},                    // cut short by the end
        {{"\xb1\x7f"}, "?\x7f"},              // 0x7f is no trail byte
        {{"\x81R"}, "\x81R"},                 // but R is one: 丷
        {{"\xff\x80"}, "\xff\x80"},           // no lead bytes: passed on as they are
        {{"\xb1\xb1\xed"}, "\xb1\xb1?"},      // a pair, then a lead held to the end
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& piece : c.pieces) joined += piece;
        SCOPED_TRACE(shownBytes(joined));
        EXPECT_EQ(wholeCharacters(c.pieces), c.out);
    }
}

}  // namespace
