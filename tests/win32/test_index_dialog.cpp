// The Choose Section dialog on the real platform: template 118 and the index
// from the module's resources, placement, keys through the dialog's own
// message loop, the standard scroll bar, clicks, Enter, Esc, the close box,
// resizing and painting.
// "w32_test_index_dialog --show SECONDS" only shows the dialog (for a
// screenshot) and closes it after SECONDS.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "bookmarks/bookmarks.h"
#include "index/index_focus.h"
#include "index/section_dialog_win32.h"
#include "resources/dialog_ids.h"
#include "resources/image_ids.h"
#include "view/wheel_steps_win32.h"

namespace {

// Main creates this window before any dialog opens and destroys it after the last one. Request
// copies the handle when it is called, so a request has to be built after main has set it.
HWND g_owner = nullptr;
// In the order closed, open, page. Requests carry only the handles, and main deletes the bitmaps
// once the last dialog is gone.
HBITMAP g_markers[3] = {};
// The owner's top left corner on the screen. The placement test adds its offsets to these, so
// moving the owner moves the expected dialog position with it.
constexpr int kOwnerX = 60, kOwnerY = 40;

// Steps run one per timer tick inside the dialog's modal loop, with the open
// dialog's state; the last one ends the dialog.
using Step = std::function<void(SectionDialogState*)>;
// The timer callback has no parameter for user data, so the running script and its position are
// kept in globals. RunDialog replaces both, which allows one scripted dialog at a time.
std::vector<Step> g_steps;
size_t g_next = 0;

// A tick that comes before the dialog is visible uses up no step, so the first step finds a shown
// window. Windows delivers WM_TIMER only when no posted messages are waiting. Input posted by one
// step is therefore handled before the next step runs, and the tests rely on that order.
void CALLBACK RunStep(HWND, UINT, UINT_PTR timer, DWORD) {
    SectionDialogState* state = SectionDialog().active;
    if (!state || !state->window || !IsWindowVisible(state->window)) return;
    if (g_next >= g_steps.size()) {
        KillTimer(nullptr, timer);
        return;
    }
    // The position moves on before the step is called. If a step were to pump messages and a tick
    // came in meanwhile, that tick would take the following step instead of repeating this one.
    g_steps[g_next++](state);
}

// Builds the request the tests share: current is the article the dialog opens on, and width and
// height are the recorded size that the dialog's own size is taken from. Fields not set here stay
// zero from the braces, among them lastRect, which the placement test fills in itself.
SectionDialogRequest Request(uint16_t current, int32_t width, int32_t height, IndexData index) {
    SectionDialogRequest r{};
    r.instance = GetModuleHandleW(nullptr);
    r.owner = g_owner;
    r.current = current;
    const char16_t face[] = u"DejaVu Sans";
    // The size includes the terminating zero: 11 letters and the zero make 12 units of 2 bytes, 24
    // bytes in all.
    std::memcpy(r.font.faceName, face, sizeof face);
    r.font.size = 16;
    r.font.displayBase = kDisplayBaseUnicode;
    r.mode = DisplayMode{kDisplayBaseUnicode, false};
    r.index = index;
    for (int i = 0; i < 3; ++i) r.markers[i] = g_markers[i];
    r.referenceWidth = width;
    r.referenceHeight = height;
    return r;
}

// Blocks until the dialog closes, so one of the steps must post the key or command that closes it.
// When the steps run out, RunStep only stops its timer and leaves the dialog open. The final count
// catches a dialog that closed early, which would otherwise skip checks silently. An ASSERT inside
// a step returns from that lambda only, not from the test.
uint16_t RunDialog(const SectionDialogRequest& request, std::vector<Step> steps) {
    g_steps = std::move(steps);
    g_next = 0;
    // A timer without a window can be started before the dialog exists. Its ticks are dispatched
    // by the message loop inside ChooseSection, on this same thread.
    UINT_PTR timer = SetTimer(nullptr, 0, 30, RunStep);
    uint16_t result = ChooseSection(request);
    // Needed when the dialog closes before the tick that finds no step left. A timer still running
    // would play the next test's steps as well, at double speed.
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_next, g_steps.size()) << "not every step ran";
    return result;
}

