// The catalogue through gettext, as every program of the system finds its
// own: the language from LC_ALL, LC_MESSAGES, LANG and LANGUAGE, the
// catalogue from where the program was installed.
#include "frontend/catalogue.h"

#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

namespace {

constexpr char TEXT_DOMAIN[] = "kestrune";

// A program run from its build tree finds its catalogue there.
const char* catalogueDirectory() {
    const char* directory = getenv("KESTRUNE_LOCALEDIR");
    return directory != nullptr && *directory != '\0' ? directory : KESTRUNE_LOCALEDIR;
}

bool catalogueStarted;

void startCatalogue() {
    catalogueStarted = true;
    setlocale(LC_MESSAGES, "");
    bindtextdomain(TEXT_DOMAIN, catalogueDirectory());
    // The program thinks in GBK; the console converts at the edge.
    bind_textdomain_codeset(TEXT_DOMAIN, "GBK");
}

}  // namespace

const char* translated(const char* english) {
    if (!catalogueStarted) startCatalogue();
    return dgettext(TEXT_DOMAIN, english);
}
