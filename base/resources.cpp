/*
 * Finds resource bytes by id through the installed platform lookup, and supplies two lookups of
 * its own: one reads numbered files from a folder and caches them, the other serves a map held in
 * memory. The Use functions choose between them. Both hand out pointers into their stored vectors,
 * so replacing the folder or the map ends the life of bytes given out earlier.
 */
#include "base/resources.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "base/platform.h"

namespace {

std::map<uint16_t, std::vector<uint8_t>> g_fixtures;

struct FolderEntry {
    ResourceStatus status;
    std::vector<uint8_t> bytes;
};
std::string g_folder;
bool g_folderChosen = false;
std::map<uint16_t, FolderEntry> g_folderCache;
// The search's workers load articles too; entries stay in place once read.
std::mutex g_folderLock;

ResourceStatus FixtureFindRcData(uint16_t id, ResourceBytes* out) {
    auto it = g_fixtures.find(id);
    if (it == g_fixtures.end()) return ResourceStatus::kMissing;
    // An empty vector may give a null pointer here, so callers must go by the status and not by
    // bytes.
    out->bytes = it->second.data();
    out->size = static_cast<uint32_t>(it->second.size());
    return ResourceStatus::kFound;
}

FolderEntry ReadResourceFile(uint16_t id) {
    FolderEntry entry{ResourceStatus::kMissing, {}};
    // With no folder chosen, each id is simply missing.
    if (g_folder.empty()) return entry;
    const std::string path = g_folder + "/" + std::to_string(id) + ".bin";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return entry;
    entry.status = ResourceStatus::kFound;
    uint8_t chunk[8192];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        entry.bytes.insert(entry.bytes.end(), chunk, chunk + got);
    // Resource sizes are 32-bit; a read error makes the data unusable.
    if (std::ferror(f) || entry.bytes.size() > UINT32_MAX) {
        // Partial data is dropped, so a file cut short by an error is not taken for a whole one.
        entry.status = ResourceStatus::kUnloadable;
        entry.bytes.clear();
    }
    std::fclose(f);
    return entry;
}

}  // namespace

ResourceStatus FolderFindRcData(uint16_t id, ResourceBytes* out) {
    std::lock_guard<std::mutex> hold(g_folderLock);
    if (!g_folderChosen) {
        const char* env = std::getenv("KELVAR_CORPUS_DIR");
        g_folder = env ? env : "";
        g_folderChosen = true;
    }
    auto it = g_folderCache.find(id);
    // Failures are cached too: a file added after its id was first asked for is seen only once
    // UseResourceFolder clears the cache.
    if (it == g_folderCache.end()) it = g_folderCache.emplace(id, ReadResourceFile(id)).first;
    if (it->second.status != ResourceStatus::kFound) return it->second.status;
    out->bytes = it->second.bytes.data();
    out->size = static_cast<uint32_t>(it->second.bytes.size());
    return ResourceStatus::kFound;
}

ResourceStatus FindRcData(uint16_t id, ResourceBytes* out) {
    // Cleared first, so a lookup that fails without touching out leaves null and 0.
    out->bytes = nullptr;
    out->size = 0;
    return Platform().findRcData(id, out);
}

void UseDefaultResources() {
    SetResourceLookup(nullptr);
}

void UseResourceFolder(const std::string& folder) {
    g_folder = folder;
    g_folderChosen = true;
    std::lock_guard<std::mutex> hold(g_folderLock);
    g_folderCache.clear();
    SetResourceLookup(FolderFindRcData);
}

void UseResourceFixtures(std::map<uint16_t, std::vector<uint8_t>> fixtures) {
    g_fixtures = std::move(fixtures);
    SetResourceLookup(FixtureFindRcData);
}
