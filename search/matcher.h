// Pattern matching in the internal code: the typed text becomes the search
// string, codes are compared after a fold (letters with dagesh or dots equal
// their base letter, vowel points are ignored), and each record of a decoded
// article is searched from its last stored code down, which is forward in
// reading order. "?" stands for one code, "*" for any stretch inside one
// record. Nothing here allocates except SplitRecords.
#pragma once
#include <cstdint>

// At most 33 codes and a terminating 0.
constexpr int kSearchStringCapacity = 34;
constexpr int kSearchStringCodes = kSearchStringCapacity - 1;

constexpr uint8_t kSearchStar = 0x2A;     // "*"
constexpr uint8_t kSearchAnyCode = 0x3F;  // "?"
constexpr uint8_t kSearchForeign = 0xFF;  // what a unit no text holds becomes

// Turns a 0-terminated run of 16-bit units (the search box's text) into the
// search string out (kSearchStringCapacity): the 27 letters of the display mode
// (displayBase .. displayBase + 26) and U+05D0..U+05EA become the letter codes
// 0x61..0x7B, a run of spaces keeps only its last one, every other unit up to
// 0xFF stays itself and every unit above 0xFF becomes 0xFF. At most 33 units
// are taken.
void ConvertSearchText(const char16_t* units, int32_t displayBase, uint8_t* out);

// The comparison fold of a code: 0 for the end and the vowel points, the base
// letter's one-byte code for every letter form, ASCII as itself.
uint8_t SearchFold(uint8_t code);
// The same for all 256 codes at once (SearchFold(c) is table[c]), for loops
// that fold whole articles.
const uint8_t* SearchFoldTable();

// A code the matcher steps over on the text side.
inline bool SearchIgnored(uint8_t code) {
    return SearchFold(code) == 0;
}

// One record of the article being searched, in stored order.
struct RecordSpan {
    RecordSpan* next;
    const uint8_t* start;  // the flags byte
    const uint8_t* end;    // the terminating 0; the text runs from start + 2 to end - 1
};

// The article's records, or nullptr for an article whose first byte is 0.
// The article must end with kArticleTailBytes zero bytes (as LoadArticle
// gives it), so that a damaged last record ends inside the buffer. The spans
// lie in one block. When it cannot be allocated nullptr is returned and
// *failed (optional) is set; it is cleared otherwise.
RecordSpan* SplitRecords(const uint8_t* text, bool* failed = nullptr);
// Releases a list SplitRecords made (its first span).
void FreeRecordSpans(RecordSpan* list);

// FindInArticle's result when the span list could not be made.
constexpr int32_t kFindNoMemory = -1;

// Searches the article for pattern (0-terminated, not empty) from offset
// start: the record holding start from there down to its first text byte,
// then every later record whole (start 0: the whole article). Returns the
// anchor's offset (the hit's highest stored position; never 0 or 1) with the
// hit's length in *length, 0 for no match, or kFindNoMemory.
int32_t FindInArticle(const uint8_t* text, int32_t start, const uint8_t* pattern, int32_t* length);

// FindInArticle over spans SplitRecords made of text, from the first span
// given on: a caller that searches one article many times splits it once.
// *hitSpan (optional) receives the span of the hit.
int32_t FindInSpans(const uint8_t* text, const RecordSpan* spans, int32_t start, const uint8_t* pattern,
                    int32_t* length, const RecordSpan** hitSpan);

// Searches the text between lower (a record's first text byte) and from
// (inclusive) downward for the first m codes of pattern. Returns the anchor,
// the highest stored position of the match, with its length in *length: the
// match covers anchor - length + 1 .. anchor, the vowel points stored just
// below its lowest letter included. nullptr for none. A star at the very
// start of the pattern matches at once with nothing, so it changes nothing.
const uint8_t* MatchBackward(const uint8_t* lower, const uint8_t* pattern, int32_t m, const uint8_t* from,
                             int32_t* length);

// Length of a 0-terminated search string, at most kSearchStringCodes.
int32_t SearchStringLength(const uint8_t* pattern);
