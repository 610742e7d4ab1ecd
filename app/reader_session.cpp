/*
 * Moves the reader's state between the stored settings and the running session, and ends that
 * session. ResetSession lays down defaults, ApplySettings takes loaded values over them,
 * SessionSettings gathers what to store, reading the scroll positions from the live views, and
 * SaveAndReleaseSession saves and then frees the views and links. The quitting flag marks that
 * end, and CurrentPaneView answers null from then on.
 */
#include "app/reader_session.h"

#include <cstring>

#include "search/commentary_links.h"
#include "store/article_store.h"
#include "view/text_view.h"

// The assignment frees nothing, so the session must not own views or links yet. The fields below
// come after ApplySettings because it writes lesson too and would overwrite the 0.
void ResetSession(ReaderSession* session) {
    *session = ReaderSession{};
    ApplySettings(session, DefaultSettings());
    session->lesson = 0;
    session->gutter = kDefaultGutter;
    session->followedParagraph = kNotFollowed;
}

void ApplySettings(ReaderSession* session, const StoredSettings& values) {
    session->font = values.font;
    // The last element is forced to NUL, as stored bytes need not end in one; the search string
    // gets the same treatment.
    session->font.faceName[31] = 0;
    std::memcpy(session->searchString, values.searchString, kSearchStringBytes);
    session->searchString[kSearchStringBytes - 1] = 0;
    session->lesson = values.lesson;
    session->lastPosition = values.lastPosition;
    session->bottomLastPosition = values.bottomLastPosition;
    session->flags = values.flags;
    session->bottomSection = values.bottomSection;
    session->fontSizeRepaired = values.fontSizeRepaired;
    session->chosenFontSize = values.font.size;
}

StoredSettings SessionSettings(const ReaderSession& session) {
    StoredSettings values{};
    values.font = session.font;
    std::memcpy(values.searchString, session.searchString, kSearchStringBytes);
    // A number past the last article warned at start-up; saved as it is it
    // would warn at every start. Navigation moves only to articles it could
    // show, so past the end nothing was shown: the first chapter.
    values.lesson = session.lesson > kLastArticle ? kFirstArticle : session.lesson;
    values.fontSizeRepaired = session.fontSizeRepaired;
    values.flags = session.flags;
    values.bottomSection = session.bottomSection;
    // Without a view the row is 0 and this flag is false, which tells a missing position from a
    // real first row 0.
    values.hasLastPosition = session.upperView != nullptr;
    values.lastPosition = session.upperView ? session.upperView->firstRow : 0;
    values.hasBottomLastPosition = session.lowerView != nullptr;
    values.bottomLastPosition = session.lowerView ? session.lowerView->firstRow : 0;
    return values;
}

DisplayMode SessionDisplayMode(const ReaderSession& session) {
    return DisplayMode{session.font.displayBase, (session.flags & kFlagReverse) != 0};
}

// Each view keeps its own copy of the Reverse bit, so a change to flags reaches the panes only
// through this call.
void ApplyDisplayMode(ReaderSession* session) {
    const bool reverse = SessionDisplayMode(*session).reverse;
    if (session->upperView) session->upperView->reverse = reverse;
    if (session->lowerView) session->lowerView->reverse = reverse;
}

TextView* CurrentPaneView(const ReaderSession& session) {
    if (session.quitting) return nullptr;
    return session.currentView ? session.currentView : session.upperView;
}

bool SaveAndReleaseSession(ReaderSession* session) {
    if (session->quitting) return false;
    // Set first: a message handled from here on finds no views to touch.
    session->quitting = true;
    // Must run while the view pointers are still set, because the first rows are read through
    // them. The pointers are then cleared before the views are destroyed, so nothing reached from
    // there finds a dying view.
    SaveSettings(SessionSettings(*session));
    TextView* upper = session->upperView;
    TextView* lower = session->lowerView;
    session->upperView = nullptr;
    session->lowerView = nullptr;
    session->currentView = nullptr;
    if (upper) DestroyTextView(upper, true);
    if (lower) DestroyTextView(lower, true);
    delete session->links;
    session->links = nullptr;
    return true;
}
