// memoryblock.cpp -- MemoryBlock's string access, clamped to the block.
#include "rb/files.h"

#include <algorithm>
#include <cstring>

namespace rb {

// Offset at or past the end gives an empty string; a length past the end is cut, so offset 8,
// length 5 in a 10-byte block gives 2 bytes.
std::string MemoryBlock::StringValue(std::size_t offset, std::size_t length) const {
    if (offset >= bytes_.size())
        return {};
    const std::size_t n = std::min(length, bytes_.size() - offset);
    return std::string(reinterpret_cast<const char *>(bytes_.data()) + offset, n);
}

void MemoryBlock::SetStringValue(std::size_t offset, const std::string &bytes) {
    if (offset >= bytes_.size())
        return;
    // The block never grows: bytes beyond its end are dropped, and an offset past the end writes
    // nothing.
    const std::size_t n = std::min(bytes.size(), bytes_.size() - offset);
    std::memcpy(bytes_.data() + offset, bytes.data(), n);
}

} // namespace rb
