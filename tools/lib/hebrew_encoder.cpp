/*
 * Converts Hebrew text between Unicode and a one-byte character code, in both directions. Encoding
 * works in reading order first: each letter is gathered with the marks that follow it and turned
 * into one or more codes, then the finished bytes are reversed and their brackets swapped for
 * display. Decoding expands each stored code into Unicode units and mirrors the result. One table
 * of precomposed letters serves both directions, but vav with holam, final kaf with a vowel and
 * lamed with holam are coded by hand on each side, so those branches must change together.
 */
#include "tools/lib/hebrew_encoder.h"

#include <algorithm>
#include <cstdio>

namespace kelvar_tools {

// On failure *out keeps the code points decoded so far. *badOffset names the lead byte even when a
// later byte of the sequence is the faulty one.
bool DecodeUtf8(const std::string& text, std::u32string* out, size_t* badOffset) {
    out->clear();
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        char32_t cp;
        int extra;
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            *badOffset = i;
            return false;
        }
        // The last byte to be read is i + extra, so it must be below n. A three-byte sequence at i
        // = 5 needs n = 8; with n = 7 it is cut short and fails here, before the loop below reads
        // past the text.
        if (extra > 0 && i + static_cast<size_t>(extra) >= n) {
            *badOffset = i;
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) {
                *badOffset = i;
                return false;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the number of continuation bytes. C1 81 has one and yields 0x41,
        // below 0x80, so it is refused although its bit patterns are well formed.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            *badOffset = i;
            return false;
        }
        out->push_back(cp);
        i += extra + 1;
    }
    return true;
}

// Expects a valid code point, as no range is checked here. U+05D0 takes the two-byte branch: 0xC0
// | 0x17 and 0x80 | 0x10 give D7 90.
void AppendUtf8(char32_t cp, std::string* out) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string ToUtf8(const std::u32string& text) {
    std::string s;
    for (char32_t cp : text) AppendUtf8(cp, &s);
    return s;
}

