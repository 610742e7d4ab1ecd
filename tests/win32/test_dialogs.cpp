// The Choose Font and About dialogs on the real platform: templates from the
// resources, the font enumeration, the controls' state, keys and the shell seam.
// "w32_test_dialogs --show font|about SECONDS" only shows a dialog (for a
// screenshot) and closes it after SECONDS.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dialogs/about_dialog_win32.h"
#include "dialogs/font_choice.h"
#include "dialogs/font_dialog_win32.h"
#include "dialogs/update_url.h"
#include "resources/dialog_ids.h"
#include "base/platform.h"
#include "base/site.h"

namespace {

// Owner window of the dialogs shown here. main creates it before the tests run and never shows it;
// tests also use it to check which window a shell request names as its owner.
HWND g_owner = nullptr;

// At most 31 characters are copied into a record that starts zeroed, so the zero that ends the
// name comes from the initialisation and not from the loop.
FontRecord MakeRecord(const wchar_t* face, int32_t size, int32_t base) {
    FontRecord r = {};
    for (int i = 0; face[i] && i < 31; ++i) r.faceName[i] = char16_t(face[i]);
    r.size = size;
    r.displayBase = base;
    return r;
}

// wchar_t and char16_t are both 16 bits wide on Windows, so the stored name can be read in place
// up to its terminating zero.
std::wstring Face(const FontRecord& r) {
    return reinterpret_cast<const wchar_t*>(r.faceName);
}

std::wstring ItemText(HWND list, int i) {
    wchar_t buf[256] = {};
    // LB_GETTEXT takes no buffer size, so the length is checked first. A bad index such as LB_ERR
    // gives -1 for the length, LB_GETTEXT then fails too, and the result is an empty string.
    if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 255) SendMessageW(list, LB_GETTEXT, i, LPARAM(buf));
    return buf;
}

std::vector<std::wstring> Items(HWND list) {
    std::vector<std::wstring> items;
    int n = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) items.push_back(ItemText(list, i));
    return items;
}

std::wstring Text(HWND window) {
    wchar_t buf[256] = {};
    GetWindowTextW(window, buf, 256);
    return buf;
}

// Builds the 27 characters the sample is expected to show, highest first. Base 0x5D0 gives 0x5EA
// down to 0x5D0, and base 224 gives 250 down to 224.
std::wstring SampleFrom(int base) {
    std::wstring s;
    for (int i = 26; i >= 0; --i) s += wchar_t(base + i);
    return s;
}

// Handles what is already queued for this thread and returns as soon as the queue is empty, so a
// modeless dialog can react without a message loop of its own.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A modeless Choose Font dialog over a record; closed by the destructor.
class FontDialog {
public:
    // The record's address reaches the dialog procedure as the WM_INITDIALOG parameter. The record
    // must outlive this object, so tests declare it first.
    explicit FontDialog(FontRecord* record) {
        dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FONT), g_owner,
                                     FontDialogProc, LPARAM(record));
        // CreateDialogParamW shows a dialog only if its template has WS_VISIBLE, so it is shown
        // here explicitly.
        if (dialog_) ShowWindow(dialog_, SW_SHOW);
        Pump();
    }
    ~FontDialog() {
        // IsWindow is false for the null handle of a failed creation and for a window already
        // destroyed, so neither is destroyed again.
        if (IsWindow(dialog_)) DestroyWindow(dialog_);
        Pump();
    }
    HWND hwnd() const { return dialog_; }
    HWND item(int id) const { return GetDlgItem(dialog_, id); }
    bool checked(int id) const { return IsDlgButtonChecked(dialog_, id) == BST_CHECKED; }
    std::wstring sample() const { return Text(item(IDC_FONT_SAMPLE)); }
    // Selects an item as a click would and tells the dialog.
    void Select(int listId, const std::wstring& text) const {
        HWND list = item(listId);
        // Starting at -1 searches the whole list. If the text is missing, the assertion below
        // returns from Select only: the dialog gets no notification and the calling test runs on,
        // marked as failed.
        LRESULT at = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()));
        ASSERT_NE(at, LB_ERR) << "no item " << std::string(text.begin(), text.end());
        SendMessageW(list, LB_SETCURSEL, WPARAM(at), 0);
        // LB_SETCURSEL does not notify the parent, so the message a user's click would cause is
        // sent by hand. Without it the dialog would not learn of the new selection.
        SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), LPARAM(list));
    }
    void Click(int id) const {
        // BM_CLICK acts as a real press and release: an automatic radio button changes its state
        // and the dialog receives BN_CLICKED.
        SendMessageW(item(id), BM_CLICK, 0, 0);
        Pump();
    }

private:
    HWND dialog_ = nullptr;
};

// A face of the platform's enumeration with or without the Hebrew character set.
std::wstring FaceWhere(bool hebrew) {
    // The face list is filled by an open dialog, so one is opened just to read it. The name found
    // is copied into the returned string before d closes.
    FontRecord r = MakeRecord(L"", 0, 1488);
    FontDialog d(&r);
    // Names starting with '@' are the variants for vertical writing and are skipped.
    for (const FontListEntry* e = FontDialogFaces().first; e; e = e->next)
        if ((e->charSet == kHebrewCharSet) == hebrew && e->faceName[0] != u'@')
            return reinterpret_cast<const wchar_t*>(e->faceName);
    // An empty result means that no face matched.
    return L"";
}

