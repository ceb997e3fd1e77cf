// The console's input side, as the rest of the console layer starts it.
#pragma once

// stdin is a terminal in this character set: keys are measured in it, and a
// line typed in a set other than GBK is converted into GBK.
void startTerminalInput(const char* codeset);

// Forgets every byte read and whether stdin has ended, as at the program's
// start, so that a new stdin can be read in the same process (the fuzzer
// feeds one after another).
void restartInput();
