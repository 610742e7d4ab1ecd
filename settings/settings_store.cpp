/*
 * Loads and saves the reader's settings through the current backend. Reads and writes of single
 * values go through OpenedKey, which composes the full path, opens the key and closes it again, so
 * no key outlives a call. LoadSettings starts from the defaults and replaces what is stored and
 * usable; SaveSettings writes the struct back. The run state ties them together: LoadSettings
 * comes first, then FallBackAfterUnfinishedRun, which marks the run started, and SaveSettings
 * clears the mark at the end.
 */
#include "settings/settings_store.h"

#include <cstring>

#include "base/alloc.h"
#include "settings/settings_backend.h"
#include "settings/stored_checks.h"

namespace {
constexpr const char16_t* kRunStateName = u"Running";

// The key path below the test prefix, if one is set. False when too long.
bool ComposePath(const char16_t* path, char16_t (&out)[kMaxKeyPath + 1]) {
    if (!path) return false;
    int n = 0;
    const char16_t* prefix = SettingsRootPrefix();
    if (prefix[0]) {
        for (; *prefix && n < kMaxKeyPath; ++prefix) out[n++] = *prefix;
        // A prefix that fills all 255 units leaves no room for the separator. With a prefix of 10
        // units the path itself may have 244: 10 + 1 + 244 = 255, and the array's last element
        // takes the NUL.
        if (n >= kMaxKeyPath) return false;
        out[n++] = u'\\';
    }
    for (; *path; ++path) {
        if (n >= kMaxKeyPath) return false;
        out[n++] = *path;
    }
    out[n] = 0;
    return n > 0;
}

// One open key, closed on every way out.
class OpenedKey {
public:
    // The backend is bound once, so the key is closed by the one that opened it even if another is
    // installed meanwhile. A path that is too long leaves the key null, just like a missing key.
    OpenedKey(const char16_t* path, bool forWriting) : backend_(CurrentSettingsBackend()) {
        char16_t full[kMaxKeyPath + 1];
        if (ComposePath(path, full)) key_ = forWriting ? backend_.CreateKey(full) : backend_.OpenKey(full);
    }
    ~OpenedKey() {
        if (key_) backend_.CloseKey(key_);
    }
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;

