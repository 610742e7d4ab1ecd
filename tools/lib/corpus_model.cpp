/*
 * Serialises parsed articles and index entries into flat byte strings and wraps such a string,
 * compressed, in a resource frame. Text ends at a zero byte, so it must contain none itself.
 */
#include "tools/lib/corpus_model.h"

#include "tools/lib/palmdoc.h"

namespace kelvar_tools {

std::vector<uint8_t> ArticleBytes(const std::vector<SourceRecord>& records) {
    std::vector<uint8_t> out;
    for (const SourceRecord& r : records) {
        out.push_back(r.flags);
        out.push_back(r.second);
        out.insert(out.end(), r.text.begin(), r.text.end());
        out.push_back(0);
    }
    // The first of these zeros stands where a record's flags would, so no real record may have
    // zero flags.
    out.insert(out.end(), 3, 0);
    return out;
}

std::vector<uint8_t> IndexBytes(const std::vector<SourceIndexEntry>& entries) {
    std::vector<uint8_t> out;
    for (const SourceIndexEntry& e : entries) {
        out.push_back(static_cast<uint8_t>(e.id & 0xFF));
        out.push_back(static_cast<uint8_t>(e.id >> 8));
        out.push_back(e.flags);
        out.push_back(e.indent);
        out.insert(out.end(), e.text.begin(), e.text.end());
        out.push_back(0);
    }
    out.insert(out.end(), 5, 0);
    return out;
}

std::vector<uint8_t> BuildResource(uint16_t number, uint16_t numberCopy, const std::vector<uint8_t>& text,
                                   size_t* packedSize) {
    const std::vector<uint8_t> packed = PalmDocCompress(text.data(), text.size());
    if (packedSize) *packedSize = packed.size();
    std::vector<uint8_t> out;
    out.reserve(packed.size() + 14);
    // Keeps only the low 16 bits, so the caller must check that sizes fit.
    auto put16 = [&out](size_t v) {
        out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        out.push_back(static_cast<uint8_t>(v & 0xFF));
    };
    // Counts the four fields after it (8 bytes) and the packed data: 100 packed bytes give 108
    // here and 114 in all.
    put16(packed.size() + 8);
    put16(number);
    put16(numberCopy);
    put16(packed.size());
    put16(text.size());
    out.insert(out.end(), packed.begin(), packed.end());
    out.insert(out.end(), 4, 0);
    return out;
}

}  // namespace kelvar_tools
