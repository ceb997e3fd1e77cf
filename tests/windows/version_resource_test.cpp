// What Windows reads of kestrune.exe, read the way Explorer reads it: the
// version resource through GetFileVersionInfoW and VerQueryValueW, and the
// manifest Windows applies when it starts the program.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/version.h"

namespace {

// kestrune.exe, built beside this test program.
std::wstring programPath() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring own(path, length < MAX_PATH ? length : 0);
    return own.substr(0, own.find_last_of(L"\\/") + 1) + L"kestrune.exe";
}

// The version resource of kestrune.exe, read for each test as Explorer reads it.
class VersionResource : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring path = programPath();
        DWORD ignored = 0;
        info.resize(GetFileVersionInfoSizeW(path.c_str(), &ignored));
        if (!info.empty() && !GetFileVersionInfoW(path.c_str(), 0, info.size(), info.data())) info.clear();
        ASSERT_FALSE(info.empty()) << "kestrune.exe has no version resource";
    }

    // What VerQueryValueW finds at path, with its length (in bytes, or in
    // characters for a string), or nullptr.
    const void* query(const std::wstring& path, UINT* length) {
        void* value = nullptr;
        *length = 0;
        return VerQueryValueW(info.data(), path.c_str(), &value, length) ? value : nullptr;
    }

    // The string named in the block of one language, or "(none)".
    std::wstring stringValue(const wchar_t* block, const wchar_t* name) {
        UINT length = 0;
        const wchar_t* text = static_cast<const wchar_t*>(
            query(std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name, &length));
        if (text == nullptr) return L"(none)";
        return std::wstring(text, length > 0 && text[length - 1] == L'\0' ? length - 1 : length);
    }

    std::vector<char> info;
};

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string shown(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            snprintf(escape, sizeof escape, "\\x%04x", static_cast<unsigned>(c));
            out += escape;
        }
    }
    return out;
}

// The project's version in four numbers, the missing ones 0.
std::vector<unsigned> versionNumbers() {
    std::vector<unsigned> numbers(4, 0);
    sscanf(KESTRUNE_VERSION, "%u.%u.%u.%u", &numbers[0], &numbers[1], &numbers[2], &numbers[3]);
    return numbers;
}

TEST_F(VersionResource, GivesTheProjectVersionInNumbers) {
    UINT length = 0;
    const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(query(L"\\", &length));
    ASSERT_NE(fixed, nullptr);
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Four numbers of 16 bits, major first; "1.0" is 1.0.0.0.
    const std::vector<unsigned> numbers = versionNumbers();
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(numbers[1], numbers[0]));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(numbers[3], numbers[2]));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionResource, NamesTheProgramInEnglishAndChinese) {
    // The languages it lists are the blocks it has: U.S. English and
    // Chinese (PRC), both in UTF-16 (code page 1200).
    UINT length = 0;
    const WORD* languages = static_cast<const WORD*>(query(L"\\VarFileInfo\\Translation", &length));
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(length, 4 * sizeof(WORD));
    EXPECT_EQ(languages[0], 0x0409);
    EXPECT_EQ(languages[1], 1200);
    EXPECT_EQ(languages[2], 0x0804);
    EXPECT_EQ(languages[3], 1200);

    const std::wstring version = wide(KESTRUNE_VERSION);
    struct Block {
        const wchar_t* name;
        std::wstring description;
    };
    const Block blocks[] = {
        {L"040904b0", L"Kestrune expression calculator"},
        {L"080404b0", L"Kestrune\x8868\x8fbe\x5f0f\x8ba1\x7b97\x5668"},  // Kestrune表达式计算器
    };
    for (const Block& block : blocks) {
        SCOPED_TRACE(shown(block.name));
        struct Value {
            const wchar_t* name;
            std::wstring text;
        };
        const Value values[] = {
            {L"FileDescription", block.description},
            {L"FileVersion", version},
            {L"ProductVersion", version},
            {L"ProductName", L"Kestrune"},
            {L"OriginalFilename", L"kestrune.exe"},
            {L"LegalCopyright", wide(KESTRUNE_COPYRIGHT)},
        };
        for (const Value& expected : values) {
            EXPECT_EQ(shown(stringValue(block.name, expected.name)), shown(expected.text))
                << shown(expected.name);
        }
    }
}

// The manifest Windows reads at start: resource 1 of type RT_MANIFEST.
std::string manifest() {
    HMODULE program = LoadLibraryExW(programPath().c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (program == nullptr) return "";
    std::string text;
    HRSRC resource = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    HGLOBAL loaded = resource == nullptr ? nullptr : LoadResource(program, resource);
    const char* bytes = loaded == nullptr ? nullptr : static_cast<const char*>(LockResource(loaded));
    if (bytes != nullptr) text.assign(bytes, SizeofResource(program, resource));
    FreeLibrary(program);
    return text;
}

TEST(Manifest, RunsAsItsInvokerOnEveryWindowsItNames) {
    const std::string text = manifest();
    ASSERT_FALSE(text.empty()) << "kestrune.exe has no manifest";
    std::string version;
    for (unsigned number : versionNumbers()) version += (version.empty() ? "" : ".") + std::to_string(number);
    for (const std::string& part : {
             std::string("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
             "name=\"Kestrune.kestrune\" version=\"" + version + "\"",
             std::string("{e2011457-1546-43c5-a5fe-008deee3d3f0}"),  // Vista
             std::string("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"),  // 7
             std::string("{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"),  // 8
             std::string("{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),  // 8.1
             std::string("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),  // 10 and 11
         }) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

}  // namespace
