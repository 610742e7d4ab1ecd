/*
 * Turns corpus text into SourceArticle and SourceIndexEntry lists, one source line at a time. Both
 * parsers split the content into lines, skip comments and blanks, cut off a keyword, let it choose
 * the flags and the form of the remaining text, and pass that text to EncodeText. They stop at the
 * first fault with a one-based line number in the message, and entries appended before the fault
 * stay in the caller's vector. Article records attach to the latest "@article" line, so the order
 * of lines matters, and index groups take their ids from a counter that runs down through the
 * file.
 */
#include "tools/lib/markup.h"

#include <cstdlib>

#include "tools/lib/hebrew_encoder.h"

namespace kelvar_tools {

namespace {

std::string Where(const std::string& file, int line) {
    return file + ":" + std::to_string(line) + ": ";
}

// Splits into lines, dropping a UTF-8 byte-order mark and carriage returns.
std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    // The test is <= so that content ending in a newline yields one last empty line, which is
    // dropped after the loop: "a\n" gives "a" and "", then just "a". Only one is dropped, so
    // "a\n\n" keeps a blank second line. Blank lines inside the file stay in the list, which lets
    // callers use index + 1 as the line number.
    while (start <= content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == content.size()) break;
        start = end + 1;
    }
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Splits "keyword rest": the keyword runs to the first space; rest is what
// follows that one space, verbatim.
void SplitKeyword(const std::string& line, std::string* keyword, std::string* rest, bool* hasRest) {
    // Only the first space is consumed, so a second one becomes part of the text. hasRest tells
    // "empty" from "empty " with a trailing space, where rest is an empty string both times.
    const size_t sp = line.find(' ');
    if (sp == std::string::npos) {
        *keyword = line;
        rest->clear();
        *hasRest = false;
    } else {
        *keyword = line.substr(0, sp);
        *rest = line.substr(sp + 1);
        *hasRest = true;
    }
}

// A decimal or 0x-prefixed hexadecimal number filling the whole word.
bool ParseNumber(const std::string& word, long* value) {
    // Signs and spaces fail the digit test below, so a parsed value is never negative. The length
    // cap bounds the input; where long has 32 bits, strtol clamps a larger value to LONG_MAX,
    // which the callers' range checks still refuse. A leading zero does not mean octal: "010" is
    // ten.
    if (word.empty() || word.size() > 12) return false;
    const char* s = word.c_str();
    int base = 10;
    if (word.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    for (const char* p = s; *p; ++p) {
        const bool ok =
            base == 10 ? (*p >= '0' && *p <= '9')
                       : ((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F'));
        if (!ok) return false;
    }
    if (!*s) return false;
    *value = std::strtol(s, nullptr, base);
    return true;
}

// Takes the next space-delimited word off the front of *rest.
std::string TakeWord(std::string* rest, bool* hasRest) {
    // Two spaces in a row give an empty word, which ParseNumber then refuses. On the last word
    // hasRest becomes false, so the caller can tell that nothing followed it. For "0x31 5 abc" the
    // first call returns "0x31" and leaves "5 abc".
    const size_t sp = rest->find(' ');
    std::string word;
    if (sp == std::string::npos) {
        word = *rest;
        rest->clear();
        *hasRest = false;
    } else {
        word = rest->substr(0, sp);
        *rest = rest->substr(sp + 1);
        *hasRest = true;
    }
    return word;
}

// Converts the text to code points, then to the reader's codes with the encoder that displayOrder
// selects. Each failure is reported with the source line, and positions in the text are given
// counting from one.
bool EncodeText(const std::string& file, int line, const std::string& utf8, bool displayOrder,
                std::vector<uint8_t>* codes, std::string* error) {
    std::u32string cps;
    size_t bad = 0;
    if (!DecodeUtf8(utf8, &cps, &bad)) {
        *error = Where(file, line) + "invalid UTF-8 at byte " + std::to_string(bad + 1) + " of the text";
        return false;
    }
    EncodeError why;
    const bool ok =
        displayOrder ? EncodeDisplayOrder(cps, codes, &why) : EncodeReadingOrder(cps, codes, &why);
    if (!ok) {
        *error = Where(file, line) + "unknown character " + DescribeCodePoint(why.cp) + " at character " +
                 std::to_string(why.index + 1) + " of the text: " + why.message;
        return false;
    }
    // A zero code is refused even when the encoder accepted the text, so a true result means that
    // no code is zero.
    for (uint8_t c : *codes) {
        if (c == 0) {
            *error = Where(file, line) + "text contains a zero byte";
            return false;
        }
    }
    return true;
}

// Leading spaces and tabs are allowed only here. An indented record is not skipped: its keyword
// comes out empty and is reported as unknown. A # later in a line is ordinary text.
bool IsCommentOrBlank(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i == line.size() || line[i] == '#';
}

}  // namespace

bool ParseArticleFile(const std::string& file, const std::string& content,
                      std::vector<SourceArticle>* articles, std::string* error) {
    const std::vector<std::string> lines = SplitLines(content);
    SourceArticle* current = nullptr;
    for (size_t li = 0; li < lines.size(); ++li) {
        const int lineNo = static_cast<int>(li) + 1;
        const std::string& line = lines[li];
        if (IsCommentOrBlank(line)) continue;
        std::string keyword, rest;
        bool hasRest = false;
        SplitKeyword(line, &keyword, &rest, &hasRest);
        if (keyword == "@article") {
            long n = 0;
            if (!ParseNumber(rest, &n) || rest.compare(0, 2, "0x") == 0) {
                *error =
                    Where(file, lineNo) + "malformed line: expected \"@article N\" with a decimal number";
                return false;
            }
            if (n < kFirstArticle || n > kLastArticle) {
                *error = Where(file, lineNo) + "article number " + std::to_string(n) + " out of range " +
                         std::to_string(kFirstArticle) + ".." + std::to_string(kLastArticle);
                return false;
            }
            articles->push_back(SourceArticle{});
            // The pointer goes into the vector, where a push_back may move the elements. It stays
            // valid because articles grows only on the line above, and current is set again
            // straight after.
            current = &articles->back();
            current->number = static_cast<int>(n);
            current->file = file;
            current->line = lineNo;
            continue;
        }
        if (!current) {
            *error = Where(file, lineNo) + "malformed line: a record before the first \"@article N\" line";
            return false;
        }
        SourceRecord rec;
        rec.line = lineNo;
        // The named kinds keep this default; only "record" can change it, from its flags.
        bool displayOrder = true;
        std::string text = rest;
        if (keyword == "heading") {
            rec.flags = kFlagsHeading;
        } else if (keyword == "para") {
            rec.flags = kFlagsParagraph;
            // "para" and "comm" share the same flags, and this second byte is what tells them
            // apart.
            rec.second = kSecondLabelled;
        } else if (keyword == "lemma") {
            rec.flags = kFlagsLemma;
        } else if (keyword == "comm") {
            rec.flags = kFlagsParagraph;
        } else if (keyword == "section") {
            rec.flags = kFlagsSection;
        } else if (keyword == "empty" || keyword == "rule") {
            rec.flags = keyword == "empty" ? kFlagsEmpty : kFlagsRule;
            // Testing hasRest instead of the text also refuses a trailing space after "empty".
            if (keyword == "empty" && hasRest) {
                *error = Where(file, lineNo) + "malformed line: \"empty\" takes no text";
                return false;
            }
            if (keyword == "rule") {
                long len = 0;
                if (!ParseNumber(rest, &len) || len < 0 || len > 255) {
                    *error = Where(file, lineNo) + "malformed line: expected \"rule N\" with N in 0..255";
                    return false;
                }
                rec.second = static_cast<uint8_t>(len);
            }
            // These two kinds carry no text, so they are stored here and skip EncodeText.
            current->records.push_back(rec);
            continue;
        } else if (keyword == "record") {
            long flags = 0, second = 0;
            const std::string f = TakeWord(&text, &hasRest);
            // With no second word this stays empty and fails ParseNumber, so both numbers are
            // required. The text after them may be absent: "record 1 0" leaves an empty string to
            // encode.
            const std::string s = hasRest ? TakeWord(&text, &hasRest) : std::string();
            if (!ParseNumber(f, &flags) || !ParseNumber(s, &second) || flags < 1 || flags > 255 ||
                second < 0 || second > 255) {
                *error =
                    Where(file, lineNo) +
                    "malformed line: expected \"record FLAGS SECOND text\" with FLAGS 1..255, SECOND 0..255";
                return false;
            }
            rec.flags = static_cast<uint8_t>(flags);
            rec.second = static_cast<uint8_t>(second);
            // Bit 0x10 of the flags selects the encoder: 0x31 has it and goes through
            // EncodeDisplayOrder, while 0x21 goes through EncodeReadingOrder.
            displayOrder = (rec.flags & 0x10) != 0;
        } else {
            *error = Where(file, lineNo) + "malformed line: unknown record kind \"" + keyword + "\"";
            return false;
        }
        if (!EncodeText(file, lineNo, text, displayOrder, &rec.text, error)) return false;
        current->records.push_back(std::move(rec));
    }
    return true;
}

bool ParseIndexFile(const std::string& file, const std::string& content,
                    std::vector<SourceIndexEntry>* entries, std::string* error) {
    const std::vector<std::string> lines = SplitLines(content);
    int serial = kFirstGroupSerial;
    for (size_t li = 0; li < lines.size(); ++li) {
        const int lineNo = static_cast<int>(li) + 1;
        const std::string& line = lines[li];
        if (IsCommentOrBlank(line)) continue;
        std::string keyword, rest;
        bool hasRest = false;
        SplitKeyword(line, &keyword, &rest, &hasRest);
        SourceIndexEntry e;
        e.file = file;
        e.line = lineNo;
        if (keyword == "book" || keyword == "part") {
            if (serial < 1) {
                *error = Where(file, lineNo) + "too many groups";
                return false;
            }
            // Books and parts draw on one counter, so no two groups in a file share an id.
            // Starting from serial 0x3FFE, the first group gets 0xBFFE and the next 0xBFFD,
            // whichever kind each is. Inserting a group therefore shifts the ids of all groups
            // after it.
            e.id = static_cast<uint16_t>(0x8000 | serial--);
            e.flags = keyword == "book" ? kIndexFlagsBook : kIndexFlagsPart;
            e.indent = keyword == "book" ? 1 : 2;
        } else if (keyword == "chapter") {
            long n = 0;
            const std::string word = hasRest ? TakeWord(&rest, &hasRest) : std::string();
            if (!ParseNumber(word, &n) || word.compare(0, 2, "0x") == 0) {
                *error = Where(file, lineNo) + "malformed line: expected \"chapter N text\"";
                return false;
            }
            if (n < kFirstArticle || n > kLastArticle) {
                *error = Where(file, lineNo) + "chapter names article " + std::to_string(n) +
                         ", out of range " + std::to_string(kFirstArticle) + ".." +
                         std::to_string(kLastArticle);
                return false;
            }
            if (n % 2 == 0) {
                *error = Where(file, lineNo) + "chapter names article " + std::to_string(n) +
                         ", an even (commentary) article";
                return false;
            }
            // A chapter's id comes from its article number, not from its place in the file:
            // article 5 would give 0x4005. Chapters leave the group counter alone.
            e.id = static_cast<uint16_t>(0x4000 | n);
            e.flags = kIndexFlagsChapter;
            e.indent = 3;
            e.article = static_cast<int>(n);
        } else {
            *error = Where(file, lineNo) + "malformed line: unknown index entry kind \"" + keyword +
                     "\" (expected book, part or chapter)";
            return false;
        }
        // For a chapter, rest and hasRest now describe what follows the number, so this one test
        // covers all three kinds and also catches a lone trailing space.
        if (!hasRest || rest.empty()) {
            *error = Where(file, lineNo) + "malformed line: the entry has no text";
            return false;
        }
        if (!EncodeText(file, lineNo, rest, true, &e.text, error)) return false;
        entries->push_back(std::move(e));
    }
    // A file of nothing but comments and blanks ends up here when the caller's vector started
    // empty. The message has no line number because no single line is at fault.
    if (entries->empty()) {
        *error = file + ": the index has no entries";
        return false;
    }
    return true;
}

}  // namespace kelvar_tools
