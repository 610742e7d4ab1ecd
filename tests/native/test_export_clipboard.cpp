// The clipboard's text: an article rendered as plain units, the RTF body
// written from them, and the blocks that replace or continue what the
// clipboard held, whatever program put it there.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/alloc.h"
#include "base/message.h"
#include "base/platform.h"
#include "export/clipboard_text.h"
#include "export/rtf_writer.h"
#include "paint_test_support.h"

namespace {

using paint_test::ArticleBytes;
using paint_test::Record;

// Shared by the message sink, which is a plain function, and the tests that read it. SetUp empties
// it, so each test sees just its own messages.
std::vector<MessageRequest>& Messages() {
    static std::vector<MessageRequest> messages;
    return messages;
}
// Answers as if the user had pressed OK, so code that reports a failure carries on without a
// dialog.
int RecordMessage(const MessageRequest& request) {
    Messages().push_back(request);
    return kMessageOk;
}

// The first value is the unit that alef is shown as: 1488 is U+05D0, 224 the one-byte position
// 0xE0. The second is the pane's Reverse setting.
constexpr DisplayMode kUnicode{1488, false};
constexpr DisplayMode kUnicodeReversed{1488, true};
constexpr DisplayMode kLegacy{224, false};
constexpr DisplayMode kLegacyReversed{224, true};
constexpr DisplayMode kLatinReversed{97, true};

class ExportClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Messages().clear();
        oldSink_ = SetMessageSink(RecordMessage);
    }
    void TearDown() override {
        // Done here because a test that leaves early through an assertion would otherwise pass its
        // failing allocator on to the next one.
        SetAllocFailAfter(0);
        SetMessageSink(oldSink_);
    }

    // The plain text a copy from a pane in mode puts out, through a buffer
    // of exactly PlainTextSize bytes.
    static std::u16string Render(const std::vector<Record>& records, DisplayMode pane,
                                 int* result = nullptr) {
        // Sizing and rendering walk the same record bytes. The size is in bytes and includes the
        // terminator, so dividing it by 2 gives the units the text may fill.
        const std::vector<uint8_t> text = ArticleBytes(records);
        const uint32_t bytes = PlainTextSize(text.data(), text.size());
        // Eight units beyond the size hold a marker value. The loop after the render finds any of
        // them that was overwritten.
        std::vector<char16_t> buffer(bytes / 2 + 8, 0xBEEF);
        // ClipboardRenderMode turns the pane's mode into the one rendered with. That is where the
        // clipboard text becomes mirrored against the display: a pane without Reverse gives bet
        // alef for the stored alef bet.
        const int r = RenderPlainText(text.data(), text.size(), ClipboardRenderMode(pane), buffer.data(),
                                      bytes, nullptr);
        if (result) *result = r;
        for (size_t i = bytes / 2; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], 0xBEEF) << "written past the size";
        // A render that did not finish comes back as empty text, so callers that care about the
        // reason must ask for result.
        return r == kRenderDone ? std::u16string(buffer.data()) : std::u16string();
    }

    // Runs the size pass and then the write pass over the same units. The size leaves out the
    // terminator, which is why the buffer has two bytes more: one for the 0 and one as a marker.
    static std::string Body(const std::u16string& units) {
        const uint32_t size = RtfBodySize(units.c_str());
        std::vector<char> out(size + 2, '#');
        EXPECT_EQ(WriteRtfBody(units.c_str(), out.data()), size);
        EXPECT_EQ(out[size], '\0');
        EXPECT_EQ(out[size + 1], '#') << "the write pass went past the size pass";
        return std::string(out.data(), size);
    }

    // Goes through the same steps as a copy that appends: measure the old data, plan the block,
    // write it. A null old means an empty clipboard, which is not the same case as old data of
    // length 0. The result leaves off the terminator that plan.size counts.
    static std::string Block(const std::string* old, const std::string& body) {
        const auto* bytes = old ? reinterpret_cast<const uint8_t*>(old->data()) : nullptr;
        // The old data is measured first, so the plan and the write see just the bytes before a 0
        // or the end of the block.
        const uint32_t length = old ? ClipboardDataLength(bytes, old->size(), false) : 0;
        const RtfBlockPlan plan = PlanRtfBlock(bytes, length, static_cast<uint32_t>(body.size()));
        std::vector<uint8_t> out(plan.size + 1, '#');
        WriteRtfBlock(plan, bytes, body.data(), static_cast<uint32_t>(body.size()), out.data());
        EXPECT_EQ(out[plan.size - 1], 0) << "the block ends in its terminator";
        EXPECT_EQ(out[plan.size], '#') << "written past the planned size";
        return std::string(reinterpret_cast<const char*>(out.data()), plan.size - 1);
    }

