// files.h -- files, folders, byte streams, file types and memory blocks.
#pragma once

#include "rb/object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rb {

class BinaryStream;

// A reference to a file or folder by its native path. The path is absolute, with one
// exception: an item made from a relative path while the working folder is gone keeps that
// path relative (see FromPath). The item need not exist.
class FolderItem : public Object {
public:
    // An item for a native path; a relative path is taken against the current working
    // directory. ".." leads where the system takes it, from the folder before it as the
    // system reaches it (a linked folder's real parent), never by dropping text. Null for an
    // empty path.
    // Where the working directory cannot be found (it was removed), a relative path stays
    // relative, without "." components and doubled "/" and with its ".." as written: it is the
    // system's to resolve at every use, so that opening or creating the file fails with the
    // system's reason (ENOENT) and nothing is read or written in any other folder. Such an
    // item's Name is its last component; its Parent is the path without that component, "."
    // (the working directory) for a single name, and one ".." further up for "." or a path
    // ending in ".."; a Child is the path with the name added.
    static Ref<FolderItem> FromPath(const std::string &path);

    const std::string &NativePath() const { return path_; }
    std::string Name() const; // the last path component
    bool Exists() const;
    bool Directory() const;
    std::int64_t Length() const; // bytes of an existing file, 0 otherwise
    Ref<FolderItem> Parent() const;
    Ref<FolderItem> Child(const std::string &name) const;
    // Removes the file (or empty folder); false when it could not be removed.
    bool Delete();

    // Opens a stream that writes the file anew, as a file of the type named `fileTypeName`:
    // the file that the system reaches by this item's path, symbolic links and ".." followed
    // as the system follows them.
    //
    // Null, with LastErrorCode() saying why and nothing changed, when the file cannot be
    // written: it is a folder or anything but a regular file, the user may not write it, it has
    // no write permission at all (mode 0444), its folder cannot be reached, no new file can be
    // made for it, or another program replaced it while the way to write it was chosen
    // (kReplacedWhileSaving).
    //
    // The old file stays as it was until BinaryStream::Close; a stream dropped without Close
    // leaves it so, and leaves no file behind. Close returns true once the file holds the
    // written bytes, synced to the disk, with the file type's marks (see MacType). It returns
    // false when a write or Close itself failed, with the stream's LastErrorCode and
    // FailureReason saying why: the old file (or no file) is then as it was, unless the stream
    // says TargetDamaged (below).
    //
    // The way the file is written is chosen here, once:
    // - replaced, the usual way: a new file beside it (".name.XXXXXX") takes its name at Close,
    //   so that the name always shows a whole file, old or new. An old file's replacement has
    //   exactly its owner, group, permission bits and extended attributes (its ACL among them),
    //   and never wider access on the way; a new file gets 0666 less the umask (or the folder's
    //   default ACL). The replacement is a new inode: a program that holds the old file open
    //   goes on seeing the old bytes, and an alias record made before finds it by its path only.
    // - in place, where a new file could not be the same file to everyone who uses it: the old
    //   file has other hard links; it is mounted on its own; its folder's sticky bit refuses
    //   this user the rename; its folder refuses this user a new file; or its owner, group, mode
    //   or attributes cannot be given to a new file by this user, in this user namespace (an
    //   owner or group that it does not map) or on this disk (a FAT disk through FUSE), or
    //   cannot be read. The file keeps its inode. Close takes the disk room for every new byte
    //   before an old byte changes, so a full disk, a quota or the file-size limit fail with
    //   the old file whole; a later failure (a disk error, a full disk that copies on write) or
    //   an old length that cannot be put back leaves the file part old, part new, and the
    //   stream says TargetDamaged.
    // Any other failure to make or fill the new file fails the save with the old file as it was.
    Ref<BinaryStream> CreateBinaryFile(const std::string &fileTypeName);
    // Opens an existing regular file for reading (readWrite false) or reading and writing in
    // place. Never blocks: a FIFO, socket or device is not opened. Null, with LastErrorCode()
    // saying why, when it cannot be opened.
    Ref<BinaryStream> OpenAsBinaryFile(bool readWrite = false);
    // Why the last CreateBinaryFile or OpenAsBinaryFile on this item gave null: the system's
    // error number (errno), kNotARegularFile or kReplacedWhileSaving; 0 after one that
    // succeeded.
    std::int32_t LastErrorCode() const { return lastError_; }

    // Opens the file in its default application (the test driver records it instead).
    // Implemented by the GUI half of the framework.
    void Launch();

    // The Mac type and creator codes of the file type that the file was created with through
    // CreateBinaryFile (a type name that no FileType registered stands for itself as the type,
    // with no creator): remembered in this process and, where the file system has them, in
    // the user extended attributes user.rb.mactype / user.rb.maccreator. Empty when unknown.
    std::string MacType() const;
    std::string MacCreator() const;

private:
    explicit FolderItem(std::string path);
    std::string path_;
    std::int32_t lastError_ = 0;
};

