// Data read back from the clipboard comes from any program: arbitrary old
// bytes of any size, with or without a terminator, through the bounded read,
// the Unicode and RTF append paths and the printer blocks' checks; the rest
// of the input is rendered as an article and appended.
//
// Input: one byte of mode bits, two bytes of old-data length, the old data,
// then the article bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "export/clipboard_text.h"
#include "export/printer_blocks.h"
#include "export/rtf_writer.h"
#include "base/alloc.h"
#include "base/message.h"
#include "base/platform.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

int DropMessage(const MessageRequest&) {
    return kMessageOk;
}

// A heap copy of exactly n bytes, so that any read past it is caught.
std::vector<uint8_t> Exact(const uint8_t* p, size_t n) {
    return std::vector<uint8_t>(p, p + n);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetMessageSink(DropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t modeBits = data[0];
    size_t oldSize = static_cast<size_t>(data[1] | (data[2] << 8));
    data += 3;
    size -= 3;
    if (oldSize > size) oldSize = size;
    const std::vector<uint8_t> old = Exact(data, oldSize);
    std::vector<uint8_t> article = Exact(data + oldSize, size - oldSize);
    article.insert(article.end(), 4, 0);  // the zero tail a loaded article has

    const bool unicodeText = modeBits & 1;
    const uint32_t oldLength = ClipboardDataLength(old.data(), old.size(), unicodeText);
    Check(oldLength <= old.size());
    if (unicodeText) Check(oldLength % 2 == 0);

    std::u16string name;
    if (DevModeUsable(old.data(), old.size())) Check(DevModeDeviceName(old.data(), old.size()).size() < 32);
    if (DevNamesDeviceName(old.data(), old.size(), &name))
        Check(!name.empty() && 2 * name.size() < old.size());
    // The stored DEVNAMES against the article bytes as the stored DEVMODE.
    if (DevNamesMatchDevMode(old.data(), old.size(), article.data(), article.size()))
        Check(DevNamesDeviceName(old.data(), old.size(), nullptr) && DevModeUsable(article.data(), article.size()));

    // The new text, rendered as a copy would.
    const DisplayMode mode{(modeBits & 2) ? 1488 : ((modeBits & 4) ? 97 : 224), (modeBits & 8) != 0};
    const uint32_t bytes = PlainTextSize(article.data(), article.size());
    if (bytes == 0) return 0;
    std::vector<char16_t> units(bytes / 2);
    if (RenderPlainText(article.data(), article.size(), mode, units.data(), bytes, nullptr) != kRenderDone)
        return 0;

    if (unicodeText) {
        const uint32_t blockSize = UnicodeBlockSize(oldLength, units.data());
        std::vector<uint8_t> block(blockSize);
        WriteUnicodeBlock(old.data(), oldLength, units.data(), block.data());
        Check(oldLength == 0 || std::memcmp(block.data(), old.data(), oldLength) == 0);
        Check(block[blockSize - 1] == 0 && block[blockSize - 2] == 0);
        return 0;
    }

    uint32_t bodyLength = 0;
    char* body = RtfBody(units.data(), &bodyLength);
    Check(body != nullptr && std::strlen(body) == bodyLength);
    const RtfBlockPlan plan = PlanRtfBlock(old.data(), oldLength, bodyLength);
    Check(plan.size > bodyLength && plan.keep <= oldLength);
    std::vector<uint8_t> block(plan.size);
    WriteRtfBlock(plan, old.data(), body, bodyLength, block.data());
    Check(std::memcmp(block.data(), "{\\rtf", 5) == 0);
    Check(std::memchr(block.data(), 0, block.size()) == &block[plan.size - 1]);
    Check(std::memcmp(&block[plan.size - 4], "}\r\n", 3) == 0);
    PlainFree(body);
    return 0;
}