private:
    MessageSink oldSink_ = nullptr;
};

const std::u16string kAlef = u"\u05D0";
const std::u16string kBet = u"\u05D1";

// The second byte of a text record is its margin, written as spaces after the mirrored text: 3
// gives three, and 0x42 gives two because its upper bits do not count. The 0x80 flag adds an empty
// line after the record.
TEST_F(ExportClipboardTest, ArticlesRenderOneLinePerRecord) {
    const struct {
        const char* name;
        std::vector<Record> records;
        // For records with flag 0x07 the dash count is not simply the second byte: 20 gives 20
        // dashes, but 170 gives 20 and 255 gives 190.
        DisplayMode pane;
        std::u16string want;
    } cases[] = {
        // Display order (alef bet) comes out in reading order: mirrored.
        {"margin three", {{0x11, 3, {0x61, 0x62}}}, kUnicode, kBet + kAlef + u"   \r\n"},
        {"margin bits only", {{0x11, 0x42, {0x61}}}, kUnicode, kAlef + u"  \r\n"},
        {"blank row after", {{0x91, 0, {0x61}}}, kUnicode, kAlef + u"\r\n\r\n"},
        {"point and letter mirrored", {{0x11, 0, {0x10}}}, kUnicode, u"\u05DA\u05B8\r\n"},
        {"reverse on keeps stored order",
         {{0x11, 0, {0x61, 0x62}}},
         kUnicodeReversed,
         kAlef + kBet + u"\r\n"},
        {"rule of 20", {{0x07, 20, {}}}, kUnicode, std::u16string(20, u'-') + u"\r\n"},
        {"rule of 170", {{0x07, 170, {0x61}}}, kUnicode, std::u16string(20, u'-') + u"\r\n"},
        {"rule of 255", {{0x87, 255, {}}}, kUnicode, std::u16string(190, u'-') + u"\r\n\r\n"},
        {"rule of 0", {{0x07, 0, {}}}, kUnicode, u"\r\n"},
        {"legacy drops points", {{0x11, 0, {0x61, 0x15, 0x62}}}, kLegacy, u"\u00E0\u00E1\r\n"},
        {"legacy with reverse", {{0x11, 0, {0x61, 0x62}}}, kLegacyReversed, u"\u00E1\u00E0\r\n"},
        {"base 97 never mirrored", {{0x11, 0, {0x31, 0x28, 0x32}}}, kLatinReversed, u"1(2\r\n"},
        {"records in order",
         {{0x11, 1, {0x61}}, {0x07, 3, {}}, {0x91, 0, {0x62}}},
         kUnicode,
         kAlef + u" \r\n---\r\n" + kBet + u"\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int result = -1;
        EXPECT_EQ(Render(c.records, c.pane, &result), c.want);
        EXPECT_EQ(result, kRenderDone);
    }
    // A render that finishes puts up no message.
    EXPECT_TRUE(Messages().empty());
}

// The expected sizes work out as one and a half units for each record byte, rounded down, two for
// each line, then margins, dashes and a terminator. Here that is 18 + 8 + 3 + 20 + 1 = 50 units,
// or 100 bytes.
TEST_F(ExportClipboardTest, PlainTextSizeFollowsTheRecordCounts) {
    // B = 5 + 4 + 3, L = 3 + 1, I = 3, W = 20: 49 units and the terminator.
    const std::vector<uint8_t> text =
        ArticleBytes({{0x11, 3, {0x61, 0x62}}, {0x91, 0, {0x61}}, {0x07, 170, {}}});
    EXPECT_EQ(PlainTextSize(text.data(), text.size()), 100u);
    // No text at all needs 0 bytes, whatever size is claimed. Text cut before its first whole
    // record still needs 2, for the terminator.
    EXPECT_EQ(PlainTextSize(nullptr, 10), 0u);
    // The walk stops at the size given, even without a final flags byte:
    // the first record whole, then not even that.
    EXPECT_EQ(PlainTextSize(text.data(), 5), 26u);
    EXPECT_EQ(PlainTextSize(text.data(), 4), 2u);
}

TEST_F(ExportClipboardTest, RenderingThatWouldOverflowStopsWithTheMessage) {
    // Twenty point-and-letter codes need 40 units; the size allows 36.
    int result = -1;
    // One 0x10 code becomes a letter and a point. The size is 23 record bytes, so 34 units, plus 2
    // for the line break; 40 do not fit.
    EXPECT_EQ(Render({{0x11, 0, std::vector<uint8_t>(20, 0x10)}}, kUnicode, &result), u"");
    EXPECT_EQ(result, kRenderOverflow);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, u"(obuf > (start + size))");
    EXPECT_EQ(Messages()[0].caption, u"");
    // In legacy mode the same record fits.
    EXPECT_EQ(Render({{0x11, 0, std::vector<uint8_t>(20, 0x10)}}, kLegacy, &result),
              std::u16string(20, u'\u00EA') + u"\r\n");
}

