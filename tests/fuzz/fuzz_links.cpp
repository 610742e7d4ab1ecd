// Arbitrary chapter and commentary bytes through BuildCommentaryLinks and
// both lookups, each article in a buffer of exactly its size. Checks that the
// links keep the commentary's order, never run back through the chapter,
// point at records of the right articles, and mark only codes inside the
// linked paragraph.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "search/commentary_links.h"
#include "store/article_records.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Flags-byte offsets and terminators of the article's whole records.
std::vector<std::pair<int32_t, int32_t>> Records(const std::vector<uint8_t>& a) {
    std::vector<std::pair<int32_t, int32_t>> out;
    ForEachRecord(a.data(), a.size(), [&](const ArticleRecord& r) {
        out.emplace_back(int32_t(r.offset), int32_t(r.offset + 2 + r.length));
    });
    return out;
}

bool Holds(const std::vector<std::pair<int32_t, int32_t>>& records, int32_t offset, int32_t end) {
    for (const auto& r : records)
        if (r.first == offset) return r.second == end;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A 16-bit split, then the chapter and the commentary.
    if (size < 2) return 0;
    const size_t split = std::min(size - 2, size_t(data[0] | data[1] << 8));
    const std::vector<uint8_t> chapter(data + 2, data + 2 + split);
    const std::vector<uint8_t> commentary(data + 2 + split, data + size);

    CommentaryLinks links;
    Check(BuildCommentaryLinks(chapter.data(), chapter.size(), commentary.data(), commentary.size(),
                               &links) == LinkResult::kDone);
    const auto paragraphs = Records(chapter);
    const auto lines = Records(commentary);
    for (size_t i = 0; i < links.links.size(); ++i) {
        const CommentaryLink& l = links.links[i];
        Check(Holds(lines, l.line, l.lineEnd));
        Check(commentary[size_t(l.line)] == kRecordQuotedLine);
        Check(Holds(paragraphs, l.paragraph, l.paragraphEnd));
        if (i) Check(links.links[i - 1].line < l.line && links.links[i - 1].paragraph <= l.paragraph);
        if (l.words > 0) {
            Check(l.paragraph + 2 <= l.markStart && l.markStart < l.markEnd && l.markEnd <= l.paragraphEnd);
        } else {
            Check(l.markStart == l.markEnd);
        }
        Check(LinkOfQuotedLine(links, l.line) == &l && LinkOfQuotedLine(links, l.lineEnd) == &l);
        const CommentaryLink* first = FirstLinkAtOrBefore(links, l.paragraph);
        Check(first && first <= &l && first->paragraph == l.paragraph);
    }
    for (int32_t at = -1; at <= int32_t(chapter.size()); at += 7) {
        const CommentaryLink* l = FirstLinkAtOrBefore(links, at);
        Check(!l || l->paragraph <= at);
        Check(!l || l == &links.links[0] || (l - 1)->paragraph < l->paragraph);
    }
    return 0;
}
