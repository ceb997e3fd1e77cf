// The catalogue the program carries: the Chinese translations as a resource
// of its own, tagged with their language, in the GNU format msgfmt writes
// and in GBK, the program's code page (the build converts them). Chosen by
// the user's UI language, as every Windows program chooses its texts.
#include "frontend/catalogue.h"

#include <stdint.h>
#include <string.h>
#include <windows.h>

namespace {

constexpr uint32_t CATALOGUE_MAGIC = 0x950412de;
constexpr WORD CATALOGUE_LANGUAGE = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

// The catalogue's bytes, or null when the user reads no Simplified Chinese.
bool catalogueStarted;
const unsigned char* catalogue;
uint64_t catalogueSize;

bool readsSimplifiedChinese(LANGID language) {
    return PRIMARYLANGID(language) == LANG_CHINESE &&
           (SUBLANGID(language) == SUBLANG_CHINESE_SIMPLIFIED ||
            SUBLANGID(language) == SUBLANG_CHINESE_SINGAPORE);
}

// The 32-bit word at `offset`, or 0 past the end.
uint32_t wordAt(uint64_t offset) {
    uint32_t word = 0;
    if (offset + sizeof word <= catalogueSize) memcpy(&word, catalogue + offset, sizeof word);
    return word;
}

// String `index` of the table at `table` (its length, then its offset, for
// each string), or null where it would lie outside the catalogue.
const char* stringAt(uint32_t table, uint32_t index) {
    uint64_t length = wordAt(table + 8ull * index);
    uint64_t offset = wordAt(table + 8ull * index + 4);
    if (offset + length >= catalogueSize || catalogue[offset + length] != '\0') return nullptr;
    return reinterpret_cast<const char*>(catalogue + offset);
}

void startCatalogue() {
    catalogueStarted = true;
    if (!readsSimplifiedChinese(GetUserDefaultUILanguage())) return;
    HRSRC found = FindResourceExA(nullptr, RT_RCDATA, "CATALOGUE", CATALOGUE_LANGUAGE);
    HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
    if (loaded == nullptr) return;
    catalogue = static_cast<const unsigned char*>(LockResource(loaded));
    catalogueSize = SizeofResource(nullptr, found);
    if (catalogue != nullptr && wordAt(0) != CATALOGUE_MAGIC) catalogue = nullptr;
}

}  // namespace

const char* translated(const char* english) {
    if (!catalogueStarted) startCatalogue();
    if (catalogue == nullptr) return english;
    uint32_t count = wordAt(8);
    uint32_t originals = wordAt(12);
    uint32_t translations = wordAt(16);
    for (uint32_t i = 0; i < count; i++) {
        const char* original = stringAt(originals, i);
        if (original == nullptr || strcmp(original, english) != 0) continue;
        const char* translation = stringAt(translations, i);
        return translation != nullptr && *translation != '\0' ? translation : english;
    }
    return english;
}