// One dialog template read back from the module's resources.
struct TemplateItem {
    std::wstring cls, text;  // class and title; an ordinal title reads "#<n>"
    // Positions and sizes are in dialog units, as stored in the template, not in pixels.
    int id, x, y, cx, cy;
    DWORD style, exStyle;
};
struct DialogTemplate {
    bool extended = false;
    DWORD style = 0, exStyle = 0;
    int cx = 0, cy = 0, pointSize = 0;
    std::wstring caption, face;
    std::vector<TemplateItem> items;
};

// Reads a name-or-ordinal field; predefined class atoms read as their names.
std::wstring ReadNameOrOrdinal(const WORD*& p, bool isClass) {
    // The field has three forms: a zero word for nothing, 0xFFFF followed by an ordinal, or a
    // zero-terminated string. p is moved past whichever is found, so a field must be read even
    // when its value is not wanted.
    if (*p == 0) {
        ++p;
        return L"";
    }
    if (*p == 0xFFFF) {
        WORD ordinal = p[1];
        p += 2;
        if (isClass) {
            // The order follows the predefined atoms 0x80 to 0x85: the words 0xFFFF, 0x0082 read
            // as "Static". In a title the ordinal stays a number, so 0xFFFF, 113 reads as "#113".
            static const wchar_t* const kAtoms[] = {L"Button", L"Edit", L"Static", L"ListBox", L"ScrollBar",
                                                    L"ComboBox"};
            if (ordinal >= 0x80 && ordinal <= 0x85) return kAtoms[ordinal - 0x80];
        }
        return L"#" + std::to_wstring(ordinal);
    }
    std::wstring s(reinterpret_cast<const wchar_t*>(p));
    p += s.size() + 1;
    return s;
}

// Rounds the offset from the template's start up to a multiple of four: offset 26 becomes 28, and
// 28 stays 28.
const WORD* AlignDword(const WORD* p, const BYTE* base) {
    size_t at = reinterpret_cast<const BYTE*>(p) - base;
    return reinterpret_cast<const WORD*>(base + ((at + 3) & ~size_t(3)));
}

