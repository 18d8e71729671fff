// alias-record.cpp -- the alias record's byte form: written, and read back with every field
// checked.
#include "alias-record.h"

#include "alias.h"

#include <algorithm>
#include <array>

namespace alias {

namespace {

constexpr unsigned char kMagic[4] = {'V', 'l', 'A', 'l'};
constexpr std::uint16_t kFlagTargetExisted = 1;
constexpr std::uint16_t kFlagTargetOnFileSystemId = 2;
constexpr std::uint16_t kFlagFolderOnFileSystemId = 4;
constexpr std::uint16_t kFlagFolderBirthTime = 8;
constexpr std::uint32_t kNanosecondsPerSecond = 1000000000;

// Where a format keeps its fields. Version 1 records named no folder; they are refused like any
// other unknown version. Version 2 records knew items by their device numbers alone, and are
// still read so.
struct Layout {
    std::uint16_t version;
    std::size_t overhead;
    std::size_t pathLengthOffset;
    std::uint16_t flags; // the flags the format knows
};
constexpr std::size_t kFolderOffset = 44;
constexpr std::size_t kBirthOffset = 60;
constexpr Layout kVersion2 = {2, 68, 60, kFlagTargetExisted};
constexpr Layout kVersion3 = {3, kMacAliasRecordOverhead, 72,
                              kFlagTargetExisted | kFlagTargetOnFileSystemId |
                                  kFlagFolderOnFileSystemId | kFlagFolderBirthTime};
static_assert(kVersion3.overhead == kVersion3.pathLengthOffset + 8);
static_assert(kVersion2.overhead < kVersion3.overhead);

// CRC-32 with the zlib polynomial, so that the checksum can be checked with any zlib.
std::uint32_t Crc32(const unsigned char *bytes, std::size_t length) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::string &out, std::uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

std::uint64_t GetBigEndian(const unsigned char *p, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

// True for a volume that the current format can hold: a file system id is never 0, which is
// what a file system without one gives.
bool IsRecordableVolume(const Volume &volume) {
    return volume.kind == VolumeKind::DeviceWithoutFileSystemId ||
           (volume.kind == VolumeKind::FileSystemId && volume.value != 0);
}

// The volume of a record of the current format, by whether its flag says file system id.
Volume VolumeOf(std::uint64_t value, bool fileSystemId) {
    return {fileSystemId ? VolumeKind::FileSystemId : VolumeKind::DeviceWithoutFileSystemId, value};
}

} // namespace

bool IsRecordablePath(const std::string &path) {
    return !path.empty() && path.front() == '/' && path.size() <= kMacAliasMaxPathLength &&
           path.find('\0') == std::string::npos && (path.size() == 1 || path.back() != '/');
}

std::string EncodeRecord(const AliasRecord &record) {
    if (!IsRecordablePath(record.path) || !IsRecordableVolume(record.folder.volume) ||
        (record.identity && !IsRecordableVolume(record.identity->volume)))
        return {};
    const FileIdentity id = record.identity.value_or(FileIdentity{});
    const Timestamp birth = record.folder.birth.value_or(Timestamp{});
    std::uint16_t flags = 0;
    if (record.identity) {
        flags |= kFlagTargetExisted;
        if (id.volume.kind == VolumeKind::FileSystemId)
            flags |= kFlagTargetOnFileSystemId;
    }
    if (record.folder.volume.kind == VolumeKind::FileSystemId)
        flags |= kFlagFolderOnFileSystemId;
    if (record.folder.birth)
        flags |= kFlagFolderBirthTime;

    std::string out;
    out.reserve(kMacAliasRecordOverhead + record.path.size());
    out.append(reinterpret_cast<const char *>(kMagic), sizeof kMagic);
    PutBigEndian(out, kVersion3.version, 2);
    PutBigEndian(out, flags, 2);
    PutBigEndian(out, id.volume.value, 8);
    PutBigEndian(out, id.inode, 8);
    PutBigEndian(out, id.size, 8);
    PutBigEndian(out, static_cast<std::uint64_t>(id.mtimeSeconds), 8);
    PutBigEndian(out, id.mtimeNanoseconds, 4);
    PutBigEndian(out, record.folder.volume.value, 8);
    PutBigEndian(out, record.folder.inode, 8);
    PutBigEndian(out, static_cast<std::uint64_t>(birth.seconds), 8);
    PutBigEndian(out, birth.nanoseconds, 4);
    PutBigEndian(out, record.path.size(), 4);
    out += record.path;
    PutBigEndian(out, Crc32(reinterpret_cast<const unsigned char *>(out.data()), out.size()), 4);
    return out;
}

std::optional<AliasRecord> DecodeRecord(const unsigned char *bytes, std::size_t length) {
    // The fixed fields and the path length come first, so that the length can be checked
    // against what is there before anything is allocated. The version tells where the path
    // length is; the checksum that covers it is checked next.
    if (bytes == nullptr || length < kVersion2.overhead || length > kMacAliasMaxRecordSize)
        return std::nullopt;
    if (!std::equal(kMagic, kMagic + sizeof kMagic, bytes))
        return std::nullopt;
    const std::uint64_t version = GetBigEndian(bytes + 4, 2);
    const Layout *layout = version == kVersion3.version   ? &kVersion3
                           : version == kVersion2.version ? &kVersion2
                                                          : nullptr;
    if (layout == nullptr || length < layout->overhead)
        return std::nullopt;
    const std::uint64_t pathLength = GetBigEndian(bytes + layout->pathLengthOffset, 4);
    if (pathLength == 0 || pathLength > kMacAliasMaxPathLength ||
        length != layout->overhead + pathLength)
        return std::nullopt;

    // The checksum covers everything before it; only then are the fields worth reading.
    const std::size_t checked = length - 4;
    if (GetBigEndian(bytes + checked, 4) != Crc32(bytes, checked))
        return std::nullopt;
    const std::uint64_t flags = GetBigEndian(bytes + 6, 2);
    if ((flags & ~std::uint64_t{layout->flags}) != 0)
        return std::nullopt;
    const bool existed = (flags & kFlagTargetExisted) != 0;
    if ((flags & kFlagTargetOnFileSystemId) != 0 && !existed)
        return std::nullopt;

    FileIdentity id;
    id.volume.value = GetBigEndian(bytes + 8, 8);
    id.inode = GetBigEndian(bytes + 16, 8);
    id.size = GetBigEndian(bytes + 24, 8);
    id.mtimeSeconds = static_cast<std::int64_t>(GetBigEndian(bytes + 32, 8));
    id.mtimeNanoseconds = static_cast<std::uint32_t>(GetBigEndian(bytes + 40, 4));
    if (id.mtimeNanoseconds >= kNanosecondsPerSecond)
        return std::nullopt;

    AliasRecord record;
    record.folder.volume.value = GetBigEndian(bytes + kFolderOffset, 8);
    record.folder.inode = GetBigEndian(bytes + kFolderOffset + 8, 8);
    if (layout == &kVersion3) {
        if (existed)
            id.volume = VolumeOf(id.volume.value, (flags & kFlagTargetOnFileSystemId) != 0);
        record.folder.volume =
            VolumeOf(record.folder.volume.value, (flags & kFlagFolderOnFileSystemId) != 0);
        if ((existed && !IsRecordableVolume(id.volume)) ||
            !IsRecordableVolume(record.folder.volume))
            return std::nullopt;
        Timestamp birth;
        birth.seconds = static_cast<std::int64_t>(GetBigEndian(bytes + kBirthOffset, 8));
        birth.nanoseconds = static_cast<std::uint32_t>(GetBigEndian(bytes + kBirthOffset + 8, 4));
        if (birth.nanoseconds >= kNanosecondsPerSecond)
            return std::nullopt;
        if (flags & kFlagFolderBirthTime)
            record.folder.birth = birth;
        else if (birth != Timestamp{})
            return std::nullopt;
    }
    if (existed)
        record.identity = id;
    else if (id != FileIdentity{})
        return std::nullopt;
    record.path.assign(reinterpret_cast<const char *>(bytes + layout->pathLengthOffset + 4),
                       static_cast<std::size_t>(pathLength));
    if (!IsRecordablePath(record.path))
        return std::nullopt;
    return record;
}

} // namespace alias
