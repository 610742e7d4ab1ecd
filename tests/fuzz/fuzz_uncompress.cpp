// Arbitrary bytes as an article resource (header and PalmDoc stream), and as
// a bare stream handed to UnCompress.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "base/alloc.h"
#include "store/article_records.h"
#include "store/article_store.h"
#include "base/message.h"
#include "base/platform.h"
#include "base/resources.h"
#include "tests/native/store_test_support.h"

namespace {

int g_messages = 0;
int CountMessage(const MessageRequest&) {
    ++g_messages;
    return kMessageOk;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckArticle(uint8_t* article, uint32_t length) {
    Check(article[length] == 0);
    // Decoded garbage must still walk safely over the whole buffer.
    RecordWalker walker(article, size_t(length) + 2);
    ArticleRecord r{};
    while (walker.Next(&r)) Check(r.offset + 2 + r.length < length + 2u && r.text[r.length] == 0);
    Check(walker.ended() != walker.malformed());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetMessageSink(CountMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Through the seam: the resource holds exactly these bytes, so ASan
    // catches any read beyond the resource.
    UseResourceFixtures({{1001, std::vector<uint8_t>(data, data + size)}});
    int code = 0;
    uint32_t length = 0;
    g_messages = 0;
    uint8_t* article = LoadArticleWithLength(1, &code, &length);
    if (article) {
        Check(code == 0 && g_messages == 0 && length > 0);
        CheckArticle(article, length);
        PlainFree(article);
    } else {
        Check(code >= kNoResource && code <= kShortOutput);
        Check(g_messages == 0);  // the store reports; the reader tells
    }

    // Directly: two bytes of textLength, the rest is the stream.
    if (size >= 2) {
        const uint16_t textLength = uint16_t(data[0] << 8 | data[1]);
        const size_t rest = size - 2;
        std::vector<uint8_t> packed(data + 2, data + size);
        const uint16_t packedLength = uint16_t(rest > 0xFFFF ? 0xFFFF : rest);
        packed.resize(packedLength);
        code = 0;
        uint8_t* out = UnCompress(packed.data(), packedLength, textLength, &code);
        // The fast decoder must agree with the plain one on every stream.
        std::vector<uint8_t> expected;
        const bool ok = textLength > 0 && store_test::PlainDecode(packed, textLength, &expected);
        Check((out != nullptr) == ok);
        if (out) {
            Check(std::equal(expected.begin(), expected.end(), out) && out[textLength] == 0);
            PlainFree(out);
        } else {
            Check(code == (textLength ? kShortOutput : kNoTextLength));
        }
    }
    return 0;
}