// Posted, not sent, so the key passes through the dialog's message loop as a typed key does. Its
// effect can be checked only in the next step. In the key-up value the two top bits say that the
// key was down and is now released; the low 1 is the repeat count.
void Key(SectionDialogState* s, WPARAM key) {
    PostMessageW(s->window, WM_KEYDOWN, key, 1);
    PostMessageW(s->window, WM_KEYUP, key, 0xC0000001);
}

// Gives the first line with this id, or -1, so a result used directly as an array index needs an
// id that is in the view. Chapter ids are the chapter number with 0x4000 added: 0x4011 is chapter
// 17 and 0x4003 is chapter 3.
int LineOf(const IndexView* view, uint16_t id) {
    for (int i = 0; i < view->lineCount; ++i)
        if (view->lines[i].id == id) return i;
    return -1;
}

// Client point in the middle of a shown line's text (the view at firstShown 0).
POINT PointOn(const IndexView* view, int line) {
    int32_t y = view->top;
    for (int i = 0; i < line; ++i)
        if (view->lines[i].flags & kEntryShown) y += view->lines[i].height;
    const IndexLine& l = view->lines[line];
    return POINT{l.x + l.extent / 2, y + l.height / 2};
}

// Both messages are posted, so the tree changes only after the calling step returns. A point
// computed later in the same step still describes the layout before the click.
void Click(SectionDialogState* s, POINT p) {
    PostMessageW(s->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(s->window, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

// GetScrollInfo needs cbSize and the mask filled in before the call.
SCROLLINFO Bar(HWND dialog) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(dialog, SB_VERT, &info);
    return info;
}

// Sent, not posted: the dialog has handled the request when this returns, so a step can scroll and
// check several times in a row. The position sits in the high word and matters only to the thumb
// requests.
void Scroll(SectionDialogState* s, WORD request, WORD position = 0) {
    SendMessageW(s->window, WM_VSCROLL, MAKEWPARAM(request, position), 0);
}

// The key is posted, so the step that calls this can finish with a valid state before the dialog
// closes.
void End(SectionDialogState* s, WPARAM key) {
    Key(s, key);
}

}  // namespace

TEST(SectionDialog, TemplateIsASizableCaptionedDialogWithoutControls) {
    HRSRC found = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CHOOSE_SECTION), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    // A null module here means the program's own file, the same one FindResourceW searched. The
    // cast fits a plain DLGTEMPLATE; an extended template begins with other fields and would be
    // read wrongly.
    const auto* t = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_CENTER),
              DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_CENTER));
    EXPECT_EQ(t->cdit, 0);
    // Template sizes are in dialog units, not pixels, so they do not compare with the window sizes
    // measured in the tests below.
    EXPECT_EQ(t->cx, 320);
    EXPECT_EQ(t->cy, 320);
}

TEST(SectionDialog, PlacedAtThreeQuartersOfTheRecordedSizeAndEnterKeepsTheCurrentArticle) {
    RECT last{};
    SectionDialogRequest request = Request(17, 800, 600, LoadIndexData());
    request.lastRect = &last;
    const uint16_t result =
        RunDialog(request, {
                               [](SectionDialogState* s) {
                                   RECT r{};
                                   GetWindowRect(s->window, &r);
                                   // Three quarters of 800 x 600 is 600 x 450. Centred on the 800
                                   // x 600 owner, that leaves (800 - 600) / 2 = 100 on the left
                                   // and (600 - 450) / 2 = 75 above.
                                   EXPECT_EQ(r.left, kOwnerX + 100);
                                   EXPECT_EQ(r.top, kOwnerY + 75);
                                   EXPECT_EQ(r.right - r.left, 600);
                                   EXPECT_EQ(r.bottom - r.top, 450);
                                   wchar_t caption[64] = {};
                                   GetWindowTextW(s->window, caption, 64);
                                   EXPECT_STREQ(caption, L"Choose Section");
                                   // The tree fills the client area less the scroll bar and 5.
                                   RECT client{};
                                   GetClientRect(s->window, &client);
                                   const bool barShown = GetWindowLongW(s->window, GWL_STYLE) & WS_VSCROLL;
                                   // A visible bar is already missing from the client width.
                                   // Without one its width is subtracted here, so the expected
                                   // tree width is the same in both cases.
                                   const int bar = barShown ? 0 : GetSystemMetrics(SM_CXVSCROLL);
                                   ASSERT_NE(s->view, nullptr);
                                   EXPECT_EQ(s->view->width, client.right - bar - 5);
                                   EXPECT_EQ(s->view->height, client.bottom);
                                   // Revealed at the current chapter.
                                   EXPECT_TRUE(s->view->lines[LineOf(s->view, 0x4011)].flags & kEntryShown);
                                   // A second 119 while the dialog is open does nothing.
                                   EXPECT_EQ(ChooseSection(Request(3, 800, 600, LoadIndexData())), 0);
                               },
                               [](SectionDialogState* s) { End(s, VK_RETURN); },
                           });
    EXPECT_EQ(result, 17);
    // The rectangle is read after the dialog has closed, so it must have been written before
    // ChooseSection returned.
    EXPECT_EQ(last.right - last.left, 600);
    // RunStep and the refusal of a second dialog both depend on this pointer, so it has to be null
    // again after closing.
    EXPECT_EQ(SectionDialog().active, nullptr);
}

