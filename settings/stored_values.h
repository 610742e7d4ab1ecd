// Every value the reader keeps in the registry, once: its name, the key it
// lives under, its kind, its default, and how a stored value the reader
// cannot use is mended. The settings load and save, both windows' places,
// the bookmarks and the printer all name their values through this table.
#pragma once
#include <cstdint>

enum class StoredId : uint8_t {
    FontName,
    FontSize,
    FontAsciiBase,
    SearchString,
    LastPosition,
    Flags,
    Lesson,
    BottomSection,
    BottomSectionLastPosition,
    Running,
    Top,
    Left,
    Width,
    Height,
    ShowCommand,
    FindAllLeft,
    FindAllTop,
    FindAllWidth,
    FindAllHeight,
    PrintLeft,
    PrintTop,
    PrintRight,
    PrintBottom,
    DevMode,
    DevNames,
    Bookmarks,
    SurroundingGutter,
    Count
};

enum class StoredKind : uint8_t {
    Dword,   // REG_DWORD (read also as UTF-16 digits)
    String,  // REG_SZ
    Bytes,   // REG_BINARY
};

enum class StoredKey : uint8_t { Product, Maker };

struct StoredValue {
    StoredId id;
    const char16_t* name;
    StoredKey key;
    StoredKind kind;
    int32_t defaultValue;  // integers: the value when none is stored
    // Integers: the value the reader uses for a stored one (the same when it
    // is usable); null: every value is usable.
    int32_t (*repair)(int32_t stored);
};

constexpr int kStoredValueCount = static_cast<int>(StoredId::Count);
extern const StoredValue kStoredValues[kStoredValueCount];

const StoredValue& StoredValueOf(StoredId id);
inline const char16_t* StoredName(StoredId id) {
    return StoredValueOf(id).name;
}

// An integer value as the reader uses it: the default when missing or
// unreadable, else the stored value mended; *repaired (when given) tells
// whether mending changed it.
int32_t LoadStoredInt(StoredId id, bool* repaired = nullptr);
// An integer value with a default other than the table's (the process's own
// show command, say), not mended.
int32_t LoadStoredInt(StoredId id, int32_t defaultValue);
// Writes an integer value as a REG_DWORD under its key: 1, or 0 on failure.
int WriteStoredDword(StoredId id, uint32_t value);