namespace {

constexpr char32_t kDagesh = 0x05BC;
constexpr char32_t kShinDot = 0x05C1;
constexpr char32_t kSinDot = 0x05C2;
constexpr char32_t kQamats = 0x05B8;
constexpr char32_t kSheva = 0x05B0;
constexpr char32_t kHolam = 0x05B9;

// Vowel point -> code 0x15..0x1F.
int VowelCode(char32_t cp) {
    // kVowels in CodeToUnicode lists the same points in the same order, indexed by code - 0x15, so
    // the two must change together. IsClusterMark relies on -1 for anything that is not a vowel
    // point.
    switch (cp) {
        case 0x05B4:
            return 0x15;  // hiriq
        case 0x05B8:
            return 0x16;  // qamats
        case 0x05B7:
            return 0x17;  // patah
        case 0x05B5:
            return 0x18;  // tsere
        case 0x05B6:
            return 0x19;  // segol
        case 0x05BB:
            return 0x1A;  // qubuts
        case 0x05B0:
            return 0x1B;  // sheva
        case 0x05B3:
            return 0x1C;  // hataf qamats
        case 0x05B2:
            return 0x1D;  // hataf patah
        case 0x05B1:
            return 0x1E;  // hataf segol
        case 0x05B9:
            return 0x1F;  // holam
        default:
            return -1;
    }
}

// Precomposed letters of the code, by presentation form.
struct Precomposed {
    char32_t form;
    uint8_t code;
    char32_t base;  // the plain letter
    bool dagesh;
    int dot;  // 0 none, 1 shin dot, 2 sin dot
};

const Precomposed kPrecomposed[] = {
    {0xFB2A, 0x41, 0x05E9, false, 1}, {0xFB2B, 0x42, 0x05E9, false, 2}, {0xFB2C, 0x43, 0x05E9, true, 1},
    {0xFB2D, 0x44, 0x05E9, true, 2},  {0xFB31, 0x45, 0x05D1, true, 0},  {0xFB32, 0x46, 0x05D2, true, 0},
    {0xFB33, 0x47, 0x05D3, true, 0},  {0xFB34, 0x48, 0x05D4, true, 0},  {0xFB35, 0x49, 0x05D5, true, 0},
    {0xFB36, 0x4A, 0x05D6, true, 0},  {0xFB38, 0x4B, 0x05D8, true, 0},  {0xFB39, 0x4C, 0x05D9, true, 0},
    {0xFB3A, 0x4D, 0x05DA, true, 0},  {0xFB3B, 0x4E, 0x05DB, true, 0},  {0xFB3C, 0x4F, 0x05DC, true, 0},
    {0xFB3E, 0x50, 0x05DE, true, 0},  {0xFB40, 0x51, 0x05E0, true, 0},  {0xFB41, 0x52, 0x05E1, true, 0},
    {0xFB44, 0x53, 0x05E4, true, 0},  {0xFB46, 0x54, 0x05E6, true, 0},  {0xFB47, 0x55, 0x05E7, true, 0},
    {0xFB49, 0x56, 0x05E9, true, 0},  {0xFB4A, 0x57, 0x05EA, true, 0},  {0xFB48, 0x14, 0x05E8, true, 0},
};

const Precomposed* FindForm(char32_t form) {
    // Direct lookup: this runs for every character encoded.
    static const Precomposed* const* table = [] {
        // Filled once, on the first call, as part of initialising the static pointer. Slots with
        // no row, such as 0xFB37, stay null and mean "not a form".
        static const Precomposed* t[0xFB4B - 0xFB2A] = {};
        for (const Precomposed& p : kPrecomposed) t[p.form - 0xFB2A] = &p;
        return t;
    }();
    if (form < 0xFB2A || form >= 0xFB4B) return nullptr;
    return table[form - 0xFB2A];
}

// Code for a letter with the given marks, or -1 when the code has none.
int LetterCode(char32_t base, bool dagesh, int dot) {
    // Plain letters are consecutive in both codes: alef 0x05D0 gives 0x61 and tav 0x05EA gives
    // 0x7B.
    if (!dagesh && dot == 0) return static_cast<int>(base - 0x05D0) + 0x61;
    // Dagesh and dot must both match a row exactly. Alef with dagesh has no row and gives -1,
    // while shin with dagesh but no dot has its own code, 0x56.
    for (const Precomposed& p : kPrecomposed)
        if (p.base == base && p.dagesh == dagesh && p.dot == dot) return p.code;
    return -1;
}

// Kept out of kPrecomposed, whose rows have no field for a vowel. The encoder, StripPoints and
// CodeToUnicode each handle it by hand.
constexpr char32_t kVavHolam = 0xFB4B;

bool IsLetterOrForm(char32_t cp) {
    return (cp >= 0x05D0 && cp <= 0x05EA) || cp == kVavHolam || FindForm(cp) != nullptr;
}

bool IsClusterMark(char32_t cp) {
    return cp == kDagesh || cp == kShinDot || cp == kSinDot || VowelCode(cp) >= 0;
}

// ASCII and Latin-1 that the code carries as themselves.
int PlainCode(char32_t cp) {
    // The gaps in these ranges keep plain characters off the letter codes. 'A' is 0x41, which
    // would read back as the form 0xFB2A, and '{' is 0x7B, which is tav.
    if (cp >= 0x20 && cp <= 0x40) return static_cast<int>(cp);
    if (cp >= 0x5B && cp <= 0x60) return static_cast<int>(cp);
    if (cp == 0x7C || cp == 0x7E) return static_cast<int>(cp);
    if (cp >= 0xA0 && cp <= 0xFF) return static_cast<int>(cp);
    return -1;
}

uint8_t SwapBracket(uint8_t c) {
    switch (c) {
        case '(':
            return ')';
        case ')':
            return '(';
        case '[':
            return ']';
        case ']':
            return '[';
        default:
            return c;
    }
}

}  // namespace

std::u32string StripPoints(const std::u32string& text) {
    std::u32string out;
    for (char32_t cp : text) {
        // Marks are dropped even when no letter precedes them, where encoding would report an
        // error.
        if (IsClusterMark(cp)) continue;
        if (cp == kVavHolam) cp = 0x05D5;
        if (const Precomposed* p = FindForm(cp)) cp = p->base;
        out.push_back(cp);
    }
    return out;
}

