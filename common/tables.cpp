/*
 * Storage for the shared tables, zeroed before main runs, plus an append that ignores notices
 * outside the record's bounds.
 */
#include "common/tables.h"

char inputLine[MAX_LINE];
Token tokens[MAX_TOKENS];
int32_t tokenCount;
Token stack[MAX_STACK];
int32_t stackCount;
int32_t result;
NoticeKind notices[MAX_NOTICES];
int32_t noticeCount;

void recordNotice(NoticeKind notice) {
    if (noticeCount >= 0 && noticeCount < MAX_NOTICES) notices[noticeCount++] = notice;
}