TEST_F(ExportClipboardTest, RenderingStopsWhenAConversionFails) {
    const std::vector<uint8_t> text = ArticleBytes({{0x11, 0, {0x61}}});
    // The buffer has plenty of room, so the failing allocation is the one reason left for the
    // render to stop.
    std::vector<char16_t> buffer(64, 0);
    SetAllocFailAfter(1);
    EXPECT_EQ(RenderPlainText(text.data(), text.size(), kUnicode, buffer.data(), 128, nullptr),
              kRenderNoMemory);
    // Running out of memory is told by the result alone, unlike an overflow, which also puts up a
    // message.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ExportClipboardTest, RtfBodiesEscapeAndBreakAsReadersExpect) {
    // This sequence stands for a run of line breaks and also closes the body. Text that ends in a
    // line break therefore ends in two of them.
    const std::string end = "\\par\\par\r\n";
    const struct {
        const char* name;
        std::u16string units;
        std::string want;
    } cases[] = {
        {"space after an escape is its delimiter", kAlef + u" " + kBet, "\\u1488  \\u1489" + end},
        {"spaces after punctuation stay as they are", u"a,  b.", "a,  b." + end},
        {"margin spaces after an escape", kAlef + u"   \r\n", "\\u1488    " + end + end},
        {"spaces at the start", u"  " + kAlef, "  \\u1488" + end},
        {"digits after an escape are escaped", kAlef + u"12 3", "\\u1488\\u49\\u50  3" + end},
        {"digit before an escape", u"1" + kAlef, "1\\u1488" + end},
        {"backslash and braces", u"\\{}", "\\u92\\u123\\u125" + end},
        {"control units", kAlef + u"\t" + kBet, "\\u1488\\u9\\u1489" + end},
        {"bet with dagesh decomposed", u"\uFB31", "\\u1489\\u1468" + end},
        {"shin with dagesh and shin dot", u"\uFB2C", "\\u1513\\u1468\\u1473" + end},
        {"vav with holam", u"\uFB4B", "\\u1493\\u1465" + end},
        {"a form outside the table", u"\uFB1D", "\\u64285" + end},
        {"a point below the table's range", u"\u05B8", "\\u1464" + end},
        {"one break for a run of line breaks", u"x\r\n\r\n", "x" + end + end},
        {"any mix of CR and LF", u"a\r\r\n\n\rb", "a" + end + "b" + end},
        {"empty text", u"", end},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Body(c.units), c.want);
    }
}

