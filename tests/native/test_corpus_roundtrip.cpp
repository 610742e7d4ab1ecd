// The whole pipeline: the generated source, packed, loaded through the
// reader's store and converted back with its Unicode mapping and mirror,
// gives the source text again, record for record.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "store/article_store.h"
#include "store/char_code.h"
#include "base/resources.h"
#include "tools/lib/hebrew_encoder.h"

namespace fs = std::filesystem;

namespace {

// Runs the corpus generator and the packer as child processes, then reads the packed result
// through the reader's own store and display mapping. Each source line is parsed here into an
// expected flags byte, second byte and text, and these are compared in order with the records
// found in the loaded bytes. UseResourceFolder redirects the store for the length of a test, and
// the fixture's TearDown undoes it. Buffers from the store and from MapToDisplay belong to the
// caller and go back through PlainFree.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// getline drops the "\n", and a newline at the end of the text adds no empty last line.
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> lines;
    std::stringstream ss(s);
    for (std::string l; std::getline(ss, l);) lines.push_back(l);
    return lines;
}

struct Expected {
    uint8_t flags, second;
    std::u16string text;
};

// Copies code points one to one into 16-bit units without making surrogate pairs, so a character
// above 0xFFFF would be cut. Bad UTF-8 is reported as a failure, but the caller carries on.
std::u16string Utf16(const std::string& utf8) {
    std::u32string cps;
    size_t bad = 0;
    EXPECT_TRUE(kelvar_tools::DecodeUtf8(utf8, &cps, &bad));
    return std::u16string(cps.begin(), cps.end());  // the sample text is all in the BMP
}

// What the reader shows: the stored codes through MapToDisplay, mirrored into
// reading order.
std::u16string Shown(const uint8_t* codes, size_t count) {
    // Counts the units beyond one per code. A code that maps to two characters, such as 0x10 for
    // final kaf with qamats, adds one, so the buffer holds count + extra units.
    int32_t extra = 0;
    char16_t* units = MapToDisplay(codes, int32_t(count), DisplayMode{kDisplayBaseUnicode, false}, nullptr, &extra);
    // This text matches no source line, so a failed allocation shows up as a mismatch and not as a
    // crash.
    if (!units) return u"<no memory>";
    const int32_t n = int32_t(count) + extra;
    MirrorUnits(units, n);
    std::u16string s(units, units + n);
    PlainFree(units);
    return s;
}

int RunTool(const std::string& cmd) {
    // Only stdout is discarded; the tool's error messages still reach the test log.
    const int raw = std::system((cmd + " >/dev/null").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class CorpusRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("kelvar-roundtrip-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // root_ is removed but not created, so the tools have to make their output folders
        // together with the missing parent.
        fs::remove_all(root_);
    }
    void TearDown() override {
        // The store is pointed away from the folder before the folder is deleted. This also runs
        // when an assertion ended the test early.
        UseDefaultResources();
        fs::remove_all(root_);
    }
    fs::path root_;
};

TEST_F(CorpusRoundTrip, GeneratorWritesTheSameFilesEveryRun) {
    const fs::path one = root_ / "one", two = root_ / "two";
    ASSERT_EQ(RunTool(std::string("\"") + KELVAR_CORPUSGEN_EXE + "\" \"" + one.string() + "\""), 0);
    ASSERT_EQ(RunTool(std::string("\"") + KELVAR_CORPUSGEN_EXE + "\" \"" + two.string() + "\""), 0);
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(one)) {
        ++files;
        // EXPECT_TRUE prints just the path on a mismatch, where EXPECT_EQ would dump both files. A
        // file missing from the second run reads as empty.
        EXPECT_TRUE(ReadText(e.path()) == ReadText(two / e.path().filename())) << e.path();
    }
    EXPECT_EQ(files, 527u);  // 525 article files, index.txt and the quoted-lines side file
}

