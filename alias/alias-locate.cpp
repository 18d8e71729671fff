// alias-locate.cpp -- the file-system side of an alias: a target described for its record,
// and found again at its path in the folder the record was made in or, moved, near it by its
// identity. Items are known by the file system they are on, its own id where it has one, rather
// than by the device number it was mounted under.
#include "alias-locate.h"

#include "alias.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace alias {

namespace {

// What the system says of one item, all through one handle, so that every field is of the same
// item even while its path changes hands.
struct Observation {
    struct stat st;
    std::uint64_t fileSystemId = 0; // 0: the file system gives none
    std::optional<Timestamp> birth; // when asked for, and the file system keeps one
};

// The file system's id as statfs gives it: two 32-bit words, kept in one number.
std::uint64_t FileSystemIdOf(const struct statfs &fs) {
    std::uint32_t words[2];
    static_assert(sizeof words == sizeof fs.f_fsid);
    std::memcpy(words, &fs.f_fsid, sizeof words);
    return (std::uint64_t{words[0]} << 32) | words[1];
}

// The item `name` names from the folder `dirfd` (links followed unless `flags` holds
// O_NOFOLLOW), or nothing, with errno telling why.
std::optional<Observation> Observe(int dirfd, const char *name, int flags, bool withBirth) {
    const int fd = ::openat(dirfd, name, O_PATH | O_CLOEXEC | flags);
    if (fd < 0)
        return std::nullopt;
    Observation o;
    if (::fstat(fd, &o.st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return std::nullopt;
    }
    // Where statfs fails, the file system is known by its device number, as one without an id
    // is.
    struct statfs fs;
    if (::fstatfs(fd, &fs) == 0)
        o.fileSystemId = FileSystemIdOf(fs);
    // Where the system cannot tell a birth time (no statx, or a file system that keeps none,
    // which the mask then lacks), none is known.
    struct statx sx;
    if (withBirth &&
        ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME) != 0)
        o.birth = Timestamp{static_cast<std::int64_t>(sx.stx_btime.tv_sec), sx.stx_btime.tv_nsec};
    ::close(fd);
    return o;
}

// How a new record knows the file system of the item: by its own id where it has one, which
// stays the same when it is mounted again and differs on a file system made anew; by the
// device number otherwise.
Volume VolumeOf(const Observation &o) {
    if (o.fileSystemId != 0)
        return {VolumeKind::FileSystemId, o.fileSystemId};
    return {VolumeKind::DeviceWithoutFileSystemId, static_cast<std::uint64_t>(o.st.st_dev)};
}

// True when the item is on the recorded file system. A file system id and a device number are
// never taken for each other.
bool IsOnVolume(const Observation &o, const Volume &volume) {
    const auto device = static_cast<std::uint64_t>(o.st.st_dev);
    switch (volume.kind) {
    case VolumeKind::AnyDevice:
        return device == volume.value;
    case VolumeKind::DeviceWithoutFileSystemId:
        return o.fileSystemId == 0 && device == volume.value;
    case VolumeKind::FileSystemId:
        return o.fileSystemId != 0 && o.fileSystemId == volume.value;
    }
    return false;
}

// True when inode, size and modification time are those of the identity: what the volume is
// then checked for.
bool HasIdentityNumbers(const struct stat &st, const FileIdentity &id) {
    return static_cast<std::uint64_t>(st.st_ino) == id.inode &&
           static_cast<std::uint64_t>(st.st_size) == id.size &&
           static_cast<std::int64_t>(st.st_mtim.tv_sec) == id.mtimeSeconds &&
           static_cast<std::uint64_t>(st.st_mtim.tv_nsec) == id.mtimeNanoseconds;
}

// True when the item observed is the one with the identity.
bool IsItem(const Observation &o, const FileIdentity &id) {
    return HasIdentityNumbers(o.st, id) && IsOnVolume(o, id.volume);
}

FileIdentity IdentityOf(const Observation &o) {
    FileIdentity id;
    id.volume = VolumeOf(o);
    id.inode = static_cast<std::uint64_t>(o.st.st_ino);
    id.size = static_cast<std::uint64_t>(o.st.st_size);
    id.mtimeSeconds = static_cast<std::int64_t>(o.st.st_mtim.tv_sec);
    id.mtimeNanoseconds = static_cast<std::uint32_t>(o.st.st_mtim.tv_nsec);
    return id;
}

// True when the folder at `path`, links followed, is the one with the identity: on the same
// file system, of the same inode and, where its birth time was recorded, born at that time.
bool IsSameFolder(const std::string &path, const FolderIdentity &folder) {
    const std::optional<Observation> o =
        Observe(AT_FDCWD, path.c_str(), 0, folder.birth.has_value());
    return o && S_ISDIR(o->st.st_mode) && IsOnVolume(*o, folder.volume) &&
           static_cast<std::uint64_t>(o->st.st_ino) == folder.inode && o->birth == folder.birth;
}

std::string Join(const std::string &folder, const std::string &name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

struct DirCloser {
    void operator()(DIR *d) const { ::closedir(d); }
};

// The bounded search for an item by its identity: every directory entry it examines counts
// against one budget shared by all the folders it looks through.
class IdentitySearch {
  public:
    explicit IdentitySearch(const FileIdentity &id) : id_(id) {}

    // The path of the entry of `folder` with the identity, if any. When `subfolders` is given,
    // the names of the folders met on the way are added to it.
    std::optional<std::string> Scan(const std::string &folder,
                                    std::vector<std::string> *subfolders) {
        std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
        if (!dir)
            return std::nullopt;
        const int fd = ::dirfd(dir.get());
        while (budget_ > 0) {
            const struct dirent *entry = ::readdir(dir.get());
            if (entry == nullptr)
                break;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            --budget_;
            // Links are not followed: the identity belongs to the item itself, and following
            // them could lead the search anywhere on the disk.
            struct stat st;
            if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            // Only an entry with the item's numbers is asked for its file system, and for its
            // own: an entry that is a mount point is on another file system than the folder
            // that lists it.
            if (HasIdentityNumbers(st, id_)) {
                const std::optional<Observation> o = Observe(fd, entry->d_name, O_NOFOLLOW, false);
                if (o && IsItem(*o, id_))
                    return Join(folder, entry->d_name);
            }
            if (subfolders != nullptr && S_ISDIR(st.st_mode))
                subfolders->emplace_back(entry->d_name);
        }
        return std::nullopt;
    }

  private:
    const FileIdentity &id_;
    std::size_t budget_ = kMacAliasSearchBudget;
};

// Looks for a target that is no longer at its recorded path near where it was: its folder,
// that folder's parent, and the parent's other subfolders.
std::optional<std::string> FindMoved(const std::string &path, const FileIdentity &id) {
    IdentitySearch search(id);
    const std::string folder = FolderOf(path);
    if (auto found = search.Scan(folder, nullptr))
        return found;
    if (folder == "/")
        return std::nullopt;

    const std::string parent = FolderOf(folder);
    std::vector<std::string> siblings;
    if (auto found = search.Scan(parent, &siblings))
        return found;

    // Sorted, so that where a target is found does not depend on the order of the directory.
    std::sort(siblings.begin(), siblings.end());
    const std::string folderName = NameOf(folder);
    for (const std::string &sibling : siblings) {
        if (sibling == folderName)
            continue;
        if (auto found = search.Scan(Join(parent, sibling), nullptr))
            return found;
    }
    return std::nullopt;
}

} // namespace

std::string FolderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::int32_t DescribeTarget(std::string path, AliasRecord &record) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!IsRecordablePath(path))
        return kMacAliasErrBadName;

    // An existing item is recorded with its identity; a missing one only by its path, and only
    // when its folder is there to hold it once it is written.
    if (const std::optional<Observation> target = Observe(AT_FDCWD, path.c_str(), 0, false)) {
        record.identity = IdentityOf(*target);
    } else if (errno == ENOENT || errno == ENOTDIR) {
        record.identity.reset();
    } else {
        return kMacAliasErrIO;
    }

    // Every record names its folder by identity too, so that the path alone, which another
    // machine or a folder made anew can share, never vouches for whatever is found there. Its
    // birth time tells a folder made anew from the old one where the file system gave it the
    // old one's numbers.
    const std::optional<Observation> folder = Observe(AT_FDCWD, FolderOf(path).c_str(), 0, true);
    if (!folder)
        return errno == ENOENT || errno == ENOTDIR ? kMacAliasErrNoFolder : kMacAliasErrIO;
    if (!S_ISDIR(folder->st.st_mode))
        return kMacAliasErrNoFolder;
    record.folder.volume = VolumeOf(*folder);
    record.folder.inode = static_cast<std::uint64_t>(folder->st.st_ino);
    record.folder.birth = folder->birth;
    record.path = std::move(path);
    return kMacAliasNoErr;
}

std::optional<Resolution> LocateTarget(const AliasRecord &record) {
    const std::optional<Observation> at = Observe(AT_FDCWD, record.path.c_str(), 0, false);
    const bool there = at.has_value();
    const bool itself = there && record.identity && IsItem(*at, *record.identity);
    const bool sameFolder = IsSameFolder(FolderOf(record.path), record.folder);

    // What is at the recorded path is taken when it is the recorded item itself, or when it is
    // in the folder where the record was made: there it is where the user last chose to keep
    // the file. Anywhere else a file of the same name is some other file, which the program
    // would replace unasked.
    if (there && (itself || sameFolder))
        return Resolution{record.path, !(itself && sameFolder)};

    // A target that existed and is not found at its path (nothing is there, or another item
    // outside the recorded folder) has moved nearby or been deleted: only its identity finds it.
    if (record.identity) {
        if (auto moved = FindMoved(record.path, *record.identity))
            return Resolution{std::move(*moved), true};
        return std::nullopt;
    }

    // A target that was never written is still wanted where it was meant to go, as long as
    // that is the folder the record was made in.
    if (sameFolder)
        return Resolution{record.path, false};
    return std::nullopt;
}

} // namespace alias
