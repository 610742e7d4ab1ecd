/*
 * Turns a folder of article sources and an index into numbered binary resources and a resource
 * script that lists them. PackSource parses and cross-checks the whole source before it compresses
 * anything, then packs the articles in number order and the index last. WritePacked builds the
 * output in a temporary folder beside the target and renames it into place. Both return false with
 * a message in *error; after a failed PackSource the result may be partly filled and should not be
 * written.
 */
#include "tools/lib/corpus_pack.h"

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "tools/lib/markup.h"
#include "tools/lib/palmdoc.h"

namespace fs = std::filesystem;

namespace kelvar_tools {

namespace {

constexpr const char* kIndexFile = "index.txt";

// Binary mode hands the parsers the bytes unchanged. An empty file counts as read, with empty
// content.
bool ReadFile(const fs::path& path, std::string* content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *content = ss.str();
    return !in.bad();
}

// Appends to result only after every check has passed. The round trip strips the 10 header bytes
// and 4 closing zeros, so it decodes just the packed data that BuildResource framed. where is the
// prefix of each message.
bool PackOne(uint16_t id, uint16_t number, uint16_t copy, const std::vector<uint8_t>& text,
             const std::string& where, PackResult* result, std::string* error) {
    if (text.size() > kMaxDecodedSize) {
        *error = where + "decodes to " + std::to_string(text.size()) + " bytes, more than " +
                 std::to_string(kMaxDecodedSize);
        return false;
    }
    PackedResource r;
    r.id = id;
    r.textLength = text.size();
    r.bytes = BuildResource(number, copy, text, &r.packedLength);
    // The header's first field stores the packed length plus 8 in 16 bits, so the limit is 65527
    // bytes, not 65535.
    if (r.packedLength + 8 > 0xFFFF) {
        *error =
            where + "compresses to " + std::to_string(r.packedLength) + " bytes, too many for the header";
        return false;
    }
    // Every resource is checked against the reference decoder before it ships.
    std::vector<uint8_t> packed(r.bytes.begin() + 10, r.bytes.end() - 4);
    std::vector<uint8_t> back;
    if (!PalmDocDecompress(packed, text.size(), &back) || back != text) {
        *error = where + "internal error: compressed data does not decode back";
        return false;
    }
    result->resources.push_back(std::move(r));
    return true;
}

}  // namespace

bool PackSource(const std::string& sourceDir, PackResult* result, std::string* error) {
    *result = PackResult{};
    std::error_code ec;
    if (!fs::is_directory(sourceDir, ec)) {
        *error = sourceDir + ": not a folder";
        return false;
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(sourceDir, ec)) {
        if (!e.is_regular_file()) continue;
        const fs::path& p = e.path();
        if (p.extension() == ".txt" && p.filename() != kIndexFile) files.push_back(p);
    }
    if (ec) {
        *error = sourceDir + ": cannot list the folder: " + ec.message();
        return false;
    }
    // Directory order is unspecified; sorting fixes the order of parsing, and so which of two
    // repeated articles is reported as the first.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        *error = sourceDir + ": no article files (*.txt)";
        return false;
    }

    std::vector<SourceArticle> articles;
    for (const fs::path& p : files) {
        std::string content;
        if (!ReadFile(p, &content)) {
            *error = p.string() + ": cannot read";
            return false;
        }
        if (!ParseArticleFile(p.string(), content, &articles, error)) return false;
    }
    // Points into articles, which must not grow from here on, or the pointers would dangle.
    std::map<int, const SourceArticle*> byNumber;
    for (const SourceArticle& a : articles) {
        auto it = byNumber.find(a.number);
        if (it != byNumber.end()) {
            *error = a.file + ":" + std::to_string(a.line) + ": article " + std::to_string(a.number) +
                     " repeated (first at " + it->second->file + ":" + std::to_string(it->second->line) + ")";
            return false;
        }
        if (a.records.empty()) {
            *error = a.file + ":" + std::to_string(a.line) + ": article " + std::to_string(a.number) +
                     " has no records";
            return false;
        }
        byNumber[a.number] = &a;
    }

    const fs::path indexPath = fs::path(sourceDir) / kIndexFile;
    std::string indexContent;
    if (!fs::exists(indexPath, ec) || !ReadFile(indexPath, &indexContent)) {
        *error = indexPath.string() + ": missing or unreadable index file";
        return false;
    }
    std::vector<SourceIndexEntry> entries;
    if (!ParseIndexFile(indexPath.string(), indexContent, &entries, error)) return false;
    std::map<int, const SourceIndexEntry*> named;
    for (const SourceIndexEntry& e : entries) {
        // Entries with article 0 name no article and need no check. Articles that no chapter names
        // are accepted.
        if (e.article == 0) continue;
        const std::string where = e.file + ":" + std::to_string(e.line) + ": ";
        if (!byNumber.count(e.article)) {
            *error = where + "chapter names article " + std::to_string(e.article) + ", which is missing";
            return false;
        }
        auto it = named.find(e.article);
        if (it != named.end()) {
            *error = where + "article " + std::to_string(e.article) + " named twice (first at line " +
                     std::to_string(it->second->line) + ")";
            return false;
        }
        named[e.article] = &e;
    }