TEST_F(ExportClipboardTest, DecompositionTableHoldsEveryAssignedForm) {
    // A row with key 0 ends the table. From U+FB2A to U+FB4B there are 34 values; without the two
    // skipped below and the five unassigned ones, 27 remain.
    int rows = 0;
    for (const DecompositionRow* row = kDecompositionTable; row->key; ++row) ++rows;
    EXPECT_EQ(rows, 27);
    // U+FB2E and U+FB2F lie outside the ranges the table covers.
    for (char16_t u = 0xFB2A; u <= 0xFB4B; ++u) {
        if (u == 0xFB2E || u == 0xFB2F) continue;
        const bool unassigned = u == 0xFB37 || u == 0xFB3D || u == 0xFB3F || u == 0xFB42 || u == 0xFB45;
        EXPECT_EQ(FindDecomposition(u) == nullptr, unassigned) << std::hex << unsigned(u);
    }
    // A plain letter has no row, which lets a caller tell by null that a unit is written as it is.
    EXPECT_EQ(FindDecomposition(0x05D0), nullptr);
}

TEST_F(ExportClipboardTest, RtfBodyFromTheGuardedAllocator) {
    uint32_t length = 0;
    char* body = RtfBody(u"\u05D0", &length);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::string(body), "\\u1488\\par\\par\r\n");
    // Six characters for the escape, eight for the two breaks and two for CR LF; the terminator is
    // not counted.
    EXPECT_EQ(length, 16u);
    // The body belongs to the caller, who gives it back through PlainFree.
    PlainFree(body);
    // With the allocation refused the result is null, and the user has already been told, so a
    // caller need not report it again.
    SetAllocFailAfter(1);
    EXPECT_EQ(RtfBody(u"\u05D0", &length), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, u"There is not enough memory, aborting");
}

// Old data is continued if it starts with the RTF signature, and replaced otherwise. To continue,
// trailing blanks and a single closing brace come off, then a separator, the new body and a new
// closing brace follow. Which separator is used depends on whether the document starts with our
// own header.
TEST_F(ExportClipboardTest, RtfBlocksStartOrContinueADocument) {
    const std::string header = kRtfHeader;
    const std::string sep = kRtfSeparator;
    const std::string foreign = kRtfForeignSeparator;
    const std::string body = "B" + std::string(kRtfParagraphBreak);
    const std::string close = "}\r\n";
    const struct {
        const char* name;
        // Keeps a clipboard that holds nothing apart from one that holds zero bytes. Both must
        // give a fresh document.
        bool hasOld;
        std::string old;
        std::string want;
    } cases[] = {
        {"nothing on the clipboard", false, "", header + body + close},
        {"our own document", true, header + "A" + close, header + "A" + sep + body + close},
        {"a brace and blank lines", true, header + "A}\r\n\r\n \t", header + "A" + sep + body + close},
        {"only one brace goes", true, header + "A}}", header + "A}" + sep + body + close},
        {"no closing brace", true, header + "A", header + "A" + sep + body + close},
        {"another program's RTF", true, "{\\rtf1\\ansi\\uc1 hi\\par}",
         "{\\rtf1\\ansi\\uc1 hi\\par" + foreign + body + close},
        {"data that is not RTF", true, "plain words", header + body + close},
        {"a bare signature", true, "{\\rtf", "{\\rtf" + foreign + body + close},
        {"empty data", true, "", header + body + close},
        {"bytes after a 0 are not part of it", true, header + std::string("A}\0junk}", 8),
         header + "A" + sep + body + close},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Block(c.hasOld ? &c.old : nullptr, body), c.want);
    }
}

