// The corpus markup parser and encoder on arbitrary input: no crash, and
// whatever parses packs into resources that the reader's decoder restores.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "store/article_store.h"
#include "tools/lib/corpus_model.h"
#include "tools/lib/hebrew_encoder.h"
#include "tools/lib/markup.h"
#include "tools/lib/palmdoc.h"

namespace {

void CheckPacks(const std::vector<uint8_t>& text) {
    if (text.empty() || text.size() > 0xFFFF) return;
    const std::vector<uint8_t> packed = kelvar_tools::PalmDocCompress(text.data(), text.size());
    if (packed.size() > 0xFFFF) return;
    int code = 0;
    uint8_t* out = UnCompress(packed.data(), uint16_t(packed.size()), uint16_t(text.size()), &code);
    if (!out || std::vector<uint8_t>(out, out + text.size()) != text) __builtin_trap();
    PlainFree(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<kelvar_tools::SourceArticle> articles;
    if (kelvar_tools::ParseArticleFile("f.txt", content, &articles, &error)) {
        for (const auto& a : articles) CheckPacks(kelvar_tools::ArticleBytes(a.records));
    } else if (error.compare(0, 6, "f.txt:") != 0) {
        __builtin_trap();  // every message names the file
    }
    std::vector<kelvar_tools::SourceIndexEntry> entries;
    if (kelvar_tools::ParseIndexFile("i.txt", content, &entries, &error))
        CheckPacks(kelvar_tools::IndexBytes(entries));

    // Encoding is stable: what comes back from the stored codes encodes to
    // the same codes again.
    std::u32string text;
    size_t bad = 0;
    if (kelvar_tools::DecodeUtf8(content, &text, &bad)) {
        std::vector<uint8_t> codes, again;
        if (kelvar_tools::EncodeDisplayOrder(text, &codes, nullptr)) {
            const std::u32string back = kelvar_tools::DecodeDisplayOrder(codes.data(), codes.size());
            if (!kelvar_tools::EncodeDisplayOrder(back, &again, nullptr) || again != codes) __builtin_trap();
        }
    }
    return 0;
}
