// Copy and Append on Wine's real clipboard: RTF documents in Unicode mode,
// text in legacy modes, and data that other programs put there (no
// terminator, a block far larger than its text, or too large to append to).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/message.h"
#include "base/platform.h"
#include "export/clipboard_text.h"
#include "export/clipboard_win32.h"
#include "export/rtf_writer.h"
#include "export/selection_text.h"
#include "store/article_store.h"

namespace {

std::vector<MessageRequest> g_messages;
int RecordMessage(const MessageRequest& request) {
    g_messages.push_back(request);
    return kMessageOk;
}

constexpr DisplayMode kUnicode{1488, false};
constexpr DisplayMode kLegacy{224, false};

// Decoded articles: flags, second byte, text, NUL; a flags byte 0 and zeros.
std::vector<uint8_t> Article(std::initializer_list<std::vector<uint8_t>> texts) {
    std::vector<uint8_t> a;
    for (const auto& t : texts) {
        a.push_back(0x11);
        a.push_back(0);
        a.insert(a.end(), t.begin(), t.end());
        a.push_back(0);
    }
    a.insert(a.end(), 4, 0);
    return a;
}

UINT RtfFormat() {
    return RegisterClipboardFormatW(kRtfFormatName);
}

// The whole block the clipboard holds in format, GlobalSize bytes.
std::string RawBlock(UINT format) {
    std::string bytes;
    if (!OpenClipboard(nullptr)) return bytes;
    HANDLE h = GetClipboardData(format);
    if (h) {
        const SIZE_T size = GlobalSize(h);
        const char* p = static_cast<const char*>(GlobalLock(h));
        if (p) {
            bytes.assign(p, size);
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return bytes;
}

std::u16string ClipboardText() {
    std::string raw = RawBlock(CF_UNICODETEXT);
    std::u16string text(raw.size() / 2, u'\0');
    std::memcpy(&text[0], raw.data(), text.size() * 2);
    return text.substr(0, text.find(u'\0'));
}

// Puts a block of exactly the given bytes, as another program might.
void PutForeign(UINT format, const void* bytes, size_t size, size_t blockSize = 0) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, blockSize ? blockSize : size);
    ASSERT_NE(block, nullptr);
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, bytes, size);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(format, block), nullptr);
    CloseClipboard();
}

class ExportClipboardWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        oldSink_ = SetMessageSink(RecordMessage);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
    }
    void TearDown() override { SetMessageSink(oldSink_); }

    static int Copy(const std::vector<uint8_t>& article, DisplayMode mode, bool append) {
        return CopyPane(CopyRequest{nullptr, article.data(), article.size(), mode}, append);
    }

private:
    MessageSink oldSink_ = nullptr;
};

const std::vector<uint8_t> kAlefBet = {0x61, 0x62};  // shown left to right: alef, bet
const std::vector<uint8_t> kGimel = {0x63};

TEST_F(ExportClipboardWin32, CopyThenAppendInUnicodeModeMakesOneRtfDocument) {
    ASSERT_EQ(Copy(Article({kAlefBet}), kUnicode, false), kCopyDone);
    const std::string body1 = "\\u1489\\u1488\\par\\par\r\n\\par\\par\r\n";
    // The block is the document and its terminator, nothing after it.
    EXPECT_EQ(RawBlock(RtfFormat()), std::string(kRtfHeader) + body1 + "}\r\n" + std::string(1, '\0'));
    // The plain text beside it, in reading order, for programs without RTF.
    EXPECT_EQ(ClipboardText(), u"\u05D1\u05D0\r\n");

    ASSERT_EQ(Copy(Article({kGimel}), kUnicode, true), kCopyDone);
    const std::string want =
        std::string(kRtfHeader) + body1 + kRtfSeparator + "\\u1490\\par\\par\r\n\\par\\par\r\n}\r\n";
    EXPECT_EQ(RawBlock(RtfFormat()), want + std::string(1, '\0'));
    const ClipboardCopy back = ReadClipboard(nullptr, RtfFormat());
    ASSERT_EQ(back.status, kReadDone);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.bytes), back.length), want);
    PlainFree(back.bytes);
}

