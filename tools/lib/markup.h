// The corpus source markup (docs/corpus-format.md): article files of one line
// per record and the index file of books, parts and chapters.
#pragma once
#include <string>
#include <vector>

#include "tools/lib/corpus_model.h"

namespace kelvar_tools {

// Parses one article file. Appends its articles; on the first fault returns
// false with "file:line: message" in *error.
bool ParseArticleFile(const std::string& file, const std::string& content,
                      std::vector<SourceArticle>* articles, std::string* error);

// Parses the index file; serials are given in file order from 0x3FFE down.
bool ParseIndexFile(const std::string& file, const std::string& content,
                    std::vector<SourceIndexEntry>* entries, std::string* error);

}  // namespace kelvar_tools
