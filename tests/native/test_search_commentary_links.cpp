// Links from quoted lines to chapter paragraphs: small pairs written in the
// corpus markup for each rule, and the whole sample against the side file in
// which the generator names the paragraph each quoted line starts with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/alloc.h"
#include "base/resources.h"
#include "search/commentary_links.h"
#include "store/article_records.h"
#include "store/article_store.h"
#include "tools/corpusgen/corpus_plan.h"
#include "tools/lib/corpus_model.h"
#include "tools/lib/hebrew_encoder.h"
#include "tools/lib/markup.h"

namespace fs = std::filesystem;

namespace {

// A pair written as corpus markup: article 1 the chapter, 2 the commentary.
struct Pair {
    std::vector<uint8_t> chapter, commentary;
    CommentaryLinks links;

    Pair() = default;
    explicit Pair(const std::string& markup) {
        std::vector<kelvar_tools::SourceArticle> articles;
        std::string error;
        EXPECT_TRUE(kelvar_tools::ParseArticleFile("pair.txt", markup, &articles, &error)) << error;
        for (const auto& a : articles)
            (a.number == 1 ? chapter : commentary) = kelvar_tools::ArticleBytes(a.records);
        EXPECT_EQ(BuildCommentaryLinks(chapter.data(), chapter.size(), commentary.data(), commentary.size(),
                                       &links),
                  LinkResult::kDone);
    }
    // The index of the chapter record each quoted line links to, in order.
    std::vector<int> Targets() const {
        std::vector<int> out;
        for (const CommentaryLink& l : links.links) out.push_back(RecordIndex(chapter, l.paragraph));
        return out;
    }
    static int RecordIndex(const std::vector<uint8_t>& article, int32_t offset) {
        int k = 0, found = -1;
        ForEachRecord(article.data(), article.size(), [&](const ArticleRecord& r) {
            if (int32_t(r.offset) == offset) found = k;
            ++k;
        });
        return found;
    }
    // The offset of record k of an article.
    static int32_t Offset(const std::vector<uint8_t>& article, int index) {
        int k = 0;
        int32_t at = -1;
        ForEachRecord(article.data(), article.size(), [&](const ArticleRecord& r) {
            if (k++ == index) at = int32_t(r.offset);
        });
        return at;
    }
};

// The reading-order text of stored codes from..to (exclusive).
std::u32string Text(const std::vector<uint8_t>& article, int32_t from, int32_t to) {
    return kelvar_tools::DecodeDisplayOrder(article.data() + from, size_t(to - from));
}

const char* const kChapter =
    "@article 1\n"
    "heading פֶּרֶק א'\n"
    "para א' שָלוֹם עָלֵינ, וְעַלָ כָל הָעָם:\n"             // 1
    "para ב' אָמַר רַבִּי יוֹחָנָן שָלוֹם עָלֵינ:\n"           // 2
    "para ג' מֹשֶה קִבֵּל תוֹרָה מִסִינַי, אָמַר רַבִּי וכו':\n"  // 3
    "rule 40\n"                                    // 4
    "para ד' וּמְסָרָה לִיהוֹשֻעַ וִיהוֹשֻעַ לִזְקֵנִים:\n"        // 5
    "para ה' הֵם אָמְרוּ שְלֹשָה דְבָרִים:\n";               // 6

TEST(CommentaryLinks, QuotedWordsMatchWithoutPointsPunctuationOrTheirOwnTail) {
    // Unpointed words find pointed ones, "עלינ" the "עָלֵינ," before a comma,
    // and the line's own words after the quote ("זה פירושו") are not needed.
    Pair p(std::string(kChapter) +
           "@article 2\n"
           "heading פֵּרוּשׁ\n"
           "lemma שלום עלינ ועל זה פירושו\n"
           "comm כלומר.\n");
    ASSERT_EQ(p.links.links.size(), 1u);
    const CommentaryLink& l = p.links.links[0];
    EXPECT_EQ(p.Targets(), std::vector<int>({1}));
    EXPECT_EQ(l.words, 3);
    EXPECT_EQ(l.line, Pair::Offset(p.commentary, 1));
    EXPECT_EQ(p.commentary[size_t(l.lineEnd)], 0);
    EXPECT_EQ(p.chapter[size_t(l.paragraphEnd)], 0);
    // The mark covers the three words with the points of their end letters,
    // not the comma after the second or the label before the first.
    EXPECT_EQ(Text(p.chapter, l.markStart, l.markEnd), U"שָלוֹם עָלֵינ, וְעַלָ");

    // A record stored in reading order (flags without 0x10) reads upward.
    Pair reading(
        "@article 1\nrecord 0xA1 0x40 א' שָלוֹם עָלֵינ, וְעַלָ כָל:\n"
        "@article 2\nlemma שלום עלינ ועל\n");
    ASSERT_EQ(reading.links.links.size(), 1u);
    const CommentaryLink& r = reading.links.links[0];
    EXPECT_EQ(r.words, 3);
    std::u32string marked = Text(reading.chapter, r.markStart, r.markEnd);
    EXPECT_EQ(std::u32string(marked.rbegin(), marked.rend()), U"שָלוֹם עָלֵינ, וְעַלָ");
}

TEST(CommentaryLinks, LinksKeepTheTextsOrderAndShareAParagraph) {
    // "שלום עלינ" stands in paragraphs 1 and 2: the second line searches from
    // the first line's paragraph (2) on, so both later lines stay there or
    // move on, and paragraph 3 is quoted twice.
    Pair p(std::string(kChapter) +
           "@article 2\n"
           "lemma אמר רבי יוחנן\n"
           "comm א.\n"
           "lemma שלום עלינ\n"
           "comm ב.\n"
           "lemma משה קבל\n"
           "comm ג.\n"
           "lemma קבל תורה\n"
           "comm ד.\n");
    EXPECT_EQ(p.Targets(), std::vector<int>({2, 2, 3, 3}));
}

TEST(CommentaryLinks, ALineFoundNowhereKeepsThePreviousParagraph) {
    Pair p(std::string(kChapter) +
           "@article 2\n"
           "lemma צצצ קקק\n"  // before any link: the chapter's first record
           "comm א.\n"
           "lemma משה קבל תורה\n"
           "comm ב.\n"
           "lemma צצצ קקק\n"
           "comm ג.\n"
           "lemma שלום עלינ ועל\n"  // holds paragraph 1 only, behind the last link
           "comm ד.\n");
    EXPECT_EQ(p.Targets(), std::vector<int>({0, 3, 3, 3}));
    for (size_t i : {size_t(0), size_t(2), size_t(3)}) {
        EXPECT_EQ(p.links.links[i].words, 0) << i;
        EXPECT_EQ(p.links.links[i].markStart, p.links.links[i].markEnd) << i;
    }
}

TEST(CommentaryLinks, WhichRunsOfWordsCount) {
    const struct {
        const char* lemma;
        int target, words;
    } cases[] = {
        {"אמר רבי יוחנן שלום", 2, 4},  // every word, across the quote's end
        {"שלום עלינ אמר", 1, 2},       // the longest run wins; on a tie the first
        {"רבי יוחנן וכו'", 2, 2},      // the trailing mark is not needed,
        {"אמר רבי וכו'", 2, 2},        // nor sought further on
        {"מסרה וכו'", 0, 0},           // ... but one word inside a paragraph is no match
        {"משה זה", 3, 1},              // one word opening a paragraph is
        {"עלינ ועל", 1, 2},            // two words anywhere in it are
        {"לזקנים ה' הם", 0, 0},        // words of two paragraphs are not one run
        {"ד' ומסרה", 5, 2},            // the label is a word of its paragraph
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lemma);
        Pair p(std::string(kChapter) + "@article 2\nlemma " + c.lemma + "\n");
        ASSERT_EQ(p.links.links.size(), 1u);
        EXPECT_EQ(p.Targets(), std::vector<int>({c.target}));
        EXPECT_EQ(p.links.links[0].words, c.words);
    }
}

