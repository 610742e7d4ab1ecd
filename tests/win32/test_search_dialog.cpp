// The search dialog on the real platform: template 115 from the resources,
// Hebrew typed on Latin keys left of the caret, the keys the box swaps,
// Scroll Lock, clicks on the keyboard picture, the 33-character limit,
// pasting in reading order, confirming and cancelling.
// "w32_test_search_dialog --show SECONDS" shows the dialog with a typed
// pattern (for a screenshot) and closes it after SECONDS.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/message.h"
#include "base/platform.h"
#include "resources/dialog_ids.h"
#include "search/matcher.h"
#include "search/search_dialog_win32.h"
#include "search/search_walk.h"

namespace {

HWND g_owner = nullptr;
UINT g_showSeconds = 5;

std::vector<MessageRequest> g_messages;
int RecordMessage(const MessageRequest& m) {
    g_messages.push_back(m);
    return kMessageOk;
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void SetScrollLock(bool on) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SCROLL] = on ? 1 : 0;
    SetKeyboardState(keys);
}

void SetShift(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// The search the dialog runs: counts calls, answers as told.
struct FakeSearch {
    int result = kSearchHit;
    int calls = 0;
    HWND owner = nullptr;
    std::string pattern;  // the search string when it ran
    uint8_t* searchString = nullptr;
    static int Run(void* self, HWND owner) {
        auto* s = static_cast<FakeSearch*>(self);
        ++s->calls;
        s->owner = owner;
        s->pattern = reinterpret_cast<const char*>(s->searchString);
        return s->result;
    }
};

// A modeless search dialog over a search string; destroyed with the object.
class SearchDialog {
public:
    SearchDialog(const char* stored = "", int32_t base = 1488, int32_t fontSize = 24) {
        std::memset(searchString_, 0, sizeof searchString_);
        std::strncpy(reinterpret_cast<char*>(searchString_), stored, kSearchStringCodes);
        font_ = FontRecord{u"DejaVu Sans", fontSize, base};
        search_.searchString = searchString_;
        params_ = SearchDialogParams{&font_, base, searchString_, FakeSearch::Run, &search_, nullptr};
        dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SEARCH), g_owner,
                                     SearchDialogProc, LPARAM(&params_));
        if (dialog_) ShowWindow(dialog_, SW_SHOW);
        Pump();
    }
    ~SearchDialog() {
        if (IsWindow(dialog_)) DestroyWindow(dialog_);
        Pump();
    }
    HWND hwnd() const { return dialog_; }
    HWND edit() const { return GetDlgItem(dialog_, IDC_SEARCH_TEXT); }
    std::u16string text() const {
        wchar_t t[kSearchBoxLimit + 1];
        ReadSearchBox(edit(), t);
        return std::u16string(reinterpret_cast<const char16_t*>(t));
    }
    // The selection in the box's characters (the override not counted).
    std::pair<int, int> selection() const {
        DWORD start = 0, end = 0;
        SendMessageW(edit(), EM_GETSEL, WPARAM(&start), LPARAM(&end));
        return {int(start) - 1, int(end) - 1};
    }
    void Type(const std::u16string& chars) const {
        for (char16_t c : chars) SendMessageW(edit(), WM_CHAR, c, 1);
    }
    void Key(UINT vk) const {
        SendMessageW(edit(), WM_KEYDOWN, vk, 1);
        SendMessageW(edit(), WM_KEYUP, vk, 0xC0000001);
    }
    void Caret(int at) const { SendMessageW(edit(), EM_SETSEL, at + 1, at + 1); }
    void Enter() const {
        SendMessageW(dialog_, WM_COMMAND, IDOK, 0);
        Pump();
    }
    // The picture's top-left corner in the dialog's client pixels.
    POINT picture() const {
        for (HWND c = GetWindow(dialog_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if ((GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP) continue;
            RECT r;
            GetWindowRect(c, &r);
            POINT p{r.left, r.top};
            ScreenToClient(dialog_, &p);
            return p;
        }
        return POINT{-1000, -1000};
    }
    LRESULT Click(int a, int b) const {
        POINT p = picture();
        return SendMessageW(dialog_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x + a, p.y + b));
    }
    FakeSearch& search() { return search_; }
    uint8_t* searchString() { return searchString_; }

private:
    uint8_t searchString_[kSearchStringCapacity];
    FontRecord font_;
    FakeSearch search_;
    SearchDialogParams params_;
    HWND dialog_ = nullptr;
};

class SearchDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetScrollLock(false);
        g_messages.clear();
        previous_ = SetMessageSink(RecordMessage);
    }
    void TearDown() override {
        SetScrollLock(false);
        SetMessageSink(previous_);
    }
    MessageSink previous_ = nullptr;
};

TEST_F(SearchDialogTest, TemplateFromTheResources) {
    SearchDialog d;
    ASSERT_NE(d.hwnd(), nullptr);
    wchar_t caption[64] = {};
    GetWindowTextW(d.hwnd(), caption, 64);
    EXPECT_STREQ(caption, L"Kelvar (Ostrani)");
    RECT r{0, 0, 286, 136};
    MapDialogRect(d.hwnd(), &r);
    RECT client;
    GetClientRect(d.hwnd(), &client);
    EXPECT_EQ(client.right, r.right);
    EXPECT_EQ(client.bottom, r.bottom);
    int children = 0;
    for (HWND c = GetWindow(d.hwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++children;
    EXPECT_EQ(children, 7);
    // Its buttons say how it is used: Search is the default (Enter).
    struct Button {
        int id;
        const wchar_t* text;
        LONG type;
    } buttons[] = {{IDOK, L"Search", BS_DEFPUSHBUTTON},
                   {IDC_SEARCH_FIND_ALL, L"Find All", BS_PUSHBUTTON},
                   {IDCANCEL, L"Cancel", BS_PUSHBUTTON}};
    for (const Button& b : buttons) {
        HWND button = GetDlgItem(d.hwnd(), b.id);
        ASSERT_NE(button, nullptr) << b.id;
        wchar_t text[32] = {};
        GetWindowTextW(button, text, 32);
        EXPECT_STREQ(text, b.text);
        EXPECT_EQ(GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK, b.type) << b.id;
        EXPECT_TRUE(GetWindowLongW(button, GWL_STYLE) & WS_TABSTOP) << b.id;
    }
    EXPECT_EQ(LOWORD(SendMessageW(d.hwnd(), DM_GETDEFID, 0, 0)), IDOK);
    const LONG style = GetWindowLongW(d.edit(), GWL_STYLE);
    EXPECT_TRUE(style & ES_RIGHT);
    EXPECT_TRUE(style & ES_AUTOHSCROLL);
    EXPECT_FALSE(style & ES_MULTILINE);
    // The picture is the 154 x 95 keyboard at (104, 71) dialog units.
    RECT at{104, 71, 0, 0};
    MapDialogRect(d.hwnd(), &at);
    POINT p = d.picture();
    EXPECT_EQ(p.x, at.left);
    EXPECT_EQ(p.y, at.top);
    // The box's font: the face, the size as a cell height in pixels.
    LOGFONTW lf{};
    GetObjectW(HFONT(SendMessageW(d.edit(), WM_GETFONT, 0, 0)), sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, L"DejaVu Sans");
    EXPECT_EQ(lf.lfHeight, 24);
    EXPECT_EQ(lf.lfWeight, 0);
}

// A single-line box draws its text at its top: the box is as high as its
// font and sits at the middle of the white frame that shows as the box, so
// the text is in the frame's middle, at any size that fits.
TEST_F(SearchDialogTest, TextSitsInTheMiddleOfItsFrame) {
    for (int32_t size : {12, 24, 40}) {
        SearchDialog d("", 1488, size);
        ASSERT_NE(d.hwnd(), nullptr);
        HWND frame = GetDlgItem(d.hwnd(), IDC_SEARCH_FRAME);
        ASSERT_NE(frame, nullptr);
        RECT f{}, e{};
        GetWindowRect(frame, &f);
        GetWindowRect(d.edit(), &e);
        EXPECT_LE(std::abs((e.top + e.bottom) - (f.top + f.bottom)), 2) << size;
        EXPECT_TRUE(e.left > f.left && e.right < f.right && e.top > f.top && e.bottom < f.bottom) << size;
        HDC dc = GetDC(d.edit());
        HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(d.edit(), WM_GETFONT, 0, 0)));
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(d.edit(), dc);
        RECT c{};
        GetClientRect(d.edit(), &c);
        EXPECT_EQ(c.bottom - c.top, tm.tmHeight) << size;
        // The frame is drawn below the box, never over it.
        EXPECT_TRUE(GetWindowLongW(frame, GWL_STYLE) & WS_CLIPSIBLINGS);
    }
}

