/*
 * Puts rendered text on the clipboard, alone or together with RTF. CopyPane renders an article and
 * CopyUnits takes finished units; both choose the formats by display mode, call a put routine and
 * turn its result into a message. For an append the put routine first reads the old data into
 * private copies and closes the clipboard, then builds complete global blocks, and only then
 * reopens, empties and fills it. Handing a block to SetBlock or SetBlocks gives up ownership,
 * whatever the result.
 */
#include "export/clipboard_win32.h"

#include <cstring>

#include "base/alloc.h"
#include "base/message.h"
#include "export/clipboard_text.h"
#include "export/rtf_writer.h"
#include "export/selection_text.h"

namespace {

constexpr int kOpenTries = 10;
constexpr DWORD kOpenRetryMs = 10;
constexpr UINT kBlockFlags = GMEM_MOVEABLE | GMEM_DDESHARE;

// Shared by the four wrappers below; a null member selects the system call, so all null is normal
// running.
ClipboardCalls g_calls{nullptr, nullptr, nullptr, nullptr};

BOOL Open(HWND owner) {
    return g_calls.openClipboard ? g_calls.openClipboard(owner) : OpenClipboard(owner);
}
HGLOBAL Alloc(UINT flags, SIZE_T size) {
    return g_calls.globalAlloc ? g_calls.globalAlloc(flags, size) : GlobalAlloc(flags, size);
}
void* Lock(HGLOBAL block) {
    return g_calls.globalLock ? g_calls.globalLock(block) : GlobalLock(block);
}
HANDLE SetData(UINT format, HANDLE block) {
    return g_calls.setClipboardData ? g_calls.setClipboardData(format, block)
                                    : SetClipboardData(format, block);
}

// Another program may hold the clipboard for a moment.
bool OpenClipboardSoon(HWND owner) {
    // Sleeps after each failed try, so the calling thread can wait about 100 ms (10 times 10)
    // before giving up.
    for (int i = 0; i < kOpenTries; ++i) {
        if (Open(owner)) return true;
        Sleep(kOpenRetryMs);
    }
    return false;
}

void Tell(HWND owner, const char16_t* text) {
    MessageRequest box;
    box.text = text;
    box.caption = u"Error";
    box.owner = owner;
    ShowMessage(box);
}

void TellTooLarge(HWND owner) {
    Tell(owner, u"The clipboard holds too much to append to. It was left as it was.");
}

// What the user is told of a failed copy or append; nullptr where the
// failure was told already or there was nothing to copy.
const char16_t* CopyFailureText(int result, bool append) {
    switch (result) {
        case kCopyNoMemory:
            return append
                       ? u"There is not enough memory to append the article. The clipboard was left as it "
                         u"was."
                       : u"There is not enough memory to copy the article. The clipboard was left as it was.";
        case kCopyNotOpened:
            return append ? u"The clipboard is in use by another program. Nothing was appended."
                          : u"The clipboard is in use by another program. Nothing was copied.";
        // Covers a format that could not be registered, where the clipboard is untouched, as well
        // as a block refused after emptying; hence "may".
        case kCopyNotSet:
            return u"The clipboard did not take the article. It may now be empty.";
        case kCopyOldUnreadable:
            return u"What the clipboard holds could not be read. Nothing was appended.";
        default:
            return nullptr;
    }
}

// Reads the old data for an append; false when the append must give up.
bool OldContents(HWND owner, UINT format, ClipboardCopy* old, int* failure) {
    *old = ReadClipboard(owner, format);
    // Having no old data is a success with null bytes and length 0. The failing cases carry no
    // bytes either, so callers need not free old after false.
    switch (old->status) {
        case kReadDone:
        case kReadNoData:
            return true;
        case kReadTooLarge:
            // Told at once, so CopyFailureText has no text for this result and the user sees one
            // message.
            TellTooLarge(owner);
            *failure = kCopyOldTooLarge;
            return false;
        case kReadNoMemory:
            *failure = kCopyNoMemory;
            return false;
        case kReadUnlockable:
            *failure = kCopyOldUnreadable;
            return false;
        default:
            *failure = kCopyNotOpened;
            return false;
    }
}

// A movable, shareable block of size bytes filled by write; nullptr when it
// cannot be had.
template <typename Write>
HGLOBAL MakeBlock(uint32_t size, Write&& write) {
    // UnicodeBlockSize reports a size beyond 32 bits as 0, so such a block ends here and the put
    // routines report it as lack of memory.
    if (size == 0) return nullptr;
    HGLOBAL block = Alloc(kBlockFlags, size);
    if (!block) return nullptr;
    auto* out = static_cast<uint8_t*>(Lock(block));
    if (!out) {
        GlobalFree(block);
        return nullptr;
    }
    // The block's memory is not zeroed, so write must fill all size bytes, and it must finish
    // before the unlock ends the pointer's validity.
    write(out);
    GlobalUnlock(block);
    return block;
}

// Empties the clipboard and hands it the block; the block is freed when the
// clipboard does not take it.
int SetBlock(HWND owner, UINT format, HGLOBAL block) {
    // The block belongs to this function from here on: the system takes it over if SetData
    // succeeds, and each other way out frees it.
    if (!OpenClipboardSoon(owner)) {
        GlobalFree(block);
        return kCopyNotOpened;
    }
    EmptyClipboard();
    const bool set = SetData(format, block) != nullptr;
    CloseClipboard();
    if (!set) {
        GlobalFree(block);
        return kCopyNotSet;
    }
    return kCopyDone;
}

// Empties the clipboard and hands it both blocks at once, so a plain-text
// target and a word processor each find theirs; a block it does not take is
// freed.
int SetBlocks(HWND owner, HGLOBAL text, UINT rtfFormat, HGLOBAL rtf) {
    if (!OpenClipboardSoon(owner)) {
        GlobalFree(text);
        GlobalFree(rtf);
        return kCopyNotOpened;
    }
    EmptyClipboard();
    const bool textSet = SetData(CF_UNICODETEXT, text) != nullptr;
    const bool rtfSet = SetData(rtfFormat, rtf) != nullptr;
    CloseClipboard();
    // Each block is judged by itself: one that was taken now belongs to the system and must not be
    // freed, even if the other was refused. kCopyNotSet can therefore mean that one format did
    // arrive.
    if (!textSet) GlobalFree(text);
    if (!rtfSet) GlobalFree(rtf);
    return textSet && rtfSet ? kCopyDone : kCopyNotSet;
}

}  // namespace

