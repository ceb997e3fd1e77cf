#include "frontend/results_text.h"

void appendNotices(ResultsText* text, bool lineCut) {
    if (lineCut) appendText(text, NOTICE_TOO_LONG);
    for (int32_t i = 0; i < noticeCount; i++) appendBytes(text, notices[i].text, static_cast<size_t>(notices[i].length));
}
