// Internal to the POSIX console layer.
// The program's text made safe to show on a terminal. Its own texts hold no
// control byte but '\n'; any other control byte came from the line as typed or
// piped, and sent on it would act (set the title, ring the bell, ask the
// terminal a question whose answer lands in the shell). Shown instead, it is a
// glyph, as a console shows it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "console/posix/keys.h"

// GBK text on its way out, split into whole characters. A character split
// across two calls is held until it is complete.
struct VisibleText {
    HeldGbk held;
};

// Hands each character of the GBK `bytes` to `emit`, one call per character:
// '\n' and every other character as it is, a control byte in caret notation
// ("^[" for ESC, "^G" for BEL, "^?" for DEL), and a lead byte that begins no
// character as '?', so that it cannot join the byte after it into a glyph.
void showVisibly(VisibleText* text, const char* bytes, size_t length, EmitBytes emit,
                 void* context);
