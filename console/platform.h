// Internal to the console layer: what each platform's folder (posix/,
// windows/) supplies to the code every platform shares beside the door. The
// shared code calls up into a platform through these declarations alone;
// each platform defines every one of them.
#pragma once

#include <stdint.h>

// For input_buffer.cpp: reads at most `capacity` bytes of stdin into `into`,
// waiting until some arrive. Returns how many, or 0 once stdin has ended. A
// read that fails ends the program: the console is handed back and the
// reason said on stderr.
int32_t readStdin(unsigned char* into, int32_t capacity);