TEST_F(SearchDialogTest, LettersGoLeftDigitsRight) {
    SearchDialog d;
    d.Type(u"tcd");
    EXPECT_EQ(d.text(), u"\u05D2\u05D1\u05D0");  // gimel, bet, alef from left to right
    EXPECT_EQ(d.selection(), std::make_pair(0, 0));
    // Shown as stored: each character further right than the one before.
    int last = -1;
    for (int i = 1; i <= 3; ++i) {
        int x = short(LOWORD(SendMessageW(d.edit(), EM_POSFROMCHAR, i, 0)));
        EXPECT_GT(x, last) << "character " << i;
        last = x;
    }
    d.Enter();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.searchString())), "cba");
    EXPECT_EQ(d.search().calls, 1);
    EXPECT_EQ(d.search().owner, d.hwnd());

    SearchDialog digits;
    digits.Type(u"12");
    EXPECT_EQ(digits.text(), u"12");
    EXPECT_EQ(digits.selection(), std::make_pair(2, 2));

    SearchDialog keys;
    keys.Type(u"qw/'A");
    EXPECT_EQ(keys.text(), u"\u05E9,.'/");
    SearchDialog hebrewLayout;
    hebrewLayout.Type(u"\u05D0\u05D1");
    EXPECT_EQ(hebrewLayout.text(), u"\u05D1\u05D0");
}

TEST_F(SearchDialogTest, BackspaceDeleteHomeAndEndAsSwapped) {
    SearchDialog d;
    d.Type(u"tc");  // alef, then bet: bet alef, the caret at the left end
    ASSERT_EQ(d.text(), u"\u05D1\u05D0");
    d.Key(VK_DELETE);  // nothing left of the caret
    EXPECT_EQ(d.text(), u"\u05D1\u05D0");
    d.Type(u"\b");  // the letter typed last, right of the caret
    EXPECT_EQ(d.text(), u"\u05D0");
    d.Type(u"c");
    d.Key(VK_HOME);  // to the right end
    EXPECT_EQ(d.selection(), std::make_pair(2, 2));
    d.Type(u"\b");  // nothing right of the caret
    EXPECT_EQ(d.text(), u"\u05D1\u05D0");
    d.Key(VK_DELETE);  // the character left of the caret
    EXPECT_EQ(d.text(), u"\u05D1");
    d.Key(VK_END);  // to the left end, never before the override
    EXPECT_EQ(d.selection(), std::make_pair(0, 0));
    d.Type(u"\b");
    EXPECT_EQ(d.text(), u"");
    d.Type(u"\b");
    d.Key(VK_DELETE);
    EXPECT_EQ(d.text(), u"");
    EXPECT_EQ(d.selection(), std::make_pair(0, 0));
}

TEST_F(SearchDialogTest, ScrollLockMakesAPlainBox) {
    SearchDialog d;
    d.Type(u"t");
    SetScrollLock(true);
    d.Key(VK_END);
    EXPECT_EQ(d.selection(), std::make_pair(1, 1));
    d.Type(u"a");
    EXPECT_EQ(d.text(), u"\u05D0a");
    d.Key(VK_HOME);
    EXPECT_EQ(d.selection(), std::make_pair(0, 0));
    d.Type(u"\b");  // a plain Backspace at the left end never takes the override
    EXPECT_EQ(d.text(), u"\u05D0a");
    d.Enter();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.searchString())), "aa");  // Latin a is the alef code
}

