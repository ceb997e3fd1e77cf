// Internal to the POSIX console layer.
// The line editor's keys: the bytes a terminal sends, cut into whole keys
// (console/posix/keys.h), each turned into what it does to the line
// (editor_model.h), a typed character converted into GBK on the way.
//
// Keys (a word is a run of letters and digits: ASCII ones, and the GBK
// characters that are letters or digits, such as Chinese characters and kana,
// but no punctuation such as （ ）):
//   printable character   inserted at the cursor, if its GBK bytes fit; once
//                         the line has no room, refused unconverted
//   Left, Right, ^B, ^F   one character left or right
//   Alt-b, Alt-f          one word left or right; also Left and Right with
//                         Ctrl or Alt, and Alt with an arrow (ESC ESC [ D)
//   Home, End, ^A, ^E     start or end of the line
//   DEL, ^H / Delete      remove the character before / under the cursor
//   ^D                    on an empty line: end of input; else as Delete
//   ^U / ^K               remove everything before / after the cursor
//   ^W                    remove the word before the cursor (back to a space)
//   Alt-DEL, Alt-^H       remove the word before the cursor
//   Alt-d                 remove the word after the cursor
//   ^Y                    put back what the last removals above took
//   Alt-y                 right after ^Y or Alt-y: put back the removal before
//                         that one instead (the ring keeps the last 10)
//   ^_, ^X ^U             undo the last change
//   ^T                    swap the characters around the cursor (the last two
//                         at the end of the line)
//   Up, ^P / Down, ^N     the earlier line before / after the one shown
//                         (after the newest: the line being typed)
//   Alt-< / Alt->         the oldest earlier line / the line being typed
//   ^R                    search back through the earlier lines
//                         (editor_recall.h); while searching:
//     a character, DEL    add to / take from the text searched for
//     ^R                  the next older line that holds it
//     ^G                  end the search: the line as it was before it
//     Esc                 end the search: the line found, to edit (an Esc
//                         with nothing after it for 500 ms)
//     any key that edits  end the search with the line found, and act on it
//                         (Enter ends the line)
//   CR, LF                end the line
//   ^L                    clear the screen, and show what it showed above the
//                         line when the line began (the banner and the
//                         prompt) and the line again
//   a bracketed paste     its text inserted as the same bytes piped in would
//                         be: no key acts in it, a control byte stays in
//                         the line (shown as ^I, ^A), bytes that are no
//                         character become ?; a newline (CR or LF) in it
//                         ends the line, and the rest of the paste is dropped
//   anything else         nothing but the bell: every other control byte,
//                         every other escape sequence (Up and Down with a
//                         modifier too), Alt with any other key, ^G outside a
//                         search, ^X with any key but ^U
//
// A key with nothing to do rings the bell, as in readline: Left at the start
// and Right at the end, a removal with nothing to remove (Backspace at the
// start, Delete, ^D, ^K and Alt-d at the end, ^U, ^W and Alt-DEL at the
// start), ^Y with nothing removed yet or no room for what it puts back, Alt-y
// but right after ^Y or Alt-y, ^T at the start or on a line of one character,
// undo with nothing to undo, Up, Down, Alt-< and Alt-> with no other line to
// go to, a search that finds nothing or a ^R or DEL in it with no text, and
// every key of the last line above. Home, End and the word moves where the
// cursor already is do not ring it.
//
// The sequences behind the keys above, as terminals send them:
//   ESC [ D, ESC [ C, ESC O D, ESC O C     Left, Right
//   ESC [ A, ESC [ B, ESC O A, ESC O B     Up, Down
//   ESC [ H, ESC [ F, ESC O H, ESC O F     Home, End
//   ESC [ 1 ~, ESC [ 7 ~ / ESC [ 4 ~, ESC [ 8 ~
//                                          Home / End of the VT220 keypad
//   ESC [ 3 ~                              Delete
//   ESC [ 1 ; m D, ESC [ 1 ; m C           Left, Right with modifiers m
//                                          (1 + 1 Shift + 2 Alt + 4 Ctrl)
//   ESC [ 2 0 0 ~ ... ESC [ 2 0 1 ~        a bracketed paste
//   ESC ESC [ D, ESC ESC [ C               Alt with Left, Right
//   ESC b, ESC f, ESC d, ESC y             Alt-b, Alt-f, Alt-d, Alt-y (either case)
//   ESC <, ESC >                           Alt-<, Alt->
//   ESC DEL, ESC ^H                        Alt-DEL, Alt-^H
// Outside a search Esc is never a key alone: whatever comes after it, however
// late, is read with it, so Esc then b is Alt-b and Esc then [ D is Left, as
// in readline. A slow link that splits a sequence thus never puts its tail
// into the line. During a search a lone Esc is the key that ends it, so there
// an Esc with nothing after it for KEY_REST_TIMEOUT_MS is taken alone, as
// readline's key-sequence timeout does; what follows it at once is still read
// with it.
#pragma once

#include <stdint.h>

#include "console/posix/charset.h"
#include "console/posix/editor_model.h"

// Edits `edited` with every whole key at the start of `bytes`, keys and
// characters in the terminal's `charset`, and returns how many bytes it took.
// Stops after a key that ends the line or the input (and says which in
// *result), and before a key whose rest has not come yet while moreMayCome;
// so the bytes after Enter are left for whoever reads next. Its caller waits
// for the rest of a key as keyRestWaitsForever says. A newline inside a
// bracketed paste ends the line only once the paste has ended, its rest taken
// and dropped.
int32_t editBytes(EditedLine* edited, const TerminalCharset* charset, const unsigned char* bytes,
                  int32_t available, bool moreMayCome, EditResult* result);

// Whether a key begun in `bytes` whose rest has not come yet waits for it as
// long as it takes: an escape sequence does, but for a lone Esc during a
// search, which is a key of its own there. What does not is taken as it is
// once KEY_REST_TIMEOUT_MS pass with nothing more: a lone Esc, or part of a
// character.
bool keyRestWaitsForever(const EditedLine* edited, const unsigned char* bytes, int32_t available);