// In Unicode mode an append extends the plain text too, another program's
// included, while the RTF starts a document where there was none.
TEST_F(ExportClipboardWin32, AnAppendKeepsAnotherProgramsPlainText) {
    const char16_t foreign[] = u"hello";
    PutForeign(CF_UNICODETEXT, foreign, sizeof foreign);
    ASSERT_EQ(Copy(Article({kGimel}), kUnicode, true), kCopyDone);
    EXPECT_EQ(ClipboardText(), u"hello\u05D2\r\n");
    EXPECT_EQ(RawBlock(RtfFormat()).substr(0, sizeof kRtfHeader - 1), kRtfHeader);
}

// A selection's text and RTF go out together; an append extends both.
TEST_F(ExportClipboardWin32, ASelectionGoesOutAsTextAndRtf) {
    uint32_t length = 0;
    char* body = SelectionRtfBody(u"\u05D0\r\n\u05D1", &length);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(CopyUnits(UnitsCopy{nullptr, u"\u05D0\r\n\u05D1", body, length, kUnicode}, false), kCopyDone);
    PlainFree(body);
    EXPECT_EQ(ClipboardText(), u"\u05D0\r\n\u05D1");
    EXPECT_EQ(RawBlock(RtfFormat()),
              std::string(kRtfHeader) + "\\u1488\\par\r\n\\u1489\\par\r\n}\r\n" + std::string(1, '\0'));
    ASSERT_EQ(CopyUnits(UnitsCopy{nullptr, u"\u05D2", nullptr, 0, kUnicode}, true), kCopyDone);
    EXPECT_EQ(ClipboardText(), u"\u05D0\r\n\u05D1\u05D2");
    EXPECT_NE(RawBlock(RtfFormat()).find(kRtfSeparator), std::string::npos);
    ASSERT_EQ(CopyUnits(UnitsCopy{nullptr, u"\u05D3", nullptr, 0, kLegacy}, false), kCopyDone);
    EXPECT_FALSE(IsClipboardFormatAvailable(RtfFormat()));
}

TEST_F(ExportClipboardWin32, LegacyAppendsConcatenate) {
    ASSERT_EQ(Copy(Article({kAlefBet}), kLegacy, false), kCopyDone);
    ASSERT_EQ(Copy(Article({kGimel}), kLegacy, true), kCopyDone);
    ASSERT_EQ(Copy(Article({kAlefBet}), kLegacy, true), kCopyDone);
    EXPECT_EQ(ClipboardText(), u"\u00E0\u00E1\r\n\u00E2\r\n\u00E0\u00E1\r\n");
    EXPECT_FALSE(IsClipboardFormatAvailable(RtfFormat()));
    // In Unicode mode an append finds no RTF: a new document.
    ASSERT_EQ(Copy(Article({kGimel}), kUnicode, true), kCopyDone);
    EXPECT_EQ(RawBlock(RtfFormat()).substr(0, sizeof kRtfHeader - 1), kRtfHeader);
}

TEST_F(ExportClipboardWin32, ForeignDataWithoutTerminatorIsReadToItsSize) {
    const char16_t foreign[] = {u'f', u'o', u'r', u'e', u'i', u'g', u'n'};  // no terminator
    PutForeign(CF_UNICODETEXT, foreign, sizeof foreign);
    // Wine terminates Unicode text itself by replacing its last unit;
    // Windows hands it over as it is. Either way the read stays inside.
    const ClipboardCopy text = ReadClipboard(nullptr, 0);
    ASSERT_EQ(text.status, kReadDone);
    EXPECT_GE(text.length, 12u);
    EXPECT_LE(text.length, RawBlock(CF_UNICODETEXT).size());
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(text.bytes), 6), u"foreig");
    PlainFree(text.bytes);
    ASSERT_EQ(Copy(Article({kGimel}), kLegacy, true), kCopyDone);
    const std::u16string appended = ClipboardText();
    EXPECT_EQ(appended.substr(0, 6), u"foreig");
    EXPECT_EQ(appended.substr(appended.size() - 3), u"\u00E2\r\n");

    // A word processor's RTF, ending in a brace and no terminator.
    const char rtf[] = "{\\rtf1\\ansi\\uc1 Hello\\par}";
    PutForeign(RtfFormat(), rtf, sizeof rtf - 1);
    ASSERT_EQ(Copy(Article({kGimel}), kUnicode, true), kCopyDone);
    const std::string block = RawBlock(RtfFormat());
    EXPECT_EQ(block.substr(0, 25), "{\\rtf1\\ansi\\uc1 Hello\\par");
    EXPECT_NE(block.find(std::string(kRtfForeignSeparator) + "\\u1490"), std::string::npos);
    EXPECT_EQ(block.substr(block.size() - 4), std::string("}\r\n") + '\0');
}

