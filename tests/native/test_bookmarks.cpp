// The bookmark list: the stored value read safely and written whole, the
// list operations and the prompt, and the section put in front of the index.
#include <map>

#include "base/platform.h"
#include "bookmarks/bookmarks.h"
#include "test_index_support.h"

using index_test::Entry;
using index_test::IndexViewTest;

namespace {

// Copies the count entries without the closing 0. A null entries pointer gives an empty vector, so
// a list that was never loaded, or has been freed, can be compared like the others.
std::vector<uint16_t> Entries(const BookmarkList& list) {
    std::vector<uint16_t> v;
    for (uint32_t i = 0; list.entries && i < list.count; ++i) v.push_back(list.entries[i]);
    return v;
}

// Lays out words low byte first, the stored format: 1049 (0x0419) becomes 0x19, 0x04. No closing 0
// is added, so a case that wants one passes it as its last word.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(uint8_t(w));
        bytes.push_back(uint8_t(w >> 8));
    }
    return bytes;
}

// The registry seen through the two primitives: one stored value.
struct StoredValue {
    // Tells a missing value from one stored with zero bytes. ReadStored hands back the caller's
    // default for the first and a block with size 0 for the second.
    bool present = false;
    std::vector<uint8_t> bytes;
    int writes = 0;
};
StoredValue g_stored;

// Returns a newly allocated copy, not the vector's own storage, so the reader can own the block.
// When the default goes back instead, *size is left as the caller set it.
void* ReadStored(const char16_t* name, void* defaultBlock, uint32_t* size) {
    if (std::u16string(name) != u"Bookmarks" || !g_stored.present) return defaultBlock;
    // Asks for at least one byte, so a present but empty value still gets a block of its own and
    // does not look like the default.
    auto* p = static_cast<uint8_t*>(AllocOrAbort(g_stored.bytes.size() ? g_stored.bytes.size() : 1));
    if (!g_stored.bytes.empty()) std::memcpy(p, g_stored.bytes.data(), g_stored.bytes.size());
    if (size) *size = uint32_t(g_stored.bytes.size());
    return p;
}

// Replaces the whole value, so a shorter list leaves no tail of the longer one before it. Returns
// 1 when stored and 0 for another name; the tests expect SaveBookmarks to pass on the 1.
int WriteStored(const char16_t* name, const void* bytes, uint32_t size) {
    if (std::u16string(name) != u"Bookmarks") return 0;
    g_stored.present = true;
    g_stored.bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    ++g_stored.writes;
    return 1;
}

constexpr BookmarkValueIo kIo{ReadStored, WriteStored};

// The prompt, answered by the test.
std::vector<MessageRequest> g_asked;
// SetUp does not reset this, so a test that prompts sets its answer first or goes on with the last
// one it set.
int g_answer = kMessageNo;
// Records the request and returns at once, so a toggle that asks runs to its end with no box on
// screen.
int Answer(const MessageRequest& request) {
    g_asked.push_back(request);
    return g_answer;
}

// Adds a bookmark list, an in-memory store and a recorded prompt to the index view fixture. The
// base is set up first and torn down last.
class BookmarkTest : public IndexViewTest {
protected:
    void SetUp() override {
        IndexViewTest::SetUp();
        // The store and the recorded requests are globals that outlive a test, so each test starts
        // by clearing them.
        g_stored = StoredValue{};
        g_asked.clear();
        // SetMessageSink returns the sink it replaces. TearDown puts that one back, so later tests
        // do not end up in Answer.
        oldSink_ = SetMessageSink(Answer);
    }
    void TearDown() override {
        SetMessageSink(oldSink_);
        // Some tests have already freed the list by now, so FreeBookmarks must leave it in a state
        // that can be freed again.
        FreeBookmarks(&list);
        IndexViewTest::TearDown();
    }
    BookmarkList list{};
    MessageSink oldSink_ = nullptr;
};

