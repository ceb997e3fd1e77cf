// Internal to the Windows console layer: the code page every text of the
// program is in when it meets the console's UTF-16.
#pragma once

#include <windows.h>

constexpr UINT PROGRAM_CODE_PAGE = 936;  // GBK
