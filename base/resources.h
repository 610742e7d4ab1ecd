// The resources seam: finds an RCDATA resource by its 16-bit id. The Win32
// build looks in the module's own resources; natively the bytes come from a
// packed corpus folder (<id>.bin) or from in-memory fixtures set by tests.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum class ResourceStatus {
    kFound,       // bytes/size describe the resource (size may be 0)
    kMissing,     // no resource with this id
    kUnloadable,  // it exists but its data cannot be had
};

struct ResourceBytes {
    const uint8_t* bytes;  // read in place; valid until the lookup is replaced
    uint32_t size;
};

// Looks up an RCDATA resource through the platform calls.
ResourceStatus FindRcData(uint16_t id, ResourceBytes* out);

// Back to the platform's own lookup (Win32: the module; native: the folder
// set by UseResourceFolder, else $KELVAR_CORPUS_DIR).
void UseDefaultResources();

// Reads <folder>/<id>.bin on first use and keeps the bytes until the folder
// changes. Also makes the folder the native default.
void UseResourceFolder(const std::string& folder);

// Serves exactly these resources (tests, fuzzing); an empty vector stands
// for a resource of size 0.
void UseResourceFixtures(std::map<uint16_t, std::vector<uint8_t>> fixtures);

// The folder lookup (the native build's own).
ResourceStatus FolderFindRcData(uint16_t id, ResourceBytes* out);
