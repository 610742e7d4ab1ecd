// The right-to-left RTF document the clipboard gets in Unicode mode: the
// body written from the plain text, and the block that starts a new
// document or continues the RTF already on the clipboard.
#pragma once
#include <cstdint>

// Fixed bytes of the document (8-bit ASCII).
inline constexpr char kRtfHeader[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset177\\cpg1255 David;}}{\\colortbl\\red0\\green0\\blue0;"
    "\\red255\\green255\\blue255;\\red255\\green0\\blue0;}"
    "\\rtldoc\\pard\\rtlpar\\qr\\lang1033\\f0\\fs20\\uc0\r\n";
inline constexpr char kRtfSeparator[] = "\\qc\\cf2\\fs72\\b*  *  *  *  *\\b0\\par\\par\\qr\\fs20\\cf0\r\n";
inline constexpr char kRtfParagraphBreak[] = "\\par\\par\r\n";
inline constexpr char kRtfClosing[] = "}\r\n";
// The separator and our rows' start on RTF another program wrote. Its
// paragraph and character state and its tables are not ours: each paragraph
// is reset and made right to left, the run's formatting is reset to the
// document's defaults, no colour or font is named by index (its table may
// hold fewer entries, or others), and \uc0 keeps its \ucN from making each
// of our escapes swallow the character after it.
inline constexpr char kRtfForeignSeparator[] =
    "\\pard\\plain\\rtlpar\\qc\\rtlch\\fs72\\afs72\\b\\ab*  *  *  *  *\\b0\\ab0\\par\\par\r\n"
    "\\pard\\plain\\rtlpar\\qr\\rtlch\\fs20\\afs20\\uc0\r\n";
inline constexpr char kRtfSignature[] = "{\\rtf";

constexpr uint32_t kRtfHeaderLength = sizeof kRtfHeader - 1;
constexpr uint32_t kRtfSeparatorLength = sizeof kRtfSeparator - 1;
constexpr uint32_t kRtfForeignSeparatorLength = sizeof kRtfForeignSeparator - 1;
static_assert(kRtfHeaderLength == 180, "header bytes");
static_assert(kRtfSeparatorLength == 52, "separator bytes");

// Presentation forms and their canonical decompositions (NFD), ended by a
// row whose key is 0.
struct DecompositionRow {
    char16_t key;
    char16_t parts[3];  // 0 = no part
};
extern const DecompositionRow kDecompositionTable[];

// Units up to U+05EA are never looked up; nullptr when the unit has no row.
const DecompositionRow* FindDecomposition(char16_t unit);

// The body for NUL-terminated plain-text units: the size pass (bytes
// without the NUL) and the write pass into out (that many bytes and a NUL;
// returns the bytes written without the NUL). Both apply the same rules: a
// run of spaces as itself, with one more space only right after an escape
// (the escape's delimiter); printable ASCII as itself except \ { } and a
// digit right after an escape, which are escaped; a run of CR and LF as one
// paragraph break; every other unit as \uN escapes, presentation forms
// decomposed; a final paragraph break.
uint32_t RtfBodySize(const char16_t* units);
uint32_t WriteRtfBody(const char16_t* units, char* out);

// The body in a block from AllocOrAbort (released with PlainFree), its
// length through length; nullptr when it cannot be had.
char* RtfBody(const char16_t* units, uint32_t* length);
// As RtfBody, but each CR LF pair, lone CR or lone LF is one \par of its own
// and the body ends with one \par (the selection's paragraphs).
char* RtfParagraphsBody(const char16_t* units, uint32_t* length);

// How the clipboard block is put together from what the clipboard held
// (old, oldLength bytes up to its first 0) and a body of bodyLength bytes.
struct RtfBlockPlan {
    uint32_t keep;  // old bytes kept: trailing blanks and one closing brace dropped
    bool header;    // no usable old RTF: a new document
    bool foreign;   // old RTF of another program: kRtfForeignSeparator
    uint32_t size;  // bytes of the block, its terminating 0 included; 0 = too large
};
RtfBlockPlan PlanRtfBlock(const uint8_t* old, uint32_t oldLength, uint32_t bodyLength);
// Writes the block (plan.size bytes, the last one 0) into out.
void WriteRtfBlock(const RtfBlockPlan& plan, const uint8_t* old, const char* body, uint32_t bodyLength,
                   uint8_t* out);