// Chapters 1, 3 and 5 and a group, as the sample index names them.
std::vector<Entry> LittleIndex() {
    // The third field is the depth: 1 book, 2 section, 3 chapter. A chapter's id is 0x4000 plus
    // its article number, so 0x4005 is chapter 5.
    return {{0xBFFE, 0x8C, 1, "abc"},
            {0xBFFD, 0x01, 2, "de"},
            {0x4001, 0x01, 3, "a xyu"},
            {0x4003, 0x01, 3, "b xyu"},
            {0x4005, 0x01, 3, "c pojr"}};
}

}  // namespace

TEST_F(BookmarkTest, StoredValuesAreReadSafely) {
    struct Case {
        const char* what;
        bool present;
        std::vector<uint8_t> bytes;
        std::vector<uint16_t> list;
    } cases[] = {
        {"missing", false, {}, {}},
        {"zero bytes", true, {}, {}},
        {"one byte", true, {5}, {}},
        {"just the terminator", true, Words({0}), {}},
        {"two bookmarks", true, Words({5, 1, 0}), {5, 1}},
        {"no terminator", true, Words({5, 1}), {5, 1}},
        {"odd size", true, {5, 0, 3, 0, 7}, {5, 3}},
        {"stops at the first 0", true, Words({7, 0, 9, 0}), {7}},
        {"even and out of range dropped", true, Words({4, 1049, 1050, 1051, 31767, 0xFFFF, 3, 0}), {1049, 3}},
        {"each chapter once, at its first place", true, Words({9, 3, 9, 9, 3, 5, 0}), {9, 3, 5}},
    };
    // In the row of dropped values, 4 and 1050 are even, while 1051, 31767 and 0xFFFF lie above
    // 1049, the highest chapter, which leaves 1049 and 3. In the odd-sized row the fifth byte is
    // half a word and is ignored.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        g_stored = StoredValue{k.present, k.bytes, 0};
        LoadBookmarks(&list, kIo);
        EXPECT_EQ(Entries(list), k.list);
        // A list with storage keeps a 0 right after its last entry; an empty one may have no
        // storage at all.
        ASSERT_TRUE(list.entries == nullptr || list.entries[list.count] == 0);
        for (uint16_t a : k.list) EXPECT_EQ(IsBookmarked(list, a), 1);
        // 0 is the terminator, so it must not be reported as a bookmark.
        EXPECT_EQ(IsBookmarked(list, 0), 0);
        // Written back whole, in the stored format.
        ASSERT_EQ(SaveBookmarks(list, kIo), 1);
        // The saved form is the cleaned list plus one closing 0 word, whatever was read. The
        // odd-sized value 5, 0, 3, 0, 7 is written back as 5, 0, 3, 0, 0, 0.
        std::vector<uint8_t> want;
        for (uint16_t a : k.list) want.insert(want.end(), {uint8_t(a), uint8_t(a >> 8)});
        want.insert(want.end(), {0, 0});
        EXPECT_EQ(g_stored.bytes, want);
        FreeBookmarks(&list);
    }
}

TEST_F(BookmarkTest, ThousandsOfRepeatsLoadAsEachChapterOnce) {
    // 40,000 words: more than a 16-bit size of 14-byte records could hold.
    std::vector<uint8_t> value;
    // Even turns store 3 and odd turns store 1, so the order of first places is 3, 1.
    for (int i = 0; i < 40000; ++i) value.insert(value.end(), {uint8_t(i % 2 ? 1 : 3), 0});
    LoadBookmarkValue(&list, value.data(), uint32_t(value.size()));
    EXPECT_EQ(Entries(list), (std::vector<uint16_t>{3, 1}));
    IndexData index = index_test::OwnedData(index_test::IndexBytes(LittleIndex()));
    IndexData section = BuildBookmarkSection(list, index);
    ASSERT_NE(section.bytes, nullptr);
    // Nine bytes for the group line (5 plus a 4-character title), then 5 plus 14 characters for
    // each of the two chapter lines, then a 5-byte closing record: 52 in all.
    EXPECT_EQ(section.length, 9u + (5 + 14) + (5 + 14) + 5);
    PlainFree(section.bytes);
    PlainFree(index.bytes);

    // A value longer than any list could be: every chapter, each once.
    value.assign(2 * 70000, 0);
    for (size_t w = 0; w < 70000; ++w) {
        // Runs through the 525 odd numbers from 1 to 1049 and starts over. No word is 0, so only
        // the size ends the value.
        const uint16_t a = uint16_t(w % 525 * 2 + 1);
        value[2 * w] = uint8_t(a);
        value[2 * w + 1] = uint8_t(a >> 8);
    }
    LoadBookmarkValue(&list, value.data(), uint32_t(value.size()));
    EXPECT_EQ(list.count, 525);
    EXPECT_EQ(list.entries[524], 1049);
    // Bookmark then adds only a chapter that is not there yet.
    AddBookmark(&list, 7);
    EXPECT_EQ(list.count, 525);
}