std::string DescribeCodePoint(char32_t cp) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    std::string s = buf;
    if (cp >= 0x21 && cp < 0x7F) {
        s += " '";
        s.push_back(static_cast<char>(cp));
        s += "'";
    } else if (cp >= 0xA0 && cp != 0xAD && !(cp >= 0x0591 && cp <= 0x05C7)) {
        s += " '";
        AppendUtf8(cp, &s);
        s += "'";
    }
    return s;
}

// Dagesh and dot may come in any order among the vowels, which keep their own order. Shin, dagesh,
// shin dot, qamats gives 0x43 0x16, and so does U+FB2C followed by qamats. On failure *codes holds
// a partial result; error may be null.
bool EncodeReadingOrder(const std::u32string& text, std::vector<uint8_t>* codes, EncodeError* error) {
    codes->clear();
    codes->reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    auto fail = [&](size_t at, const std::string& why) {
        if (error) {
            error->index = at;
            error->cp = at < n ? text[at] : 0;
            error->message = why;
        }
        return false;
    };
    while (i < n) {
        const char32_t cp = text[i];
        if (IsLetterOrForm(cp)) {
            char32_t base = cp;
            bool dagesh = false;
            int dot = 0;
            // Marks built into a form count as already seen, so U+FB31 followed by U+05BC is
            // refused as a second dagesh.
            if (const Precomposed* p = FindForm(cp)) {
                base = p->base;
                dagesh = p->dagesh;
                dot = p->dot;
            }
            constexpr size_t kMaxPoints = 4;
            char32_t vowels[kMaxPoints];
            size_t vowelCount = 0;
            size_t j = i + 1;
            // i stays on the letter while j walks its marks, so an error can point at either one,
            // and j ends at the start of the next cluster.
            for (; j < n && IsClusterMark(text[j]); ++j) {
                const char32_t m = text[j];
                if (m == kDagesh) {
                    if (dagesh) return fail(j, "second dagesh on one letter");
                    dagesh = true;
                } else if (m == kShinDot || m == kSinDot) {
                    if (base != 0x05E9) return fail(j, "shin or sin dot on a letter other than shin");
                    if (dot != 0) return fail(j, "second shin or sin dot on one letter");
                    dot = m == kShinDot ? 1 : 2;
                } else {
                    if (vowelCount == kMaxPoints) return fail(j, "too many vowel points on one letter");
                    vowels[vowelCount++] = m;
                }
            }
            int letter = LetterCode(base, dagesh, dot);
            // LetterCode has no meaningful answer for this form, so its result is replaced: 0x58,
            // or a failure when a dagesh follows.
            if (cp == kVavHolam) letter = (dagesh || dot) ? -1 : 0x58;
            if (letter < 0) return fail(i, "this letter with a dagesh or dot is not in the character code");
            size_t v = 0;
            // Only the first vowel can merge with the letter. Final kaf with dagesh and sheva
            // becomes 0x12 + 1 = 0x13; v = 1 then keeps the merged vowel from being written again
            // below.
            if (vowelCount > 0 && base == 0x05DA && (vowels[0] == kQamats || vowels[0] == kSheva)) {
                // Final kaf with qamats or sheva is one code.
                codes->push_back(
                    static_cast<uint8_t>((vowels[0] == kQamats ? 0x10 : 0x12) + (dagesh ? 1 : 0)));
                v = 1;
            } else if (vowelCount > 0 && base == 0x05DC && vowels[0] == kHolam) {
                codes->push_back(dagesh ? 0x59 : 0x5A);
                v = 1;
            } else {
                codes->push_back(static_cast<uint8_t>(letter));
            }
            for (; v < vowelCount; ++v) codes->push_back(static_cast<uint8_t>(VowelCode(vowels[v])));
            i = j;
            continue;
        }
        if (IsClusterMark(cp)) return fail(i, "vowel point, dagesh or dot without a letter");
        const int plain = PlainCode(cp);
        if (plain < 0) {
            if (cp == '{' || cp == '}') return fail(i, "braces cannot be stored");
            if (cp >= 0x30 && cp <= 0x39) return fail(i, "character not in the character code");
            if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z'))
                return fail(i, "Latin letters are not in the character code");
            return fail(i, "character not in the character code");
        }
        codes->push_back(static_cast<uint8_t>(plain));
        ++i;
    }
    return true;
}

