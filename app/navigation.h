// Moving between articles: the chapter in the upper pane is the current
// article ("Lesson"), the lower pane shows the commentary that follows it.
// Portable: the window side plugs its repaint and scroll-bar updates in
// through the session's hooks, so the moves can be checked without a window.
#pragma once
#include <cstdint>

#include "app/reader_session.h"
#include "search/search_walk.h"

// GoToArticle: reload the upper pane for the current number, leave the lower.
constexpr uint32_t kReloadSentinel = 0xF4FFF500u;

// n = 0 turns a current number of 0 into 1; another n becomes current when it
// differs. A change puts the upper start row back to 0.
void SetCurrentArticle(ReaderSession& session, uint16_t n);
// The article StepArticle goes to: past 1050 wraps to 1, below 1 to 1049.
int32_t StepTarget(int32_t current, int32_t delta);

// The pair of chapter n in both panes, at their tops, without a repaint or a
// recorded jump: 0, or 1 when the chapter could not be loaded (nothing changed).
int LoadArticlePair(ReaderSession& session, uint16_t n);
// 0 when the upper pane got its article (the jump recorded), 1 when it could not be loaded (the
// number goes back and neither pane changes).
int GoToArticle(ReaderSession& session, uint32_t n);
void StepArticle(ReaderSession& session, int32_t delta);
void NextArticle(ReaderSession& session);
void PreviousArticle(ReaderSession& session);
// Article current + 1 into the lower pane; "Resource not found" when missing.
void LoadLowerArticle(ReaderSession& session);
// The pane that shows a search hit's article: the hit's pane when it shows
// the article already, else the pane of the pair loaded for it (no repaint).
// Null when the article cannot be shown.
TextView* LoadHitPair(ReaderSession& session, const SearchHit& hit);
// The hit's line (label included) to the top of view, or the last page, and
// the hit highlighted there alone. A hit in the lower pane counts as the
// upper pane's paragraph followed, so following leaves it in view.
void PlaceHit(ReaderSession& session, TextView* view, const SearchHit& hit);
// Article n (1..1050) as the reader loads it, or null: a stream that does
// not decode says so ("UnCompress() buffer error!"); other failures are the
// caller's to tell.
uint8_t* LoadArticleTelling(int32_t n, uint32_t* textLength = nullptr);
// The first load, at the saved rows; called once both panes exist.
void LoadStartupPair(ReaderSession& session);