TEST_F(SearchDialogTest, ClicksOnTheKeyboardPicture) {
    SearchDialog d;
    EXPECT_EQ(d.Click(5, 5), 0);  // key 9, tet
    EXPECT_EQ(d.text(), u"\u05D8");
    EXPECT_EQ(d.Click(76, 85), 0);  // the space bar
    EXPECT_EQ(d.text(), u" \u05D8");
    EXPECT_EQ(d.Click(5, 80), 1);  // row 3, column 0: nothing
    EXPECT_EQ(d.Click(160, 10), 1);
    EXPECT_EQ(d.Click(140, 10), 0);  // alef at the top row's right end
    EXPECT_EQ(d.text(), u"\u05D0 \u05D8");

    SearchDialog legacy("", 224);
    legacy.Click(140, 10);
    EXPECT_EQ(legacy.text(), u"\u00E0");
    SearchDialog latin("", 97);
    latin.Click(140, 10);
    EXPECT_EQ(latin.text(), u"a");
}

// A real click through the platform: the picture does not notify, so the
// click reaches the dialog.
TEST_F(SearchDialogTest, ARealClickOnThePictureReachesTheDialog) {
    SearchDialog d;
    SetForegroundWindow(d.hwnd());
    Pump();
    POINT p = d.picture();
    p.x += 140;
    p.y += 10;
    ClientToScreen(d.hwnd(), &p);
    SetCursorPos(p.x, p.y);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof in[0]);
    for (int i = 0; i < 50 && d.text().empty(); ++i) {
        Sleep(10);
        Pump();
    }
    EXPECT_EQ(d.text(), u"\u05D0");
}

TEST_F(SearchDialogTest, ThirtyThreeCharactersAndNoMore) {
    SearchDialog d;
    d.Type(std::u16string(33, u't'));
    EXPECT_EQ(d.text(), std::u16string(33, u'\u05D0'));
    d.Type(u"c");
    d.Type(u"5");
    d.Click(5, 5);
    EXPECT_EQ(d.text(), std::u16string(33, u'\u05D0'));
    d.Enter();
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(d.searchString())), 33u);
}

TEST_F(SearchDialogTest, PastedHebrewLandsInDisplayOrder) {
    SearchDialog d;
    ASSERT_TRUE(OpenClipboard(d.hwnd()));
    EmptyClipboard();
    // Bet with dagesh and sheva, resh with qamats, alef: reading order.
    const wchar_t word[] = L"\xFB31\x05B0\x05E8\x05B8\x05D0";
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof word);
    std::memcpy(GlobalLock(h), word, sizeof word);
    GlobalUnlock(h);
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
    SendMessageW(d.edit(), WM_PASTE, 0, 0);
    EXPECT_EQ(d.text(), u"\u05D0\u05E8\u05D1");
    EXPECT_EQ(d.selection(), std::make_pair(0, 0));
    d.Enter();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.searchString())), "ayb");

    // Plain text is the box's own paste, at the caret.
    ASSERT_TRUE(OpenClipboard(d.hwnd()));
    EmptyClipboard();
    const wchar_t plain[] = L"x1";
    h = GlobalAlloc(GMEM_MOVEABLE, sizeof plain);
    std::memcpy(GlobalLock(h), plain, sizeof plain);
    GlobalUnlock(h);
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
    SearchDialog other;
    SendMessageW(other.edit(), WM_PASTE, 0, 0);
    EXPECT_EQ(other.text(), u"x1");
}