    // Gaps in the number range are recorded for the caller instead of failing the pack.
    for (int n = kFirstArticle; n <= kLastArticle; ++n) {
        auto it = byNumber.find(n);
        if (it == byNumber.end()) {
            result->missingArticles.push_back(n);
            continue;
        }
        const SourceArticle& a = *it->second;
        result->records += a.records.size();
        const std::string where =
            a.file + ":" + std::to_string(a.line) + ": article " + std::to_string(n) + " ";
        // Article 1 becomes resource 1001 and article 1050 becomes 2050, well clear of the index's
        // id.
        if (!PackOne(static_cast<uint16_t>(1000 + n), static_cast<uint16_t>(n), static_cast<uint16_t>(n),
                     ArticleBytes(a.records), where, result, error))
            return false;
    }
    return PackOne(kIndexResourceId, 1, 255, IndexBytes(entries), indexPath.string() + ": the index ", result,
                   error);
}

// Replaces the target folder as a whole, so a failed write leaves the previous output untouched.
bool WritePacked(const PackResult& result, const std::string& outDir, std::string* error) {
    std::error_code ec;
    // The script stores absolute paths, so it works from whatever folder it is compiled in.
    const fs::path out = fs::absolute(fs::path(outDir), ec).lexically_normal();
    fs::path target = out;
    // A trailing slash leaves an empty file name. Without this step the suffixes below would name
    // folders inside the target instead of beside it.
    if (target.filename().empty()) target = target.parent_path();
    const std::string finalDir = target.generic_string();
    if (finalDir.find('"') != std::string::npos || finalDir.find('\\') != std::string::npos) {
        *error = outDir + ": the output path may not contain quotes or backslashes (it goes into corpus.rc)";
        return false;
    }
    // The process id keeps parallel packers out of each other's temporary folders.
    const std::string suffix = std::to_string(static_cast<long>(getpid()));
    const fs::path temp = target.string() + ".tmp-" + suffix;
    const fs::path old = target.string() + ".old-" + suffix;
    fs::create_directories(target.parent_path(), ec);
    // Clears what an earlier run with the same process id may have left; create_directory returns
    // false for a folder that already exists.
    fs::remove_all(temp, ec);
    if (!fs::create_directory(temp, ec)) {
        *error = temp.string() + ": cannot create: " + ec.message();
        return false;
    }
    // Uses its own error code, so the cleanup does not disturb ec.
    auto fail = [&](const std::string& why) {
        std::error_code ignored;
        fs::remove_all(temp, ignored);
        *error = why;
        return false;
    };
    std::string rc = "// Packed text resources, written by kelvar-pack.\n";
    for (const PackedResource& r : result.resources) {
        const std::string name = std::to_string(r.id) + ".bin";
        std::ofstream f(temp / name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
        // Closing before the test makes a failed final flush count as a write error.
        f.close();
        if (!f) return fail((temp / name).string() + ": cannot write");
        // Names the final folder, not the temporary one, because the script is read after the
        // swap.
        rc += std::to_string(r.id) + " RCDATA \"" + finalDir + "/" + name + "\"\n";
    }
    {
        std::ofstream f(temp / "corpus.rc", std::ios::binary);
        f << rc;
        f.close();
        if (!f) return fail((temp / "corpus.rc").string() + ": cannot write");
    }
    // Swap the new folder in. Another packer may be swapping the same folder
    // (parallel builds): whoever finds it gone or back again just retries.
    for (int attempt = 0;; ++attempt) {
        bool had = fs::exists(target, ec);
        if (had) {
            fs::remove_all(old, ec);
            // A folder cannot be renamed over one that has files in it, so the previous output
            // moves aside first.
            fs::rename(target, old, ec);
            if (ec) {
                // A target that vanished after the check above was moved by another packer, so
                // this is worth another try; if it is still there, the failure is real.
                if (!fs::exists(target) && attempt < 20) continue;
                return fail(target.string() + ": cannot move the previous output aside: " + ec.message());
            }
        }
        fs::rename(temp, target, ec);
        if (ec) {
            std::error_code ignored;
            // Puts the previous output back before retrying or giving up, so the target is not
            // left missing. Retries stop after 21 attempts in all.
            if (had) fs::rename(old, target, ignored);
            if (attempt < 20) continue;
            return fail(target.string() + ": cannot move the new output into place: " + ec.message());
        }
        // The previous output is deleted only once the new one is in place.
        if (had) fs::remove_all(old, ec);
        return true;
    }
}

}  // namespace kelvar_tools