TEST(CommentaryLinks, AShortRunCountsOnlyNearThePreviousLink) {
    // Ten paragraphs opening with distinct words; the last opens with "סוף".
    std::string chapter = "@article 1\nheading פרק\n";
    const char* const opening[] = {"אב", "בג", "גד", "דה", "הו", "וז", "זח", "חט", "טי", "סוף"};
    for (int i = 0; i < 10; ++i) chapter += std::string("para ") + "י' " + opening[i] + " דבר מלא וארוך:\n";
    struct Case {
        const char* lines;
        std::vector<int> targets;
    } cases[] = {
        {"lemma דה\n", {4}},                            // one word, four on from the heading
        {"lemma סוף\n", {0}},                           // ten on: too far
        {"lemma הו דבר מלא\nlemma טי\n", {5, 9}},       // four on from the last link
        {"lemma הו דבר מלא\nlemma סוף\n", {5, 5}},      // five on: too far
        {"lemma הו דבר מלא\nlemma סוף דבר\n", {5, 5}},  // two words too
        {"lemma סוף דבר מלא\n", {10}},                  // three words reach anywhere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Pair p(chapter + "@article 2\n" + c.lines);
        EXPECT_EQ(p.Targets(), c.targets);
    }
}

TEST(CommentaryLinks, NoQuotedLinesOrNoParagraphsGiveNoLinks) {
    Pair withoutLines(std::string(kChapter) + "@article 2\nheading פירוש\ncomm שלום עלינ ועל.\nempty\n");
    EXPECT_TRUE(withoutLines.links.links.empty());
    Pair onlyARule("@article 1\nrule 30\n@article 2\nlemma שלום עלינ\n");
    EXPECT_TRUE(onlyARule.links.links.empty());
}

