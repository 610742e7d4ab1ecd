#include "store/resources.h"

ResourceStatus FolderFindRcData(uint16_t id, ResourceBytes* out);

// No executable resources natively: the packed corpus folder stands in.
ResourceStatus PlatformFindRcData(uint16_t id, ResourceBytes* out) {
    return FolderFindRcData(id, out);
}
