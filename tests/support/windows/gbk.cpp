// The test texts' conversions on Windows, through the system's code pages
// instead of iconv.
#include "support/gbk.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

constexpr UINT GBK_CODE_PAGE = 936;

// Sizes first, converts second: the call without a buffer returns the length in UTF-16 units, and
// its strict flag makes malformed bytes fail the test and yield an empty string.
std::wstring wideFrom(const std::string& text, UINT codePage) {
    // The system call treats a length of zero as an error, so empty text must not reach it.
    if (text.empty()) return {};
    int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(),
                                     static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) {
        ADD_FAILURE() << "code page " << codePage << " cannot read a test text";
        return {};
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::string narrowFrom(const std::wstring& wide, UINT codePage) {
    // Also takes the empty result of a failed wideFrom, so one bad text is reported once.
    if (wide.empty()) return {};
    BOOL lacked = FALSE;
    // For UTF-8 the call fails if given this pointer.
    BOOL* lackedFlag = codePage == CP_UTF8 ? nullptr : &lacked;
    int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, lackedFlag);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                        length, nullptr, lackedFlag);
    // The failure is non-fatal: the text is still returned, with the code page's default character
    // substituted.
    if (length <= 0 || lacked) ADD_FAILURE() << "code page " << codePage << " lacks a character";
    return text;
}

}  // namespace

// For example, "一" goes from three UTF-8 bytes through one wide unit to two GBK bytes.
std::string gbk(const std::string& utf8) {
    return narrowFrom(wideFrom(utf8, CP_UTF8), GBK_CODE_PAGE);
}

std::string utf8FromGbk(const std::string& gbkBytes) {
    return narrowFrom(wideFrom(gbkBytes, GBK_CODE_PAGE), CP_UTF8);
}
