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
#include "tools/lib/markup.h"

namespace fs = std::filesystem;

namespace {

// A pair written as corpus markup: article 1 the chapter, 2 the commentary.
struct Pair {
    std::vector<uint8_t> chapter, commentary;
    CommentaryLinks links;

    explicit Pair(const std::string& markup) {
        std::vector<kelvar_tools::SourceArticle> articles;
        std::string error;
        EXPECT_TRUE(kelvar_tools::ParseArticleFile("pair.txt", markup, &articles, &error)) << error;
        for (const auto& a : articles) (a.number == 1 ? chapter : commentary) = kelvar_tools::ArticleBytes(a.records);
        EXPECT_EQ(BuildCommentaryLinks(chapter.data(), chapter.size(), commentary.data(), commentary.size(), &links),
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
    size_t right = 0, lines = 0, links = 0;
    for (int n = 2; n <= kLastArticle; n += 2) {
        uint32_t chapterLength = 0, commentLength = 0;
        uint8_t* chapter = Load(n - 1, &chapterLength);
        uint8_t* comment = Load(n, &commentLength);
        ASSERT_TRUE(chapter && comment) << n;
        Pair pair("");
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
        for (size_t i = 1; i < got.links.size(); ++i) {
            ASSERT_LE(got.links[i - 1].paragraph, got.links[i].paragraph) << n;
            ASSERT_LT(got.links[i - 1].line, got.links[i].line) << n;
        }
        for (const Quoted& q : byArticle[n]) {
            const int32_t line = Pair::Offset(pair.commentary, q.record);
            const CommentaryLink* l = LinkOfQuotedLine(got, line);
            ASSERT_NE(l, nullptr) << n << " record " << q.record;
            ++lines;
            if (Pair::RecordIndex(pair.chapter, l->paragraph) == q.chapterRecord) ++right;
        }
    }
    UseDefaultResources();
    ASSERT_EQ(lines, quoted.size());
    const double share = double(right) / double(lines);
    std::printf("links: %zu of %zu quoting lines to their paragraph (%.2f %%), %zu links\n", right, lines,
                100.0 * share, links);
    EXPECT_GE(share, 0.95);
}

}  // namespace