TEST_F(SearchDialogTest, OpeningShowsTheStoredStringAndNotFoundKeepsItSelected) {
    SearchDialog d("cbE", 1488);
    EXPECT_EQ(d.text(), u"\u05D2\u05D1E");
    d.search().result = kSearchNothing;
    d.Enter();
    EXPECT_TRUE(IsWindowVisible(d.hwnd()));
    EXPECT_EQ(d.search().calls, 1);
    EXPECT_EQ(d.search().pattern, "cbE");
    EXPECT_EQ(d.selection(), std::make_pair(0, 3));
    // Typing replaces the selected pattern.
    d.Type(u"t");
    EXPECT_EQ(d.text(), u"\u05D0");
}

// The modal dialog, driven from a timer inside its own loop.
constexpr UINT kShiftDown = WM_APP + 1;  // a step that sets the Shift key's state (wParam)
struct Script {
    // Message to the dialog; WM_CHAR or WM_KEYDOWN to the box; kShiftDown.
    std::vector<std::pair<UINT, WPARAM>> steps;
    size_t next = 0;
};
Script g_script;

void CALLBACK RunScript(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowW(L"#32770", L"Kelvar (Ostrani)");
    if (!dialog || !IsWindowVisible(dialog)) return;
    if (g_script.next >= g_script.steps.size()) {
        KillTimer(nullptr, timer);
        return;
    }
    auto [message, wParam] = g_script.steps[g_script.next++];
    HWND edit = GetDlgItem(dialog, IDC_SEARCH_TEXT);
    if (message == kShiftDown)
        SetShift(wParam != 0);
    else if (message == WM_CHAR)
        SendMessageW(edit, WM_CHAR, wParam, 1);
    else if (message == WM_KEYDOWN)
        PostMessageW(edit, WM_KEYDOWN, wParam, 1);  // through the dialog's own loop, as typed
    else
        PostMessageW(dialog, message, wParam, 0);
}

INT_PTR RunModal(SearchDialogParams* params, std::vector<std::pair<UINT, WPARAM>> steps) {
    g_script = Script{std::move(steps), 0};
    UINT_PTR timer = SetTimer(nullptr, 0, 30, RunScript);
    INT_PTR r = ShowSearchDialog(nullptr, g_owner, params);
    KillTimer(nullptr, timer);
    Pump();
    return r;
}

TEST_F(SearchDialogTest, ModalConfirmCancelAndEmpty) {
    uint8_t stored[kSearchStringCapacity] = {'c', 'b', 0};
    FontRecord font{u"DejaVu Sans", 20, 1488};
    FakeSearch search;
    search.searchString = stored;
    SearchDialogParams p{&font, 1488, stored, FakeSearch::Run, &search, nullptr};

    // The platform gives the box the focus with its text selected, so what
    // is typed replaces the last pattern. A hit closes the dialog with 1.
    EXPECT_EQ(RunModal(&p, {{WM_CHAR, 't'}, {WM_CHAR, 'c'}, {WM_COMMAND, IDOK}}), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored)), "ba");
    EXPECT_EQ(search.calls, 1);
    // Esc leaves the search string as it was.
    EXPECT_EQ(RunModal(&p, {{WM_CHAR, 'd'}, {WM_COMMAND, IDCANCEL}}), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored)), "ba");
    // An emptied box closes the dialog without searching and empties the string.
    EXPECT_EQ(RunModal(&p, {{WM_CHAR, '\b'}, {WM_CHAR, '\b'}, {WM_CHAR, '\b'}, {WM_COMMAND, IDOK}}), 0);
    EXPECT_EQ(stored[0], 0);
    EXPECT_EQ(search.calls, 1);
    // The close box cancels too.
    EXPECT_EQ(RunModal(&p, {{WM_CLOSE, 0}}), 0);
}

// Find All as the dialog starts it: the stored pattern, then a count of
// hits that closes the dialog with 2 (0 keeps it open).
struct FakeFindAll {
    int result = 3;
    int calls = 0;
    static int Run(void* self, HWND) {
        auto* f = static_cast<FakeFindAll*>(self);
        ++f->calls;
        return f->result;
    }
};
FakeFindAll g_findAll;
int FindAllFake(void*, HWND owner) {
    return FakeFindAll::Run(&g_findAll, owner);
}

