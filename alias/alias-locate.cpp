// alias-locate.cpp -- the file-system side of an alias: a target described for its record,
// and found again at its path in the folder the record was made in or, moved, near it by its
// identity.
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
#include <unistd.h>

namespace alias {

namespace {

FileIdentity IdentityOf(const struct stat &st) {
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.mtimeSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    id.mtimeNanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
    return id;
}

// True when the folder at `path`, links followed, is the one with the identity.
bool IsSameFolder(const std::string &path, const FolderIdentity &folder) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           static_cast<std::uint64_t>(st.st_dev) == folder.device &&
           static_cast<std::uint64_t>(st.st_ino) == folder.inode;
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
            if (IdentityOf(st) == id_)
                return Join(folder, entry->d_name);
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
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        record.identity = IdentityOf(st);
    } else if (errno == ENOENT || errno == ENOTDIR) {
        record.identity.reset();
    } else {
        return kMacAliasErrIO;
    }

    // Every record names its folder by identity too, so that the path alone, which another
    // machine or a folder made anew can share, never vouches for whatever is found there.
    struct stat folder;
    if (::stat(FolderOf(path).c_str(), &folder) != 0)
        return errno == ENOENT || errno == ENOTDIR ? kMacAliasErrNoFolder : kMacAliasErrIO;
    if (!S_ISDIR(folder.st_mode))
        return kMacAliasErrNoFolder;
    record.folder.device = static_cast<std::uint64_t>(folder.st_dev);
    record.folder.inode = static_cast<std::uint64_t>(folder.st_ino);
    record.path = std::move(path);
    return kMacAliasNoErr;
}

std::optional<Resolution> LocateTarget(const AliasRecord &record) {
    struct stat st;
    const bool there = ::stat(record.path.c_str(), &st) == 0;
    const bool itself = there && record.identity && IdentityOf(st) == *record.identity;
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