// Walks the template word by word in storage order; a field skipped or read at the wrong width
// would shift everything after it. Returns false if the resource is not found, leaving out
// untouched.
bool LoadDialogTemplate(int id, DialogTemplate* out) {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(self, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    const BYTE* base = info ? static_cast<const BYTE*>(LockResource(LoadResource(self, info))) : nullptr;
    if (!base) return false;
    const WORD* p = reinterpret_cast<const WORD*>(base);
    // Joins two words, low one first, and steps over both. Reading by words avoids relying on the
    // field being aligned to four bytes.
    auto dword = [&p]() {
        DWORD v = p[0] | (DWORD(p[1]) << 16);
        p += 2;
        return v;
    };
    int count = 0;
    // An extended template starts with version 1 and the signature 0xFFFF; a plain one starts
    // directly with its style.
    out->extended = p[0] == 1 && p[1] == 0xFFFF;
    if (out->extended) {
        p += 2;
        dword();  // help id
        out->exStyle = dword();
        out->style = dword();
    } else {
        // The plain form stores the style before the extended style, the reverse of the extended
        // form. The items below differ in the same way.
        out->style = dword();
        out->exStyle = dword();
    }
    count = *p++;
    p += 2;  // x, y
    // The cast to short keeps negative values negative when the word is widened to int.
    out->cx = short(*p++);
    out->cy = short(*p++);
    ReadNameOrOrdinal(p, false);  // menu
    ReadNameOrOrdinal(p, true);   // class
    out->caption = ReadNameOrOrdinal(p, false);
    // The font fields exist only when DS_SETFONT is set; reading them without it would consume the
    // start of the first item.
    if (out->style & DS_SETFONT) {
        out->pointSize = *p++;
        // The weight takes one word; italic and character set take one byte each and share the
        // second.
        if (out->extended) p += 2;  // weight, italic and charset
        out->face = ReadNameOrOrdinal(p, false);
    }
    for (int i = 0; i < count; ++i) {
        // Each item starts on a four-byte boundary, while the strings before it can end on any
        // word.
        p = AlignDword(p, base);
        TemplateItem item = {};
        if (out->extended) {
            dword();  // help id
            item.exStyle = dword();
            item.style = dword();
        } else {
            item.style = dword();
            item.exStyle = dword();
        }
        item.x = short(*p++);
        item.y = short(*p++);
        item.cx = short(*p++);
        item.cy = short(*p++);
        // The extended form stores a 32-bit id, the plain form 16 bits. Widening through short
        // turns 0xFFFF into -1, the value the About test expects for its static controls.
        item.id = out->extended ? int(dword()) : short(*p++);
        item.cls = ReadNameOrOrdinal(p, true);
        item.text = ReadNameOrOrdinal(p, false);
        // The first word is a byte count and the data after it is rounded up to whole words. A
        // count of 0 moves on by just that one word.
        p += 1 + (*p + 1) / 2;  // creation data
        out->items.push_back(item);
    }
    return true;
}

// Compares in template order, which is also the tab order, so swapping two controls fails.
// Expected rows leave out WS_CHILD and WS_VISIBLE, which are added here, and the extended style
// must be 0 whatever the row says.
void ExpectItems(const DialogTemplate& t, const std::vector<TemplateItem>& want) {
    // The sizes must match first because the loop indexes both lists together. A mismatch returns
    // from this helper only.
    ASSERT_EQ(t.items.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const TemplateItem& a = t.items[i];
        const TemplateItem& w = want[i];
        // Adds the expected id and title to each failure message, since the checks below are the
        // same for every control.
        SCOPED_TRACE(std::to_string(w.id) + " " + std::string(w.text.begin(), w.text.end()));
        EXPECT_EQ(_wcsicmp(a.cls.c_str(), w.cls.c_str()), 0);
        EXPECT_EQ(a.id, w.id);
        EXPECT_EQ(a.text, w.text);
        EXPECT_EQ(a.x, w.x);
        EXPECT_EQ(a.y, w.y);
        EXPECT_EQ(a.cx, w.cx);
        EXPECT_EQ(a.cy, w.cy);
        EXPECT_EQ(a.style, w.style | WS_CHILD | WS_VISIBLE) << std::hex << a.style;
        EXPECT_EQ(a.exStyle, 0u);
    }
}

TEST(DialogTemplates, ChooseFontHasEveryControlAsDrawnUp) {
    DialogTemplate t;
    ASSERT_TRUE(LoadDialogTemplate(IDD_FONT, &t));
    EXPECT_TRUE(t.extended);
    EXPECT_EQ(t.cx, 152);
    EXPECT_EQ(t.cy, 177);
    EXPECT_EQ(t.caption, L"Choose Font");
    // Only these three bits are checked; other bits of the dialog style may change without failing
    // the test.
    EXPECT_EQ(t.style & (DS_CENTER | WS_SYSMENU | WS_CAPTION), DWORD(DS_CENTER | WS_SYSMENU | WS_CAPTION));
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.face, L"MS Sans Serif");
    // Shared by both list boxes. Only the face list adds LBS_SORT: sorting sizes as text would put
    // "5" after "10".
    const DWORD list = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT | WS_TABSTOP | WS_GROUP;
    ExpectItems(t, {
                       {L"ListBox", L"", 1001, 7, 7, 107, 94, list | LBS_SORT, 0},
                       {L"ListBox", L"", 1006, 120, 44, 25, 56, list, 0},
                       {L"Edit", L"", 1002, 7, 106, 138, 50,
                        ES_MULTILINE | ES_AUTOVSCROLL | ES_RIGHT | WS_BORDER | WS_TABSTOP, 0},
                       {L"Button", L"224", 1004, 116, 19, 29, 10,
                        BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 0},
                       {L"Button", L"5D0", 1005, 116, 31, 29, 10, BS_AUTORADIOBUTTON, 0},
                       {L"Button", L"OK", 1, 7, 156, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0},
                       {L"Button", L"Cancel", 2, 95, 156, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, 0},
                   });
}

TEST(DialogTemplates, AboutHasEveryControlAsDrawnUp) {
    DialogTemplate t;
    ASSERT_TRUE(LoadDialogTemplate(IDD_ABOUT, &t));
    EXPECT_FALSE(t.extended) << "a plain template; only the Choose Font one is extended";
    EXPECT_EQ(t.cx, 140);
    EXPECT_EQ(t.cy, 85);
    EXPECT_EQ(t.caption, L"Kelvar (Ostrani)");
    EXPECT_EQ(t.style & (DS_CENTER | WS_SYSMENU | WS_CAPTION), DWORD(DS_CENTER | WS_SYSMENU | WS_CAPTION));
    EXPECT_EQ(t.exStyle, DWORD(WS_EX_TOOLWINDOW));
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.face, L"MS Sans Serif");
    // Must hold before items[2] is read below.
    ASSERT_EQ(t.items.size(), 4u);
    // The notice is taken from the template and then compared with itself, so its wording is free.
    // Only its being non-empty, its place and its style are fixed.
    const std::wstring notice = t.items[2].text;
    EXPECT_FALSE(notice.empty());
    const int none = -1;
    ExpectItems(t, {
                       {L"Static", L"#113", none, 88, 7, 47, 20, SS_BITMAP, 0},
                       {L"Static", L"Version 1.84a", none, 7, 24, 45, 8, SS_LEFT, 0},
                       {L"Static", notice, none, 7, 41, 80, 8, SS_LEFT, 0},
                       {L"Button", reinterpret_cast<const wchar_t*>(SiteAddress()), 1025, 7, 58, 100, 8,
                        BS_OWNERDRAW | WS_TABSTOP, 0},
                   });
}

