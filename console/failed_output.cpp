/*
 * Builds one stderr line from three writes, leaving the message's terminating zero byte out of its
 * length.
 */
#include "console/failed_output.h"

#include <string.h>

#include "common/messages.h"
#include "console/console.h"

void sayOutputFailed(const char* reason) {
    writeConsoleError(FAILED_OUTPUT, static_cast<int32_t>(sizeof FAILED_OUTPUT - 1));
    writeConsoleError(reason, static_cast<int32_t>(strlen(reason)));
    writeConsoleError("\n", 1);
}
