// Links from a commentary's quoted lines to the paragraphs of its chapter,
// found from the words themselves: no table is stored. The words are
// compared as the search compares codes (SearchFold: letter forms equal their
// base letter, vowel points ignored) and punctuation is left out, so
// "word," in the chapter holds the quoted "word".
//
// A quoted line links to the paragraph, from the previous line's link
// onward, that holds the longest run of the line's leading words in a row;
// on a tie the first. A run counts when it is two words or more, or one
// word that opens its paragraph (after its label): a line's own words often
// run on past the quote, and a single word turns up anywhere. A run of under three words
// counts only within four paragraphs of the previous link, where a chance
// match is less likely than a quote. Trailing abbreviation marks ending in
// an apostrophe ("וכו'") are not needed. A line found nowhere keeps the
// previous line's paragraph (the chapter's first record for the first
// line), so the links never run backwards through the chapter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Every offset is from the decoded article's first byte.
struct CommentaryLink {
    int32_t line;          // the quoted line's flags byte in the commentary
    int32_t lineEnd;       // its terminator
    int32_t paragraph;     // the linked paragraph's flags byte in the chapter
    int32_t paragraphEnd;  // its terminator
    // The quoted words in the chapter: stored codes markStart .. markEnd - 1,
    // their vowel points included. Empty when the line was found nowhere.
    int32_t markStart;
    int32_t markEnd;
    int32_t words;  // leading words matched; 0 = found nowhere, paragraph inherited
};

// The links of one pair, in commentary order; their paragraphs never
// decrease.
struct CommentaryLinks {
    std::vector<CommentaryLink> links;
};

enum class LinkResult { kDone, kNoMemory };

// Links every quoted line of commentary to chapter. Both are decoded
// articles; size is the bytes that may be read (the text and its zero
// tail). Damaged data is read only as far as its records are whole. A
// chapter without text records gives no links. out is replaced; on
// kNoMemory it is left empty.
LinkResult BuildCommentaryLinks(const uint8_t* chapter, size_t chapterSize, const uint8_t* commentary,
                                size_t commentarySize, CommentaryLinks* out);

// The first quoted line linked to the paragraph holding chapterOffset (or the
// nearest linked paragraph before it), or nullptr when no line links to a
// paragraph at or before it.
const CommentaryLink* FirstLinkAtOrBefore(const CommentaryLinks& links, int32_t chapterOffset);

// The link of the quoted line holding commentaryOffset (its flags byte to its
// terminator), or nullptr when the offset is in no quoted line.
const CommentaryLink* LinkOfQuotedLine(const CommentaryLinks& links, int32_t commentaryOffset);