TEST_F(CorpusRoundTrip, GeneratedSourceComesBackFromTheStore) {
    const fs::path src = root_ / "src", out = root_ / "out";
    ASSERT_EQ(RunTool(std::string("\"") + KELVAR_CORPUSGEN_EXE + "\" \"" + src.string() + "\""), 0);
    ASSERT_EQ(
        RunTool(std::string("\"") + KELVAR_PACK_EXE + "\" \"" + src.string() + "\" \"" + out.string() + "\""),
        0);

    UseResourceFolder(out.string());
    int articles = 0;
    for (const auto& e : fs::directory_iterator(src)) {
        // The packer reads only the article files (*.txt).
        if (e.path().extension() != ".txt" || e.path().filename() == "index.txt") continue;
        std::map<int, std::vector<Expected>> byNumber;
        // Points into byNumber. Adding further articles does not move existing map entries, so the
        // pointer stays valid.
        std::vector<Expected>* current = nullptr;
        for (const std::string& line : Lines(ReadText(e.path()))) {
            if (line.empty() || line[0] == '#') continue;
            // A line without a space, such as "empty", is all kind and has empty text.
            const size_t sp = line.find(' ');
            const std::string kind = line.substr(0, sp);
            const std::string text = sp == std::string::npos ? "" : line.substr(sp + 1);
            if (kind == "@article") {
                current = &byNumber[std::atoi(text.c_str())];
                continue;
            }
            ASSERT_NE(current, nullptr);
            // The byte pairs are spelled out here and not taken from the packer. A kind outside
            // this table fails the test.
            static const std::map<std::string, std::pair<int, int>> kKinds = {
                {"heading", {0xD1, 0}}, {"para", {0xB1, 0x40}}, {"lemma", {0x59, 0}},
                {"comm", {0xB1, 0}},    {"section", {0xDC, 0}}, {"empty", {0x81, 0}}};
            const auto k = kKinds.find(kind);
            ASSERT_NE(k, kKinds.end()) << line;
            current->push_back({uint8_t(k->second.first), uint8_t(k->second.second), Utf16(text)});
        }
        for (const auto& [number, expected] : byNumber) {
            SCOPED_TRACE(number);
            ++articles;
            int code = 0;
            uint32_t length = 0;
            uint8_t* a = LoadArticleWithLength(number, &code, &length);
            ASSERT_NE(a, nullptr) << "code " << code;
            size_t i = 0, r = 0;
            // r counts records while i walks the bytes; a zero where a flags byte belongs ends the
            // article.
            for (; i < length && a[i] != 0; ++r) {
                const uint8_t* text = a + i + 2;
                size_t n = 0;
                while (text[n]) ++n;
                ASSERT_LT(r, expected.size());
                EXPECT_EQ(a[i], expected[r].flags) << "record " << r;
                EXPECT_EQ(a[i + 1], expected[r].second) << "record " << r;
                EXPECT_TRUE(Shown(text, n) == expected[r].text) << "record " << r;
                // Steps over two header bytes, n codes and the closing 0: a heading of two codes
                // moves i by 5.
                i += 2 + n + 1;
            }
            EXPECT_EQ(r, expected.size());
            // i rests on the first of the three closing zeros, so nothing may follow them.
            EXPECT_EQ(i + 3, size_t(length));
            PlainFree(a);
        }
    }
    // Proves that the loop really visited the whole corpus and did not pass on a partial folder.
    EXPECT_EQ(articles, 1050);

    // The index entries come back the same way.
    uint32_t length = 0;
    uint8_t* ix = LoadArticleWithLength(kIndexArticleNumber, nullptr, &length);
    ASSERT_NE(ix, nullptr);
    size_t i = 0;
    for (const std::string& line : Lines(ReadText(src / "index.txt"))) {
        if (line.empty() || line[0] == '#') continue;
        // Drops the kind word: "chapter 5 X" leaves "5 X". For a chapter, atoi then stops at the
        // space and gives 5, and the number is cut off as well.
        std::string text = line.substr(line.find(' ') + 1);
        if (line.compare(0, 8, "chapter ") == 0) {
            const int article = std::atoi(text.c_str());
            text = text.substr(text.find(' ') + 1);
            // Unlike the resource header, index ids are stored low byte first. Chapter 5 has id
            // 0x4005, stored as 0x05 0x40.
            EXPECT_EQ(ix[i] | ix[i + 1] << 8, 0x4000 | article);
        }
        ASSERT_LT(i + 4, size_t(length));
        const uint8_t* codes = ix + i + 4;
        size_t n = 0;
        while (codes[n]) ++n;
        EXPECT_TRUE(Shown(codes, n) == Utf16(text)) << line;
        // An entry is four header bytes, n codes and a 0. Five zero bytes end the list, which the
        // check after the loop relies on.
        i += 4 + n + 1;
    }
    EXPECT_EQ(i + 5, size_t(length));
    PlainFree(ix);
}

}  // namespace