// The LastErrorCode of a FIFO, socket or device, which no file operation opens.
constexpr std::int32_t kNotARegularFile = -1;
// The LastErrorCode of CreateBinaryFile for a file that another program replaced while the
// stream chose how to write it: the file there now is not the one that the choice was made on,
// and it is not written.
constexpr std::int32_t kReplacedWhileSaving = -2;
// The reason for a failed file operation in plain words, as the tail of a message that names
// the file: ": the disk is full", ": permission was denied", ": it is a folder", ... for a
// LastErrorCode; "" for 0.
std::string FileErrorReason(std::int32_t code);

// The item called `name` in the default folder (the current working directory), as
// FolderItem::FromPath makes it: relative, for the system to resolve, where that folder
// cannot be found. Null for an empty name.
Ref<FolderItem> GetFolderItem(const std::string &name);

// A byte stream on an open file. Integers are big-endian. A read past the end gives 0 or the
// empty text (or the bytes that were left) and sets IsEOF(); nothing is read beyond the file.
class BinaryStream : public Object {
public:
    ~BinaryStream() override; // an unclosed stream is abandoned: see Close

    void Write(const std::string &bytes);
    // Up to n bytes; fewer at the end of the file, empty for n <= 0.
    std::string Read(std::int32_t n);
    // A length byte, then the bytes. Holds at most 255 bytes: a longer text is cut at 255
    // bytes (callers keep stored texts within that limit).
    void WritePString(const std::string &text);
    // "" (and IsEOF) when the file ends before the length byte's count of bytes.
    std::string ReadPString();
    void WriteInt32(std::int32_t value);
    std::int32_t ReadInt32();
    void WriteLong(std::int32_t value) { WriteInt32(value); }
    std::int32_t ReadLong() { return ReadInt32(); }
    void WriteByte(std::uint8_t value);
    std::uint8_t ReadByte();

    // True when the position is at (or past) the end of the file, or a read tried to pass it:
    // so an empty file is at its end before any read, and `while (!s->IsEOF())` reads every
    // record once. SetPosition clears a failed read's mark. (The platform's name for this,
    // EOF, is a C macro.)
    bool IsEOF() const;
    std::int64_t Position() const;
    void SetPosition(std::int64_t position);
    std::int64_t Length() const;
    // True after a write failed; a stream with a failed write does not replace its target.
    bool WriteError() const;
    // True after a read failed (the disk reported an error): the bytes read are not the whole
    // file, nothing more is read, and IsEOF is true. A read error is never taken for the end.
    bool ReadError() const;
    // The system's error number (errno) of the first read, write, flush or Close that failed;
    // 0 while none has.
    std::int32_t LastErrorCode() const;
    // True when Close failed while writing a target in place after its first byte changed:
    // the file is then neither the old one nor the new one.
    bool TargetDamaged() const;
    // Why the stream failed, as the tail of a message that names the file: FileErrorReason of
    // LastErrorCode, and for a damaged target "; it was being written in place and is now
    // damaged".
    std::string FailureReason() const;

    // Finishes the stream. For a stream from CreateBinaryFile: when every write succeeded,
    // puts the new file in place the way that was chosen (see CreateBinaryFile for what a
    // failure can leave); returns false, with the target as it was, otherwise. A stream
    // destroyed without Close leaves the target as it was. A stream from OpenAsBinaryFile
    // writes what is buffered and closes the file. False when a write failed. Closing twice
    // does nothing.
    bool Close();

    struct Impl;
    explicit BinaryStream(Impl *impl);

private:
    Impl *impl_;
};

// A file type: registered with the framework by its text conversion, then named by its Name.
class FileType : public Object {
public:
    std::string Name;
    std::string Extensions; // extensions without the ".", separated by ";"
    std::string MacType;
    std::string MacCreator;

    // Registers the type with the framework the first time and returns its name.
    std::string ToText();
};
// The registered file type with this name (case-insensitive), or null.
Ref<FileType> FindFileType(const std::string &name);

// A block of bytes, handed to plug-ins as a framework object.
class MemoryBlock : public Object {
public:
    explicit MemoryBlock(std::size_t size) : bytes_(size, 0) {}
    std::uint8_t *Ptr() { return bytes_.data(); }
    std::size_t Size() const { return bytes_.size(); }
    std::string StringValue(std::size_t offset, std::size_t length) const;
    void SetStringValue(std::size_t offset, const std::string &bytes);

private:
    std::vector<std::uint8_t> bytes_;
};

namespace System {
// Writes a line to the system debug log (standard error here).
void DebugLog(const std::string &message);
} // namespace System

} // namespace rb