TEST(FontDialog, FacesListedOnceWithTheHebrewRule) {
    FontRecord r = MakeRecord(L"", 0, 1488);
    FontDialog d(&r);
    ASSERT_TRUE(d.hwnd());
    std::vector<std::wstring> items = Items(d.item(IDC_FONT_FACES));
    // A set drops duplicates, so equal sizes mean that each name occurs once.
    std::set<std::wstring> unique(items.begin(), items.end());
    EXPECT_EQ(unique.size(), items.size()) << "a face is listed twice";
    int entries = 0;
    // Counts the linked entries to check that the list behind the dialog and the visible list box
    // have the same length.
    for (const FontListEntry* e = FontDialogFaces().first; e; e = e->next) ++entries;
    EXPECT_EQ(size_t(entries), items.size());
    // Debian's fonts: these report the Hebrew character set among others.
    for (const wchar_t* face : {L"DejaVu Sans", L"Ezra SIL", L"Miriam CLM", L"David CLM"}) {
        const FontListEntry* e = FindFontFace(FontDialogFaces(), reinterpret_cast<const char16_t*>(face));
        ASSERT_TRUE(e) << "missing face";
        EXPECT_EQ(e->charSet, kHebrewCharSet);
        EXPECT_TRUE(unique.count(face));
    }
    // Other tests need a face without the Hebrew character set as their neutral start. This call
    // opens a second dialog, and nothing after it uses the face entries.
    EXPECT_FALSE(FaceWhere(false).empty()) << "every face claims Hebrew";
}

// The basic list has 14 sizes from 10 to 72. A stored 13 or 5 is missing from it and is inserted
// in numeric order, giving 15 items; 12 is already there. 80 and 0 are neither added nor selected.
TEST(FontDialog, SizeListForStoredSizes) {
    struct Case {
        int32_t size;
        const wchar_t* first4;
        int count;
        const wchar_t* selected;  // null: nothing selected
    } cases[] = {
        {13, L"10 11 12 13", 15, L"13"},   {12, L"10 11 12 14", 14, L"12"},  {5, L"5 10 11 12", 15, L"5"},
        {80, L"10 11 12 14", 14, nullptr}, {0, L"10 11 12 14", 14, nullptr},
    };
    std::wstring face = FaceWhere(false);
    for (const Case& c : cases) {
        FontRecord r = MakeRecord(face.c_str(), c.size, 1488);
        FontDialog d(&r);
        HWND sizes = d.item(IDC_FONT_SIZES);
        std::vector<std::wstring> items = Items(sizes);
        // Stops the test before items[0] to items[3] are read from a list of the wrong length.
        ASSERT_EQ(int(items.size()), c.count) << c.size;
        EXPECT_EQ(items[0] + L" " + items[1] + L" " + items[2] + L" " + items[3], c.first4) << c.size;
        EXPECT_EQ(items.back(), L"72");
        LRESULT sel = SendMessageW(sizes, LB_GETCURSEL, 0, 0);
        if (c.selected) {
            ASSERT_NE(sel, LB_ERR) << c.size;
            EXPECT_EQ(ItemText(sizes, int(sel)), c.selected);
        } else {
            EXPECT_EQ(sel, LB_ERR) << c.size;
        }
        // The portable rule agrees with the list box's prefix search.
        int32_t portable[kMaxSizeListItems];
        int n = BuildSizeList(c.size, portable);
        // The portable function reports "nothing selected" as -1, so LB_ERR is mapped to that
        // before comparing.
        EXPECT_EQ(SizeListSelection(c.size, portable, n), sel == LB_ERR ? -1 : int(sel));
    }
}

// The switch goes one way: choosing a Hebrew face moves base 224 to 0x5D0, and choosing the first
// face again leaves it there. Only the dialog's state changes; the record keeps 224 and its face.
TEST(FontDialog, HebrewFaceSwitchesToUnicodeAndNothingSwitchesBack) {
    std::wstring latin = FaceWhere(false);
    FontRecord r = MakeRecord(latin.c_str(), 12, 224);
    FontDialog d(&r);
    EXPECT_TRUE(d.checked(IDC_FONT_BASE224));
    EXPECT_FALSE(d.checked(IDC_FONT_BASE5D0));
    EXPECT_EQ(d.sample(), SampleFrom(224));
    HWND faces = d.item(IDC_FONT_FACES);
    EXPECT_EQ(ItemText(faces, int(SendMessageW(faces, LB_GETCURSEL, 0, 0))), latin);

    d.Select(IDC_FONT_FACES, L"Ezra SIL");
    EXPECT_FALSE(d.checked(IDC_FONT_BASE224));
    EXPECT_TRUE(d.checked(IDC_FONT_BASE5D0));
    EXPECT_EQ(d.sample(), SampleFrom(0x5D0));
    // The sample runs from the highest character down, so its first one is 0x5D0 + 26 = 0x5EA.
    EXPECT_EQ(d.sample().front(), L'\x05EA');

    d.Select(IDC_FONT_FACES, latin);
    EXPECT_TRUE(d.checked(IDC_FONT_BASE5D0));
    EXPECT_EQ(d.sample(), SampleFrom(0x5D0));
    // The sample shows the chosen face.
    HFONT font = HFONT(SendMessageW(d.item(IDC_FONT_SAMPLE), WM_GETFONT, 0, 0));
    LOGFONTW lf = {};
    ASSERT_TRUE(font && GetObjectW(font, sizeof lf, &lf));
    EXPECT_EQ(std::wstring(lf.lfFaceName), latin);
    // The stored size is used as a positive height, which Windows takes as the cell height, not
    // the character height.
    EXPECT_EQ(lf.lfHeight, 12);

    // Nothing reached the record before OK.
    EXPECT_EQ(r.displayBase, 224);
    EXPECT_EQ(Face(r), latin);
}

