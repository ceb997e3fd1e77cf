// Internal to the console layer: the one line on stderr that says why the
// program ends when its input or its output failed, the same on every
// platform.
#pragma once

// Writes `failure` (FAILED_INPUT or FAILED_OUTPUT), then `reason`, the
// system's words for the error as GBK text, and a newline to stderr.
void sayStreamFailed(const char* failure, const char* reason);