TEST(CommentaryLinks, LookupsFromEitherPane) {
    Pair p(std::string(kChapter) +
           "@article 2\n"
           "heading פירוש\n"        // 0
           "lemma אמר רבי יוחנן\n"  // 1 -> 2
           "comm א.\n"              // 2
           "lemma יוחנן שלום\n"     // 3 -> 2
           "comm ב.\n"              // 4
           "lemma ומסרה ליהושע\n"   // 5 -> 5
           "comm ג.\n");            // 6
    ASSERT_EQ(p.Targets(), std::vector<int>({2, 2, 5}));
    const auto& links = p.links.links;
    const auto at = [&](int record) { return Pair::Offset(p.chapter, record); };
    // Before the first linked paragraph: nothing; inside one: its first line;
    // in a paragraph no line quotes: the nearest linked one before it.
    EXPECT_EQ(FirstLinkAtOrBefore(p.links, at(1) + 5), nullptr);
    EXPECT_EQ(FirstLinkAtOrBefore(p.links, at(2)), &links[0]);
    EXPECT_EQ(FirstLinkAtOrBefore(p.links, at(3) - 1), &links[0]);  // paragraph 2's terminator
    EXPECT_EQ(FirstLinkAtOrBefore(p.links, at(3) + 4), &links[0]);
    EXPECT_EQ(FirstLinkAtOrBefore(p.links, at(5) + 3), &links[2]);
    EXPECT_EQ(FirstLinkAtOrBefore(p.links, 0xFFFF), &links[2]);

    const auto line = [&](int record) { return Pair::Offset(p.commentary, record); };
    EXPECT_EQ(LinkOfQuotedLine(p.links, line(0)), nullptr);
    EXPECT_EQ(LinkOfQuotedLine(p.links, line(1)), &links[0]);
    EXPECT_EQ(LinkOfQuotedLine(p.links, line(2) - 1), &links[0]);  // its terminator
    EXPECT_EQ(LinkOfQuotedLine(p.links, line(2)), nullptr);        // the comment after it
    EXPECT_EQ(LinkOfQuotedLine(p.links, line(3) + 2), &links[1]);
    EXPECT_EQ(LinkOfQuotedLine(p.links, line(6) + 1), nullptr);
    EXPECT_EQ(LinkOfQuotedLine(p.links, -1), nullptr);
}