// The control words of RTF text, in order, with their parameters.
std::vector<std::pair<std::string, std::string>> ControlWords(const std::string& rtf) {
    std::vector<std::pair<std::string, std::string>> words;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] != '\\' || i + 1 >= rtf.size() || !std::isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
            // Steps over the character after the backslash too, so that in an escaped backslash
            // followed by "par" the second backslash does not start a word.
            if (rtf[i] == '\\') ++i;  // a control symbol
            continue;
        }
        size_t j = i + 1;
        while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
        size_t k = j;
        if (k < rtf.size() && rtf[k] == '-') ++k;
        while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
        words.emplace_back(rtf.substr(i + 1, j - i - 1), rtf.substr(j, k - j));
        // Stops one short, since the loop adds one, so a control word that follows directly is not
        // missed.
        i = k - 1;
    }
    return words;
}

TEST_F(ExportClipboardTest, RowsAppendedToAnotherProgramsRtfCarryTheirOwnState) {
    // A document whose last paragraph is left to right, in a second font and
    // colour, with a colour table shorter than ours.
    const std::string old =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}{\\colortbl;\\red0\\green0\\blue255;}"
        "\\pard\\ltrpar\\ql\\f1\\cf1\\uc1 Hello\\par}";
    const std::u16string rows = Render({{0x11, 0, {0x61}}, {0x11, 0, {0x62}}}, kUnicode);
    const std::string block = Block(&old, Body(rows));
    // The old document without its closing brace. It must come back byte for byte at the front of
    // the block, and whatever follows is ours.
    const std::string kept = old.substr(0, old.size() - 1);
    ASSERT_EQ(block.compare(0, kept.size(), kept), 0);
    const auto words = ControlWords(block.substr(kept.size()));
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0].first, "pard") << "the first appended paragraph resets the document's";
    bool rtl = false, plain = false;
    for (const auto& [word, parameter] : words) {
        SCOPED_TRACE(word + parameter);
        EXPECT_NE(word, "cf") << "a colour by index: the document's table is not ours";
        EXPECT_NE(word, "f") << "a font by index";
        EXPECT_NE(word, "af");
        EXPECT_NE(word, "ltrpar");
        // A \pard undoes the paragraph settings, so both marks are cleared and have to be seen
        // again before the next \par. This test must come before the ones that set them.
        if (word == "pard") rtl = plain = false;
        if (word == "plain") plain = true;
        if (word == "rtlpar") rtl = true;
        if (word == "par") {
            EXPECT_TRUE(rtl) << "every appended paragraph is right to left";
            EXPECT_TRUE(plain) << "and in the document's default formatting";
        }
        if (word == "uc") {
            EXPECT_EQ(parameter, "0");
        }
    }
    EXPECT_NE(block.find("\\uc0"), std::string::npos);
    EXPECT_LT(block.find("\\uc0", kept.size()), block.find("\\u1488", kept.size()));
}

TEST_F(ExportClipboardTest, CopyThenAppendMakesOneDocument) {
    const std::u16string first = Render({{0x11, 0, {0x61}}}, kUnicode);
    const std::u16string second = Render({{0x11, 0, {0x62}}}, kUnicode);
    const std::string copied = Block(nullptr, Body(first));
    // What the clipboard gives back: the block with its terminator.
    const std::string onClipboard = copied + std::string(1, '\0');
    const std::string appended = Block(&onClipboard, Body(second));
    // Each rendered row ends in CR LF, which is why each body shows the break sequence twice: once
    // for the line break and once for its own end.
    EXPECT_EQ(appended, std::string(kRtfHeader) + "\\u1488\\par\\par\r\n\\par\\par\r\n" + kRtfSeparator +
                            "\\u1489\\par\\par\r\n\\par\\par\r\n}\r\n");
    // And again: one header, two separators, one closing brace at the end.
    const std::string third = Block(&appended, Body(first));
    size_t headers = 0, separators = 0;
    // Counting the signature finds a header repeated anywhere in the text, not just at the front.
    for (size_t at = third.find("{\\rtf"); at != std::string::npos; at = third.find("{\\rtf", at + 1))
        ++headers;
    for (size_t at = third.find(kRtfSeparator); at != std::string::npos;
         at = third.find(kRtfSeparator, at + 1))
        ++separators;
    EXPECT_EQ(headers, 1u);
    EXPECT_EQ(separators, 2u);
    EXPECT_EQ(third.substr(third.size() - 4), "\n}\r\n");
}