// Shift+Enter and the Find All button list every hit; Enter searches.
TEST_F(SearchDialogTest, ShiftEnterAndTheFindAllButtonListEveryHit) {
    uint8_t stored[kSearchStringCapacity] = {'c', 'b', 0};
    FontRecord font{u"DejaVu Sans", 20, 1488};
    FakeSearch search;
    search.searchString = stored;
    SearchDialogParams p{&font, 1488, stored, FakeSearch::Run, &search, FindAllFake};
    struct Case {
        std::vector<std::pair<UINT, WPARAM>> steps;
        int findAllResult;
        INT_PTR closedWith;
        int searches, findAlls;
    } cases[] = {
        {{{kShiftDown, 1}, {WM_KEYDOWN, VK_RETURN}}, 3, 2, 0, 1},
        {{{WM_KEYDOWN, VK_RETURN}}, 3, 1, 1, 0},
        {{{WM_COMMAND, IDC_SEARCH_FIND_ALL}}, 3, 2, 0, 1},
        // Nothing found: the dialog stays for another pattern.
        {{{kShiftDown, 1}, {WM_KEYDOWN, VK_RETURN}, {kShiftDown, 0}, {WM_COMMAND, IDCANCEL}}, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        search.calls = 0;
        g_findAll = FakeFindAll{c.findAllResult, 0};
        EXPECT_EQ(RunModal(&p, c.steps), c.closedWith);
        SetShift(false);
        EXPECT_EQ(search.calls, c.searches);
        EXPECT_EQ(g_findAll.calls, c.findAlls);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(stored)), "cb");
    }
}

TEST_F(SearchDialogTest, FailedSubclassingEndsOnlyTheDialog) {
    uint8_t stored[kSearchStringCapacity] = {};
    FontRecord font{u"DejaVu Sans", 20, 1488};
    FakeSearch search;
    SearchDialogParams p{&font, 1488, stored, FakeSearch::Run, &search, nullptr};
    SearchDialogHooks().failSubclass = true;
    EXPECT_EQ(RunModal(&p, {}), -1);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, u"SubclassWindow() error");
    EXPECT_EQ(g_messages[0].caption, u"Hebrew");
    EXPECT_EQ(g_messages[0].owner, nullptr);
    EXPECT_TRUE(IsWindow(g_owner));
}

void CALLBACK CloseShown(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND dialog = FindWindowW(L"#32770", L"Kelvar (Ostrani)");
    if (dialog) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

void CALLBACK TypeShown(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND dialog = FindWindowW(L"#32770", L"Kelvar (Ostrani)");
    if (!dialog) return;
    HWND edit = GetDlgItem(dialog, IDC_SEARCH_TEXT);
    for (wchar_t c : std::wstring(L"tcd 12 ")) SendMessageW(edit, WM_CHAR, c, 1);
    OutputDebugStringW(L"kelvar: search dialog shown");
}

// --show: the dialog with "alef bet gimel", "12" and a space typed.
int ShowOnly() {
    uint8_t stored[kSearchStringCapacity] = {};
    FontRecord font{u"DejaVu Sans", 24, 1488};
    FakeSearch search;
    SearchDialogParams p{&font, 1488, stored, FakeSearch::Run, &search, nullptr};
    SetTimer(nullptr, 0, 100, TypeShown);
    SetTimer(nullptr, 0, g_showSeconds * 1000, CloseShown);
    return int(ShowSearchDialog(nullptr, g_owner, &p));
}

}  // namespace

int main(int argc, char** argv) {
    g_owner = CreateWindowExW(0, L"STATIC", L"search test owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (argc >= 2 && std::strcmp(argv[1], "--show") == 0) {
        if (argc >= 3) g_showSeconds = UINT(std::atoi(argv[2]));
        ShowOnly();
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    DestroyWindow(g_owner);
    return result;
}
