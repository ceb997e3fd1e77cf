#include "frontend/results_text.h"

void appendNotices(ResultsText* text, bool lineCut) {
    if (lineCut) appendBytes(text, NOTICE_TEXTS[NOTICE_TOO_LONG], strlen(NOTICE_TEXTS[NOTICE_TOO_LONG]));
    for (int32_t i = 0; i < noticeCount; i++) appendBytes(text, NOTICE_TEXTS[notices[i]], strlen(NOTICE_TEXTS[notices[i]]));
}
