#include "console/posix/editor_recall.h"

#include <string.h>

namespace {

// Earlier line `age`, if there is one; it may still be too long to offer.
bool findEarlierLine(const EditedLine* edited, int32_t age, EarlierLine* line) {
    return edited->findEarlier != nullptr && edited->findEarlier(edited->earlierLines, age, line);
}

// Every line recalled keeps the line's bound: a longer one is not offered.
bool fitsTheLine(const EditedLine* edited, const EarlierLine* line) {
    return line->length >= 0 && line->length <= edited->line.capacity - 1;
}

// The nearest line older than `age` that is offered, or `age` itself when
// there is none.
int32_t olderLine(const EditedLine* edited, int32_t age) {
    EarlierLine line;
    for (int32_t older = age + 1; findEarlierLine(edited, older, &line); older++) {
        if (fitsTheLine(edited, &line)) return older;
    }
    return age;
}

// The nearest line newer than `age` that is offered; after the newest comes
// the line being typed, which has none newer.
int32_t newerLine(const EditedLine* edited, int32_t age) {
    EarlierLine line;
    for (int32_t newer = age - 1; newer > TYPED_LINE; newer--) {
        if (findEarlierLine(edited, newer, &line) && fitsTheLine(edited, &line)) return newer;
    }
    return TYPED_LINE;
}

int32_t oldestLine(const EditedLine* edited, int32_t age) {
    for (int32_t older = olderLine(edited, age); older != age; older = olderLine(edited, age)) {
        age = older;
    }
    return age;
}

int32_t lineToRecall(const EditedLine* edited, EditAction action) {
    int32_t shown = edited->shownAge;
    switch (action) {
        case ACTION_PREVIOUS_LINE:
            return olderLine(edited, shown);
        case ACTION_NEXT_LINE:
            return newerLine(edited, shown);
        case ACTION_OLDEST_LINE:
            return oldestLine(edited, shown);
        default:
            return TYPED_LINE;
    }
}

// Leaving the line being typed keeps it, to come back to as it was.
void leaveShownLine(EditedLine* edited) {
    if (edited->shownAge == TYPED_LINE) copyLine(edited, &edited->typed);
}

void putCopy(EditedLine* edited, const LineCopy* copy) {
    putLine(edited, copy->bytes, copy->length, copy->cursor, copy->cut);
    edited->shownAge = copy->age;
}

// Shows line `age`, an earlier one with the cursor at its end.
void showLine(EditedLine* edited, int32_t age) {
    rememberChange(edited, PREVIOUS_RECALL);
    leaveShownLine(edited);
    if (age == TYPED_LINE) {
        putCopy(edited, &edited->typed);
        return;
    }
    EarlierLine line;
    findEarlierLine(edited, age, &line);  // found when `age` was chosen
    putLine(edited, line.bytes, line.length, line.length, false);
    edited->shownAge = age;
}

// Line `age` as the search sees it: the one it began from as it was then,
// edits and all, and every older one as it was kept. False past the oldest.
bool searchedLine(const EditedLine* edited, int32_t age, EarlierLine* line) {
    const LineCopy* start = &edited->search.start;
    if (age != start->age) return findEarlierLine(edited, age, line);
    *line = EarlierLine{start->bytes, start->length};
    return true;
}

// Where the last match of the search text in `line` begins, or -1. A match
// begins only where a character does, so it ends where one does too.
int32_t lastMatch(const EarlierLine* line, const Search* search) {
    int32_t found = -1;
    for (int32_t offset = 0; offset < line->length;
         offset += characterLengthIn(line->bytes, line->length, offset)) {
        if (offset + search->textLength <= line->length &&
            memcmp(line->bytes + offset, search->text, static_cast<size_t>(search->textLength)) == 0) {
            found = offset;
        }
    }
    return found;
}

bool isLineShown(const EditedLine* edited, const EarlierLine* line) {
    return line->length == edited->line.length &&
           memcmp(line->bytes, edited->line.bytes, static_cast<size_t>(line->length)) == 0;
}

// Shows the first line from `age` back that holds the search text (and,
// with `another`, is not the line shown over again), the cursor at the
// match; or, where none does, marks the search failed and leaves the line.
void searchFrom(EditedLine* edited, int32_t age, bool another) {
    Search* search = &edited->search;
    edited->changed = true;  // the row shows the search's text
    EarlierLine line;
    for (; searchedLine(edited, age, &line); age++) {
        if (!fitsTheLine(edited, &line) || (another && isLineShown(edited, &line))) continue;
        int32_t match = lastMatch(&line, search);
        if (match < 0) continue;
        bool cut = age == search->start.age && search->start.cut;
        putLine(edited, line.bytes, line.length, match, cut);
        edited->shownAge = age;
        search->failed = false;
        return;
    }
    search->failed = true;
    refuse(edited);
}

// The text never grows past what a line can hold: no longer one could be found.
void addToSearch(EditedLine* edited, const char* character, size_t length) {
    Search* search = &edited->search;
    if (!searchHasRoomFor(edited, length)) {
        refuse(edited);
        return;
    }
    memcpy(search->text + search->textLength, character, length);
    search->textLength += static_cast<int32_t>(length);
    searchFrom(edited, edited->shownAge, false);
}

// With no text left, the line found stays.
void shortenSearch(EditedLine* edited) {
    Search* search = &edited->search;
    if (search->textLength == 0) {
        refuse(edited);
        return;
    }
    search->textLength = previousCharacterIn(search->text, search->textLength, search->textLength);
    search->failed = false;
    edited->changed = true;
    if (search->textLength > 0) searchFrom(edited, edited->shownAge, false);
}

void searchOlder(EditedLine* edited) {
    if (edited->search.textLength == 0) {
        refuse(edited);
        return;
    }
    searchFrom(edited, edited->shownAge + 1, true);
}

void cancelSearch(EditedLine* edited) {
    edited->search.active = false;
    putCopy(edited, &edited->search.start);
}

void takeFoundLine(EditedLine* edited) {
    Search* search = &edited->search;
    search->active = false;
    edited->changed = true;  // the row no longer shows the search
    if (edited->shownAge != search->start.age) rememberCopy(edited, &search->start);
}

}  // namespace

bool searchHasRoomFor(const EditedLine* edited, size_t length) {
    return static_cast<size_t>(edited->line.capacity - 1 - edited->search.textLength) >= length;
}

bool recallLine(EditedLine* edited, EditAction action) {
    int32_t age = lineToRecall(edited, action);
    if (age == edited->shownAge) {
        refuse(edited);
        return false;
    }
    showLine(edited, age);
    return true;
}

void startSearch(EditedLine* edited) {
    Search* search = &edited->search;
    search->active = true;
    search->failed = false;
    search->textLength = 0;
    copyLine(edited, &search->start);
    leaveShownLine(edited);
    edited->changed = true;
}

bool searchKey(EditedLine* edited, EditAction action, const char* character, size_t length) {
    switch (action) {
        case ACTION_INSERT:
            addToSearch(edited, character, length);
            return true;
        case ACTION_BACKSPACE:
            shortenSearch(edited);
            return true;
        case ACTION_SEARCH_BACK:
            searchOlder(edited);
            return true;
        case ACTION_CANCEL:
            cancelSearch(edited);
            return true;
        case ACTION_ESCAPE:
            takeFoundLine(edited);
            return true;
        case ACTION_IGNORED:
        case ACTION_REDRAW:
        case ACTION_PASTE_END:
            return false;
        default:
            takeFoundLine(edited);
            return false;
    }
}
