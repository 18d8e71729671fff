// record-bytes.h -- alias records built field by field, as alias.h lays them out, so that a
// test can make a record that is wrong in exactly one field, or one of the earlier format.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

// Where the path starts in a record of the current format.
constexpr std::size_t kRecordPathOffset = 76;

// The flags of the current format.
constexpr std::uint16_t kTargetExisted = 1;
constexpr std::uint16_t kTargetOnFileSystemId = 2;
constexpr std::uint16_t kFolderOnFileSystemId = 4;
constexpr std::uint16_t kFolderBirthTime = 8;

struct RecordFields {
    std::string magic = "VlAl";
    // 2: the earlier layout without the folder's birth time, with device numbers in the file
    // system fields; 1: the one before, which has no folder fields at all.
    std::uint16_t version = 3;
    std::uint16_t flags = 0;
    std::uint64_t fileSystem = 0; // the target's: its id or its device number, as flags say
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimeSeconds = 0;
    std::uint32_t mtimeNanoseconds = 0;
    std::uint64_t folderFileSystem = 0;
    std::uint64_t folderInode = 0;
    std::int64_t folderBirthSeconds = 0;
    std::uint32_t folderBirthNanoseconds = 0;
    std::string path;
    std::optional<std::uint32_t> pathLength = std::nullopt; // the path's own length when unset
    std::optional<std::uint32_t> crc = std::nullopt;        // the correct checksum when unset
};

inline void AppendBigEndian(std::string &out, std::uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

inline std::uint32_t Crc32Of(const std::string &bytes) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef *>(bytes.data()), static_cast<uInt>(bytes.size())));
}

inline std::string BuildRecord(const RecordFields &f) {
    std::string out = f.magic;
    AppendBigEndian(out, f.version, 2);
    AppendBigEndian(out, f.flags, 2);
    AppendBigEndian(out, f.fileSystem, 8);
    AppendBigEndian(out, f.inode, 8);
    AppendBigEndian(out, f.size, 8);
    AppendBigEndian(out, static_cast<std::uint64_t>(f.mtimeSeconds), 8);
    AppendBigEndian(out, f.mtimeNanoseconds, 4);
    if (f.version != 1) {
        AppendBigEndian(out, f.folderFileSystem, 8);
        AppendBigEndian(out, f.folderInode, 8);
    }
    if (f.version != 1 && f.version != 2) {
        AppendBigEndian(out, static_cast<std::uint64_t>(f.folderBirthSeconds), 8);
        AppendBigEndian(out, f.folderBirthNanoseconds, 4);
    }
    AppendBigEndian(out, f.pathLength.value_or(static_cast<std::uint32_t>(f.path.size())), 4);
    out += f.path;
    AppendBigEndian(out, f.crc.value_or(Crc32Of(out)), 4);
    return out;
}

// The id of the file system that the item at `path` is on, as statfs gives it (its two words,
// the first in the high half); 0 where it gives none.
inline std::uint64_t FileSystemIdOf(const std::string &path) {
    struct statfs fs;
    if (::statfs(path.c_str(), &fs) != 0)
        return 0;
    std::uint32_t words[2];
    std::memcpy(words, &fs.f_fsid, sizeof words);
    return (std::uint64_t{words[0]} << 32) | words[1];
}

// The fields of the record the plug-in makes of the item at the absolute `path` (not in the
// root), as the system describes them now: the item's identity when it exists, and its
// folder's. A record of an earlier version is as the plug-in made it then.
inline RecordFields FieldsOf(const std::string &path, std::uint16_t version = 3) {
    RecordFields f{.version = version, .path = path};
    const std::string folder = path.substr(0, path.rfind('/'));
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        f.flags = kTargetExisted;
        f.fileSystem = static_cast<std::uint64_t>(st.st_dev);
        f.inode = static_cast<std::uint64_t>(st.st_ino);
        f.size = static_cast<std::uint64_t>(st.st_size);
        f.mtimeSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
        f.mtimeNanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
        if (const std::uint64_t id = FileSystemIdOf(path); version == 3 && id != 0) {
            f.flags |= kTargetOnFileSystemId;
            f.fileSystem = id;
        }
    }
    if (version == 1 || ::stat(folder.c_str(), &st) != 0)
        return f;
    f.folderFileSystem = static_cast<std::uint64_t>(st.st_dev);
    f.folderInode = static_cast<std::uint64_t>(st.st_ino);
    if (version == 2)
        return f;
    if (const std::uint64_t id = FileSystemIdOf(folder); id != 0) {
        f.flags |= kFolderOnFileSystemId;
        f.folderFileSystem = id;
    }
    struct statx sx;
    if (::statx(AT_FDCWD, folder.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME) != 0) {
        f.flags |= kFolderBirthTime;
        f.folderBirthSeconds = sx.stx_btime.tv_sec;
        f.folderBirthNanoseconds = sx.stx_btime.tv_nsec;
    }
    return f;
}

// Records of the earlier formats, byte for byte as the plug-in made them, and the fields they
// were made of: the fixtures that show BuildRecord's versions 1 and 2 to be those formats.
// Version 1, made before records named their folder:
inline const RecordFields kVersion1Fields{.version = 1,
                                          .flags = 1,
                                          .fileSystem = 0x10303,
                                          .inode = 0x1A2B3C,
                                          .size = 1234,
                                          .mtimeSeconds = 1700000000,
                                          .mtimeNanoseconds = 123456789,
                                          .path = "/home/ann/Desktop/grid.pdf"};
// clang-format off
inline const std::string kVersion1Bytes{
    "\x56\x6C\x41\x6C\x00\x01\x00\x01\x00\x00\x00\x00\x00\x01\x03\x03"
    "\x00\x00\x00\x00\x00\x1A\x2B\x3C\x00\x00\x00\x00\x00\x00\x04\xD2"
    "\x00\x00\x00\x00\x65\x53\xF1\x00\x07\x5B\xCD\x15\x00\x00\x00\x1A"
    "/home/ann/Desktop/grid.pdf"
    "\x0A\x3F\xDB\x10", 78};
// clang-format on
// Version 2, made before records knew file systems by their id:
inline const RecordFields kVersion2Fields{.version = 2,
                                          .flags = 1,
                                          .fileSystem = 0x10303,
                                          .inode = 0x1A2B3C,
                                          .size = 1234,
                                          .mtimeSeconds = 1700000000,
                                          .mtimeNanoseconds = 123456789,
                                          .folderFileSystem = 0x10303,
                                          .folderInode = 0x1A2B00,
                                          .path = "/home/ann/Desktop/grid.pdf"};
// clang-format off
inline const std::string kVersion2Bytes{
    "\x56\x6C\x41\x6C\x00\x02\x00\x01\x00\x00\x00\x00\x00\x01\x03\x03"
    "\x00\x00\x00\x00\x00\x1A\x2B\x3C\x00\x00\x00\x00\x00\x00\x04\xD2"
    "\x00\x00\x00\x00\x65\x53\xF1\x00\x07\x5B\xCD\x15\x00\x00\x00\x00"
    "\x00\x01\x03\x03\x00\x00\x00\x00\x00\x1A\x2B\x00\x00\x00\x00\x1A"
    "/home/ann/Desktop/grid.pdf"
    "\x15\x93\x50\x32", 94};
// clang-format on
