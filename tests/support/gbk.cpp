/*
 * Converts test texts between UTF-8 and GBK through iconv, failing the running test when a
 * conversion does not succeed.
 */
#include "support/gbk.h"

#include <iconv.h>

#include <gtest/gtest.h>

namespace {

std::string convert(const std::string& text, const char* from, const char* to) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv cannot convert " << from << " to " << to;
        return {};
    }
    std::string in = text;
    std::string out(text.size() * 4 + 16, '\0');
    char* inPointer = in.data();
    size_t inLeft = in.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1)) {
        ADD_FAILURE() << "iconv failed on a test text";
    }
    iconv_close(converter);
    // outLeft counts unused bytes: a three-byte UTF-8 character gets a 28-byte buffer, fills 2 as
    // GBK and leaves 26. After a failure, the part converted so far is returned.
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

std::string gbk(const std::string& utf8) { return convert(utf8, "UTF-8", "GBK"); }

std::string utf8FromGbk(const std::string& gbkBytes) { return convert(gbkBytes, "GBK", "UTF-8"); }