TEST_F(BookmarkTest, AddRemoveAndTheEmptyList) {
    // Never loaded: saved as the two zero bytes.
    ASSERT_EQ(SaveBookmarks(list, kIo), 1);
    EXPECT_EQ(g_stored.bytes, Words({0}));

    // Only 5, 1 and 3 stay, in the order added: the second 5 is a repeat, 4 is even, 0 is the
    // terminator and 1051 is past the last chapter.
    for (uint32_t a : {5u, 1u, 3u, 5u, 4u, 0u, 1051u}) AddBookmark(&list, a);
    EXPECT_EQ(Entries(list), (std::vector<uint16_t>{5, 1, 3}));
    EXPECT_EQ(IsBookmarked(list, 3), 1);
    EXPECT_EQ(IsBookmarked(list, 4), 0);

    RemoveBookmark(&list, 1);
    EXPECT_EQ(Entries(list), (std::vector<uint16_t>{5, 3}));
    // The entries behind the removed one move down and the terminator follows them: 5, 1, 3, 0
    // becomes 5, 3, 0.
    EXPECT_EQ(list.entries[2], 0);
    RemoveBookmark(&list, 5);
    RemoveBookmark(&list, 3);
    EXPECT_EQ(list.count, 0);
    SaveBookmarks(list, kIo);
    EXPECT_EQ(g_stored.bytes, Words({0}));

    // Storage that cannot be had: nothing changes.
    AddBookmark(&list, 7);
    // Makes the next allocation fail; a 2 would fail the second one. Setting 0 turns this off
    // again, so later steps allocate normally.
    SetAllocFailAfter(1);
    AddBookmark(&list, 9);
    SetAllocFailAfter(0);
    EXPECT_EQ(Entries(list), (std::vector<uint16_t>{7}));

    // Repeats from a stored value all go at once.
    g_stored = StoredValue{true, Words({9, 7, 9, 0}), 0};
    LoadBookmarks(&list, kIo);
    // Loading has already turned 9, 7, 9 into 9, 7, so one removal leaves only 7.
    RemoveBookmark(&list, 9);
    EXPECT_EQ(Entries(list), (std::vector<uint16_t>{7}));
}

TEST_F(BookmarkTest, TogglePromptsBeforeRemoving) {
    // Never used as a real window; it is a recognisable value to find again in the request.
    void* const owner = reinterpret_cast<void*>(0x1234);
    // The third argument is the current state. With 0 the chapter is added, and adding does not
    // prompt.
    ToggleBookmark(&list, 5, IsBookmarked(list, 5), owner);
    EXPECT_EQ(Entries(list), (std::vector<uint16_t>{5}));
    EXPECT_TRUE(g_asked.empty());

    struct Step {
        int answer;
        bool kept;
        bool asked;
    } steps[] = {
        {kMessageNo, true, true},
        {kMessageYes, false, true},
        {kMessageCancel, false, true},
        {kMessageNo, false, false},  // after Cancel: removed without asking
    };
    // The steps depend on their order, since they share one list. Cancel in the third sets the
    // list's dontAskRemove, which is why the fourth removes the chapter although the answer is No.
    for (const Step& s : steps) {
        // Puts back the bookmark a former step removed, so that each toggle is a removal.
        if (!IsBookmarked(list, 5)) AddBookmark(&list, 5);
        g_asked.clear();
        g_answer = s.answer;
        ToggleBookmark(&list, 5, true, owner);
        EXPECT_EQ(IsBookmarked(list, 5), s.kept ? 1 : 0);
        // Stops the test here on a wrong count, before g_asked[0] is read below.
        ASSERT_EQ(g_asked.size(), s.asked ? 1u : 0u);
        if (s.asked) {
            EXPECT_EQ(g_asked[0].text, u"Remove Bookmark?\n\nCancel - Don't ask again");
            EXPECT_EQ(g_asked[0].caption, u"Bookmark");
            EXPECT_EQ(g_asked[0].icon, MessageIcon::None);
            EXPECT_EQ(g_asked[0].buttons, MessageButtons::YesNoCancel);
            EXPECT_EQ(g_asked[0].owner, owner);
        }
    }
    // A new run asks again.
    BookmarkList next{};
    AddBookmark(&next, 5);
    g_asked.clear();
    // The choice not to ask is held in the list, not in a global or the store, so a fresh list
    // prompts.
    ToggleBookmark(&next, 5, true, owner);
    EXPECT_EQ(g_asked.size(), 1u);
    FreeBookmarks(&next);
    // A box that could not be shown (0) removes nothing.
    AddBookmark(&list, 7);
    // Still set by the Cancel step. Left on, the toggle would remove 7 unasked and the answer 0
    // would never be tried.
    list.dontAskRemove = false;
    g_answer = 0;
    ToggleBookmark(&list, 7, true, owner);
    EXPECT_EQ(IsBookmarked(list, 7), 1);
}

