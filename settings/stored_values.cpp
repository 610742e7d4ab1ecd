#include "settings/stored_values.h"

#include "bookmarks/bookmarks.h"
#include "export/printer_blocks.h"
#include "settings/settings_store.h"
#include "settings/stored_checks.h"

namespace {

int32_t RepairFontSize(int32_t size) {
    return UsableFontSize(size) ? size : 0;
}

int32_t RepairDisplayBase(int32_t base) {
    return UsableDisplayBase(base) ? base : kDefaultFontAsciiBase;
}

int32_t RepairBottomSection(int32_t code) {
    return UsableBottomSection(code) ? code : kDefaultBottomSection;
}

// With neither bit of the scroll-bar byte set the bars never follow their
// panes, and no command sets them again: that field takes its default.
int32_t RepairFlags(int32_t stored) {
    uint32_t flags = static_cast<uint32_t>(stored);
    if ((flags & kFlagScrollBarsOn) == 0)
        flags = (flags & ~kFlagScrollBarField) | (kDefaultFlags & kFlagScrollBarField);
    return static_cast<int32_t>(flags);
}

// An even number is a commentary: the upper pane shows its chapter.
int32_t RepairLesson(int32_t stored) {
    const uint16_t lesson = static_cast<uint16_t>(stored);
    return (lesson != 0 && (lesson & 1) == 0) ? lesson - 1 : lesson;
}

// A gutter that would leave a pane without a line; it is never written, so
// it is mended at every start.
int32_t RepairGutter(int32_t gutter) {
    return UsableGutterWidth(gutter) ? gutter : kDefaultGutter;
}

constexpr StoredKey P = StoredKey::Product;
constexpr StoredKind D = StoredKind::Dword;

}  // namespace

const StoredValue kStoredValues[kStoredValueCount] = {
    {StoredId::FontName, u"FontName", P, StoredKind::String, 0, nullptr},
    {StoredId::FontSize, u"FontSize", P, D, 0, RepairFontSize},
    {StoredId::FontAsciiBase, u"FontAsciiBase", P, D, kDefaultFontAsciiBase, RepairDisplayBase},
    {StoredId::SearchString, u"SearchString", P, StoredKind::Bytes, 0, nullptr},
    {StoredId::LastPosition, u"LastPosition", P, D, 0, nullptr},
    {StoredId::Flags, u"Flags", P, D, static_cast<int32_t>(kDefaultFlags), RepairFlags},
    {StoredId::Lesson, u"Lesson", P, D, 0, RepairLesson},
    {StoredId::BottomSection, u"BottomSection", P, D, kDefaultBottomSection, RepairBottomSection},
    {StoredId::BottomSectionLastPosition, u"BottomSectionLastPosition", P, D, 0, nullptr},
    {StoredId::Running, u"Running", P, D, static_cast<int32_t>(kRunEnded), nullptr},
    {StoredId::Top, u"Top", P, D, 0, nullptr},
    {StoredId::Left, u"Left", P, D, 0, nullptr},
    {StoredId::Width, u"Width", P, D, 0, nullptr},
    {StoredId::Height, u"Height", P, D, 0, nullptr},
    {StoredId::ShowCommand, u"showCmd", P, D, 0, nullptr},
    {StoredId::FindAllLeft, u"FindAllLeft", P, D, 0, nullptr},
    {StoredId::FindAllTop, u"FindAllTop", P, D, 0, nullptr},
    {StoredId::FindAllWidth, u"FindAllWidth", P, D, 0, nullptr},
    {StoredId::FindAllHeight, u"FindAllHeight", P, D, 0, nullptr},
    // The printer's values are read and bounded by the print code (by the
    // paper's size), through the names it shares with this table.
    {StoredId::PrintLeft, kPrintMarginNames[0], P, D, kDefaultPrintMargin, nullptr},
    {StoredId::PrintTop, kPrintMarginNames[1], P, D, kDefaultPrintMargin, nullptr},
    {StoredId::PrintRight, kPrintMarginNames[2], P, D, kDefaultPrintMargin, nullptr},
    {StoredId::PrintBottom, kPrintMarginNames[3], P, D, kDefaultPrintMargin, nullptr},
    {StoredId::DevMode, kDevModeName, P, StoredKind::Bytes, 0, nullptr},
    {StoredId::DevNames, kDevNamesName, P, StoredKind::Bytes, 0, nullptr},
    {StoredId::Bookmarks, kBookmarksValueName, P, StoredKind::Bytes, 0, nullptr},
    {StoredId::SurroundingGutter, u"SurroundingGutter", StoredKey::Maker, D, kDefaultGutter, RepairGutter},
};

const StoredValue& StoredValueOf(StoredId id) {
    const int i = static_cast<int>(id);
    return kStoredValues[i >= 0 && i < kStoredValueCount ? i : 0];
}

int32_t LoadStoredInt(StoredId id, bool* repaired) {
    const StoredValue& v = StoredValueOf(id);
    const int32_t stored =
        ReadRegistryInt(v.key == StoredKey::Maker ? kMakerKey : kProductKey, v.name, v.defaultValue);
    const int32_t used = v.repair ? v.repair(stored) : stored;
    if (repaired) *repaired = used != stored;
    return used;
}

int32_t LoadStoredInt(StoredId id, int32_t defaultValue) {
    const StoredValue& v = StoredValueOf(id);
    return ReadRegistryInt(v.key == StoredKey::Maker ? kMakerKey : kProductKey, v.name, defaultValue);
}

int WriteStoredDword(StoredId id, uint32_t value) {
    const StoredValue& v = StoredValueOf(id);
    // The maker's key is the user's to set; the reader writes only its own.
    if (v.key != StoredKey::Product || v.kind != StoredKind::Dword) return 0;
    return WriteSettingDword(v.name, value);
}
