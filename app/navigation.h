// Moving between articles: the chapter in the upper pane is the current
// article ("Lesson"), the lower pane shows the commentary that follows it.
// Portable: the window side plugs its repaint and scroll-bar updates in
// through NavigationHooks, so the moves can be checked without a window.
#pragma once
#include <cstdint>

// GoToArticle: reload the upper pane for the current number, leave the lower.
constexpr uint32_t kReloadSentinel = 0xF4FFF500u;
constexpr uint32_t kRepaintNewArticle = 0x1FF;

struct NavigationHooks {
    void (*repaint)(void* window, uint32_t flags);  // RepaintPanes
    void (*updateBothBars)();                       // UpdateBothScrollBars
    // After a move that loaded the upper pane: the Bookmark check mark and
    // anything else that follows the current chapter.
    void (*articleChanged)(void* window);
};
// Null members are skipped. Returns the previous hooks.
NavigationHooks SetNavigationHooks(const NavigationHooks& hooks);

// n = 0 turns a current number of 0 into 1; another n becomes current when it
// differs. A change puts the upper start row back to 0.
void SetCurrentArticle(uint16_t n);
// The article StepArticle goes to: past 1050 wraps to 1, below 1 to 1049.
int32_t StepTarget(int32_t current, int32_t delta);

// 0 when the upper pane got its article, 1 when it could not be loaded (the
// number goes back and neither pane changes).
int GoToArticle(void* window, uint32_t n);
void StepArticle(void* window, int32_t delta);
void NextArticle(void* window);
void PreviousArticle(void* window);
// Article current + 1 into the lower pane; "Resource not found" when missing.
void LoadLowerArticle(void* window);
// The first load, at the saved rows; called once both panes exist.
void LoadStartupPair(void* window);