TEST_F(ExportClipboardWin32, HugeBlocksAreReadSafely) {
    // A block far larger than its text: the text ends at its terminator.
    std::vector<char16_t> big(4u << 20, u'x');
    big[0] = u'a';
    big[1] = u'b';
    big[2] = 0;
    PutForeign(CF_UNICODETEXT, big.data(), big.size() * 2);
    ClipboardCopy copy = ReadClipboard(nullptr, 0);
    ASSERT_EQ(copy.status, kReadDone);
    EXPECT_EQ(copy.length, 4u);
    PlainFree(copy.bytes);

    // Beyond what an append copies: the append gives up, the data stays.
    const size_t huge = kMaxClipboardRead + 4096;
    std::vector<char> ink(huge, 'r');
    std::memcpy(ink.data(), "{\\rtf1 ", 7);
    PutForeign(RtfFormat(), ink.data(), ink.size());
    copy = ReadClipboard(nullptr, RtfFormat());
    EXPECT_EQ(copy.status, kReadTooLarge);
    EXPECT_EQ(copy.bytes, nullptr);
    EXPECT_EQ(Copy(Article({kGimel}), kUnicode, true), kCopyOldTooLarge);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].caption, u"Error");
    const std::string kept = RawBlock(RtfFormat());
    EXPECT_EQ(kept.size(), huge);
    EXPECT_EQ(kept.substr(0, 7), "{\\rtf1 ");
    // A plain copy replaces it.
    EXPECT_EQ(Copy(Article({kGimel}), kUnicode, false), kCopyDone);
    EXPECT_LT(RawBlock(RtfFormat()).size(), 300u);
}

bool g_held = false;
DWORD WINAPI HoldClipboard(void* arg) {
    auto* events = static_cast<HANDLE*>(arg);
    // Opened with a window of its own, as another program holds it.
    HWND window =
        CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    g_held = window && OpenClipboard(window);
    SetEvent(events[0]);
    if (g_held) {
        WaitForSingleObject(events[1], 10000);
        CloseClipboard();
    }
    if (window) DestroyWindow(window);
    return 0;
}