TEST(SectionDialog, EscapeAndTheCloseBoxReturnZero) {
    EXPECT_EQ(
        RunDialog(Request(5, 800, 600, LoadIndexData()), {[](SectionDialogState* s) { End(s, VK_ESCAPE); }}),
        0);
    EXPECT_EQ(RunDialog(Request(5, 800, 600, LoadIndexData()),
                        {[](SectionDialogState* s) { PostMessageW(s->window, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
              0);
}

TEST(SectionDialog, ClickOnAChapterOrABookmarkReturnsIt) {
    // Current 1: chapter 3 is revealed below it.
    EXPECT_EQ(RunDialog(Request(1, 800, 600, LoadIndexData()),
                        {[](SectionDialogState* s) { Click(s, PointOn(s->view, LineOf(s->view, 0x4003))); }}),
              3);

    BookmarkList list{};
    AddBookmark(&list, 99);
    // The list is freed before the dialog opens, so the combined index has to stand without it.
    IndexData index = PrependBookmarks(list, LoadIndexData());
    FreeBookmarks(&list);
    EXPECT_EQ(RunDialog(Request(1, 800, 600, index), {[](SectionDialogState* s) {
                            ASSERT_EQ(s->view->lines[0].id, kBookmarkGroupId);
                            Click(s, PointOn(s->view, 1));
                        }}),
              99);

    // A click on a group opens it and the dialog stays.
    EXPECT_EQ(
        RunDialog(Request(1, 800, 600, LoadIndexData()),
                  {
                      [](SectionDialogState* s) {
                          // Revealed open around chapter 1: a click closes it.
                          EXPECT_TRUE(s->view->lines[LineOf(s->view, 0xBFFE)].flags & kEntryOpen);
                          Click(s, PointOn(s->view, LineOf(s->view, 0xBFFE)));
                      },
                      [](SectionDialogState* s) {
                          EXPECT_FALSE(s->view->lines[LineOf(s->view, 0xBFFE)].flags & kEntryOpen);
                          // The two clicks are in separate steps so that the closed state can be
                          // seen between them. The final 0 comes from Esc and shows that neither
                          // click picked anything.
                          Click(s, PointOn(s->view, LineOf(s->view, 0xBFFE)));
                      },
                      [](SectionDialogState* s) {
                          EXPECT_TRUE(s->view->lines[LineOf(s->view, 0xBFFE)].flags & kEntryOpen);
                          End(s, VK_ESCAPE);
                      },
                  }),
        0);
}

TEST(SectionDialog, KeysAndTheScrollBarMoveByLines) {
    // 300 x 200 recorded: a dialog of 225 x 150, too small for the open tree.
    const uint16_t result =
        RunDialog(Request(1, 300, 200, LoadIndexData()),
                  {
                      [](SectionDialogState* s) {
                          EXPECT_EQ(s->view->firstShown, 0);
                          // The first book, revealed open: closed, then opened whole.
                          Click(s, PointOn(s->view, LineOf(s->view, 0xBFFE)));
                          // Both points are computed before either click is handled. Closing the
                          // book hides only lines below its title, so the title stays put and the
                          // same point hits it twice.
                          Click(s, PointOn(s->view, LineOf(s->view, 0xBFFE)));
                      },
                      [](SectionDialogState* s) {
                          const IndexView* v = s->view;
                          // The checks below expect exact positions up to 3. With a shorter range
                          // the view would stop at its end and they would fail for the wrong
                          // reason.
                          ASSERT_GT(v->maxFirst, 3);
                          EXPECT_TRUE(GetWindowLongW(s->window, GWL_STYLE) & WS_VSCROLL);
                          SCROLLINFO bar = Bar(s->window);
                          EXPECT_EQ(bar.nMin, 0);
                          EXPECT_EQ(bar.nMax, v->maxFirst);
                          EXPECT_EQ(bar.nPos, 0);
                          // With a page of 0 a standard scroll bar can reach nMax itself, which is
                          // why nMax can equal maxFirst. A larger page would shorten the reachable
                          // range.
                          EXPECT_EQ(bar.nPage, 0u);
                          Key(s, VK_NEXT);  // a page key moves one line
                          Key(s, VK_NEXT);
                      },
                      [](SectionDialogState* s) {
                          EXPECT_EQ(s->view->firstShown, 2);
                          EXPECT_EQ(Bar(s->window).nPos, 2);
                          Key(s, VK_PRIOR);
                          // From 2, the page-up key leads to 1 and Insert must leave it there, so
                          // the next step expects 1.
                          Key(s, VK_INSERT);  // does nothing
                      },
                      [](SectionDialogState* s) {
                          EXPECT_EQ(s->view->firstShown, 1);
                          Key(s, VK_END);
                      },
                      [](SectionDialogState* s) {
                          EXPECT_EQ(s->view->firstShown, s->view->maxFirst);
                          Key(s, VK_HOME);
                      },
                      [](SectionDialogState* s) {
                          EXPECT_EQ(s->view->firstShown, 0);
                          Scroll(s, SB_LINEDOWN);
                          EXPECT_EQ(s->view->firstShown, 1);
                          // Saved before scrolling, because the count belongs to what is painted
                          // now. It must exceed 1, or a page scroll could not be told from a line
                          // scroll.
                          const int page = s->view->paintedCount;
                          ASSERT_GT(page, 1);
                          Scroll(s, SB_PAGEDOWN);
                          EXPECT_EQ(s->view->firstShown, 1 + page);
                          Scroll(s, SB_PAGEUP);
                          EXPECT_EQ(s->view->firstShown, 1);
                          // A thumb request jumps to the position it carries, from 1 straight to
                          // 3, instead of moving by a distance.
                          Scroll(s, SB_THUMBTRACK, 3);
                          EXPECT_EQ(s->view->firstShown, 3);
                          EXPECT_EQ(Bar(s->window).nPos, 3);
                          Scroll(s, SB_BOTTOM);
                          EXPECT_EQ(s->view->firstShown, s->view->maxFirst);
                          Scroll(s, SB_TOP);
                          EXPECT_EQ(s->view->firstShown, 0);
                          // Windows sends this when a scroll action ends. It carries no movement,
                          // so the view must stay at the top.
                          Scroll(s, SB_ENDSCROLL);
                          EXPECT_EQ(s->view->firstShown, 0);
                          // The wheel: a notch toward the user moves the system's
                          // lines down, and so do four deltas of 30.
                          const int lines = int(SystemWheelLines());
                          ASSERT_GT(lines, 0);
                          // Two notches follow, so the range has to hold both; otherwise the
                          // second would be cut short at maxFirst.
                          ASSERT_GE(s->view->maxFirst, 2 * lines);
                          // The delta is signed but travels in the high word: -120 becomes 0xFF88,
                          // and the dialog has to read it back as a negative number.
                          SendMessageW(s->window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
                          EXPECT_EQ(s->view->firstShown, lines);
                          // One delta of -30 is a quarter of a notch, so the dialog must carry the
                          // remainder from message to message. At 3 lines a notch, the view goes
                          // from 3 to 6 once all four have arrived.
                          for (int i = 0; i < 4; ++i)
                              SendMessageW(s->window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-30)), 0);
                          EXPECT_EQ(s->view->firstShown, 2 * lines);
                          End(s, VK_ESCAPE);
                      },
                  });
    EXPECT_EQ(result, 0);
}

TEST(SectionDialog, ResizeKeepsTheTreeAndEverythingFittingLeavesNoBar) {
    RunDialog(Request(17, 800, 600, LoadIndexData()),
              {
                  [](SectionDialogState* s) {
                      // Everything fits: no scroll range, the view at the top.
                      EXPECT_EQ(s->view->maxFirst, 0);
                      EXPECT_FALSE(GetWindowLongW(s->window, GWL_STYLE) & WS_VSCROLL);
                      Click(s, PointOn(s->view, LineOf(s->view, 0xBFFC)));  // open the next section
                  },
                  [](SectionDialogState* s) {
                      // Taken after the section was opened. If a resize rebuilt the tree from the
                      // current chapter instead of keeping it, this count would change.
                      const uint16_t shown = s->view->shownCount;
                      // SetWindowPos delivers the size change before it returns, so the new layout
                      // can be checked in this same step.
                      SetWindowPos(s->window, nullptr, 0, 0, 260, 180, SWP_NOMOVE | SWP_NOZORDER);
                      EXPECT_EQ(s->view->shownCount, shown);
                      EXPECT_TRUE(s->view->lines[LineOf(s->view, 0xBFFC)].flags & kEntryOpen);
                      EXPECT_TRUE(s->view->lines[LineOf(s->view, 0x4013)].flags & kEntryShown);
                      EXPECT_TRUE(GetWindowLongW(s->window, GWL_STYLE) & WS_VSCROLL);
                      // The width does not change when the bar comes.
                      RECT client{};
                      GetClientRect(s->window, &client);
                      EXPECT_EQ(s->view->width, client.right - 5);
                      SetWindowPos(s->window, nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
                      EXPECT_EQ(s->view->shownCount, shown);
                      // The larger window fits the whole tree again, so no scroll offset may
                      // remain.
                      EXPECT_EQ(s->view->firstShown, 0);
                      End(s, VK_ESCAPE);
                  },
              });
}

TEST(SectionDialog, PaintSurvivesAPendingErase) {
    RunDialog(Request(1, 800, 600, LoadIndexData()),
              {
                  [](SectionDialogState* s) {
                      // TRUE asks for the background to be erased first, and UpdateWindow then
                      // forces the painting at once. The pixels read below therefore come from an
                      // erase followed by a paint.
                      InvalidateRect(s->window, nullptr, TRUE);
                      UpdateWindow(s->window);
                      // Some ink on the first book's line: blue, not wiped white.
                      const IndexLine& line = s->view->lines[LineOf(s->view, 0xBFFE)];
                      HDC dc = GetDC(s->window);
                      int blue = 0;
                      // The first book is the topmost line, so its rows start at client row 0.
                      for (int y = 0; y < line.height; ++y)
                          for (int x = line.x; x < line.x + line.extent; ++x) {
                              COLORREF c = GetPixel(dc, x, y);
                              // The loose limits also accept the mixed shades at smoothed letter
                              // edges. More than 20 such pixels are wanted, not an exact count.
                              if (GetBValue(c) > 128 && GetRValue(c) < 100 && GetGValue(c) < 100) ++blue;
                          }
                      // The page marker of the first chapter line: black frame pixels.
                      const int chapter = LineOf(s->view, 0x4001);
                      const POINT p = PointOn(s->view, chapter);
                      const IndexLine& c = s->view->lines[chapter];
                      int dark = 0;
                      // The marker stands to the right of the text. The search covers 9 columns,
                      // from 4 to 12 pixels past the text's end, and 10 rows around the line's
                      // middle: 90 pixels, of which more than 8 must be pure black.
                      for (int y = p.y - 5; y < p.y + 5; ++y)
                          for (int x = c.x + c.extent + 4; x < c.x + c.extent + 13; ++x)
                              if (GetPixel(dc, x, y) == RGB(0, 0, 0)) ++dark;
                      ReleaseDC(s->window, dc);
                      EXPECT_GT(blue, 20);
                      EXPECT_GT(dark, 8);
                      EXPECT_TRUE(s->painted);
                  },
                  [](SectionDialogState* s) { End(s, VK_ESCAPE); },
              });
}

namespace {

// The shown top-level entries' first lines, top down.
std::vector<int> Books(const IndexView* view) {
    // Indent 1 is the top level. Continuation lines are left out, so a wrapped title still counts
    // once and Books(view)[1] is the second book at any window width.
    std::vector<int> lines;
    for (int i = 0; i < view->lineCount; ++i)
        if (view->lines[i].indent == 1 && !view->lines[i].continuation) lines.push_back(i);
    return lines;
}

// A negative focus means that no line has it; the 0 returned then is neither a chapter nor a group
// id used here.
uint16_t FocusId(const SectionDialogState* s) {
    return s->view->focus >= 0 ? s->view->lines[s->view->focus].id : 0;
}

// Inverted pixels down the focus rectangle's left and right columns, which
// lie beside the text: about half of them while it is drawn, none once it
// is taken away.
int FocusDots(HWND dialog, const RECT& r) {
    // The right edge of a RECT lies outside it, hence right - 1. A rectangle 20 high has 2 x 20 =
    // 40 pixels checked, so about 20 are counted while it is drawn.
    HDC dc = GetDC(dialog);
    int dots = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x : {int(r.left), int(r.right) - 1})
            if (GetPixel(dc, x, y) != RGB(255, 255, 255)) ++dots;
    ReleaseDC(dialog, dc);
    return dots;
}

// Where the focus rectangle must be drawn now.
RECT WantedBox(const SectionDialogState* s) {
    // Computed afresh from the view, so comparing it with focusRect shows whether the drawn
    // rectangle has kept up with scrolling and focus moves. If there is no box, the failure is
    // recorded and an empty rectangle returned.
    Rect box{};
    EXPECT_TRUE(FocusBox(s->view, &box));
    return RECT{box.left, box.top, box.right, box.bottom};
}

void Char(SectionDialogState* s, WPARAM key) {
    // The numeric pad's keys: the dialog's loop turns them into characters.
    PostMessageW(s->window, WM_KEYDOWN, key, 1);
    PostMessageW(s->window, WM_KEYUP, key, 0xC0000001);
}

}  // namespace

TEST(SectionDialog, FocusLineStartsOnTheCurrentChapterAndTheKeysMoveIt) {
    // Static, so the lambdas can use them without a capture and later steps can read what earlier
    // ones stored.
    static RECT first{};
    static uint16_t target = 0;
    const uint16_t result =
        RunDialog(Request(1, 800, 600, LoadIndexData()),
                  {
                      [](SectionDialogState* s) {
                          ASSERT_EQ(FocusId(s), 0x4001);
                          ASSERT_TRUE(s->focusDrawn);
                          first = s->focusRect;
                          const RECT wanted = WantedBox(s);
                          EXPECT_TRUE(EqualRect(&first, &wanted));
                          EXPECT_GT(FocusDots(s->window, first), (first.bottom - first.top) / 2);
                          Key(s, VK_DOWN);
                          Key(s, VK_DOWN);
                      },
                      [](SectionDialogState* s) {
                          // Chapter 3, then the second book; the first rectangle is gone.
                          ASSERT_EQ(s->view->focus, Books(s->view)[1]);
                          // The old rectangle's place must be plain white again. Dots left here
                          // would mean that moving the focus did not remove the previous drawing.
                          EXPECT_EQ(FocusDots(s->window, first), 0);
                          EXPECT_GT(FocusDots(s->window, s->focusRect), 8);
                          const RECT wanted = WantedBox(s);
                          EXPECT_TRUE(EqualRect(&s->focusRect, &wanted));
                          Key(s, VK_RIGHT);  // opens the book
                          Key(s, VK_DOWN);   // its first section
                          Key(s, VK_RIGHT);  // opens it
                          Key(s, VK_RIGHT);  // into it: its first chapter
                      },
                      [](SectionDialogState* s) {
                          const IndexView* v = s->view;
                          ASSERT_TRUE(IsChapterId(FocusId(s)));
                          EXPECT_EQ(v->lines[v->focus].indent, 3);
                          // Removing the 0x4000 bit leaves the chapter number, the form in which
                          // ChooseSection returns it.
                          target = FocusId(s) & 0x3FFF;
                          EXPECT_GT(target, 17);
                          Key(s, VK_LEFT);       // up to the section
                          Char(s, VK_SUBTRACT);  // "-" closes it
                      },
                      [](SectionDialogState* s) {
                          const IndexView* v = s->view;
                          ASSERT_TRUE(IsGroupId(FocusId(s)));
                          EXPECT_FALSE(v->lines[v->focus].flags & kEntryOpen);
                          // Adding the bit back gives the line id again. The chapter stays in the
                          // line array when its section closes; only its shown flag goes.
                          EXPECT_FALSE(v->lines[LineOf(v, 0x4000 | target)].flags & kEntryShown);
                          Char(s, VK_ADD);  // "+" opens it again
                      },
                      [](SectionDialogState* s) {
                          EXPECT_TRUE(s->view->lines[s->view->focus].flags & kEntryOpen);
                          Key(s, VK_RETURN);  // Enter on a group closes it and the dialog stays
                      },
                      [](SectionDialogState* s) {
                          EXPECT_FALSE(s->view->lines[s->view->focus].flags & kEntryOpen);
                          EXPECT_TRUE(s->focusDrawn);
                          EXPECT_GT(FocusDots(s->window, s->focusRect), 8);
                          // The section is closed here, so this Enter opens it, Down moves to its
                          // first chapter and the last Enter picks that. The result must then
                          // equal the target stored earlier.
                          Key(s, VK_RETURN);
                          Key(s, VK_DOWN);
                          Key(s, VK_RETURN);  // Enter on the chapter picks it
                      },
                  });
    EXPECT_EQ(result, target);
}

TEST(SectionDialog, FocusLineScrollsIntoViewAndFollowsClicks) {
    // 300 x 200 recorded: a dialog too small for an open book.
    RunDialog(Request(1, 300, 200, LoadIndexData()),
              {
                  [](SectionDialogState* s) {
                      // A click on a group closes or opens it and takes the
                      // focus (the first book is revealed open).
                      Click(s, PointOn(s->view, LineOf(s->view, 0xBFFE)));
                      Click(s, PointOn(s->view, LineOf(s->view, 0xBFFE)));
                  },
                  [](SectionDialogState* s) {
                      EXPECT_EQ(FocusId(s), 0xBFFE);
                      ASSERT_GT(s->view->maxFirst, 3);
                      // All twelve are posted at once and handled in order before the next step,
                      // so only the final position is checked.
                      for (int i = 0; i < 12; ++i) Key(s, VK_DOWN);
                  },
                  [](SectionDialogState* s) {
                      // Scrolled as far as the focus went, the bar with it.
                      const IndexView* v = s->view;
                      EXPECT_GT(v->firstShown, 0);
                      EXPECT_EQ(Bar(s->window).nPos, v->firstShown);
                      const RECT wanted = WantedBox(s);
                      EXPECT_TRUE(EqualRect(&s->focusRect, &wanted));
                      // The box has to end within 30 pixels of the view's bottom: the view scrolls
                      // just far enough to show the focus line, not further.
                      EXPECT_GT(s->focusRect.bottom, v->top + v->height - 30);
                      EXPECT_GT(FocusDots(s->window, s->focusRect), 8);
                      Key(s, VK_HOME);  // scrolls only: the focus line leaves the view
                  },
                  [](SectionDialogState* s) {
                      EXPECT_EQ(s->view->firstShown, 0);
                      EXPECT_FALSE(s->focusDrawn);
                      // Scrolling away removed the rectangle but not the focus itself. Up moves on
                      // from the hidden line and brings the view back to it.
                      Key(s, VK_UP);  // back in view
                  },
                  [](SectionDialogState* s) {
                      EXPECT_GT(s->view->firstShown, 0);
                      EXPECT_TRUE(s->focusDrawn);
                      End(s, VK_ESCAPE);
                  },
              });
}

TEST(SectionDialog, WrappedBookTitleIsOneFocusStep) {
    RunDialog(Request(1, 800, 600, LoadIndexData()),
              {
                  [](SectionDialogState* s) {
                      // Narrow enough for the book titles to wrap.
                      SetWindowPos(s->window, nullptr, 0, 0, 110, 400, SWP_NOMOVE | SWP_NOZORDER);
                      // The first Up goes from chapter 1 to its section, the second from there to
                      // the book.
                      Key(s, VK_UP);
                      Key(s, VK_UP);
                  },
                  [](SectionDialogState* s) {
                      const IndexView* v = s->view;
                      const int book = Books(v)[0];
                      ASSERT_EQ(v->focus, book) << "two steps up from chapter 1: its book";
                      const int last = EntryLastLine(v, book);
                      ASSERT_GT(last, book) << "the title did not wrap";
                      int32_t height = 0;
                      // The rectangle encloses the whole title, so the heights of all its wrapped
                      // lines are added up.
                      for (int i = book; i <= last; ++i) height += v->lines[i].height;
                      EXPECT_EQ(s->focusRect.bottom - s->focusRect.top, height + 1);  // a row below
                      EXPECT_GT(FocusDots(s->window, s->focusRect), height / 2);
                      Key(s, VK_DOWN);
                  },
                  [](SectionDialogState* s) {
                      // The focus went past the title's continuation lines to the section under
                      // the book. Stepping by lines would have stopped on the second line of the
                      // title.
                      EXPECT_EQ(FocusId(s), 0xBFFD);
                      End(s, VK_ESCAPE);
                  },
              });
}

TEST(SectionDialog, NoIndexStillOpensAndCancels) {
    EXPECT_EQ(RunDialog(Request(5, 800, 600, IndexData{nullptr, 0}), {[](SectionDialogState* s) {
                            ASSERT_NE(s->view, nullptr);
                            // An empty index still gives a view, only one without lines. The click
                            // and the arrow keys that follow find nothing to act on and must not
                            // pick anything or close the dialog, so Esc gives the 0.
                            EXPECT_EQ(s->view->lineCount, 0);
                            Click(s, POINT{20, 20});
                            Key(s, VK_DOWN);
                            Key(s, VK_RIGHT);
                            End(s, VK_ESCAPE);
                        }}),
              0);
}

namespace {
// --show: the dialog with a bookmark group stays up for a screenshot.
UINT g_showSeconds = 3;
// Runs once, since it stops its own timer first. IDCANCEL takes the dialog's normal cancel path,
// so ChooseSection returns and main can clean up.
void CALLBACK CloseShown(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (SectionDialog().active) PostMessageW(SectionDialog().active->window, WM_COMMAND, IDCANCEL, 0);
}
}  // namespace

// The tests need the owner window and the markers, so this program has its own main that creates
// them before either mode starts.
int main(int argc, char** argv) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    g_owner = CreateWindowExW(0, L"STATIC", L"index test owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, kOwnerX,
                              kOwnerY, 800, 600, nullptr, nullptr, instance, nullptr);
    // The positions matter: Request passes the array on in this order.
    g_markers[0] = LoadBitmapW(instance, MAKEINTRESOURCEW(IDB_MARKER_CLOSED));
    g_markers[1] = LoadBitmapW(instance, MAKEINTRESOURCEW(IDB_MARKER_OPEN));
    g_markers[2] = LoadBitmapW(instance, MAKEINTRESOURCEW(IDB_MARKER_PAGE));
    int result = 0;
    if (argc >= 2 && std::strcmp(argv[1], "--show") == 0) {
        if (argc >= 3) g_showSeconds = UINT(std::atoi(argv[2]));
        // Started before ChooseSection, which blocks until the dialog closes. The dialog's own
        // loop then delivers the tick.
        SetTimer(nullptr, 0, g_showSeconds * 1000, CloseShown);
        BookmarkList list{};
        AddBookmark(&list, 41);
        AddBookmark(&list, 3);
        SectionDialogRequest request = Request(19, 800, 600, PrependBookmarks(list, LoadIndexData()));
        FreeBookmarks(&list);
        ChooseSection(request);
    } else {
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    // Both modes have closed their dialogs by now, so nothing still draws with the bitmaps or
    // needs the owner.
    for (HBITMAP b : g_markers) DeleteObject(b);
    DestroyWindow(g_owner);
    return result;
}
