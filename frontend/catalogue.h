// Internal to the front end: the user's language. The command line's forms
// say everything in English, or in the catalogue's Chinese where the user's
// language is Chinese. Each platform supplies the two functions below: POSIX
// through gettext and the locale (frontend/posix), Windows through the
// user's UI language and the catalogue the program carries (frontend/windows).
// The dialogue never asks: its texts are the calculator's own.
#pragma once

// Marks an English text for the catalogue's template (po/kestrune.pot) where
// it stands in a table; it is looked up when it is used.
constexpr const char* N_(const char* english) { return english; }

// The text in the user's language, in GBK as every text of the program: the
// catalogue's translation, or `english` as it is. The first call finds out
// the user's language, so that a run that says nothing pays nothing for it.
const char* translated(const char* english);
