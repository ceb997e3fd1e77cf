// Internal to the console layer: what every platform says once a write to
// stdout failed, in one place.
#pragma once

// Says on stderr, in one line, that the output could not be written and why:
// "kestrune: cannot write the output: " (FAILED_OUTPUT), `reason`, a newline.
void sayOutputFailed(const char* reason);
