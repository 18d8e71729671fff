// alias-record.h -- the alias record: what it holds, and its byte form (described in alias.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace alias {

// How a record knows the file system that an item is on.
enum class VolumeKind : std::uint8_t {
    // A device number in a record of version 2, which knew nothing else: it is matched by the
    // device number alone, as it always was.
    AnyDevice,
    // The device number of a file system that has no id of its own: matched only on such a
    // file system.
    DeviceWithoutFileSystemId,
    // The file system's own id, which stays with it when it is mounted again.
    FileSystemId,
};

struct Volume {
    VolumeKind kind = VolumeKind::AnyDevice;
    std::uint64_t value = 0;

    bool operator==(const Volume &) const = default;
};

struct Timestamp {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;

    bool operator==(const Timestamp &) const = default;
};

// What identifies an existing file or folder on this system, beyond its path.
struct FileIdentity {
    Volume volume;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimeSeconds = 0;
    std::uint32_t mtimeNanoseconds = 0;

    bool operator==(const FileIdentity &) const = default;
};

// What identifies a folder: the same folder keeps it while it is renamed or moved on its disk,
// and a folder made anew at the same path has another.
struct FolderIdentity {
    Volume volume;
    std::uint64_t inode = 0;
    std::optional<Timestamp> birth; // where the file system keeps one

    bool operator==(const FolderIdentity &) const = default;
};

struct AliasRecord {
    std::string path;                     // absolute, no trailing "/" except for "/" itself
    std::optional<FileIdentity> identity; // set when the target existed when recorded
    FolderIdentity folder;                // of the folder that held the path when recorded
};

// The record's byte form, in the current format; empty when the record cannot be encoded (a
// path that is not absolute, too long or holds a NUL, or an identity known only the way the
// earlier format knew it).
std::string EncodeRecord(const AliasRecord &record);
// The record in `bytes`, of the current format or of version 2, or nothing when they are not a
// valid record. Allocates at most the path's length.
std::optional<AliasRecord> DecodeRecord(const unsigned char *bytes, std::size_t length);

// True for a path a record can hold.
bool IsRecordablePath(const std::string &path);

} // namespace alias
