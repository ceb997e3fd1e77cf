/*
 * Builds the line from three console error writes; strlen measures both texts, so each must be
 * NUL-terminated.
 */
#include "console/stream_failure.h"

#include <string.h>

#include "console/console.h"

void sayStreamFailed(const char* failure, const char* reason) {
    writeConsoleError(failure, static_cast<int32_t>(strlen(failure)));
    writeConsoleError(reason, static_cast<int32_t>(strlen(reason)));
    writeConsoleError("\n", 1);
}