// Each line reads book, section, chapter (display order: the chapter on the
// left); the stored list stays article numbers.
TEST_F(BookmarkTest, SectionListsBookmarksInListOrderWithTheirIndexPath) {
    for (uint32_t a : {5u, 1u, 3u, 9u}) AddBookmark(&list, a);  // 9 has no index line
    IndexData index = index_test::OwnedData(index_test::IndexBytes(LittleIndex()));
    IndexData section = BuildBookmarkSection(list, index);
    // The group line is at depth 1 and the bookmarks at depth 2, in list order 5, 1, 3. Each text
    // joins the chapter, its section and its book with " ,", and 9 is skipped.
    const std::vector<uint8_t> want = index_test::IndexBytes({{0x8877, 0xC1, 1, "\x6A\x69\x79\x75"},
                                                              {0x4005, 0x81, 2, "c pojr ,de ,abc"},
                                                              {0x4001, 0x81, 2, "a xyu ,de ,abc"},
                                                              {0x4003, 0x81, 2, "b xyu ,de ,abc"}});
    EXPECT_EQ(std::vector<uint8_t>(section.bytes, section.bytes + section.length), want);
    PlainFree(section.bytes);
    EXPECT_EQ(Entries(list), (std::vector<uint16_t>{5, 1, 3, 9}));

    // A chapter under a book alone, or under no group, names what is above it.
    const std::vector<uint8_t> flat = index_test::IndexBytes(
        {{0x4001, 0x01, 1, "a"}, {0xBFFE, 0x8C, 1, "abc"}, {0x4003, 0x01, 2, "b"}, {0x4005, 0x01, 1, "c"}});
    IndexData shallow = index_test::OwnedData(flat);
    section = BuildBookmarkSection(list, shallow);
    // Chapter 1 comes before any group and chapter 5 returns to depth 1 after the book, so both
    // stand alone. Only chapter 3, at depth 2 below the book, gets " ,abc".
    const std::vector<uint8_t> wantFlat = index_test::IndexBytes({{0x8877, 0xC1, 1, "\x6A\x69\x79\x75"},
                                                                  {0x4005, 0x81, 2, "c"},
                                                                  {0x4001, 0x81, 2, "a"},
                                                                  {0x4003, 0x81, 2, "b ,abc"}});
    EXPECT_EQ(std::vector<uint8_t>(section.bytes, section.bytes + section.length), wantFlat);
    PlainFree(section.bytes);
    PlainFree(shallow.bytes);

    // Bookmarks without any index line, no index, or no list: no section.
    BookmarkList lonely{};
    AddBookmark(&lonely, 9);
    EXPECT_EQ(BuildBookmarkSection(lonely, index).bytes, nullptr);
    EXPECT_EQ(BuildBookmarkSection(list, IndexData{nullptr, 0}).bytes, nullptr);
    FreeBookmarks(&lonely);
    EXPECT_EQ(BuildBookmarkSection(lonely, index).bytes, nullptr);
    // With the second allocation of the build failing, the result is no section at all, not a
    // partial one.
    SetAllocFailAfter(2);
    EXPECT_EQ(BuildBookmarkSection(list, index).bytes, nullptr);
    SetAllocFailAfter(0);
    PlainFree(index.bytes);
}

