// The columns GBK text takes on a console, the same on every platform.
#include "console/console.h"

#include "console/gbk_text.h"

int32_t shownColumns(const char* text, int32_t length) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    int32_t columns = 0;
    for (int32_t i = 0; i < length;) {
        int32_t character = measureGbkCharacter(bytes + i, length - i, false);
        columns += character > 1 || isControlByte(bytes[i]) ? 2 : 1;
        i += character;
    }
    return columns;
}
