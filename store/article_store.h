// Article resources: header check and PalmDoc decompression into a fresh
// buffer that the caller owns.
#pragma once
#include <cstdint>

// Why LoadArticle returned no buffer; on success the code is left alone.
enum LoadResult {
    kNoResource = 1,    // no resource with the article's id
    kLoadFailed = 2,    // empty, unloadable, or no memory for the output
    kBadHeader = 3,     // storedSize below 5, or packedLength 0
    kNoTextLength = 4,  // textLength 0
    kShortOutput = 5,   // the stream ended before textLength bytes
};

constexpr int kIndexArticleNumber = 31767;  // resource 32767
constexpr int kFirstArticle = 1;
constexpr int kLastArticle = 1050;
constexpr int kArticleResourceBase = 1000;
constexpr uint32_t kResourceHeaderSize = 10;

// Zero bytes after the decoded text in every returned buffer.
constexpr uint32_t kArticleTailBytes = 3;

// Loads article number (1..1050, or kIndexArticleNumber). Returns a buffer of
// textLength + 3 bytes (the decoded bytes and three zeros, so that a record
// walk over damaged data ends inside the buffer) to be released with
// PlainFree, or nullptr with the reason in
// *code (code may be null).
// Numbers below 1 return nullptr and leave *code untouched.
uint8_t* LoadArticle(int number, int* code);

// LoadArticle that also gives the decoded length (textLength) on success.
uint8_t* LoadArticleWithLength(int number, int* code, uint32_t* textLength);

// Room for any decoded article with its zero tail.
constexpr uint32_t kArticleBufferBytes = 0xFFFF + kArticleTailBytes;

// LoadArticle for threads other than the window's; nullptr on any failure.
// With buffer (of kArticleBufferBytes) the article is decoded into it and
// buffer returned.
uint8_t* LoadArticleQuietly(int32_t number, uint8_t* buffer = nullptr);

// Decodes packedLength bytes of PalmDoc data into textLength bytes. Corrupt
// data (a distance of 0 or before the output start, operands beyond the
// input) stops decoding; short output gives code 5 (kShortOutput).
//
// Nothing here shows a message: the caller tells the user, and for short
// output with this text.
uint8_t* UnCompress(const uint8_t* packed, uint16_t packedLength, uint16_t textLength, int* code);
inline constexpr const char16_t* kShortOutputText = u"UnCompress() buffer error!";