bool EncodeDisplayOrder(const std::u32string& text, std::vector<uint8_t>* codes, EncodeError* error) {
    if (!EncodeReadingOrder(text, codes, error)) return false;
    // Reversing bytes puts vowels before their letter: bet with dagesh and qamats is 0x45 0x16 in
    // reading order and is stored as 0x16 0x45. Error indexes still refer to reading order, since
    // encoding comes first.
    std::reverse(codes->begin(), codes->end());
    for (uint8_t& c : *codes) c = SwapBracket(c);
    return true;
}

// Gives two units for 0x10..0x13, 0x59 and 0x5A, and one unit for other codes.
int CodeToUnicode(uint8_t c, char16_t units[2]) {
    units[1] = 0;
    if (c < 0x10 || c > 0x7B) {
        units[0] = c;
        return 1;
    }
    // The vowel stands before the letter because DecodeDisplayOrder reverses the units afterwards:
    // 0x12 gives sheva, kaf here and kaf, sheva in the final text.
    static const char16_t kPairs[4][2] = {
        {0x05B8, 0x05DA}, {0x05B8, 0xFB3A}, {0x05B0, 0x05DA}, {0x05B0, 0xFB3A}};
    static const char16_t kVowels[11] = {0x05B4, 0x05B8, 0x05B7, 0x05B5, 0x05B6, 0x05BB,
                                         0x05B0, 0x05B3, 0x05B2, 0x05B1, 0x05B9};
    if (c <= 0x13) {
        units[0] = kPairs[c - 0x10][0];
        units[1] = kPairs[c - 0x10][1];
        return 2;
    }
    if (c == 0x14) {
        units[0] = 0xFB48;
        return 1;
    }
    if (c <= 0x1F) {
        units[0] = kVowels[c - 0x15];
        return 1;
    }
    if (c >= 0x41 && c <= 0x58) {
        for (const Precomposed& p : kPrecomposed)
            if (p.code == c) units[0] = static_cast<char16_t>(p.form);
        // The search above finds no row for 0x58, so vav with holam is set here.
        if (c == 0x58) units[0] = 0xFB4B;
        return 1;
    }
    if (c == 0x59 || c == 0x5A) {
        units[0] = 0x05B9;
        units[1] = c == 0x59 ? 0xFB3C : 0x05DC;
        return 2;
    }
    if (c >= 0x61) {
        units[0] = static_cast<char16_t>(0x05D0 + (c - 0x61));
        return 1;
    }
    // What remains is 0x20..0x40 and 0x5B..0x60, which stand for themselves.
    units[0] = c;
    return 1;
}

// Letters come back precomposed: U+05D1 U+05BC, once encoded, returns as U+FB31. A round-trip
// comparison must allow for that.
std::u32string DecodeDisplayOrder(const uint8_t* codes, size_t count) {
    std::u32string units;
    // A zero code ends the text early, so count may be the size of a zero-padded buffer.
    for (size_t i = 0; i < count && codes[i] != 0; ++i) {
        char16_t u[2];
        const int k = CodeToUnicode(codes[i], u);
        for (int j = 0; j < k; ++j) units.push_back(u[j]);
    }
    std::reverse(units.begin(), units.end());
    for (char32_t& u : units) {
        switch (u) {
            case '(':
                u = ')';
                break;
            case ')':
                u = '(';
                break;
            case '[':
                u = ']';
                break;
            case ']':
                u = '[';
                break;
            case '{':
                u = '}';
                break;
            case '}':
                u = '{';
                break;
            default:
                break;
        }
    }
    return units;
}

}  // namespace kelvar_tools
