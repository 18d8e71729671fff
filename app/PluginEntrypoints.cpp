// PluginEntrypoints.cpp -- the entry-point table filled at start-up, and the first slot that
// the plug-ins left empty.
#include "PluginEntrypoints.h"

#include "rb/runtime.h"

#include <cstddef>
#include <cstdint>
#include <string>

void **PluginEntrypointsTable = nullptr;

void _InitPluginEntrypoints() {
    PluginEntrypointsTable = rb::RuntimeAllocatePluginEntrypointsTable(kPluginEntrypointCount);
    for (std::size_t i = 0; i < kPluginEntrypointKeys.size(); ++i)
        PluginEntrypointsTable[i] =
            rb::RuntimeLookupPluginEntrypoint(std::string(kPluginEntrypointKeys[i]));
}

std::string FirstMissingPluginEntrypoint() {
    for (std::int32_t i = kFirstCalledSlot; i < kPluginEntrypointCount; ++i)
        if (PluginEntrypointsTable == nullptr || PluginEntrypointsTable[i] == nullptr)
            return std::string(kPluginEntrypointKeys[static_cast<std::size_t>(i)]);
    return "";
}