TEST(FontDialog, RadioChangesTheSampleAtOnceAndCancelKeepsEverything) {
    FontRecord r = MakeRecord(L"DejaVu Sans", 14, 1488);
    // A full copy taken before the dialog opens, so the comparisons also catch changes made while
    // it opens.
    FontRecord before = r;
    FontDialog d(&r);
    EXPECT_TRUE(d.checked(IDC_FONT_BASE5D0));
    d.Click(IDC_FONT_BASE224);
    EXPECT_TRUE(d.checked(IDC_FONT_BASE224));
    EXPECT_FALSE(d.checked(IDC_FONT_BASE5D0));
    EXPECT_EQ(d.sample(), SampleFrom(224));
    d.Select(IDC_FONT_SIZES, L"28");
    d.Select(IDC_FONT_FACES, L"Ezra SIL");
    // Base, size and face have all been changed in the dialog by now, so this shows that none of
    // them is written early; the check after Cancel shows that none is written on closing.
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    SendMessageW(d.hwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    EXPECT_EQ(FontDialogFaces().first, nullptr) << "the face list is released on Cancel";
}

// By keyboard: Tab from the sample reaches the mapping mode, the arrows go
// round its two buttons only, the next Tab stop is OK, and OK is the default.
TEST(FontDialog, TabReachesTheMappingModeAndOkIsTheDefault) {
    FontRecord r = MakeRecord(L"DejaVu Sans", 14, 1488);
    FontDialog d(&r);
    HWND base224 = d.item(IDC_FONT_BASE224), base5D0 = d.item(IDC_FONT_BASE5D0);
    // The dialog manager's own search functions are asked, so the result rests on the template's
    // order, WS_TABSTOP and WS_GROUP. The 224 button opens a group and OK opens the next, so the
    // arrows wrap between the two radio buttons.
    EXPECT_EQ(GetNextDlgTabItem(d.hwnd(), d.item(IDC_FONT_SAMPLE), FALSE), base224);
    EXPECT_EQ(GetNextDlgGroupItem(d.hwnd(), base224, FALSE), base5D0);
    EXPECT_EQ(GetNextDlgGroupItem(d.hwnd(), base5D0, FALSE), base224);
    EXPECT_EQ(GetNextDlgTabItem(d.hwnd(), base5D0, FALSE), d.item(IDOK));
    // The default button's id is in the low word; the high word only flags that there is one.
    EXPECT_EQ(LOWORD(SendMessageW(d.hwnd(), DM_GETDEFID, 0, 0)), IDOK);
    EXPECT_EQ(GetWindowLongW(d.item(IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
}

TEST(FontDialog, OkCommitsFaceSizeAndBase) {
    std::wstring latin = FaceWhere(false);
    // Face, size and base all start different from what is chosen below, so a value that is not
    // committed shows up.
    FontRecord r = MakeRecord(latin.c_str(), 0, 1488);
    FontDialog d(&r);
    d.Select(IDC_FONT_FACES, L"DejaVu Sans");
    d.Select(IDC_FONT_SIZES, L"16");
    d.Click(IDC_FONT_BASE224);
    d.Click(IDOK);
    EXPECT_EQ(Face(r), L"DejaVu Sans");
    EXPECT_EQ(r.size, 16);
    EXPECT_EQ(r.displayBase, 224);
    // The face list is released on OK as well as on Cancel.
    EXPECT_EQ(FontDialogFaces().first, nullptr);
}

// Covers stored bases that match neither radio button: 0 is replaced by 1488 in the record on
// opening, while 97 is kept and shown in the sample as characters 123 down to 97.
TEST(FontDialog, StoredBaseWithoutAButton) {
    std::wstring latin = FaceWhere(false);
    {
        // 0 opens in Unicode mode and stays 1488 even after Cancel.
        FontRecord r = MakeRecord(latin.c_str(), 0, 0);
        FontDialog d(&r);
        EXPECT_TRUE(d.checked(IDC_FONT_BASE5D0));
        EXPECT_EQ(r.displayBase, 1488);
        d.Click(IDCANCEL);
        EXPECT_EQ(r.displayBase, 1488);
    }
    {
        // 97 checks nothing; OK without touching the buttons keeps it.
        FontRecord r = MakeRecord(latin.c_str(), 20, 97);
        FontDialog d(&r);
        EXPECT_FALSE(d.checked(IDC_FONT_BASE224));
        EXPECT_FALSE(d.checked(IDC_FONT_BASE5D0));
        EXPECT_EQ(d.sample(), SampleFrom(97));
        d.Click(IDOK);
        EXPECT_EQ(r.displayBase, 97);
        EXPECT_EQ(r.size, 20);
        EXPECT_EQ(Face(r), latin);
    }
}

TEST(FontDialog, OpeningOnAHebrewFaceKeepsTheStoredBase) {
    // Focus moving into the face list (opening) and out of it (clicking OK) is no choice.
    for (int32_t base : {224, 97}) {
        FontRecord r = MakeRecord(L"Ezra SIL", 12, base);
        FontDialog d(&r);
        EXPECT_EQ(GetFocus(), d.item(IDC_FONT_FACES));
        // Of the two bases only 224 has a button, so 97 leaves both unchecked. The 5D0 button
        // stays off in both cases, because only choosing a face switches the base, not opening on
        // one.
        EXPECT_EQ(d.checked(IDC_FONT_BASE224), base == 224);
        EXPECT_FALSE(d.checked(IDC_FONT_BASE5D0));
        EXPECT_EQ(d.sample(), SampleFrom(base));
        d.Click(IDOK);
        EXPECT_EQ(r.displayBase, base);
        EXPECT_EQ(Face(r), L"Ezra SIL");
    }
}

// Presses a key in the first dialog that shows up on this thread.
struct KeyPlan {
    WPARAM key;  // 0: the close box
    std::wstring caption;
    // Set once the dialog has been found, so a test can tell that the planned key was really
    // delivered.
    bool seen;
};
// Global because a timer callback has no parameter for the caller's data.
KeyPlan g_plan;

// Runs from the modal dialog's own message loop. Until the dialog is visible it returns with the
// timer still running, so it tries again about every 50 ms.
void CALLBACK PressKey(HWND, UINT, UINT_PTR timer, DWORD) {
    // #32770 is the window class of standard dialogs; the caption picks out the one wanted.
    HWND dialog = FindWindowW(L"#32770", g_plan.caption.c_str());
    if (!dialog || !IsWindowVisible(dialog)) return;
    // Stopped before the key is posted, so each plan presses its key only once.
    KillTimer(nullptr, timer);
    g_plan.seen = true;
    if (g_plan.key == 0) {  // the close box
        PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    HWND focus = GetFocus();
    HWND target = focus && IsChild(dialog, focus) ? focus : dialog;
    // Posted, not sent: the modal loop turns Enter and Escape into commands only for messages it
    // takes from the queue. The focused control is the target, as with a real key press.
    PostMessageW(target, WM_KEYDOWN, g_plan.key, 1);
    // The parameter marks a release: repeat count 1, with the top two bits saying that the key was
    // down and is now going up.
    PostMessageW(target, WM_KEYUP, g_plan.key, 0xC0000001);
}

// Call this before the modal function, which does not return until the dialog closes. With no
// window given, SetTimer makes up an id and PressKey receives it to stop the timer.
void PlanKey(WPARAM key, const wchar_t* caption) {
    g_plan = {key, caption, false};
    SetTimer(nullptr, 0, 50, PressKey);
}

TEST(FontDialog, ModalEnterIsOkEscapeIsCancel) {
    std::wstring latin = FaceWhere(false);
    FontRecord font = MakeRecord(latin.c_str(), 13, 224);

    // Escape comes first because it must leave the record alone, so the Enter run starts from the
    // same values. Size 13, which is not a basic size, must survive OK.
    PlanKey(VK_ESCAPE, L"Choose Font");
    EXPECT_EQ(ShowFontDialog(g_owner, &font), IDCANCEL);
    EXPECT_TRUE(g_plan.seen);
    EXPECT_EQ(font.size, 13);

    PlanKey(VK_RETURN, L"Choose Font");
    EXPECT_EQ(ShowFontDialog(g_owner, &font), IDOK);
    EXPECT_TRUE(g_plan.seen);
    EXPECT_EQ(Face(font), latin);
    EXPECT_EQ(font.size, 13);
    EXPECT_EQ(font.displayBase, 224);
}

// --- About dialog and links ---

std::vector<std::wstring> g_opened;
// Filled in step with g_opened, so the same index in both means the same request.
std::vector<ShellOpenRequest> g_requests;

// Takes the place of the shell opener: it notes the request and reports success without starting a
// browser.
bool RecordOpen(const ShellOpenRequest& request) {
    g_requests.push_back(request);
    g_opened.push_back(reinterpret_cast<const wchar_t*>(request.file.c_str()));
    return true;
}

class AboutTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_opened.clear();
        g_requests.clear();
        // The opener and both lists are global, so each test starts with empty lists and TearDown
        // puts the previous opener back.
        previous_ = SetShellOpener(RecordOpen);
    }
    void TearDown() override { SetShellOpener(previous_); }
    ShellOpener previous_ = nullptr;
};

TEST_F(AboutTest, UpdateCheckUrlReachesTheShell) {
    CheckForUpdates(g_owner);
    ASSERT_EQ(g_opened.size(), 1u);
    // The product name is encoded as a query value: the space becomes "+" and the parentheses
    // become %28 and %29.
    EXPECT_EQ(g_opened[0], std::wstring(reinterpret_cast<const wchar_t*>(UpdateCheckBase())) +
                               L"/cgi-bin/upgrade?p=windows/Halvenet/Kelvar+%28Ostrani%29&v=1.84a");
    const ShellOpenRequest& q = g_requests[0];
    EXPECT_EQ(q.owner, g_owner);
    EXPECT_EQ(q.verb, u"Open");
    EXPECT_EQ(q.showCommand, SW_SHOWNORMAL);

    OpenHomePage(g_owner);
    ASSERT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(g_opened[1], reinterpret_cast<const wchar_t*>(HomePageUrl()));
}

TEST_F(AboutTest, LinkLooksLikeALinkAndOpensTheHomePageEachClick) {
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), g_owner,
                                     AboutDialogProc, 0);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    Pump();
    EXPECT_EQ(Text(dialog), L"Kelvar (Ostrani)");
    EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    HWND link = GetDlgItem(dialog, IDC_ABOUT_LINK);
    ASSERT_TRUE(link);
    EXPECT_EQ(Text(link), reinterpret_cast<const wchar_t*>(SiteAddress()));

    // Bold underlined font, control shrunk to the text.
    HFONT font = HFONT(SendMessageW(link, WM_GETFONT, 0, 0));
    // The control must use the very font that AboutLinkFont returns; its release is checked
    // through that handle at the end.
    ASSERT_EQ(font, AboutLinkFont());
    LOGFONTW lf = {};
    ASSERT_TRUE(GetObjectW(font, sizeof lf, &lf));
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfWeight, 800);
    HDC dc = GetDC(link);
    // The text has to be measured with the link's font selected, as a fresh device context holds
    // the system font. The old font goes back before the context is released.
    HGDIOBJ old = SelectObject(dc, font);
    std::wstring text = Text(link);
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(link, dc);
    RECT rc;
    GetClientRect(link, &rc);
    // The client area is the text plus one 3D edge on each side, hence twice the system metric.
    EXPECT_EQ(rc.right, extent.cx + 2 * GetSystemMetrics(SM_CXEDGE));
    EXPECT_EQ(rc.bottom, extent.cy + 2 * GetSystemMetrics(SM_CYEDGE));

    // Drawn blue.
    RedrawWindow(link, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    dc = GetDC(link);
    int blue = 0;
    for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x) blue += GetPixel(dc, x, y) == RGB(0, 0, 255);
    ReleaseDC(link, dc);
    EXPECT_GT(blue, 20);

    // The hand over the link, the arrow elsewhere.
    EXPECT_EQ(SendMessageW(link, WM_SETCURSOR, WPARAM(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    SendMessageW(dialog, WM_SETCURSOR, WPARAM(dialog), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));

    // Two clicks, two requests, the dialog stays.
    SendMessageW(link, BM_CLICK, 0, 0);
    SendMessageW(link, BM_CLICK, 0, 0);
    Pump();
    // Both clicks must have arrived before the two entries are indexed.
    ASSERT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(g_opened[0], reinterpret_cast<const wchar_t*>(HomePageUrl()));
    EXPECT_EQ(g_opened[1], g_opened[0]);
    // The request names the link control as its owner, not the dialog, unlike the update check,
    // which passes on the window it was given.
    EXPECT_EQ(g_requests[0].owner, link);
    EXPECT_TRUE(IsWindowVisible(dialog));

    // The logo is the 29 x 33 bitmap.
    HWND logo = GetWindow(link, GW_HWNDFIRST);
    // The logo is the template's first control and therefore the first of the link's siblings.
    HBITMAP bitmap = HBITMAP(SendMessageW(logo, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_TRUE(bitmap);
    BITMAP bm = {};
    GetObjectW(bitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 29);
    EXPECT_EQ(bm.bmHeight, 33);

    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(AboutLinkFont(), nullptr);
    // GetObjectType returns 0 for a handle that is no longer a GDI object, so the handle saved
    // earlier proves the deletion.
    EXPECT_EQ(GetObjectType(font), 0u) << "the link font is deleted";
    DestroyWindow(dialog);
    Pump();
}

// The link with the keyboard's focus shows the dotted focus rectangle.
TEST_F(AboutTest, TheFocusedLinkDrawsTheFocusCue) {
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), g_owner,
                                     AboutDialogProc, 0);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    HWND link = GetDlgItem(dialog, IDC_ABOUT_LINK);
    ASSERT_TRUE(link);
    // As after a key: the cues show.
    SendMessageW(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    // The top row, above the text (drawn SM_CYEDGE down).
    auto topRow = [link]() {
        // RDW_ERASE also clears the background, so a focus rectangle from an earlier state cannot
        // remain in the row being read.
        RedrawWindow(link, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        Pump();
        RECT rc;
        GetClientRect(link, &rc);
        HDC dc = GetDC(link);
        std::vector<COLORREF> row;
        for (int x = 0; x < rc.right; ++x) row.push_back(GetPixel(dc, x, 0));
        ReleaseDC(link, dc);
        return row;
    };
    SetFocus(nullptr);  // the dialog itself would hand the focus to the link
    const std::vector<COLORREF> unfocused = topRow();
    SetFocus(link);
    ASSERT_EQ(GetFocus(), link);
    const std::vector<COLORREF> focused = topRow();
    ASSERT_EQ(focused.size(), unfocused.size());
    int dots = 0;
    for (size_t x = 0; x < focused.size(); ++x) dots += focused[x] != unfocused[x];
    // A dotted line changes about every second pixel; asking for more than a third leaves room for
    // ends that the rectangle does not reach.
    EXPECT_GT(dots, int(focused.size()) / 3);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    DestroyWindow(dialog);
    Pump();
}

// The link font must be gone after each modal run. The template has no OK button; with no default
// button the dialog manager answers Enter with IDOK, so the link is not pressed.
TEST_F(AboutTest, ModalEnterGivesOneEscapeAndCloseGiveTwo) {
    PlanKey(VK_ESCAPE, L"Kelvar (Ostrani)");
    EXPECT_EQ(ShowAboutDialog(g_owner), IDCANCEL);
    EXPECT_TRUE(g_plan.seen);
    EXPECT_EQ(AboutLinkFont(), nullptr);

    PlanKey(0, L"Kelvar (Ostrani)");
    EXPECT_EQ(ShowAboutDialog(g_owner), IDCANCEL);
    EXPECT_TRUE(g_plan.seen);
    EXPECT_EQ(AboutLinkFont(), nullptr);

    PlanKey(VK_RETURN, L"Kelvar (Ostrani)");
    EXPECT_EQ(ShowAboutDialog(g_owner), IDOK);
    EXPECT_TRUE(g_plan.seen);
    EXPECT_TRUE(g_opened.empty()) << "Enter must not open the link";
}

TEST(Images, ResourcesLoadWithTheirSizes) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    struct Want {
        int id, width, height, bits;
    } bitmaps[] = {{113, 29, 33, 1}, {114, 96, 16, 4}, {201, 9, 9, 1}, {202, 9, 9, 1}, {203, 9, 9, 1}};
    // LR_CREATEDIBSECTION keeps the resource's own colour depth and lets GetObjectW fill a
    // DIBSECTION. Without it the bitmap would be converted to the screen's format and the bit
    // count would tell nothing about the resource.
    for (const Want& w : bitmaps) {
        HBITMAP b =
            HBITMAP(LoadImageW(self, MAKEINTRESOURCEW(w.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ASSERT_TRUE(b) << w.id;
        DIBSECTION ds = {};
        GetObjectW(b, sizeof ds, &ds);
        EXPECT_EQ(ds.dsBm.bmWidth, w.width) << w.id;
        EXPECT_EQ(ds.dsBm.bmHeight, w.height) << w.id;
        EXPECT_EQ(ds.dsBmih.biBitCount, w.bits) << w.id;
        DeleteObject(b);
    }
    for (int size : {32, 16}) {
        HICON icon = HICON(LoadImageW(self, MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0));
        ASSERT_TRUE(icon) << size;
        ICONINFO info = {};
        // GetIconInfo makes new colour and mask bitmaps that belong to the caller, so both are
        // deleted below along with the icon.
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm = {};
        GetObjectW(info.hbmColor, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

// --show: the dialog stays up for a screenshot, then closes itself.
UINT g_showSeconds = 3;
void CALLBACK CloseShown(HWND, UINT, UINT_PTR timer, DWORD) {
    // Timers repeat, so this one is stopped on its first call.
    KillTimer(nullptr, timer);
    HWND active = GetActiveWindow();
    if (active) PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
}

// The timer is set first because the dialog call blocks; CloseShown then runs from the dialog's
// message loop. Anything other than "about" shows the font dialog.
int ShowOnly(const char* which) {
    SetTimer(nullptr, 0, g_showSeconds * 1000, CloseShown);
    // Clicking the link during a show only records the request.
    SetShellOpener(RecordOpen);
    if (std::strcmp(which, "about") == 0) return int(ShowAboutDialog(g_owner));
    FontRecord r = MakeRecord(L"Ezra SIL", 20, 1488);
    return int(ShowFontDialog(g_owner, &r));
}

}  // namespace

int main(int argc, char** argv) {
    g_owner = CreateWindowExW(0, L"STATIC", L"dialog test owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Handled before GoogleTest sees the arguments. The seconds are optional and default to 3.
    if (argc >= 3 && std::strcmp(argv[1], "--show") == 0) {
        if (argc >= 4) g_showSeconds = UINT(std::atoi(argv[3]));
        // Closing by the timer gives IDCANCEL, which is 2, so the exit code is 0. A dialog that
        // could not be shown gives 0 or -1 and so exit code 1.
        return ShowOnly(argv[2]) > 0 ? 0 : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    DestroyWindow(g_owner);
    return result;
}