ClipboardCalls SetClipboardCalls(const ClipboardCalls& calls) {
    const ClipboardCalls old = g_calls;
    g_calls = calls;
    return old;
}

ClipboardCopy ReadClipboard(HWND owner, UINT format) {
    ClipboardCopy copy{kReadNoData, nullptr, 0};
    const UINT f = format ? format : CF_UNICODETEXT;
    if (!OpenClipboardSoon(owner)) {
        copy.status = kReadNotOpened;
        return copy;
    }
    // The handle stays the clipboard's property: it is not freed here, and its bytes must be
    // copied before CloseClipboard.
    HANDLE data = GetClipboardData(f);
    if (data) {
        const SIZE_T size = GlobalSize(data);
        const auto* p = static_cast<const uint8_t*>(Lock(data));
        if (!p) {
            // A block of size 0 that gives no pointer counts as no data; a failed lock on a block
            // with a size is a real read failure.
            copy.status = size ? kReadUnlockable : kReadNoData;
        } else {
            const uint32_t length = ClipboardDataLength(p, size, f == CF_UNICODETEXT);
            // The limit applies to the text found, not to the block's size, and is tested before
            // allocating. Empty text still gets one byte, so a null pointer from the allocator
            // means only failure.
            if (length > kMaxClipboardRead) {
                copy.status = kReadTooLarge;
            } else if ((copy.bytes = static_cast<uint8_t*>(AllocOrAbort(length ? length : 1)))) {
                if (length) std::memcpy(copy.bytes, p, length);
                copy.length = length;
                copy.status = kReadDone;
            } else {
                copy.status = kReadNoMemory;
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return copy;
}

int PutClipboardText(HWND owner, const char16_t* units, bool append) {
    ClipboardCopy old{kReadNoData, nullptr, 0};
    int failure = kCopyDone;
    if (append && !OldContents(owner, CF_UNICODETEXT, &old, &failure)) return failure;
    HGLOBAL block = MakeBlock(UnicodeBlockSize(old.length, units),
                              [&](uint8_t* out) { WriteUnicodeBlock(old.bytes, old.length, units, out); });
    PlainFree(old.bytes);
    if (!block) return kCopyNoMemory;
    return SetBlock(owner, CF_UNICODETEXT, block);
}

int PutClipboardRtf(HWND owner, const char16_t* units, bool append) {
    const UINT format = RegisterClipboardFormatW(kRtfFormatName);
    if (!format) return kCopyNotSet;
    ClipboardCopy old{kReadNoData, nullptr, 0};
    int failure = kCopyDone;
    if (append && !OldContents(owner, format, &old, &failure)) return failure;
    uint32_t bodyLength = 0;
    char* body = RtfBody(units, &bodyLength);
    if (!body) {
        PlainFree(old.bytes);
        return kCopyNoMemory;
    }
    const RtfBlockPlan plan = PlanRtfBlock(old.bytes, old.length, bodyLength);
    HGLOBAL block =
        MakeBlock(plan.size, [&](uint8_t* out) { WriteRtfBlock(plan, old.bytes, body, bodyLength, out); });
    PlainFree(old.bytes);
    PlainFree(body);
    if (!block) return kCopyNoMemory;
    return SetBlock(owner, format, block);
}

int PutClipboardTextAndRtf(HWND owner, const char16_t* units, const char* body, uint32_t bodyLength,
                           bool append) {
    const UINT format = RegisterClipboardFormatW(kRtfFormatName);
    // A failed registration is tested first; with a format, missing units or body count as a
    // failed allocation. The body stays the caller's.
    if (!format || !units || !body) return format ? kCopyNoMemory : kCopyNotSet;
    ClipboardCopy oldText{kReadNoData, nullptr, 0};
    ClipboardCopy oldRtf{kReadNoData, nullptr, 0};
    int failure = kCopyDone;
    if (append && !OldContents(owner, CF_UNICODETEXT, &oldText, &failure)) return failure;
    // Both old formats must be readable before anything is replaced. When this second read fails,
    // the first copy is still held and has to be freed.
    if (append && !OldContents(owner, format, &oldRtf, &failure)) {
        PlainFree(oldText.bytes);
        return failure;
    }
    // Both extend what was there: another program's plain text stays in front.
    HGLOBAL text = MakeBlock(UnicodeBlockSize(oldText.length, units), [&](uint8_t* out) {
        WriteUnicodeBlock(oldText.bytes, oldText.length, units, out);
    });
    const RtfBlockPlan plan = PlanRtfBlock(oldRtf.bytes, oldRtf.length, bodyLength);
    HGLOBAL rtf = text ? MakeBlock(plan.size, [&](uint8_t* out) {
        WriteRtfBlock(plan, oldRtf.bytes, body, bodyLength, out);
    })
                       : nullptr;
    PlainFree(oldText.bytes);
    PlainFree(oldRtf.bytes);
    if (!text || !rtf) {
        // The RTF block is tried only once text exists, so text is the only block that can be left
        // over.
        if (text) GlobalFree(text);
        return kCopyNoMemory;
    }
    return SetBlocks(owner, text, format, rtf);
}

int CopyUnits(const UnitsCopy& request, bool append) {
    if (!request.units) return kCopyNothing;
    // Stays in force when RtfBody returns null, as nothing is then put on the clipboard.
    int result = kCopyNoMemory;
    if (!ClipboardIsUnicode(request.mode)) {
        result = PutClipboardText(request.owner, request.units, append);
    } else if (request.rtfBody) {
        result =
            PutClipboardTextAndRtf(request.owner, request.units, request.rtfBody, request.rtfLength, append);
    } else {
        uint32_t length = 0;
        char* body = RtfBody(request.units, &length);
        if (body) result = PutClipboardTextAndRtf(request.owner, request.units, body, length, append);
        PlainFree(body);
    }
    if (const char16_t* text = CopyFailureText(result, append)) Tell(request.owner, text);
    return result;
}

int CopyPane(const CopyRequest& request, bool append) {
    if (!request.text) return kCopyNothing;
    const uint32_t bytes = PlainTextSize(request.text, request.size);
    if (bytes == 0) return kCopyNothing;
    auto* buffer = static_cast<char16_t*>(AllocOrAbort(bytes));
    if (!buffer) return kCopyNoMemory;
    // Kept by the default branch: RenderPlainText has already shown the overflow message, and
    // CopyFailureText adds none.
    int result = kCopyOverflow;
    // ClipboardRenderMode changes only the Reverse step, and for rendering alone: base 1488 with
    // Reverse off renders with it on, while base 97 is left as it is. The format choice below uses
    // the pane's own mode.
    switch (RenderPlainText(request.text, request.size, ClipboardRenderMode(request.mode), buffer, bytes,
                            request.owner)) {
        case kRenderDone: {
            // Done before RtfBody reads the buffer, so the plain text and the RTF both lose the
            // points.
            if (request.withoutPoints) StripPoints(buffer, UnitLength(buffer));
            uint32_t length = 0;
            char* body = ClipboardIsUnicode(request.mode) ? RtfBody(buffer, &length) : nullptr;
            if (!ClipboardIsUnicode(request.mode))
                result = PutClipboardText(request.owner, buffer, append);
            else if (body)
                result = PutClipboardTextAndRtf(request.owner, buffer, body, length, append);
            else
                result = kCopyNoMemory;
            PlainFree(body);
            break;
        }
        case kRenderNoMemory:
            result = kCopyNoMemory;
            break;
        default:
            break;
    }
    PlainFree(buffer);
    if (const char16_t* text = CopyFailureText(result, append)) Tell(request.owner, text);
    return result;
}