// Low byte first, the order in which Windows keeps UTF-16 text in memory.
std::vector<uint8_t> Bytes16(const std::u16string& s) {
    std::vector<uint8_t> b;
    for (char16_t u : s) {
        b.push_back(static_cast<uint8_t>(u & 0xFF));
        b.push_back(static_cast<uint8_t>(u >> 8));
    }
    return b;
}

TEST_F(ExportClipboardTest, OldClipboardDataIsBoundedByItsSize) {
    const std::vector<uint8_t> text = Bytes16(u"ab");  // no terminator
    // Without a terminator the declared size is the limit, so the measure never reads beyond the
    // data.
    EXPECT_EQ(ClipboardDataLength(text.data(), text.size(), true), 4u);
    EXPECT_EQ(ClipboardDataLength(text.data(), 3, true), 2u);  // an odd last byte is no unit
    EXPECT_EQ(ClipboardDataLength(text.data(), 0, true), 0u);
    const std::vector<uint8_t> stopped = Bytes16(std::u16string(u"a\0b", 3));
    EXPECT_EQ(ClipboardDataLength(stopped.data(), stopped.size(), true), 2u);
    // A 0x00 byte inside a unit does not end Unicode text.
    const std::vector<uint8_t> latin = Bytes16(u"\u0100A");
    // U+0100 is stored as the bytes 00 01, so a search for a single 0 byte would have found an
    // empty text here.
    EXPECT_EQ(ClipboardDataLength(latin.data(), latin.size(), true), 4u);
    const char rtf[] = {'{', '\\', 'r', 't', 'f'};
    EXPECT_EQ(ClipboardDataLength(reinterpret_cast<const uint8_t*>(rtf), sizeof rtf, false), 5u);
    EXPECT_EQ(ClipboardDataLength(nullptr, 100, false), 0u);
}

// The declared size is passed apart from the vector, so a test can claim fewer bytes than there
// are. One extra byte of 0xAB shows a write past the block.
std::u16string UnicodeBlock(const std::vector<uint8_t>& old, size_t declared, const std::u16string& units) {
    const uint32_t oldBytes = ClipboardDataLength(old.data(), declared, true);
    const uint32_t size = UnicodeBlockSize(oldBytes, units.c_str());
    std::vector<uint8_t> out(size + 1, 0xAB);
    WriteUnicodeBlock(old.data(), oldBytes, units.c_str(), out.data());
    EXPECT_EQ(out[size], 0xAB) << "written past the block";
    EXPECT_EQ(out[size - 1], 0);
    EXPECT_EQ(out[size - 2], 0);
    std::u16string got;
    // The last two bytes are the block's terminator and stay out of the text.
    for (uint32_t i = 0; i + 1 < size - 2; i += 2)
        got.push_back(static_cast<char16_t>(out[i] | out[i + 1] << 8));
    return got;
}

TEST_F(ExportClipboardTest, LegacyAppendsConcatenateTheTexts) {
    // Another program's text without a terminator, then ours twice.
    std::vector<uint8_t> old = Bytes16(u"foreign");
    const std::u16string once = UnicodeBlock(old, old.size(), u"\u00E0\r\n");
    EXPECT_EQ(once, u"foreign\u00E0\r\n");
    std::vector<uint8_t> again = Bytes16(once);
    // This time the old text has its terminator, as the clipboard would return it. It has to be
    // dropped, or readers would stop before the appended part.
    again.push_back(0);
    again.push_back(0);
    EXPECT_EQ(UnicodeBlock(again, again.size(), u"\u00E1\r\n"), u"foreign\u00E0\r\n\u00E1\r\n");
    // An odd declared size keeps whole units only.
    EXPECT_EQ(UnicodeBlock(old, 5, u"x"), u"fox");
}

}  // namespace
