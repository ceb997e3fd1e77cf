// Internal to the POSIX console layer: its input side, as console.cpp starts it.
#pragma once

// stdin is a terminal in this character set: keys are measured in it, and a
// line typed in a set other than GBK is converted into GBK.
void startTerminalInput(const char* codeset);