// Held by another program throughout, both the read and the write fail
// here; the seam test below fails the read alone, which is what tells an
// append that gives up from one that goes on as a copy.
TEST_F(ExportClipboardWin32, ABusyClipboardKeepsWhatItHolds) {
    ASSERT_EQ(Copy(Article({kAlefBet}), kUnicode, false), kCopyDone);
    const std::string before = RawBlock(RtfFormat());
    HANDLE events[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr),
                        CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE holder = CreateThread(nullptr, 0, HoldClipboard, events, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(events[0], 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(g_held);
    EXPECT_EQ(Copy(Article({kGimel}), kUnicode, true), kCopyNotOpened);
    EXPECT_EQ(Copy(Article({kGimel}), kUnicode, false), kCopyNotOpened);
    SetEvent(events[1]);
    WaitForSingleObject(holder, 5000);
    CloseHandle(holder);
    CloseHandle(events[0]);
    CloseHandle(events[1]);
    EXPECT_EQ(RawBlock(RtfFormat()), before);
    ASSERT_EQ(g_messages.size(), 2u) << "neither gave up in silence";
    EXPECT_EQ(g_messages[0].text, u"The clipboard is in use by another program. Nothing was appended.");
    EXPECT_EQ(g_messages[1].text, u"The clipboard is in use by another program. Nothing was copied.");
}

// The clipboard calls made to fail one at a time: the n-th open, the
// n-th lock or the allocation.
int g_opens = 0, g_failOpensFrom = 0;
BOOL WINAPI OpenFailing(HWND owner) {
    ++g_opens;
    return g_opens >= g_failOpensFrom && g_opens < g_failOpensFrom + 10 ? FALSE : OpenClipboard(owner);
}
int g_locks = 0, g_failLock = 0;
LPVOID WINAPI LockFailingNth(HGLOBAL block) {
    return ++g_locks == g_failLock ? nullptr : GlobalLock(block);
}
HGLOBAL WINAPI AllocNothing(UINT, SIZE_T) {
    return nullptr;
}
HANDLE WINAPI SetRefused(UINT, HANDLE) {
    return nullptr;
}

TEST_F(ExportClipboardWin32, EveryClipboardFailureIsToldAndAnAppendThatGaveUpChangesNothing) {
    const struct {
        const char* name;
        ClipboardCalls calls;
        int failOpensFrom;  // this open and the 9 after it fail (an open is tried 10 times)
        int failLock;
        int result;
        const char16_t* message;
        bool kept;
    } cases[] = {
        // The read cannot open, the write could: an append must not go on as a copy.
        {"the read of the old data cannot open",
         {OpenFailing, nullptr, nullptr, nullptr},
         1,
         0,
         kCopyNotOpened,
         u"The clipboard is in use by another program. Nothing was appended.",
         true},
        {"the old data cannot be locked",
         {nullptr, nullptr, LockFailingNth, nullptr},
         0,
         1,
         kCopyOldUnreadable,
         u"What the clipboard holds could not be read. Nothing was appended.",
         true},
        {"the new block cannot be locked",  // after the reads of the old text and RTF
         {nullptr, nullptr, LockFailingNth, nullptr},
         0,
         3,
         kCopyNoMemory,
         u"There is not enough memory to append the article. The clipboard was left as it was.",
         true},
        {"no block to be had",
         {nullptr, AllocNothing, nullptr, nullptr},
         0,
         0,
         kCopyNoMemory,
         u"There is not enough memory to append the article. The clipboard was left as it was.",
         true},
        {"the write cannot open",
         {OpenFailing, nullptr, nullptr, nullptr},
         2,
         0,
         kCopyNotOpened,
         u"The clipboard is in use by another program. Nothing was appended.",
         true},
        {"the clipboard refuses the block",
         {nullptr, nullptr, nullptr, SetRefused},
         0,
         0,
         kCopyNotSet,
         u"The clipboard did not take the article. It may now be empty.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Copy(Article({kAlefBet}), kUnicode, false), kCopyDone);
        const std::string before = RawBlock(RtfFormat());
        g_messages.clear();
        g_opens = g_locks = 0;
        g_failOpensFrom = c.failOpensFrom;
        g_failLock = c.failLock;
        const ClipboardCalls old = SetClipboardCalls(c.calls);
        const int result = Copy(Article({kGimel}), kUnicode, true);
        SetClipboardCalls(old);
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0].text, c.message);
        EXPECT_EQ(g_messages[0].caption, u"Error");
        if (c.kept) {
            EXPECT_EQ(RawBlock(RtfFormat()), before);
        }
    }
    // A plain copy says "copied", not "appended".
    g_messages.clear();
    const ClipboardCalls old = SetClipboardCalls({nullptr, AllocNothing, nullptr, nullptr});
    EXPECT_EQ(Copy(Article({kGimel}), kLegacy, false), kCopyNoMemory);
    SetClipboardCalls(old);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text,
              u"There is not enough memory to copy the article. The clipboard was left as it was.");
}

TEST_F(ExportClipboardWin32, OverflowAndMissingTextChangeNothing) {
    ASSERT_EQ(Copy(Article({kAlefBet}), kLegacy, false), kCopyDone);
    // Twenty point-and-letter codes render to more than the buffer allows.
    EXPECT_EQ(Copy(Article({std::vector<uint8_t>(20, 0x10)}), kUnicode, false), kCopyOverflow);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, u"(obuf > (start + size))");
    EXPECT_EQ(CopyPane(CopyRequest{nullptr, nullptr, 0, kUnicode}, false), kCopyNothing);
    EXPECT_EQ(ClipboardText(), u"\u00E0\u00E1\r\n");
}

TEST_F(ExportClipboardWin32, LongestArticleIsOnTheClipboardWellUnderAFrame) {
    uint32_t length = 0;
    uint8_t* text = LoadArticleWithLength(608, nullptr, &length);
    ASSERT_NE(text, nullptr);
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    const int result = CopyPane(CopyRequest{nullptr, text, ArticleExtent(text), kUnicode}, false);
    QueryPerformanceCounter(&t1);
    ASSERT_EQ(result, kCopyDone);
    std::printf("copy of article 608 to the clipboard: %.2f ms\n",
                1000.0 * double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart));
    const std::string block = RawBlock(RtfFormat());
    EXPECT_GT(block.size(), 50000u);
    EXPECT_EQ(block.find('\0'), block.size() - 1);
    PlainFree(text);
}

}  // namespace

int main(int argc, char** argv) {
    // No message box may block a test run.
    SetMessageSink(RecordMessage);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
