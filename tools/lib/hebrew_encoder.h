// Turns reading-order Unicode text into the reader's one-byte character code
// in display order, the exact inverse of converting with the Unicode column and
// mirroring the result (see docs/corpus-format.md for the accepted forms).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvar_tools {

// Decodes UTF-8 into code points. On a malformed sequence returns false and
// sets *badOffset to the byte offset where it starts.
bool DecodeUtf8(const std::string& text, std::u32string* out, size_t* badOffset);
void AppendUtf8(char32_t cp, std::string* out);
std::string ToUtf8(const std::u32string& text);

struct EncodeError {
    size_t index = 0;  // code point index in the input
    char32_t cp = 0;
    std::string message;
};

// Reading-order code points to internal codes in reading order (one code per
// letter cluster part; brackets not yet swapped).
bool EncodeReadingOrder(const std::u32string& text, std::vector<uint8_t>* codes, EncodeError* error);

// Reading-order code points to stored (display-order) codes: encode, reverse,
// swap bracket partners.
bool EncodeDisplayOrder(const std::u32string& text, std::vector<uint8_t>* codes, EncodeError* error);

// The Unicode units one code yields (0, 1 or 2); codes outside 16..123 pass
// through as themselves.
int CodeToUnicode(uint8_t code, char16_t units[2]);

// Stored codes back to reading-order text: convert, then mirror (reverse and
// swap brackets). Used to check round trips.
std::u32string DecodeDisplayOrder(const uint8_t* codes, size_t count);

// Letters only: presentation forms become their base letters, points go.
std::u32string StripPoints(const std::u32string& text);

// A short human-readable name of a code point for error messages.
std::string DescribeCodePoint(char32_t cp);

}  // namespace kelvar_tools