TEST(CommentaryLinks, DamagedOrMissingTextIsReadOnlyAsFarAsItsRecordsAreWhole) {
    Pair p(std::string(kChapter) + "@article 2\nlemma אמר רבי\ncomm א.\nlemma משה קבל\ncomm ב.\n");
    ASSERT_EQ(p.Targets(), std::vector<int>({2, 3}));
    CommentaryLinks links;
    links.links.resize(3);
    EXPECT_EQ(BuildCommentaryLinks(nullptr, 0, p.commentary.data(), p.commentary.size(), &links),
              LinkResult::kDone);
    EXPECT_TRUE(links.links.empty());
    EXPECT_EQ(BuildCommentaryLinks(p.chapter.data(), p.chapter.size(), nullptr, 0, &links),
              LinkResult::kDone);
    EXPECT_TRUE(links.links.empty());
    EXPECT_EQ(BuildCommentaryLinks(p.chapter.data(), p.chapter.size(), p.commentary.data(),
                                   p.commentary.size(), nullptr),
              LinkResult::kDone);
    // Every cut of both articles, each in a buffer of exactly its size so
    // that a read past it is caught: the links are those of the whole
    // records before the cut.
    for (size_t cut = 0; cut <= p.commentary.size(); ++cut) {
        std::vector<uint8_t> part(p.commentary.begin(), p.commentary.begin() + long(cut));
        ASSERT_EQ(BuildCommentaryLinks(p.chapter.data(), p.chapter.size(), part.data(), part.size(), &links),
                  LinkResult::kDone);
        EXPECT_LE(links.links.size(), 2u);
    }
    for (size_t cut = 0; cut <= p.chapter.size(); ++cut) {
        std::vector<uint8_t> part(p.chapter.begin(), p.chapter.begin() + long(cut));
        ASSERT_EQ(
            BuildCommentaryLinks(part.data(), part.size(), p.commentary.data(), p.commentary.size(), &links),
            LinkResult::kDone);
        for (const CommentaryLink& l : links.links) {
            EXPECT_LT(l.paragraphEnd, long(cut));
            EXPECT_LE(l.markEnd, l.paragraphEnd);
        }
    }
}

// ---- The whole sample -----------------------------------------------------

struct Quoted {
    int commentary, record, chapterRecord, words;
};

std::vector<Quoted> ReadSideFile(const fs::path& file) {
    std::vector<Quoted> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        Quoted q{};
        if (ss >> q.commentary >> q.record >> q.chapterRecord >> q.words) out.push_back(q);
    }
    return out;
}

uint8_t* Load(int n, uint32_t* length) {
    int code = 0;
    return LoadArticleWithLength(n, &code, length);
}

