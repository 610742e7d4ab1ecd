// The settings store over the in-memory registry: primitives, load, save.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/memory_registry.h"
#include "app/reader_session.h"
#include "settings/settings_backend.h"
#include "settings/settings_store.h"
#include "settings/stored_checks.h"
#include "base/site.h"
#include "base/message.h"
#include "base/platform.h"
#include "view/fake_surface.h"
#include "view/text_view.h"

namespace {

// Shared by all tests in the process, so SetUp clears it; otherwise messages from one test would
// count in the next one's checks.
std::vector<MessageRequest> g_messages;
// Stands in for the real message box. It keeps a copy of the request and answers OK at once, so a
// test never waits for a user.
int RecordMessage(const MessageRequest& request) {
    g_messages.push_back(request);
    return kMessageOk;
}

// Splits each unit into low byte, then high byte, as the registry holds text: u"A" becomes 41 00.
// The terminator is a choice because the readers must also cope with data that ends without one.
std::vector<uint8_t> Utf16Bytes(const std::u16string& text, bool withNul) {
    std::vector<uint8_t> bytes;
    for (char16_t u : text) {
        bytes.push_back(static_cast<uint8_t>(u));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    if (withNul) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// Little-endian bytes, the layout of a stored DWORD: 1000 (0x3E8) becomes E8 03 00 00.
std::vector<uint8_t> Dword(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

class SettingsTest : public ::testing::Test {
protected:
    // The backend, prefix, message sink, abort handler and allocation counters live outside the
    // fixture, so each is put into a known state here. The registry itself starts empty because
    // gtest builds a new fixture object for each test.
    void SetUp() override {
        ResetSession(&session);
        SetSettingsBackend(&reg);
        SetSettingsRootPrefix(nullptr);
        g_messages.clear();
        oldSink = SetMessageSink(RecordMessage);
        SetAbortHandler(nullptr, nullptr);
        SetAllocFailAfter(0);
        SetAllocFailFrom(0);
    }
    void TearDown() override {
        // Every primitive closes the key it opened.
        EXPECT_EQ(reg.openKeys(), 0);
        // Failures are switched off before the rest of the teardown, so a test that stopped early
        // cannot pass its failing allocator on to the next one.
        SetAllocFailAfter(0);
        SetAllocFailFrom(0);
        // A test may have registered a handler whose context is this fixture's session, which is
        // about to be destroyed.
        SetAbortHandler(nullptr, nullptr);
        SetMessageSink(oldSink);
        SetSettingsRootPrefix(nullptr);
        // The store holds a pointer to reg, a member of this fixture, so it has to let go before
        // the fixture dies.
        SetSettingsBackend(nullptr);
        ResetSession(&session);
    }

    // Writes straight into the registry, past the store, so a test can plant a type and length
    // that the store's own writers would not produce.
    void Put(const char16_t* name, uint32_t type, const std::vector<uint8_t>& bytes) {
        reg.Put(kProductKey, name, type, bytes.data(), bytes.size());
    }
    // The stored value as (type, bytes); type 0 when missing.
    std::pair<uint32_t, std::vector<uint8_t>> Stored(const char16_t* name) const {
        const MemoryRegistry::Value* v = reg.Find(kProductKey, name);
        if (!v) return {0, {}};
        return {v->type, v->data};
    }

    // The start-up load and the exit save as the reader runs them.
    void Load() { ApplySettings(&session, LoadSettings()); }
    // True when the save ran, false when the session was already quitting. It says nothing about
    // whether the values reached the registry.
    bool SaveAndQuit() { return SaveAndReleaseSession(&session); }

    MemoryRegistry reg;
    MessageSink oldSink = nullptr;
    ReaderSession session{};
};

TEST_F(SettingsTest, EmptyRegistryGivesDefaultsAndCreatesNothing) {
    Load();
    const ReaderSession& r = session;
    EXPECT_EQ(r.font.faceName[0], 0);
    EXPECT_EQ(r.font.size, 0);
    EXPECT_EQ(r.font.displayBase, 1488);
    EXPECT_EQ(r.searchString[0], 0);
    EXPECT_EQ(r.lastPosition, 0);
    EXPECT_EQ(r.flags, 0xD1140040u);
    EXPECT_EQ(r.lesson, 0);  // start-up makes it 1
    EXPECT_EQ(r.bottomSection, 12);
    EXPECT_EQ(r.bottomLastPosition, 0);
    EXPECT_EQ(ReadGutter(), 10);
    EXPECT_EQ(ReadSettingInt(u"PrintTop", kDefaultPrintMargin), 1000);
    // The address of a local serves as the default. Getting that same pointer back shows that a
    // missing block hands over the default itself and not a copy, and size must keep its 77.
    int sentinel = 0;
    uint32_t size = 77;
    EXPECT_EQ(ReadSettingBlock(u"Bookmarks", &sentinel, &size), &sentinel);
    EXPECT_EQ(size, 77u);
    EXPECT_EQ(ReadSettingString(u"FontName"), nullptr);
    EXPECT_FALSE(reg.HasKey(kProductKey));  // reads never create the key
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(SettingsTest, IntegerReadsTakeDwordOrDecimalUnits) {
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint8_t> data;
        int32_t expected;
    };
    // Adds the terminator, as an ordinary string value has it; the cases that call Utf16Bytes
    // directly leave it out.
    auto sz = [](const std::u16string& s) { return Utf16Bytes(s, true); };
    // Data that is not a DWORD is read unit by unit as value * 10 + (unit - '0'), with no check
    // that the unit is a digit. So "2x" gives 20 + 72 = 92, "-5" gives -3 * 10 + 5 = -25, and
    // 99999999999 wraps to 1215752191. A DWORD of two bytes is filled up with zeros, while one of
    // eight bytes is refused. The literal with the embedded NUL is split in two because "\034"
    // would be read as a single octal escape.
    const Case cases[] = {
        {"dword", kRegDword, Dword(0xD1140040u), static_cast<int32_t>(0xD1140040u)},
        {"digits of 0xD1140040", kRegSz, sz(u"3507748928"), static_cast<int32_t>(0xD1140040u)},
        {"two and three", kRegSz, sz(u"23"), 23},
        {"a letter is no digit but still counted", kRegSz, sz(u"2x"), 2 * 10 + ('x' - '0')},
        {"a sign is just another unit", kRegSz, sz(u"-5"), ('-' - '0') * 10 + 5},
        {"wraps at 32 bits", kRegSz, sz(u"99999999999"),
         static_cast<int32_t>(99999999999ull % 4294967296ull)},
        {"stops at the first NUL", kRegSz,
         sz(std::u16string(u"12\0"
                           u"34",
                           5)),
         12},
        {"no NUL at the end", kRegSz, Utf16Bytes(u"42", false), 42},
        {"odd last byte is no unit", kRegSz, {'7', 0, '5'}, 7},
        {"empty string reads 0", kRegSz, sz(u""), 0},
        {"zero-length data reads 0", kRegSz, {}, 0},
        {"binary taken as digits too", kRegBinary, Utf16Bytes(u"12", false), 12},
        {"short dword keeps its bytes", kRegDword, {0x34, 0x12}, 0x1234},
        {"long dword cannot be read", kRegDword, {1, 0, 0, 0, 0, 0, 0, 0}, -7},
    };
    for (const Case& c : cases) {
        Put(u"Flags", c.type, c.data);
        // No readable case comes to -7, so that result can only be the default.
        EXPECT_EQ(ReadSettingInt(u"Flags", -7), c.expected) << c.what;
    }
    EXPECT_EQ(ReadSettingInt(u"Missing", -7), -7);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(SettingsTest, GutterComesFromTheMakerKeyWhateverItsCase) {
    // Key and value name are both spelled in another case than the store uses, and must still be
    // found.
    reg.PutDword(u"SOFTWARE\\halvenet", u"surroundinggutter", 4);
    EXPECT_EQ(ReadGutter(), 4);
    // The product key's own value of that name is not the gutter.
    reg.PutDword(u"Software\\Halvenet", u"SurroundingGutter", 6);
    // 99 sits one key deeper under the same value name. Reading 6 afterwards shows that the gutter
    // is looked up in the parent key alone.
    reg.PutDword(kProductKey, u"SurroundingGutter", 99);
    EXPECT_EQ(ReadGutter(), 6);
}

TEST_F(SettingsTest, UnreadableValuesTakeTheirDefaults) {
    reg.PutString(kProductKey, u"FontName", u"Ezra SIL");
    reg.PutDword(kProductKey, u"Flags", 5);
    // One UTF-16 unit over the size limit. The length is even, so the refusal comes from the size
    // and not from a half unit at the end.
    Put(u"Lesson", kRegSz, std::vector<uint8_t>(kMaxSettingBytes + 2, '1'));
    Put(u"BottomSection", kRegDword, Dword(13));
    // The values exist but each read of them fails, which has to look to the caller just like a
    // missing value.
    reg.failReads = true;
    EXPECT_EQ(ReadSettingInt(u"Flags", 9), 9);
    EXPECT_EQ(ReadSettingString(u"FontName"), nullptr);
    reg.failReads = false;
    // Too big to be ours: the default, and no out-of-memory abort.
    EXPECT_EQ(ReadSettingInt(u"Lesson", 3), 3);
    EXPECT_EQ(ReadSettingBytes(u"Lesson"), nullptr);
    EXPECT_TRUE(g_messages.empty());
}

// The reader returns a new, terminated buffer that the caller frees with PlainFree. Data without a
// single whole unit gives an empty string, whereas nullptr is kept for a missing or unreadable
// value.
TEST_F(SettingsTest, StringReadsEndAtNulOrDataEnd) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        std::u16string expected;
    };
    const Case cases[] = {
        {"terminated", Utf16Bytes(u"David", true), u"David"},
        {"not terminated", Utf16Bytes(u"Ezra", false), u"Ezra"},
        {"odd length drops the half unit", {'A', 0, 'B', 0, 'C'}, u"AB"},
        {"embedded NUL", Utf16Bytes(std::u16string(u"Ab\0cd", 5), true), u"Ab"},
        {"Hebrew units", Utf16Bytes(u"\u05D3\u05D5\u05D3", true), u"\u05D3\u05D5\u05D3"},
        {"zero-length", {}, u""},
        {"one byte", {'Z'}, u""},
    };
    for (const Case& c : cases) {
        Put(u"FontName", kRegSz, c.data);
        char16_t* text = ReadSettingString(u"FontName");
        // Must stop the test here, since building a u16string from a null pointer is undefined.
        ASSERT_NE(text, nullptr) << c.what;
        EXPECT_EQ(std::u16string(text), c.expected) << c.what;
        PlainFree(text);
    }
}

// The stored name has 40 units and no terminator. Reading the face back as a C string and getting
// exactly 31 units (A to Z, then A to E) also shows that the cut leaves room for the NUL and
// writes it.
TEST_F(SettingsTest, FontNameIsCutTo31Units) {
    std::u16string forty;
    for (int i = 0; i < 40; ++i) forty.push_back(static_cast<char16_t>(u'A' + i % 26));
    Put(u"FontName", kRegSz, Utf16Bytes(forty, false));
    Load();
    EXPECT_EQ(std::u16string(session.font.faceName), forty.substr(0, 31));

    // An empty stored name leaves the face as it was.
    ResetSession(&session);
    Put(u"FontName", kRegSz, Utf16Bytes(u"", true));
    Load();
    EXPECT_EQ(session.font.faceName[0], 0);
}

// CopySettingText fills a buffer of the caller's instead of allocating one. Text that is missing,
// empty or starts with NUL leaves the buffer alone, so stored data can replace the old text but
// not erase it.
TEST_F(SettingsTest, CopySettingTextStopsAtNulEndOrCapacity) {
    struct Case {
        const char* what;
        bool present;
        std::vector<uint8_t> data;
        std::string expected;  // buffer contents up to its NUL
    };
    std::vector<uint8_t> forty(40);
    // The bytes run from 0x41 to 0x54 and start again, so none is zero and the cut comes from the
    // capacity, not from an early NUL.
    for (int i = 0; i < 40; ++i) forty[i] = static_cast<uint8_t>(0x41 + i % 20);
    const Case cases[] = {
        {"longer than 33 keeps the first 33", true, forty, std::string(forty.begin(), forty.begin() + 33)},
        {"ends at NUL", true, {'a', 'b', 0, 'c'}, "ab"},
        {"no NUL", true, {'x', 'y', 'z'}, "xyz"},
        {"first byte NUL keeps the old text", true, {0, 'q'}, "old"},
        {"empty data keeps the old text", true, {}, "old"},
        {"missing keeps the old text", false, {}, "old"},
    };
    for (const Case& c : cases) {
        // Without this, the "missing" case would find the value that an earlier case stored.
        reg.Clear();
        if (c.present) Put(u"SearchString", kRegBinary, c.data);
        // Four bytes more than the capacity passed to the call. They act as a guard zone, and the
        // loop at the end checks that they still hold 0xEE.
        uint8_t buffer[kSearchStringBytes + 4];
        // The fill is not zero, so a terminator that was never written shows up as extra
        // characters. The copy of "old" takes four bytes to include its NUL.
        std::memset(buffer, 0xEE, sizeof buffer);
        std::memcpy(buffer, "old", 4);
        CopySettingText(u"SearchString", buffer, kSearchStringBytes);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), c.expected) << c.what;
        for (size_t i = kSearchStringBytes; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0xEE) << c.what;
    }
}

// A block is raw bytes plus a length, so the size output is the caller's one way to know where it
// ends. The returned buffer belongs to the caller.
TEST_F(SettingsTest, BlockReadsGiveSizeAndKeepDefaultOnFailure) {
    Put(u"Bookmarks", kRegBinary, {3, 0, 5, 0, 0, 0});
    uint32_t size = 0;
    void* block = ReadSettingBlock(u"Bookmarks", nullptr, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 6u);
    // Compared by length, because the zero bytes inside the block would end a string comparison
    // early.
    EXPECT_EQ(std::memcmp(block, "\x03\0\x05\0\0\0", 6), 0);
    PlainFree(block);

    Put(u"Bookmarks", kRegBinary, {});
    // Preset to a wrong value, so the 0 expected below proves that the call wrote the size.
    size = 99;
    block = ReadSettingBlock(u"Bookmarks", nullptr, &size);
    ASSERT_NE(block, nullptr);  // present but empty is still a read
    EXPECT_EQ(size, 0u);
    PlainFree(block);
}

// Each writer returns 1 on success and 0 on failure. Both text writers store the terminator as
// well: "Ab" takes six bytes as UTF-16 and "hi" takes three as plain bytes.
TEST_F(SettingsTest, WritesUseTheirTypesAndSizes) {
    EXPECT_EQ(WriteSettingDword(u"Flags", 0xD1140040u), 1);
    EXPECT_EQ(WriteSettingString(u"FontName", u"Ab"), 1);
    const uint8_t text[] = {'h', 'i', 0};
    EXPECT_EQ(WriteSettingText(u"SearchString", text), 1);
    EXPECT_EQ(WriteSettingBlock(u"Bookmarks", "\x01\x02\x03", 3), 1);
    EXPECT_EQ(Stored(u"Flags"), std::make_pair(kRegDword, Dword(0xD1140040u)));
    EXPECT_EQ(Stored(u"FontName"), std::make_pair(kRegSz, Utf16Bytes(u"Ab", true)));
    EXPECT_EQ(Stored(u"SearchString"), std::make_pair(kRegBinary, std::vector<uint8_t>{'h', 'i', 0}));
    EXPECT_EQ(Stored(u"Bookmarks"), std::make_pair(kRegBinary, std::vector<uint8_t>{1, 2, 3}));

    // From here on the backend refuses writes, and the writers must report that as 0.
    reg.failWrites = true;
    EXPECT_EQ(WriteSettingDword(u"Lesson", 3), 0);
    EXPECT_EQ(WriteSettingString(u"FontName", nullptr), 0);
}

// With a prefix set, the product key and the gutter's key both move below it, so a test run can
// work in a real registry without touching the user's settings.
TEST_F(SettingsTest, TestPrefixKeepsTheProductKeyAlone) {
    SetSettingsRootPrefix(u"Software\\KelvarTest\\42");
    WriteSettingDword(u"Lesson", 9);
    reg.PutDword(u"Software\\KelvarTest\\42\\software\\Halvenet", u"SurroundingGutter", 3);
    EXPECT_EQ(ReadSettingInt(u"Lesson", 0), 9);
    EXPECT_EQ(ReadGutter(), 3);
    EXPECT_FALSE(reg.HasKey(kProductKey));
    EXPECT_NE(reg.Find(u"Software\\KelvarTest\\42\\Software\\Halvenet\\Kelvar (Ostrani)", u"Lesson"),
              nullptr);
    // Back at the normal root, where nothing was ever stored, so the default 0 is returned and not
    // the 9 written under the prefix.
    SetSettingsRootPrefix(nullptr);
    EXPECT_EQ(ReadSettingInt(u"Lesson", 0), 0);
}

// The number is a fraction written as two digits, numerator then denominator: 23 is two thirds and
// 34 three quarters. 11 and 99 would be the whole height, 20 has no denominator, 91 is more than
// the whole and 123 has too many digits, so these become 12, one half. The single digit 1 is a
// separate, valid setting.
TEST_F(SettingsTest, UnusableBottomSectionFallsBackTo12) {
    const struct {
        int32_t stored, loaded;
    } cases[] = {{23, 23}, {1, 1}, {34, 34}, {11, 12}, {99, 12}, {20, 12}, {0, 12}, {-12, 12}, {91, 12}, {123, 12}};
    for (const auto& c : cases) {
        // The registry holds unsigned DWORDs, so -12 is stored as 0xFFFFFFF4 and must come back as
        // a negative number before it is judged.
        reg.PutDword(kProductKey, u"BottomSection", static_cast<uint32_t>(c.stored));
        ResetSession(&session);
        Load();
        EXPECT_EQ(session.bottomSection, c.loaded) << c.stored;
    }
}

// All values here are usable as they stand, so none is repaired on the way through: the lesson is
// odd, and the flags already hold bit 0x40.
TEST_F(SettingsTest, LoadThenSaveKeepsEveryField) {
    reg.PutString(kProductKey, u"FontName", u"Taamey David CLM");
    Put(u"SearchString", kRegBinary, {'A', 'B', 'C', 0});
    reg.PutDword(kProductKey, u"FontSize", 14);
    reg.PutDword(kProductKey, u"FontAsciiBase", 224);
    reg.PutDword(kProductKey, u"Flags", 0x80000841u);
    reg.PutString(kProductKey, u"Lesson", u"17");
    reg.PutString(kProductKey, u"BottomSection", u"23");
    Load();
    const ReaderSession& r = session;
    EXPECT_EQ(std::u16string(r.font.faceName), u"Taamey David CLM");
    EXPECT_STREQ(reinterpret_cast<const char*>(r.searchString), "ABC");
    EXPECT_EQ(r.font.size, 14);
    EXPECT_EQ(r.font.displayBase, 224);
    EXPECT_EQ(r.flags, 0x80000841u);
    EXPECT_EQ(r.lesson, 17);
    EXPECT_EQ(r.bottomSection, 23);

    SaveAndQuit();
    EXPECT_EQ(Stored(u"FontName"), std::make_pair(kRegSz, Utf16Bytes(u"Taamey David CLM", true)));
    EXPECT_EQ(Stored(u"SearchString"), std::make_pair(kRegBinary, std::vector<uint8_t>{'A', 'B', 'C', 0}));
    EXPECT_EQ(Stored(u"FontSize"), std::make_pair(kRegDword, Dword(14)));
    EXPECT_EQ(Stored(u"FontAsciiBase"), std::make_pair(kRegDword, Dword(224)));
    EXPECT_EQ(Stored(u"Flags"), std::make_pair(kRegDword, Dword(0x80000841u)));
    // Strings written by someone else come back as DWORDs.
    EXPECT_EQ(Stored(u"Lesson"), std::make_pair(kRegDword, Dword(17)));
    EXPECT_EQ(Stored(u"BottomSection"), std::make_pair(kRegDword, Dword(23)));
}

// Load is not called here, and that matters. A zero in a field that was never loaded means
// "nothing to save", so the stored size stays 12. A zero that the load put in place of an unusable
// size is written back instead, as the repair test below shows.
TEST_F(SettingsTest, ZeroAndEmptyFieldsLeaveStoredValues) {
    reg.PutString(kProductKey, u"FontName", u"Old Face");
    Put(u"SearchString", kRegBinary, {'o', 'l', 'd', 0});
    reg.PutDword(kProductKey, u"FontSize", 12);
    reg.PutDword(kProductKey, u"FontAsciiBase", 97);
    reg.PutDword(kProductKey, u"Lesson", 7);
    reg.PutDword(kProductKey, u"LastPosition", 40);
    reg.PutDword(kProductKey, u"BottomSectionLastPosition", 41);
    // A copy of the bytes, because the pointer from Find leads into the registry that the save is
    // about to write to.
    const auto before = reg.Find(kProductKey, u"FontName")->data;

    ReaderSession& r = session;  // as the run left them: cleared or zero, no views
    r.font.faceName[0] = 0;
    r.searchString[0] = 0;
    r.font.size = 0;
    r.font.displayBase = 0;
    r.lesson = 0;
    // The save writes this 0 as it is. Missing scroll-bar bits are filled in on the load side, not
    // here.
    r.flags = 0;
    r.bottomSection = 13;
    SaveAndQuit();

    EXPECT_EQ(reg.Find(kProductKey, u"FontName")->data, before);
    EXPECT_EQ(Stored(u"SearchString").second, (std::vector<uint8_t>{'o', 'l', 'd', 0}));
    EXPECT_EQ(Stored(u"FontSize").second, Dword(12));
    EXPECT_EQ(Stored(u"FontAsciiBase").second, Dword(97));
    EXPECT_EQ(Stored(u"Lesson").second, Dword(7));
    EXPECT_EQ(Stored(u"LastPosition").second, Dword(40));
    EXPECT_EQ(Stored(u"BottomSectionLastPosition").second, Dword(41));
    // Written always, zero or not.
    EXPECT_EQ(Stored(u"Flags"), std::make_pair(kRegDword, Dword(0)));
    EXPECT_EQ(Stored(u"BottomSection"), std::make_pair(kRegDword, Dword(13)));
    EXPECT_EQ(Stored(u"Bookmarks").first, 0u);  // not this store's value yet
}

// The row positions follow different rules from the other numbers. While a view exists its
// firstRow is saved whatever it is, so row 0 replaces the stored 4, and the position loaded into
// the session is not used.
TEST_F(SettingsTest, SaveTakesRowsFromTheViewsAndRunsOnce) {
    reg.PutDword(kProductKey, u"LastPosition", 3);
    reg.PutDword(kProductKey, u"BottomSectionLastPosition", 4);
    Load();
    EXPECT_EQ(session.lastPosition, 3);
    EXPECT_EQ(session.bottomLastPosition, 4);

    // Declared before the views are made and released after them: the save destroys both views
    // while the surface is still alive.
    FakeSurface surface;
    ReaderSession& r = session;
    r.upperView = CreateTextView(&surface, nullptr, r.font, 0);
    r.lowerView = CreateTextView(&surface, nullptr, r.font, 0);
    ASSERT_NE(r.upperView, nullptr);
    ASSERT_NE(r.lowerView, nullptr);
    // The panes moved during the run: the rows at exit are what counts.
    r.upperView->firstRow = 0xFFFF;
    r.lowerView->firstRow = 0;
    r.lesson = 33;

    EXPECT_TRUE(SaveAndQuit());
    EXPECT_EQ(Stored(u"LastPosition"), std::make_pair(kRegDword, Dword(0xFFFF)));
    EXPECT_EQ(Stored(u"BottomSectionLastPosition"), std::make_pair(kRegDword, Dword(0)));
    EXPECT_TRUE(r.quitting);
    EXPECT_EQ(r.upperView, nullptr);
    EXPECT_EQ(r.lowerView, nullptr);

    // A second save (window destroyed after an abort) writes nothing.
    const int writes = reg.writes();
    // Changed so that a second save that did write would show up in the stored value as well as in
    // the write count.
    r.lesson = 34;
    EXPECT_FALSE(SaveAndQuit());
    EXPECT_EQ(reg.writes(), writes);
    EXPECT_EQ(Stored(u"Lesson").second, Dword(33));
}

// Quitting must not depend on the registry. With each write refused, the save still counts as
// done, marks the session as quitting and shows no message.
TEST_F(SettingsTest, SaveIsCompleteWhenWritesFail) {
    reg.failWrites = true;
    EXPECT_TRUE(SaveAndQuit());
    EXPECT_TRUE(session.quitting);
    EXPECT_TRUE(g_messages.empty());
}

// Follows the out-of-memory path from end to end: the failed allocation shows the message, the
// abort handler saves and releases the session, and the read then returns nullptr to its caller.
// Code after a guarded allocation therefore has to expect a session that is already quitting.
TEST_F(SettingsTest, FailedGuardedAllocationSavesAndQuits) {
    reg.PutString(kProductKey, u"FontName", u"Frank Ruehl CLM");
    Load();
    session.lesson = 5;
    // The lambda captures nothing so that it can serve as a plain function pointer; the session
    // travels through the context argument.
    SetAbortHandler([](void* context) { SaveAndReleaseSession(static_cast<ReaderSession*>(context)); },
                    &session);

    // 1 makes the very next allocation fail, which is the string buffer of the read below; 0
    // switches the failure off.
    SetAllocFailAfter(1);
    EXPECT_EQ(ReadSettingString(u"FontName"), nullptr);
    // Stops the test if there is no message, since the lines below index into the list.
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, u"There is not enough memory, aborting");
    EXPECT_EQ(g_messages[0].caption, u"Error");
    EXPECT_EQ(g_messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(g_messages[0].owner, nullptr);
    EXPECT_TRUE(session.quitting);
    EXPECT_EQ(Stored(u"Lesson").second, Dword(5));
}

// Unlike the test before, no abort handler is registered, as is the case while the session is
// still being loaded. Failures are reported, but nothing may be saved, or half-loaded defaults
// would replace the user's values.
TEST_F(SettingsTest, AllocationFailuresDuringLoadSaveNothing) {
    reg.PutString(kProductKey, u"FontName", u"Old Face");
    // Stored as text on purpose: digits need a buffer to be read, while the Lesson DWORD does not.
    // That is why 9 survives below and the flags fall back.
    reg.PutString(kProductKey, u"Flags", u"2049");
    reg.PutDword(kProductKey, u"Lesson", 9);
    SetAllocFailFrom(1);
    Load();
    SetAllocFailFrom(0);
    EXPECT_FALSE(g_messages.empty());
    EXPECT_FALSE(session.quitting);
    // The count covers writes made through the store; the Put calls that prepared this test do not
    // add to it.
    EXPECT_EQ(reg.writes(), 0);
    // What needed no buffer was still read; the rest took defaults.
    EXPECT_EQ(session.lesson, 9);
    EXPECT_EQ(session.flags, kDefaultFlags);
    EXPECT_EQ(session.font.faceName[0], 0);
}

// Values written by something else that the reader cannot use: what the
// load gives the session, and what the exit save leaves stored.
TEST_F(SettingsTest, UnusableStoredValuesAreRepairedAndWrittenBackRepaired) {
    const auto sz = [](const std::u16string& s) { return Utf16Bytes(s, true); };
    using Field = int64_t (*)(const ReaderSession&);
    // The accessors let one table check different fields. They return 64 bits so that flags such
    // as 0x80000840 stay positive and -1 is free to mean "no face".
    const Field size = [](const ReaderSession& r) -> int64_t { return r.font.size; };
    const Field base = [](const ReaderSession& r) -> int64_t { return r.font.displayBase; };
    const Field lesson = [](const ReaderSession& r) -> int64_t { return r.lesson; };
    const Field fraction = [](const ReaderSession& r) -> int64_t { return r.bottomSection; };
    const Field flags = [](const ReaderSession& r) -> int64_t { return r.flags; };
    // The face as its length, or -1 when the session holds none.
    const Field face = [](const ReaderSession& r) -> int64_t {
        int64_t n = 0;
        while (r.font.faceName[n]) ++n;
        return n ? n : -1;
    };
    // Each case plants one value, then checks what the session gets and what the save leaves.
    // Sizes outside 4 to 144 become 0: "abc" reads as 49 * 100 + 50 * 10 + 51 = 5451. Lesson 2
    // steps back to 1 and 1050 to 1049. Flags with neither 0x40 nor 0x80 get 0x40, so 0x80000803
    // becomes 0x80000840. Repaired numbers replace the stored ones, but a rejected face name stays
    // stored with its own type and bytes.
    struct Case {
        const char* what;
        const char16_t* name;
        uint32_t type;
        std::vector<uint8_t> stored;
        Field field;
        int64_t loaded;
        uint32_t savedType;
        std::vector<uint8_t> saved;
    } cases[] = {
        {"font size far too big", u"FontSize", kRegDword, Dword(1000), size, 0, kRegDword, Dword(0)},
        {"negative font size", u"FontSize", kRegDword, Dword(0xFFFFFFFFu), size, 0, kRegDword, Dword(0)},
        {"font size as letters", u"FontSize", kRegSz, sz(u"abc"), size, 0, kRegDword, Dword(0)},
        {"a size of 1, too small to draw", u"FontSize", kRegDword, Dword(1), size, 0, kRegDword, Dword(0)},
        {"a size of 3", u"FontSize", kRegDword, Dword(3), size, 0, kRegDword, Dword(0)},
        {"smallest usable size", u"FontSize", kRegDword, Dword(4), size, 4, kRegDword, Dword(4)},
        {"largest usable size", u"FontSize", kRegDword, Dword(144), size, 144, kRegDword, Dword(144)},
        {"no such mapping mode", u"FontAsciiBase", kRegDword, Dword(1489), base, 1488, kRegDword, Dword(1488)},
        {"legacy mode kept", u"FontAsciiBase", kRegDword, Dword(97), base, 97, kRegDword, Dword(97)},
        {"a commentary number", u"Lesson", kRegDword, Dword(2), lesson, 1, kRegDword, Dword(1)},
        {"the last commentary", u"Lesson", kRegDword, Dword(1050), lesson, 1049, kRegDword, Dword(1049)},
        {"a chapter kept", u"Lesson", kRegDword, Dword(7), lesson, 7, kRegDword, Dword(7)},
        {"the whole height below", u"BottomSection", kRegDword, Dword(11), fraction, 12, kRegDword, Dword(12)},
        {"nine ninths", u"BottomSection", kRegDword, Dword(99), fraction, 12, kRegDword, Dword(12)},
        {"three quarters kept", u"BottomSection", kRegDword, Dword(34), fraction, 34, kRegDword, Dword(34)},
        {"minimal kept", u"BottomSection", kRegDword, Dword(1), fraction, 1, kRegDword, Dword(1)},
        {"no scroll-bar bits", u"Flags", kRegDword, Dword(0), flags, 0x40, kRegDword, Dword(0x40)},
        {"no bars, other fields kept", u"Flags", kRegDword, Dword(0x80000803u), flags, 0x80000840, kRegDword,
         Dword(0x80000840u)},
        {"bar bit 7 kept", u"Flags", kRegDword, Dword(0xD1140080u), flags, 0xD1140080, kRegDword,
         Dword(0xD1140080u)},
        {"face name not a string", u"FontName", kRegBinary, sz(u"David CLM"), face, -1, kRegBinary, sz(u"David CLM")},
        {"face name with a control character", u"FontName", kRegSz, sz(u"Dav\tid"), face, -1, kRegSz,
         sz(u"Dav\tid")},
        {"empty face name", u"FontName", kRegSz, sz(u""), face, -1, kRegSz, sz(u"")},
        {"a face the system lacks is kept", u"FontName", kRegSz, sz(u"Gone Face"), face, 9, kRegSz,
         sz(u"Gone Face")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reg.Clear();
        Put(c.name, c.type, c.stored);
        // Needed for each case: the previous save left the session quitting, and a quitting
        // session refuses to save again.
        ResetSession(&session);
        Load();
        EXPECT_EQ(c.field(session), c.loaded);
        SaveAndQuit();
        EXPECT_EQ(Stored(c.name), std::make_pair(c.savedType, c.saved));
    }
}

// A run that never painted, or ended without its save, leaves "Running" set;
// the next start then uses the default font values, once.
TEST_F(SettingsTest, AStartAfterAnUnfinishedRunFallsBackToTheDefaultFont) {
    reg.PutString(kProductKey, u"FontName", u"DejaVu Sans");
    reg.PutDword(kProductKey, u"FontSize", 20);
    reg.PutDword(kProductKey, u"FontAsciiBase", 224);
    reg.PutDword(kProductKey, u"Lesson", 9);

    // A clean first start: nothing falls back, and the run is marked.
    StoredSettings values = LoadSettings();
    // The call does two things in a fixed order: it judges the state left by the previous run,
    // then marks the new run as started. Calling it twice in one start would make the second call
    // see an unfinished run.
    EXPECT_FALSE(FallBackAfterUnfinishedRun(&values));
    EXPECT_EQ(values.font.size, 20);
    EXPECT_EQ(Stored(u"Running").second, Dword(kRunStarted));
    // Painting moves the mark on but does not finish the run. Without the save that writes
    // kRunEnded, the next start still falls back.
    WriteRunState(kRunPainted);

    // It ends without saving: the next start falls back and is marked again.
    values = LoadSettings();
    EXPECT_TRUE(FallBackAfterUnfinishedRun(&values));
    EXPECT_EQ(values.font.faceName[0], 0);
    EXPECT_EQ(values.font.size, 0);
    EXPECT_EQ(values.font.displayBase, kDefaultFontAsciiBase);
    EXPECT_EQ(values.lesson, 9);  // only the font goes back
    EXPECT_EQ(Stored(u"Running").second, Dword(kRunStarted));
    ApplySettings(&session, values);
    SaveAndQuit();
    EXPECT_EQ(Stored(u"Running").second, Dword(kRunEnded));
    // The fallback is lasting: the zero size overwrites the stored 20, so the font that was in use
    // when the run failed does not return at the next start.
    EXPECT_EQ(Stored(u"FontSize").second, Dword(0));
    EXPECT_EQ(Stored(u"FontAsciiBase").second, Dword(kDefaultFontAsciiBase));

    // After that save the start is clean again.
    values = LoadSettings();
    EXPECT_FALSE(FallBackAfterUnfinishedRun(&values));
}

TEST_F(SettingsTest, ANumberPastTheLastArticleIsSavedAsTheFirstChapter) {
    // The text "abc" reads as 5451 by the digit rule, so it is past the end just like the two
    // plain numbers.
    for (const std::vector<uint8_t>& stored : {Dword(2000), Dword(65535), Utf16Bytes(u"abc", true)}) {
        reg.Clear();
        // The length tells the two kinds apart: a DWORD has 4 bytes, the terminated text has 8.
        Put(u"Lesson", stored.size() == 4 ? kRegDword : kRegSz, stored);
        ResetSession(&session);
        Load();
        // The load leaves the number out of range instead of repairing it, because start-up needs
        // to see it. The correction to 1 happens in the save.
        EXPECT_GT(session.lesson, 1050);  // start-up still warns about it
        SaveAndQuit();
        EXPECT_EQ(Stored(u"Lesson").second, Dword(1));
    }
}

// These checks are pure functions of their arguments, so no fixture or registry is needed.
TEST(StoredChecks, GutterAndPlacement) {
    EXPECT_TRUE(UsableGutterWidth(0));
    EXPECT_TRUE(UsableGutterWidth(10));
    EXPECT_TRUE(UsableGutterWidth(100));
    EXPECT_FALSE(UsableGutterWidth(-1));
    EXPECT_FALSE(UsableGutterWidth(1000));
    EXPECT_FALSE(UsableGutterWidth(100000));

    // Given as left, top, right, bottom: two screens side by side, the second one 1024 wide and
    // 768 high.
    const PlacementRect screens[] = {{0, 0, 1280, 994}, {1280, 0, 2304, 768}};
    struct Case {
        const char* what;
        int32_t left, top, width, height, show;
        // Never both true. Move uses the stored place, centre discards it, and with nothing stored
        // at all both stay false.
        bool move, centre;
        int32_t shown;
        int32_t movedWidth = 0, movedHeight = 0;  // 0: as stored
    } cases[] = {
        {"nothing stored", 0, 0, 0, 0, 1, false, false, 1},
        {"a usable place", 100, 80, 800, 600, 1, true, false, 1},
        {"on the second screen", 1500, 100, 600, 500, 3, true, false, 3},
        {"width without height", 100, 80, 800, 0, 1, false, true, 1},
        {"height without width", 100, 80, 0, 600, 1, false, true, 1},
        {"too small to use", 100, 80, 112, 27, 1, false, true, 1},
        {"off every screen", -5000, -4000, 800, 600, 1, false, true, 1},
        {"minimised", 100, 80, 800, 600, 2, true, false, 1},
        {"minimised without focus", 100, 80, 800, 600, 7, true, false, 1},
        {"hidden", 100, 80, 800, 600, 0, true, false, 1},
        {"force-minimised", 100, 80, 800, 600, 11, true, false, 1},
        {"unknown command", 100, 80, 800, 600, 99, true, false, 5},
        // A size beyond the screen is cut to its work area before the check.
        {"far off, met only through its width", -100000, 40, 0x7fffffff, 600, 1, false, true, 1},
        {"far above, met only through its height", 40, -100000, 800, 0x7fffffff, 1, false, true, 1},
        {"larger than the screen", 30, 40, 0x7fffffff, 100000, 1, true, false, 1, 1280, 994},
        {"taller than the second screen", 1500, 100, 600, 5000, 1, true, false, 1, 600, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 5 is the show command to fall back on, and it comes out for the unknown 99. Hidden
        // and minimised commands (0, 2, 7, 11) turn into 1 so that the window can be seen. Size is
        // cut before the overlap test: at left -100000, a width cut to 1280 ends at -98720 and
        // meets no screen, though the stored width would have reached one.
        Placement p = CheckPlacement(c.left, c.top, c.width, c.height, c.show, 5, screens, 2);
        EXPECT_EQ(p.move, c.move);
        EXPECT_EQ(p.centre, c.centre);
        EXPECT_EQ(p.showCommand, c.shown);
        // Without a move the position and size carry no promise, so they are not compared.
        if (c.move) {
            EXPECT_EQ(p.left, c.left);
            EXPECT_EQ(p.top, c.top);
            EXPECT_EQ(p.width, c.movedWidth ? c.movedWidth : c.width);
            EXPECT_EQ(p.height, c.movedHeight ? c.movedHeight : c.height);
        }
    }
}

// Both addresses are built from the same site name, so they cannot drift apart. The update base
// has no slash at the end, so a path added to it must bring its own.
TEST(SiteTest, AddressesNameOneSite) {
    const std::u16string site = SiteAddress();
    EXPECT_EQ(std::u16string(HomePageUrl()), u"http://" + site + u"/");
    EXPECT_EQ(std::u16string(UpdateCheckBase()), u"http://" + site);
}

}  // namespace