    explicit operator bool() const { return key_ != nullptr; }
    SettingsBackend* operator->() const { return &backend_; }
    SettingsKey get() const { return key_; }

private:
    SettingsBackend& backend_;
    SettingsKey key_ = nullptr;
};

// Reads a value whatever its type into a zeroed buffer of its size plus
// extra bytes (at least one byte in all).
uint8_t* ReadData(const char16_t* keyPath, const char16_t* name, uint32_t extra, uint32_t* sizeOut,
                  uint32_t* typeOut) {
    OpenedKey key(keyPath, false);
    if (!key) return nullptr;
    uint32_t type = 0, size = 0;
    if (!key->QueryValue(key.get(), name, &type, &size)) return nullptr;
    if (size > kMaxSettingBytes) return nullptr;
    // The size limit was tested just above, so this sum cannot wrap for the small extras used
    // here.
    uint32_t total = size + extra;
    if (total == 0) total = 1;
    uint8_t* data = static_cast<uint8_t*>(AllocOrAbort(total));
    if (!data) return nullptr;
    std::memset(data, 0, total);
    // The value can change after the query. One that grew fails to read; one that shrank leaves
    // zeros behind it, and the caller gets the bytes actually read.
    uint32_t got = size;
    if (!key->ReadValue(key.get(), name, data, &got) || got > size) {
        PlainFree(data);
        return nullptr;
    }
    if (sizeOut) *sizeOut = got;
    if (typeOut) *typeOut = type;
    return data;
}

uint32_t LittleEndian32(const uint8_t* b) {
    return b[0] | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

int SetValue(const char16_t* name, uint32_t type, const void* data, uint32_t size) {
    // Opening for writing creates the key when it is missing, so the first save needs no setup.
    OpenedKey key(kProductKey, true);
    if (!key) return 0;
    return key->SetValue(key.get(), name, type, data, size) ? 1 : 0;
}

// A name the font mapper can take: a REG_SZ of at least one unit, none of
// them a control character, cut to 31 units. Anything else was never a
// choice of the font dialog.
void ReadFaceName(char16_t (&faceName)[32]) {
    uint32_t size = 0, type = 0;
    uint8_t* data = ReadData(kProductKey, u"FontName", 2, &size, &type);
    if (!data) return;
    const char16_t* face = reinterpret_cast<const char16_t*>(data);
    const uint32_t units = size / 2;
    uint32_t n = 0;
    bool usable = type == kRegSz;
    // The test covers the whole name before the cut to 31, so a control character at unit 40 still
    // rejects it. A rejected name leaves faceName as the caller set it.
    for (; usable && n < units && face[n]; ++n)
        if (face[n] < 0x20 || face[n] == 0x7F) usable = false;
    if (n > 31) n = 31;
    if (usable && n > 0) {
        for (uint32_t i = 0; i < n; ++i) faceName[i] = face[i];
        faceName[n] = 0;
    }
    PlainFree(data);
}
}  // namespace

int32_t ReadRegistryInt(const char16_t* keyPath, const char16_t* name, int32_t defaultValue) {
    OpenedKey key(keyPath, false);
    if (!key) return defaultValue;
    uint32_t type = 0, size = 0;
    if (!key->QueryValue(key.get(), name, &type, &size)) return defaultValue;
    if (type == kRegDword) {
        // A short REG_DWORD keeps zeros above its bytes; a long one fails to read.
        uint8_t bytes[4] = {};
        uint32_t got = sizeof bytes;
        if (!key->ReadValue(key.get(), name, bytes, &got)) return defaultValue;
        return static_cast<int32_t>(LittleEndian32(bytes));
    }
    if (size > kMaxSettingBytes) return defaultValue;
    uint8_t* data = static_cast<uint8_t*>(AllocOrAbort(size ? size : 1));
    if (!data) return defaultValue;
    uint32_t got = size;
    if (!key->ReadValue(key.get(), name, data, &got) || got > size) {
        PlainFree(data);
        return defaultValue;
    }
    // Decimal digits as UTF-16 units, taken as they come.
    uint32_t value = 0;
    // The condition needs both bytes of a unit, so an odd last byte is ignored. The bytes 31 00 32
    // 00 give 1, then 1 * 10 + 2 = 12. Empty data gives 0, not the default.
    for (uint32_t i = 0; i + 1 < got; i += 2) {
        uint32_t unit = data[i] | (uint32_t(data[i + 1]) << 8);
        if (unit == 0) break;
        value = value * 10u + (unit - 0x30u);
    }
    PlainFree(data);
    return static_cast<int32_t>(value);
}

int32_t ReadSettingInt(const char16_t* name, int32_t defaultValue) {
    return ReadRegistryInt(kProductKey, name, defaultValue);
}

char16_t* ReadSettingString(const char16_t* name) {
    uint32_t size = 0;
    uint8_t* data = ReadData(kProductKey, name, 2, &size, nullptr);
    if (!data) return nullptr;
    // Terminate after the last whole unit; an odd last byte is no unit.
    uint32_t end = size & ~1u;
    data[end] = 0;
    data[end + 1] = 0;
    return reinterpret_cast<char16_t*>(data);
}

uint8_t* ReadSettingBytes(const char16_t* name, uint32_t* sizeOut) {
    return ReadData(kProductKey, name, 0, sizeOut, nullptr);
}

void* ReadSettingBlock(const char16_t* name, void* defaultBlock, uint32_t* sizeOut) {
    uint32_t size = 0;
    uint8_t* data = ReadSettingBytes(name, &size);
    if (!data) return defaultBlock;
    if (sizeOut) *sizeOut = size;
    return data;
}

void CopySettingText(const char16_t* name, uint8_t* buffer, size_t capacity) {
    if (!buffer || capacity == 0) return;
    uint32_t size = 0;
    uint8_t* data = ReadSettingBytes(name, &size);
    if (!data) return;
    if (size > 0 && data[0] != 0) {
        size_t n = 0;
        // For the 34-byte search string n stops at 33 at the latest, which leaves the last byte
        // for the NUL.
        while (n < size && n < capacity - 1 && data[n] != 0) {
            buffer[n] = data[n];
            ++n;
        }
        buffer[n] = 0;
    }
    PlainFree(data);
}

bool QuerySettingSize(const char16_t* name, uint32_t* size) {
    OpenedKey key(kProductKey, false);
    uint32_t type = 0, stored = 0;
    if (!key || !key->QueryValue(key.get(), name, &type, &stored) || stored > kMaxSettingBytes) return false;
    if (size) *size = stored;
    return true;
}

bool ReadSettingInto(const char16_t* name, void* buffer, uint32_t* size) {
    if (!size) return false;
    OpenedKey key(kProductKey, false);
    // Kept aside because the read overwrites *size with the byte count.
    uint32_t capacity = *size;
    if (!key || !key->ReadValue(key.get(), name, buffer, size)) return false;
    return *size <= capacity;
}

int WriteSettingDword(const char16_t* name, uint32_t value) {
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return SetValue(name, kRegDword, bytes, sizeof bytes);
}

int WriteSettingString(const char16_t* name, const char16_t* text) {
    if (!text) return 0;
    size_t length = 0;
    while (text[length]) ++length;
    // The longest text accepted has 524287 units, which with its NUL makes exactly
    // kMaxSettingBytes, so whatever is written here can also be read back.
    if (length >= kMaxSettingBytes / 2) return 0;
    return SetValue(name, kRegSz, text, static_cast<uint32_t>((length + 1) * 2));
}

int WriteSettingText(const char16_t* name, const uint8_t* text) {
    if (!text) return 0;
    size_t length = 0;
    while (text[length]) ++length;
    if (length >= kMaxSettingBytes) return 0;
    return SetValue(name, kRegBinary, text, static_cast<uint32_t>(length + 1));
}

int WriteSettingBlock(const char16_t* name, const void* bytes, uint32_t size) {
    if (!bytes && size) return 0;
    return SetValue(name, kRegBinary, bytes, size);
}

int32_t ReadGutter() {
    return ReadRegistryInt(kMakerKey, u"SurroundingGutter", kDefaultGutter);
}

StoredSettings DefaultSettings() {
    // Value initialisation zeroes the rest: no face name, size 0, no search text, and positions
    // marked absent.
    StoredSettings values{};
    values.font.displayBase = kDefaultFontAsciiBase;
    values.flags = kDefaultFlags;
    values.bottomSection = kDefaultBottomSection;
    return values;
}

StoredSettings LoadSettings() {
    StoredSettings r = DefaultSettings();

    ReadFaceName(r.font.faceName);

    CopySettingText(u"SearchString", r.searchString, kSearchStringBytes);

    r.font.size = ReadSettingInt(u"FontSize", 0);
    if (!UsableFontSize(r.font.size)) {
        r.font.size = 0;
        r.fontSizeRepaired = true;
    }
    r.font.displayBase = ReadSettingInt(u"FontAsciiBase", kDefaultFontAsciiBase);
    if (!UsableDisplayBase(r.font.displayBase)) r.font.displayBase = kDefaultFontAsciiBase;
    // Only the low 16 bits are kept: a stored 65541 becomes 5.
    r.lastPosition = static_cast<uint16_t>(ReadSettingInt(u"LastPosition", 0));
    // The repair below touches the low byte alone: 0x00000800 becomes 0x00000840, so Reverse stays
    // set while bit 6 comes from the default.
    r.flags = static_cast<uint32_t>(ReadSettingInt(u"Flags", static_cast<int32_t>(kDefaultFlags)));
    // With neither bit of the scroll-bar byte set the bars never follow their
    // panes, and no command sets them again: that field takes its default.
    if ((r.flags & kFlagScrollBarsOn) == 0)
        r.flags = (r.flags & ~kFlagScrollBarField) | (kDefaultFlags & kFlagScrollBarField);
    r.lesson = static_cast<uint16_t>(ReadSettingInt(u"Lesson", 0));
    // An even number is a commentary: the upper pane shows its chapter.
    if (r.lesson != 0 && (r.lesson & 1) == 0) --r.lesson;

    r.bottomSection = ReadSettingInt(u"BottomSection", kDefaultBottomSection);
    if (!UsableBottomSection(r.bottomSection)) r.bottomSection = kDefaultBottomSection;
    r.bottomLastPosition = static_cast<uint16_t>(ReadSettingInt(u"BottomSectionLastPosition", 0));
    // A loaded position counts as present even when it is the default 0. Whoever fills the struct
    // for saving clears the mark for a pane that is gone.
    r.hasLastPosition = true;
    r.hasBottomLastPosition = true;
    return r;
}

void SaveSettings(const StoredSettings& r) {
    uint8_t search[kSearchStringBytes];
    std::memcpy(search, r.searchString, sizeof search);
    // WriteSettingText looks for a NUL without a bound, so the copy is terminated by force before
    // it is passed on.
    search[kSearchStringBytes - 1] = 0;
    if (search[0]) WriteSettingText(u"SearchString", search);

    char16_t face[32];
    std::memcpy(face, r.font.faceName, sizeof face);
    face[31] = 0;
    if (face[0]) WriteSettingString(u"FontName", face);

    // A plain 0 is skipped, leaving the stored size alone. After a repair the 0 must be written,
    // or the unusable size would be loaded again at the next start.
    if (r.font.size != 0 || r.fontSizeRepaired)
        WriteSettingDword(u"FontSize", static_cast<uint32_t>(r.font.size));
    if (r.font.displayBase != 0)
        WriteSettingDword(u"FontAsciiBase", static_cast<uint32_t>(r.font.displayBase));

    if (r.hasLastPosition) WriteSettingDword(u"LastPosition", r.lastPosition);
    WriteSettingDword(u"Flags", r.flags);
    if (r.lesson != 0) WriteSettingDword(u"Lesson", r.lesson);
    WriteSettingDword(u"BottomSection", static_cast<uint32_t>(r.bottomSection));
    if (r.hasBottomLastPosition) WriteSettingDword(u"BottomSectionLastPosition", r.bottomLastPosition);
    // Kept last, so a run that stops partway through saving still counts as unfinished.
    WriteRunState(kRunEnded);
}

void WriteRunState(uint32_t state) {
    WriteSettingDword(kRunStateName, state);
}

bool FallBackAfterUnfinishedRun(StoredSettings* values) {
    // This has to be read before the mark is set below, which would otherwise be taken for the
    // last run's. A missing value reads as ended, so a first start does not fall back.
    const bool unfinished =
        ReadSettingInt(kRunStateName, static_cast<int32_t>(kRunEnded)) != static_cast<int32_t>(kRunEnded);
    if (unfinished && values) {
        // Only the font goes back; flags, positions and lesson keep their loaded values. The
        // default size is 0, so the repaired mark is what gets it saved over the old one.
        values->font = DefaultSettings().font;
        values->fontSizeRepaired = true;
    }
    WriteRunState(kRunStarted);
    return unfinished;
}