TEST(CommentaryLinksSample, NearlyEveryQuotedLineLinksToTheParagraphItQuotes) {
    std::FILE* f = std::fopen(KELVAR_CORPUS_DIR "/1608.bin", "rb");
    if (!f) GTEST_SKIP() << "no packed corpus in " KELVAR_CORPUS_DIR;
    std::fclose(f);
    const fs::path src = fs::temp_directory_path() / ("kelvar-links-" + std::to_string(::getpid()));
    ASSERT_EQ(std::system(("\"" KELVAR_CORPUSGEN_EXE "\" \"" + src.string() + "\" >/dev/null").c_str()), 0);
    const std::vector<Quoted> quoted = ReadSideFile(src / corpusgen::kQuotedLinesFile);
    fs::remove_all(src);
    ASSERT_GT(quoted.size(), 5000u);

    UseResourceFolder(KELVAR_CORPUS_DIR);
    uint32_t length = 0;
    uint8_t* first = Load(1, &length);
    const bool sample = first && length == 2282;
    PlainFree(first);
    if (!sample) {
        UseDefaultResources();
        GTEST_SKIP() << "the packed corpus is not the sample";
    }

    std::map<int, std::vector<Quoted>> byArticle;
    for (const Quoted& q : quoted) byArticle[q.commentary].push_back(q);
    size_t right = 0, lines = 0, links = 0, nowhere = 0, twice = 0, twiceRight = 0, withoutLines = 0;
    for (int n = 2; n <= kLastArticle; n += 2) {
        uint32_t chapterLength = 0, commentLength = 0;
        uint8_t* chapter = Load(n - 1, &chapterLength);
        uint8_t* comment = Load(n, &commentLength);
        ASSERT_TRUE(chapter && comment) << n;
        Pair pair;
        pair.chapter.assign(chapter, chapter + chapterLength + kArticleTailBytes);
        pair.commentary.assign(comment, comment + commentLength + kArticleTailBytes);
        PlainFree(chapter);
        PlainFree(comment);
        CommentaryLinks got;
        ASSERT_EQ(BuildCommentaryLinks(pair.chapter.data(), pair.chapter.size(), pair.commentary.data(),
                                       pair.commentary.size(), &got),
                  LinkResult::kDone);
        // One link per quoted line, in order, never running back.
        int lemmas = 0;
        ForEachRecord(pair.commentary.data(), pair.commentary.size(),
                      [&](const ArticleRecord& r) { lemmas += r.flags == kRecordQuotedLine; });
        ASSERT_EQ(int(got.links.size()), lemmas) << n;
        links += got.links.size();
        withoutLines += lemmas == 0;
        for (size_t i = 0; i < got.links.size(); ++i) {
            const CommentaryLink& l = got.links[i];
            const int32_t before = i ? got.links[i - 1].paragraph : Pair::Offset(pair.chapter, 0);
            ASSERT_LE(before, l.paragraph) << n;
            if (i) {
                ASSERT_LT(got.links[i - 1].line, l.line) << n;
            }
            // A line found nowhere keeps the previous line's paragraph.
            if (l.words == 0) {
                ASSERT_EQ(l.paragraph, before) << n << " line " << l.line;
            }
            nowhere += l.words == 0;
        }
        std::map<int, int> quotes;
        for (const Quoted& q : byArticle[n]) ++quotes[q.chapterRecord];
        for (const Quoted& q : byArticle[n]) {
            const int32_t line = Pair::Offset(pair.commentary, q.record);
            const CommentaryLink* l = LinkOfQuotedLine(got, line);
            ASSERT_NE(l, nullptr) << n << " record " << q.record;
            ++lines;
            const bool hit = Pair::RecordIndex(pair.chapter, l->paragraph) == q.chapterRecord;
            right += hit;
            if (quotes[q.chapterRecord] > 1) ++twice, twiceRight += hit;
        }
    }
    UseDefaultResources();
    ASSERT_EQ(lines, quoted.size());
    const double share = double(right) / double(lines);
    std::printf(
        "links: %zu of %zu quoting lines to their paragraph (%.2f %%); %zu of %zu quoting a paragraph "
        "quoted twice; %zu links, %zu found nowhere; %zu commentaries without quoted lines\n",
        right, lines, 100.0 * share, twiceRight, twice, links, nowhere, withoutLines);
    EXPECT_GE(share, 0.95);
    EXPECT_GE(double(twiceRight), 0.95 * double(twice));
    EXPECT_GT(twice, 1000u);
    EXPECT_GT(nowhere, 1000u);
    EXPECT_GT(withoutLines, 0u);
}

}  // namespace
