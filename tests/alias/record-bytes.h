// record-bytes.h -- alias records built field by field, as alias.h lays them out, so that a
// test can make a record that is wrong in exactly one field, or one of the earlier format.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <sys/stat.h>

// Where the path starts in a record of the current format.
constexpr std::size_t kRecordPathOffset = 64;

struct RecordFields {
    std::string magic = "VlAl";
    std::uint16_t version = 2; // 1: the earlier layout, which has no folder fields
    std::uint16_t flags = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimeSeconds = 0;
    std::uint32_t mtimeNanoseconds = 0;
    std::uint64_t folderDevice = 0;
    std::uint64_t folderInode = 0;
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
    AppendBigEndian(out, f.device, 8);
    AppendBigEndian(out, f.inode, 8);
    AppendBigEndian(out, f.size, 8);
    AppendBigEndian(out, static_cast<std::uint64_t>(f.mtimeSeconds), 8);
    AppendBigEndian(out, f.mtimeNanoseconds, 4);
    if (f.version != 1) {
        AppendBigEndian(out, f.folderDevice, 8);
        AppendBigEndian(out, f.folderInode, 8);
    }
    AppendBigEndian(out, f.pathLength.value_or(static_cast<std::uint32_t>(f.path.size())), 4);
    out += f.path;
    AppendBigEndian(out, f.crc.value_or(Crc32Of(out)), 4);
    return out;
}

// The fields of the record the plug-in makes of the item at the absolute `path` (not in the
// root), as the system describes them now: the item's identity when it exists, and its
// folder's.
inline RecordFields FieldsOf(const std::string &path) {
    RecordFields f{.path = path};
    const std::string folder = path.substr(0, path.rfind('/'));
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        f.flags = 1;
        f.device = static_cast<std::uint64_t>(st.st_dev);
        f.inode = static_cast<std::uint64_t>(st.st_ino);
        f.size = static_cast<std::uint64_t>(st.st_size);
        f.mtimeSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
        f.mtimeNanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
    }
    if (::stat(folder.c_str(), &st) == 0) {
        f.folderDevice = static_cast<std::uint64_t>(st.st_dev);
        f.folderInode = static_cast<std::uint64_t>(st.st_ino);
    }
    return f;
}

// A record of the earlier format, byte for byte as the plug-in made it before records named
// their folder, and the fields it was made of: the fixture that shows BuildRecord's version 1
// to be that format.
inline const RecordFields kVersion1Fields{.version = 1,
                                          .flags = 1,
                                          .device = 0x10303,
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