TEST_F(BookmarkTest, JoinTakesBothAndKeepsTheSecondWhenMemoryRunsOut) {
    const std::vector<uint8_t> a = index_test::IndexBytes({{0x8877, 0xC1, 1, "jiyu"}});
    const std::vector<uint8_t> b = index_test::IndexBytes(LittleIndex());
    // Joining takes over both blocks, so neither input is freed here.
    IndexData joined = JoinIndexData(index_test::OwnedData(a), index_test::OwnedData(b));
    // Drops the 5-byte closing record of the first part; only the one at the end of the second may
    // remain.
    std::vector<uint8_t> want(a.begin(), a.end() - 5);
    want.insert(want.end(), b.begin(), b.end());
    EXPECT_EQ(std::vector<uint8_t>(joined.bytes, joined.bytes + joined.length), want);

    IndexData second = index_test::OwnedData(b);
    SetAllocFailAfter(1);
    IndexData kept = JoinIndexData(joined, second);
    SetAllocFailAfter(0);
    // The same pointer comes back, not a copy. The first block was given up in the call, so joined
    // must not be used after it.
    EXPECT_EQ(kept.bytes, second.bytes);
    EXPECT_EQ(JoinIndexData(IndexData{nullptr, 0}, kept).bytes, second.bytes);
    EXPECT_EQ(JoinIndexData(kept, IndexData{nullptr, 0}).bytes, second.bytes);
    // The later joins passed this block through unchanged, so one free is enough.
    PlainFree(second.bytes);
}

TEST_F(BookmarkTest, BookmarksGroupOpensTheSampleIndexAndRevealStaysInIt) {
    SKIP_WITHOUT_SAMPLE();
    MakeView(0, 0, 400, 600);
    // An empty list adds no group.
    IndexData plain = PrependBookmarks(list, SampleIndex());
    ASSERT_EQ(LayoutIndex(view, plain.bytes, plain.length), kIndexDone);
    EXPECT_EQ(LineOf(kBookmarkGroupId), -1);
    EXPECT_EQ(view->shownCount, 6);

    AddBookmark(&list, 7);
    AddBookmark(&list, 1);
    IndexData data = PrependBookmarks(list, SampleIndex());
    ASSERT_EQ(LayoutIndex(view, data.bytes, data.length), kIndexDone);
    // The three extra lines are the group and its two bookmarks.
    EXPECT_EQ(view->lineCount, 3 + index_test::kSampleRecords);
    EXPECT_EQ(view->lines[0].id, kBookmarkGroupId);
    EXPECT_EQ(view->lines[1].id, 0x4007);
    EXPECT_EQ(view->lines[2].id, 0x4001);
    EXPECT_EQ(view->shownCount, 9);
    EXPECT_TRUE(IsOpen(0));
    // The bookmark line is found first, already shown: nothing else opens.
    RevealArticle(view, 7);
    EXPECT_EQ(view->shownCount, 9);
    // A click on a bookmark line returns its chapter.
    const IndexLine& line = view->lines[1];
    EXPECT_EQ(HitTestIndex(view, line.x + 1, MiddleOf(1)), 7);
    // The group closed and a resize: it stays closed.
    ToggleGroup(view, 0);
    // Closing the group hides its two bookmarks, 9 - 2 = 7, while its own line stays.
    EXPECT_EQ(view->shownCount, 7);
    // Has to be taken before the resize and restored after it to carry the closed group across.
    TreeSnapshot* snapshot = SaveTreeState(view);
    ResizeIndexView(view, 300, 600);
    RestoreTreeState(view, snapshot);
    FreeTreeSnapshot(snapshot);
    EXPECT_EQ(view->shownCount, 7);
    EXPECT_FALSE(IsOpen(0));
}
