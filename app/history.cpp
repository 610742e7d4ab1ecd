#include "app/history.h"

namespace {

int32_t Slot(const PlaceHistory& h, int32_t k) {
    return (h.backFirst + k) % kHistoryPlaces;
}

// Puts here behind, dropping the oldest place when the ring is full. A jump
// has emptied the forward list and Forward has just taken one from it, so
// the lists together stay within kHistoryPlaces, and so does the stack.
void PushBack(PlaceHistory* h, const Place& here) {
    if (h->backCount == kHistoryPlaces) {
        h->backFirst = Slot(*h, 1);
        --h->backCount;
    }
    h->back[Slot(*h, h->backCount)] = here;
    ++h->backCount;
}

}  // namespace

void ClearHistory(PlaceHistory* history) {
    if (!history) return;
    history->backFirst = 0;
    history->backCount = 0;
    history->forwardCount = 0;
}

void RecordJump(PlaceHistory* history, const Place& here) {
    if (!history) return;
    history->forwardCount = 0;
    if (history->backCount > 0 && SamePlace(history->back[Slot(*history, history->backCount - 1)], here))
        return;
    PushBack(history, here);
}

bool GoBack(PlaceHistory* history, Place here, Place* to) {
    if (!history || !to || history->backCount == 0) return false;
    --history->backCount;
    *to = history->back[Slot(*history, history->backCount)];
    // Back moves one place between the lists: the total never grows.
    history->forward[history->forwardCount++] = here;
    return true;
}

bool GoForward(PlaceHistory* history, Place here, Place* to) {
    if (!history || !to || history->forwardCount == 0) return false;
    *to = history->forward[--history->forwardCount];
    PushBack(history, here);
    return true;
}
