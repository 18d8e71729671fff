// The alias plug-in through the framework's own plug-in host: the objects the program makes,
// called through the entry points it looks up by key.
#include "alias.h"
#include "loop-disk.h"
#include "record-bytes.h"
#include "temp-folder.h"

#include "rb/files.h"
#include "rb/runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const char *const kKeys[] = {
    "MacAliasWQX.__init",
    "MacAliasWQX.__exit",
    "MacAliasWQX.Create(relPath as FolderItem, target as FolderItem) as Integer",
    "MacAliasWQX.CreateMinimal(target as FolderItem) as Integer",
    "MacAliasWQX.CreateFSRef(relPath as memoryblock, target as memoryblock) as Integer",
    "MacAliasWQX.CreateMinimalFSRef(target as memoryblock) as Integer",
    "MacAliasWQX.Update(relPath as FolderItem, target as FolderItem) as Integer",
    "MacAliasWQX.GetInfo(idx as Integer) as String",
    "MacAliasWQX.GetRecord as String",
    "MacAliasWQX.SetRecord(record as String)",
    "MacAliasWQX.Resolve(relPath as FolderItem, mode as Integer) as FolderItem",
    "MacAliasWQX.Close",
    "MacAliasWQX.noDialogs.Get",
    "MacAliasWQX.attemptMount.Get",
    "MacAliasWQX.allVols.Get",
    "MacAliasWQX.exhaustive.Get",
    "MacAliasWQX.relFirst.Get",
    "MacAliasWQX.needsUpdate.Get",
};

using InstanceFn = void (*)(void *);
using TwoItemsFn = std::int32_t (*)(void *, void *, void *);
using OneItemFn = std::int32_t (*)(void *, void *);
using GetInfoFn = FrameworkString *(*)(void *, std::int32_t);
using GetRecordFn = FrameworkString *(*)(void *);
using SetRecordFn = void (*)(void *, FrameworkString *);
using ResolveFn = void *(*)(void *, void *, std::int32_t);
using GetterFn = std::int32_t (*)(void *, intptr_t);

// The class's entry points, looked up by key the way the program does.
struct AliasApi {
    InstanceFn init = nullptr, exit = nullptr, close = nullptr;
    TwoItemsFn create = nullptr, createFSRef = nullptr, update = nullptr;
    OneItemFn createMinimal = nullptr, createMinimalFSRef = nullptr;
    GetInfoFn getInfo = nullptr;
    GetRecordFn getRecord = nullptr;
    SetRecordFn setRecord = nullptr;
    ResolveFn resolve = nullptr;
    GetterFn noDialogs = nullptr, attemptMount = nullptr, allVols = nullptr, exhaustive = nullptr,
             relFirst = nullptr, needsUpdate = nullptr;
    bool loaded = false;
};

template <class Fn> Fn Lookup(const std::string &key) {
    return reinterpret_cast<Fn>(rb::RuntimeLookupPluginEntrypoint("MacAliasWQX." + key));
}

const AliasApi &Api() {
    static const AliasApi api = [] {
        AliasApi a;
        a.loaded = rb::RuntimeLoadPlugin(VELLUMET_PLUGIN_DIR "/libalias.so");
        a.init = Lookup<InstanceFn>("__init");
        a.exit = Lookup<InstanceFn>("__exit");
        a.create =
            Lookup<TwoItemsFn>("Create(relPath as FolderItem, target as FolderItem) as Integer");
        a.createMinimal = Lookup<OneItemFn>("CreateMinimal(target as FolderItem) as Integer");
        a.createFSRef = Lookup<TwoItemsFn>(
            "CreateFSRef(relPath as memoryblock, target as memoryblock) as Integer");
        a.createMinimalFSRef =
            Lookup<OneItemFn>("CreateMinimalFSRef(target as memoryblock) as Integer");
        a.update =
            Lookup<TwoItemsFn>("Update(relPath as FolderItem, target as FolderItem) as Integer");
        a.getInfo = Lookup<GetInfoFn>("GetInfo(idx as Integer) as String");
        a.getRecord = Lookup<GetRecordFn>("GetRecord as String");
        a.setRecord = Lookup<SetRecordFn>("SetRecord(record as String)");
        a.resolve =
            Lookup<ResolveFn>("Resolve(relPath as FolderItem, mode as Integer) as FolderItem");
        a.close = Lookup<InstanceFn>("Close");
        a.noDialogs = Lookup<GetterFn>("noDialogs.Get");
        a.attemptMount = Lookup<GetterFn>("attemptMount.Get");
        a.allVols = Lookup<GetterFn>("allVols.Get");
        a.exhaustive = Lookup<GetterFn>("exhaustive.Get");
        a.relFirst = Lookup<GetterFn>("relFirst.Get");
        a.needsUpdate = Lookup<GetterFn>("needsUpdate.Get");
        return a;
    }();
    return api;
}

bool ApiComplete() {
    if (!Api().loaded)
        return false;
    for (const char *key : kKeys)
        if (rb::RuntimeLookupPluginEntrypoint(key) == nullptr)
            return false;
    return true;
}

void *AsArg(rb::Object *o) { return static_cast<void *>(o); }

// One MacAliasWQX object, made and freed by the host, called as the program calls it.
class Alias {
  public:
    explicit Alias(InstanceFn exitFn = Api().exit)
        : object_(rb::RuntimeNewPluginObject("MacAliasWQX", Api().init, exitFn)) {}

    void *Instance() const { return object_ ? object_->Instance() : nullptr; }

    std::int32_t Create(const fs::path &target) {
        rb::Ref<rb::FolderItem> item = rb::FolderItem::FromPath(target.string());
        return Api().create(Instance(), nullptr, AsArg(item.get()));
    }
    std::int32_t CreateMinimal(const fs::path &target) {
        rb::Ref<rb::FolderItem> item = rb::FolderItem::FromPath(target.string());
        return Api().createMinimal(Instance(), AsArg(item.get()));
    }
    std::int32_t Update(const fs::path &target) {
        rb::Ref<rb::FolderItem> item = rb::FolderItem::FromPath(target.string());
        return Api().update(Instance(), nullptr, AsArg(item.get()));
    }
    // The record's bytes; nothing for a nil string.
    std::optional<std::string> Record() {
        FrameworkString *s = Api().getRecord(Instance());
        if (s == nullptr)
            return std::nullopt;
        return rb::PluginStringTake(s);
    }
    void SetRecord(const std::string &bytes) {
        FrameworkString *s = rb::PluginStringFromBytes(bytes);
        Api().setRecord(Instance(), s);
        rb::PluginStringRelease(s);
    }
    std::optional<std::string> Info(std::int32_t idx) {
        FrameworkString *s = Api().getInfo(Instance(), idx);
        if (s == nullptr)
            return std::nullopt;
        return rb::PluginStringTake(s);
    }
    // The resolved item's path; nothing for nil. The item's reference is the caller's.
    std::optional<std::string> Resolve() {
        void *result = Api().resolve(Instance(), nullptr, Api().attemptMount(Instance(), 0));
        if (result == nullptr)
            return std::nullopt;
        auto item = rb::Ref<rb::FolderItem>::Adopt(
            dynamic_cast<rb::FolderItem *>(static_cast<rb::Object *>(result)));
        EXPECT_TRUE(item) << "Resolve returned an object that is not a folder item";
        return item ? std::optional<std::string>(item->NativePath()) : std::nullopt;
    }
    bool NeedsUpdate() { return Api().needsUpdate(Instance(), 0) != 0; }
    void Close() { Api().close(Instance()); }

  private:
    rb::Ref<rb::PluginObject> object_;
};

std::string Show(const std::optional<std::string> &path) {
    return path ? "\"" + *path + "\"" : "nil";
}

void WriteFile(const fs::path &path, const std::string &contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// A private folder tree per test, removed afterwards: root/docs holds the files, root/other is
// a sibling folder.
class AliasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ApiComplete()) << "the alias plug-in did not load or register every key";
        std::string pattern = (fs::temp_directory_path() / "vellumet-alias-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directory(root_ / "docs");
        fs::create_directory(root_ / "other");
    }
    void TearDown() override {
        if (!root_.empty())
            fs::remove_all(root_);
    }
    fs::path root_;
};

TEST(AliasRegistration, ExactlyTheEighteenKeysAreRegistered) {
    ASSERT_TRUE(Api().loaded);
    std::set<std::string> registered;
    for (const std::string &key : rb::RuntimeRegisteredKeys())
        if (key.rfind("MacAliasWQX.", 0) == 0)
            registered.insert(key);
    for (const char *key : kKeys) {
        EXPECT_NE(rb::RuntimeLookupPluginEntrypoint(key), nullptr) << "missing: " << key;
        registered.erase(key);
    }
    for (const std::string &extra : registered)
        ADD_FAILURE() << "unexpected key: " << extra;
}

TEST(AliasRegistration, PropertiesHaveTheirFixedValues) {
    ASSERT_TRUE(ApiComplete());
    Alias a;
    const struct {
        const char *name;
        GetterFn getter;
        std::int32_t expected;
    } cases[] = {
        {"noDialogs", Api().noDialogs, 1}, {"attemptMount", Api().attemptMount, 0},
        {"allVols", Api().allVols, 0},     {"exhaustive", Api().exhaustive, 0},
        {"relFirst", Api().relFirst, 0},   {"needsUpdate", Api().needsUpdate, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.getter(a.Instance(), 0), c.expected) << c.name;
}

// What an alias resolves to after its target was left alone, deleted, replaced or written.
TEST_F(AliasTest, ResolveFollowsWhatHappenedAtTheRecordedPath) {
    enum class After { Nothing, DeleteFile, ReplaceFile, WriteFile, RemoveFolder };
    const struct {
        const char *name;
        bool existsWhenAliased;
        After after;
        bool resolves; // to the recorded path
        bool needsUpdate;
    } cases[] = {
        {"existing file left alone", true, After::Nothing, true, false},
        {"existing file deleted", true, After::DeleteFile, false, false},
        {"existing file replaced by a new one", true, After::ReplaceFile, true, true},
        {"file not written yet", false, After::Nothing, true, false},
        {"file written after the alias was made", false, After::WriteFile, true, true},
        {"file not written yet, folder removed", false, After::RemoveFolder, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = root_ / "docs" / "case";
        const fs::path target = folder / "out.pdf";
        fs::create_directory(folder);
        if (c.existsWhenAliased)
            WriteFile(target, "%PDF-1.3 first");

        Alias a;
        ASSERT_EQ(a.Create(target), kMacAliasNoErr);
        switch (c.after) {
        case After::Nothing:
            break;
        case After::DeleteFile:
            fs::remove(target);
            break;
        case After::ReplaceFile:
            // The framework's way of saving: a new file beside the old one, renamed over it.
            WriteFile(folder / "out.pdf.tmp", "%PDF-1.3 second, longer");
            fs::rename(folder / "out.pdf.tmp", target);
            break;
        case After::WriteFile:
            WriteFile(target, "%PDF-1.3 written");
            break;
        case After::RemoveFolder:
            fs::remove_all(folder);
            break;
        }

        const std::optional<std::string> expected =
            c.resolves ? std::optional<std::string>(target.string()) : std::nullopt;
        const std::optional<std::string> got = a.Resolve();
        EXPECT_EQ(got, expected) << "got " << Show(got) << ", expected " << Show(expected);
        EXPECT_EQ(a.NeedsUpdate(), c.needsUpdate);
        fs::remove_all(folder);
    }
}

// A folder's birth time a nanosecond later than recorded (or one where the file system keeps
// none).
void FolderBornLater(RecordFields &f) {
    f.flags |= kFolderBirthTime;
    f.folderBirthSeconds += f.folderBirthNanoseconds == 999999999 ? 1 : 0;
    f.folderBirthNanoseconds = (f.folderBirthNanoseconds + 1) % 1000000000;
}

// Whether a record is trusted: its path only in the folder where it was made (its file
// system, inode and birth time), or where the recorded item itself is there; the recorded item
// wherever the search of alias.h finds it; a record of version 2 as it always was, by device
// numbers; never a record of version 1, which names no folder. Each record is the one the
// plug-in makes of base/docs/out.pdf, changed in its fields or made as an earlier version made
// it where a case says so.
TEST_F(AliasTest, ARecordTrustsItsPathOnlyInItsOwnFolder) {
    ASSERT_EQ(BuildRecord(kVersion1Fields), kVersion1Bytes)
        << "version 1 is not built as the plug-in made it";
    ASSERT_EQ(BuildRecord(kVersion2Fields), kVersion2Bytes)
        << "version 2 is not built as the plug-in made it";

    enum class After { Nothing, RenameFile, RenameFolder, ReplaceFolder, ReplaceFolderBeside };
    using Edit = void (*)(RecordFields &);
    const Edit kAsMade = nullptr;
    const Edit kVersion2 = [](RecordFields &f) { f = FieldsOf(f.path, 2); };
    const Edit kFolderBornLater = FolderBornLater;
    const struct {
        const char *name;
        bool written; // the file exists when the record is made
        Edit edit;
        After after;
        const char *foundAt; // relative to the case's folder; nullptr: nil
        bool needsUpdate;
    } cases[] = {
        {"made here", true, kAsMade, After::Nothing, "docs/out.pdf", false},
        {"made here before the file was written", false, kAsMade, After::Nothing, "docs/out.pdf",
         false},
        {"the file renamed in its folder", true, kAsMade, After::RenameFile, "docs/renamed.pdf",
         true},
        {"its folder renamed", true, kAsMade, After::RenameFolder, "papers/out.pdf", true},
        {"its folder moved away, a new one at its path holds a file of the same name", true,
         kAsMade, After::ReplaceFolder, nullptr, false},
        {"not yet written, its folder moved away, a new one at its path holds a file of the same "
         "name",
         false, kAsMade, After::ReplaceFolder, nullptr, false},
        {"its folder renamed beside a new one at its path: the file itself is found", true, kAsMade,
         After::ReplaceFolderBeside, "docs-old/out.pdf", true},
        {"another file in the recorded folder", true, [](RecordFields &f) { f.inode += 1; },
         After::Nothing, "docs/out.pdf", true},
        {"the file itself in a folder of another inode", true,
         [](RecordFields &f) { f.folderInode += 1; }, After::Nothing, "docs/out.pdf", true},
        {"another file in a folder of another inode", true,
         [](RecordFields &f) {
             f.inode += 1;
             f.folderInode += 1;
         },
         After::Nothing, nullptr, false},
        {"another file in a folder on another file system", true,
         [](RecordFields &f) {
             f.fileSystem += 1;
             f.folderFileSystem += 1;
         },
         After::Nothing, nullptr, false},
        {"not yet written, in a folder of another inode", false,
         [](RecordFields &f) { f.folderInode += 1; }, After::Nothing, nullptr, false},
        {"not yet written, in a folder on another file system", false,
         [](RecordFields &f) { f.folderFileSystem += 1; }, After::Nothing, nullptr, false},
        {"the file itself in a folder born at another time", true, kFolderBornLater, After::Nothing,
         "docs/out.pdf", true},
        {"another file in a folder born at another time", true,
         [](RecordFields &f) {
             f.inode += 1;
             FolderBornLater(f);
         },
         After::Nothing, nullptr, false},
        {"not yet written, in a folder born at another time", false, kFolderBornLater,
         After::Nothing, nullptr, false},
        {"version 2, of the file itself", true, kVersion2, After::Nothing, "docs/out.pdf", false},
        {"version 2, of a file not yet written", false, kVersion2, After::Nothing, "docs/out.pdf",
         false},
        {"version 2, the file renamed in its folder", true, kVersion2, After::RenameFile,
         "docs/renamed.pdf", true},
        {"version 2, its folder moved away, a new one at its path holds a file of the same name",
         true, kVersion2, After::ReplaceFolder, nullptr, false},
        {"version 2, not yet written, in a folder of another device", false,
         [](RecordFields &f) {
             f = FieldsOf(f.path, 2);
             f.folderFileSystem += 1;
         },
         After::Nothing, nullptr, false},
        {"version 1, of the file itself", true, [](RecordFields &f) { f = FieldsOf(f.path, 1); },
         After::Nothing, nullptr, false},
        {"version 1, of a file not yet written", false,
         [](RecordFields &f) { f = FieldsOf(f.path, 1); }, After::Nothing, nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path base = root_ / "case";
        const fs::path target = base / "docs" / "out.pdf";
        fs::create_directories(base / "docs");
        if (c.written)
            WriteFile(target, "%PDF-1.3 the recorded page");

        Alias maker;
        ASSERT_EQ(maker.Create(target), kMacAliasNoErr);
        std::string record = maker.Record().value_or("");
        if (c.edit != nullptr) {
            // The record as the plug-in makes it (RecordRoundTripsThroughAFreshObject holds
            // that), changed.
            RecordFields fields = FieldsOf(target.string());
            c.edit(fields);
            record = BuildRecord(fields);
        }

        switch (c.after) {
        case After::Nothing:
            break;
        case After::RenameFile:
            fs::rename(target, base / "docs" / "renamed.pdf");
            break;
        case After::RenameFolder:
            fs::rename(base / "docs", base / "papers");
            break;
        case After::ReplaceFolder:
            // The old folder is kept, so that the new one cannot be given its inode, but out of
            // the search's reach; the new one holds someone else's page under the recorded name.
            fs::create_directories(base / "far" / "away");
            fs::rename(base / "docs", base / "far" / "away" / "docs");
            fs::create_directory(base / "docs");
            WriteFile(target, "%PDF-1.3 someone else's page");
            break;
        case After::ReplaceFolderBeside:
            fs::rename(base / "docs", base / "docs-old");
            fs::create_directory(base / "docs");
            WriteFile(target, "%PDF-1.3 someone else's page");
            break;
        }

        Alias a;
        a.SetRecord(record);
        const std::optional<std::string> expected =
            c.foundAt ? std::optional<std::string>((base / c.foundAt).string()) : std::nullopt;
        const std::optional<std::string> got = a.Resolve();
        EXPECT_EQ(got, expected) << "got " << Show(got) << ", expected " << Show(expected);
        EXPECT_EQ(a.NeedsUpdate(), c.needsUpdate);
        fs::remove_all(base);
    }
}

// A record says whether it holds a file system's id or a device number, and neither is taken
// for the other: a device number where the file system has an id now (as in a record made
// where it had none) vouches for nothing, nor does a device number flagged as an id. The
// records are of base/docs/out.pdf, not yet written, where only its folder vouches, and
// written, where the folder is recorded as another (another inode) and only the file's own
// identity does.
TEST_F(AliasTest, AFileSystemIdAndADeviceNumberAreNeverTakenForEachOther) {
    const fs::path target = root_ / "docs" / "out.pdf";
    if (FileSystemIdOf(target.parent_path().string()) == 0)
        GTEST_SKIP() << "the temporary folder's file system has no id of its own";
    struct stat folder;
    ASSERT_EQ(::stat(target.parent_path().c_str(), &folder), 0);
    ASSERT_NE(static_cast<std::uint64_t>(folder.st_dev),
              FileSystemIdOf(target.parent_path().string()));

    using Edit = void (*)(RecordFields &, std::uint64_t device);
    const struct {
        const char *name;
        bool written;
        Edit edit;
        bool found;
    } cases[] = {
        {"not yet written, as made", false, [](RecordFields &, std::uint64_t) {}, true},
        {"not yet written, the folder's device number as such", false,
         [](RecordFields &f, std::uint64_t device) {
             f.flags &= static_cast<std::uint16_t>(~kFolderOnFileSystemId);
             f.folderFileSystem = device;
         },
         false},
        {"not yet written, the folder's device number as its id", false,
         [](RecordFields &f, std::uint64_t device) { f.folderFileSystem = device; }, false},
        {"written, only the file vouches, as made", true,
         [](RecordFields &f, std::uint64_t) { f.folderInode += 1; }, true},
        {"written, only the file vouches, its device number as such", true,
         [](RecordFields &f, std::uint64_t device) {
             f.folderInode += 1;
             f.flags &= static_cast<std::uint16_t>(~kTargetOnFileSystemId);
             f.fileSystem = device;
         },
         false},
        {"written, only the file vouches, its device number as its id", true,
         [](RecordFields &f, std::uint64_t device) {
             f.folderInode += 1;
             f.fileSystem = device;
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(target);
        if (c.written)
            WriteFile(target, "%PDF-1.3");
        RecordFields fields = FieldsOf(target.string());
        c.edit(fields, static_cast<std::uint64_t>(folder.st_dev));
        Alias a;
        a.SetRecord(BuildRecord(fields));
        const std::optional<std::string> expected =
            c.found ? std::optional<std::string>(target.string()) : std::nullopt;
        const std::optional<std::string> got = a.Resolve();
        EXPECT_EQ(got, expected) << "got " << Show(got) << ", expected " << Show(expected);
    }
}

// A record of the longest path it can hold is made and resolved; it is the longest record.
TEST_F(AliasTest, TheLongestPathFitsItsRecord) {
    // Folders of 200-byte names, until a file name of at most 255 bytes ends the path at the
    // limit.
    fs::path folder = root_;
    while (kMacAliasMaxPathLength - folder.string().size() - 1 > 255)
        folder /= std::string(200, 'f');
    fs::create_directories(folder);
    const fs::path target =
        folder / std::string(kMacAliasMaxPathLength - folder.string().size() - 1, 'p');
    ASSERT_EQ(target.string().size(), std::size_t{kMacAliasMaxPathLength});
    WriteFile(target, "%PDF-1.3");
    ASSERT_TRUE(fs::exists(target));

    Alias a;
    ASSERT_EQ(a.Create(target), kMacAliasNoErr);
    const std::optional<std::string> record = a.Record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->size(), std::size_t{kMacAliasMaxRecordSize});
    Alias b;
    b.SetRecord(*record);
    EXPECT_EQ(b.Resolve(), target.string());
    EXPECT_FALSE(b.NeedsUpdate());
}

// A target that was moved nearby is found by its identity; Update then records where it is.
// A file that was also changed is not taken for the one recorded.
TEST_F(AliasTest, MovedFileIsFoundAndUpdateRecordsTheNewPlace) {
    const struct {
        const char *name;
        const char *renameFrom; // relative to the test's root; a file or a folder
        const char *renameTo;
        bool touchFirst;     // its modification time moved by a millisecond before the move
        const char *foundAt; // nullptr: not found
    } cases[] = {
        {"renamed in its folder", "docs/out.pdf", "docs/renamed.pdf", false, "docs/renamed.pdf"},
        {"moved to the parent folder", "docs/out.pdf", "out.pdf", false, "out.pdf"},
        {"moved to a sibling folder", "docs/out.pdf", "other/out.pdf", false, "other/out.pdf"},
        {"its folder renamed", "docs", "papers", false, "papers/out.pdf"},
        {"changed, then renamed", "docs/out.pdf", "docs/renamed.pdf", true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(root_ / "docs");
        const fs::path target = root_ / "docs" / "out.pdf";
        WriteFile(target, "%PDF-1.3 moved");

        Alias a;
        ASSERT_EQ(a.Create(target), kMacAliasNoErr);
        if (c.touchFirst)
            fs::last_write_time(target, fs::last_write_time(target) + std::chrono::milliseconds(1));
        fs::rename(root_ / c.renameFrom, root_ / c.renameTo);

        const std::optional<std::string> expected =
            c.foundAt ? std::optional<std::string>((root_ / c.foundAt).string()) : std::nullopt;
        const std::optional<std::string> got = a.Resolve();
        EXPECT_EQ(got, expected) << "got " << Show(got) << ", expected " << Show(expected);
        EXPECT_EQ(a.NeedsUpdate(), expected.has_value());

        if (expected) {
            EXPECT_EQ(a.Update(*expected), kMacAliasNoErr);
            EXPECT_FALSE(a.NeedsUpdate());
            const std::optional<std::string> updated = a.Record();
            ASSERT_TRUE(updated);

            // The refreshed record finds the file where it is now, with nothing left to update.
            Alias fresh;
            fresh.SetRecord(*updated);
            EXPECT_EQ(fresh.Resolve(), expected);
            EXPECT_FALSE(fresh.NeedsUpdate());
        }

        fs::remove_all(root_ / c.renameTo);
        fs::remove_all(root_ / "docs");
    }
}

TEST_F(AliasTest, RecordRoundTripsThroughAFreshObject) {
    const fs::path target = root_ / "docs" / "grid.pdf";
    WriteFile(target, "%PDF-1.3");

    Alias a;
    EXPECT_EQ(a.Record(), std::nullopt) << "a new object has no record";
    ASSERT_EQ(a.Create(target), kMacAliasNoErr);
    const std::optional<std::string> record = a.Record();
    ASSERT_TRUE(record);

    // The record is laid out as alias.h says: magic, path and a zlib CRC-32 at the end, and
    // every field between them as the system describes the file and its folder.
    const std::string path = target.string();
    ASSERT_EQ(record->size(), std::size_t{kMacAliasRecordOverhead} + path.size());
    EXPECT_EQ(record->substr(0, 4), "VlAl");
    EXPECT_EQ(record->substr(kRecordPathOffset, path.size()), path);
    EXPECT_EQ(*record, BuildRecord(FieldsOf(path)));
    const std::string body = record->substr(0, record->size() - 4);
    std::string crc;
    AppendBigEndian(crc, Crc32Of(body), 4);
    EXPECT_EQ(record->substr(record->size() - 4), crc);

    Alias b;
    b.SetRecord(*record);
    EXPECT_EQ(b.Record(), record);
    EXPECT_EQ(b.Resolve(), path);
    EXPECT_FALSE(b.NeedsUpdate());

    const struct {
        std::int32_t idx;
        std::optional<std::string> expected;
    } infos[] = {
        {0, "grid.pdf"},
        {1, (root_ / "docs").string()},
        {2, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto &info : infos) {
        const std::optional<std::string> got = b.Info(info.idx);
        EXPECT_EQ(got, info.expected) << "GetInfo(" << info.idx << "): got " << Show(got)
                                      << ", expected " << Show(info.expected);
    }

    // CreateMinimal makes the same record as Create with a nil relPath.
    Alias c;
    ASSERT_EQ(c.CreateMinimal(target), kMacAliasNoErr);
    EXPECT_EQ(c.Record(), record);
}

TEST_F(AliasTest, TargetsThatCannotBeReferredToAreRefused) {
    const fs::path good = root_ / "docs" / "good.pdf";
    WriteFile(good, "%PDF-1.3");
    rb::Ref<rb::MemoryBlock> block(new rb::MemoryBlock(80));
    using Call = std::int32_t (*)(Alias &, void *block, const fs::path &root);

    const struct {
        const char *name;
        Call call;
        std::int32_t expected;
        bool keepsRecord; // else a failure leaves no record, even where the object held one
    } cases[] = {
        {"Create with a nil target",
         [](Alias &a, void *, const fs::path &) {
             return Api().create(a.Instance(), nullptr, nullptr);
         },
         kMacAliasErrParam, false},
        {"CreateMinimal with a nil target",
         [](Alias &a, void *, const fs::path &) {
             return Api().createMinimal(a.Instance(), nullptr);
         },
         kMacAliasErrParam, false},
        {"Create in a folder that does not exist",
         [](Alias &a, void *, const fs::path &root) {
             return a.Create(root / "missing" / "x.pdf");
         },
         kMacAliasErrNoFolder, false},
        {"CreateFSRef",
         [](Alias &a, void *b, const fs::path &) { return Api().createFSRef(a.Instance(), b, b); },
         kMacAliasErrUnimplemented, true},
        {"CreateMinimalFSRef",
         [](Alias &a, void *b, const fs::path &) {
             return Api().createMinimalFSRef(a.Instance(), b);
         },
         kMacAliasErrUnimplemented, true},
        {"Update with a nil target",
         [](Alias &a, void *, const fs::path &) {
             return Api().update(a.Instance(), nullptr, nullptr);
         },
         kMacAliasErrParam, true},
        {"Update in a folder that does not exist",
         [](Alias &a, void *, const fs::path &root) {
             return a.Update(root / "missing" / "x.pdf");
         },
         kMacAliasErrNoFolder, true},
    };
    for (const auto &c : cases) {
        Alias a;
        ASSERT_EQ(a.Create(good), kMacAliasNoErr);
        const std::optional<std::string> before = a.Record();
        const std::int32_t got = c.call(a, AsArg(block.get()), root_);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << got << ", expected " << c.expected;
        EXPECT_EQ(a.Record(), c.keepsRecord ? before : std::nullopt) << c.name;
    }
}

// Damaged records of every kind, of the current version and of version 2, resolve to nil and
// give no information.
TEST_F(AliasTest, DamagedRecordsResolveToNil) {
    const fs::path target = root_ / "docs" / "out.pdf";
    WriteFile(target, "%PDF-1.3");
    Alias maker;
    ASSERT_EQ(maker.Create(target), kMacAliasNoErr);
    const std::string valid = maker.Record().value_or("");
    ASSERT_FALSE(valid.empty());
    const std::string validVersion2 = BuildRecord(FieldsOf(target.string(), 2));
    for (const std::string &record : {valid, validVersion2}) {
        Alias check;
        check.SetRecord(record);
        ASSERT_EQ(check.Resolve(), target.string()) << "a valid record is refused";
    }

    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases = {{"empty", ""}};
    for (const auto &[version, record] : {std::pair{"", valid}, {"version 2, ", validVersion2}}) {
        const std::string name = version;
        cases.push_back({name + "one byte too many", record + "x"});
        for (std::size_t n = 1; n < record.size(); ++n)
            cases.push_back(
                {name + "truncated to " + std::to_string(n) + " bytes", record.substr(0, n)});
        for (std::size_t i = 0; i < record.size(); ++i) {
            std::string bytes = record;
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
            cases.push_back({name + "byte " + std::to_string(i) + " changed", bytes});
        }
    }
    std::mt19937 rng(20240601);
    for (int i = 0; i < 200; ++i) {
        // Half of them start like a record, to get past the first check.
        std::string bytes = i % 2 ? std::string("VlAl") : std::string();
        const std::size_t length = rng() % 300;
        while (bytes.size() < length)
            bytes.push_back(static_cast<char>(rng() & 0xFF));
        cases.push_back({"random bytes #" + std::to_string(i), bytes});
    }
    cases.push_back({"a megabyte", "VlAl" + std::string(1 << 20, '\x01')});

    // Well-formed records, checksum included, that are wrong in one field each.
    const RecordFields control = FieldsOf((root_ / "docs" / "new.pdf").string());
    const auto with = [&](auto change) {
        RecordFields f = control;
        change(f);
        return BuildRecord(f);
    };
    cases.push_back(
        {"path length of a gigabyte", with([](RecordFields &f) { f.pathLength = 0x40000000; })});
    cases.push_back({"path length of 4 GiB less one",
                     with([](RecordFields &f) { f.pathLength = 0xFFFFFFFF; })});
    cases.push_back({"path length of 0", with([](RecordFields &f) { f.path.clear(); })});
    cases.push_back({"relative path", with([](RecordFields &f) { f.path = "docs/new.pdf"; })});
    cases.push_back({"NUL in the path", with([](RecordFields &f) { f.path += '\0'; })});
    cases.push_back({"trailing slash", with([](RecordFields &f) { f.path += '/'; })});
    cases.push_back({"path longer than the limit",
                     with([](RecordFields &f) { f.path = "/" + std::string(5000, 'a'); })});
    cases.push_back({"version 4", with([](RecordFields &f) { f.version = 4; })});
    cases.push_back({"unknown flag", with([](RecordFields &f) { f.flags |= 16; })});
    cases.push_back({"identity without the flag", with([](RecordFields &f) { f.inode = 12345; })});
    cases.push_back({"the target's file system id without the target",
                     with([](RecordFields &f) { f.flags |= kTargetOnFileSystemId; })});
    cases.push_back({"the target's file system id of 0", with([](RecordFields &f) {
                         f.flags |= kTargetExisted | kTargetOnFileSystemId;
                         f.fileSystem = 0;
                         f.inode = 12345;
                     })});
    cases.push_back({"the folder's file system id of 0", with([](RecordFields &f) {
                         f.flags |= kFolderOnFileSystemId;
                         f.folderFileSystem = 0;
                     })});
    cases.push_back({"nanoseconds out of range", with([](RecordFields &f) {
                         f.flags |= kTargetExisted;
                         f.mtimeNanoseconds = 1000000000;
                     })});
    cases.push_back({"birth time without the flag", with([](RecordFields &f) {
                         f.flags &= static_cast<std::uint16_t>(~kFolderBirthTime);
                         f.folderBirthSeconds = 1700000000;
                     })});
    cases.push_back({"birth nanoseconds out of range", with([](RecordFields &f) {
                         f.flags |= kFolderBirthTime;
                         f.folderBirthNanoseconds = 1000000000;
                     })});
    cases.push_back({"wrong checksum", with([](RecordFields &f) { f.crc = 0; })});
    // Version 2 knew one flag only.
    for (const std::uint16_t flag :
         {kTargetOnFileSystemId, kFolderOnFileSystemId, kFolderBirthTime})
        cases.push_back({"version 2 with flag " + std::to_string(flag), with([&](RecordFields &f) {
                             f = FieldsOf(f.path, 2);
                             f.flags |= flag;
                         })});

    // The control records themselves are accepted, so each case above fails for its one field.
    for (const std::uint16_t version : {std::uint16_t{3}, std::uint16_t{2}}) {
        Alias check;
        check.SetRecord(BuildRecord(FieldsOf(control.path, version)));
        ASSERT_EQ(check.Resolve(), control.path) << "version " << version;
    }

    Alias a;
    for (const Case &c : cases) {
        a.SetRecord(c.bytes);
        const std::optional<std::string> got = a.Resolve();
        EXPECT_EQ(got, std::nullopt) << c.name << ": got " << Show(got) << ", expected nil";
        EXPECT_FALSE(a.NeedsUpdate()) << c.name;
        EXPECT_EQ(a.Info(0), std::nullopt) << c.name;
    }
}

int gExitCalls = 0;

void CountingExit(void *instance) {
    ++gExitCalls;
    Api().exit(instance);
}

TEST_F(AliasTest, CloseIsHarmlessTwiceAndTheDestructorRunsOnce) {
    const fs::path target = root_ / "docs" / "out.pdf";
    WriteFile(target, "%PDF-1.3");
    gExitCalls = 0;
    {
        Alias a(&CountingExit);
        ASSERT_EQ(a.Create(target), kMacAliasNoErr);
        a.Close();
        a.Close();
        EXPECT_EQ(a.Record(), std::nullopt);
        EXPECT_EQ(a.Resolve(), std::nullopt);
        EXPECT_FALSE(a.NeedsUpdate());
        EXPECT_EQ(gExitCalls, 0);
    }
    EXPECT_EQ(gExitCalls, 1);
}

void SetModificationTime(const fs::path &path, const struct stat &st) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// On a real disk of the test's own: a record made on its file system resolves after the disk
// was mounted again under another device number, as it did before, and the moved file is
// found there too; on a file system made anew in its place, whose new folder has the old one's
// device and inode numbers and holds a page with the recorded file's inode, size and time, it
// resolves to nothing; made anew with the same UUID, where only the folder's birth time tells
// the new folder from the old, it resolves to nothing while the file was not yet written. And
// the disk's own top folder, recorded where it was mounted, is found by the search where the
// disk was mounted again beside it: an entry that is a mount point is known by the file system
// mounted there. Each case has a disk of its own, with its folder A.
TEST(AliasOnLoopDisks, ARemountedFileSystemIsTheSameAndOneMadeAnewIsNot) {
    ASSERT_TRUE(ApiComplete());
    if (const std::string why = CannotUseLoopDisks(); !why.empty())
        GTEST_SKIP() << why;
    enum class After {
        MountOnAnotherDevice,
        RenameThenMountOnAnotherDevice,
        MakeAnew,
        MakeAnewWithTheSameUuid,
        MountBesideOnAnotherDevice // the disk's top folder is recorded
    };
    const struct {
        const char *name;
        bool written; // the file exists when the record is made
        After after;
        const char *foundAt; // relative to the case's folder; nullptr: nil
        bool needsUpdate;
    } cases[] = {
        {"written, mounted again under another device number", true, After::MountOnAnotherDevice,
         "disk/A/out.pdf", false},
        {"not yet written, mounted again under another device number", false,
         After::MountOnAnotherDevice, "disk/A/out.pdf", false},
        {"written, renamed, mounted again under another device number", true,
         After::RenameThenMountOnAnotherDevice, "disk/A/renamed.pdf", true},
        {"written, the file system made anew", true, After::MakeAnew, nullptr, false},
        {"not yet written, the file system made anew", false, After::MakeAnew, nullptr, false},
        {"not yet written, the file system made anew with the same UUID", false,
         After::MakeAnewWithTheSameUuid, nullptr, false},
        {"the disk's top folder, mounted again beside its old place under another device number",
         true, After::MountBesideOnAnotherDevice, "disk2", true},
    };
    const std::string uuid = "0b5e6c1a-1111-4a2b-9c3d-4e5f60718293";
    // Two pages of one length, so that the new one can be given the recorded one's every number.
    const std::string recordedPage = "%PDF-1.4 the recorded page!";
    const std::string ownPage = "%PDF-1.4 someone's own page";
    ASSERT_EQ(recordedPage.size(), ownPage.size());

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const fs::path disk = tmp / "disk";
        const fs::path target =
            c.after == After::MountBesideOnAnotherDevice ? disk : disk / "A" / "out.pdf";
        const fs::path page = disk / "A" / "out.pdf";
        fs::create_directory(disk);
        LoopDisk loop(tmp / "disk.img", disk, uuid);
        ASSERT_EQ(loop.Why(), "");
        ASSERT_EQ(loop.MountOnNewDevice(), "");
        fs::create_directory(disk / "A");
        if (c.written)
            WriteFile(page, recordedPage);

        Alias maker;
        ASSERT_EQ(maker.Create(target), kMacAliasNoErr);
        const std::string record = maker.Record().value_or("");
        struct stat folderBefore {};
        struct stat fileBefore {};
        ASSERT_EQ(::stat((disk / "A").c_str(), &folderBefore), 0);
        ASSERT_TRUE(!c.written || ::stat(page.c_str(), &fileBefore) == 0);
        const std::uint64_t idBefore = FileSystemIdOf(disk.string());
        ASSERT_NE(idBefore, 0u) << "ext4 gives no file system id";
        if (c.after == After::RenameThenMountOnAnotherDevice)
            fs::rename(page, disk / "A" / "renamed.pdf");
        ASSERT_EQ(loop.Unmount(), "");

        struct stat folderAfter {};
        if (c.after == After::MakeAnew || c.after == After::MakeAnewWithTheSameUuid) {
            const bool sameUuid = c.after == After::MakeAnewWithTheSameUuid;
            ASSERT_EQ(loop.MakeAnew(sameUuid ? uuid : "7d2f9e40-2222-4b3c-8d4e-5f6071829304"), "");
            fs::create_directory(disk / "A");
            WriteFile(page, ownPage);
            ASSERT_EQ(::stat((disk / "A").c_str(), &folderAfter), 0);
            // The case it names: the new folder has the old one's numbers, and the new page
            // the recorded one's where it was recorded.
            ASSERT_EQ(folderAfter.st_dev, folderBefore.st_dev);
            ASSERT_EQ(folderAfter.st_ino, folderBefore.st_ino);
            ASSERT_EQ(FileSystemIdOf(disk.string()) == idBefore, sameUuid);
            if (c.written) {
                SetModificationTime(page, fileBefore);
                struct stat fileAfter;
                ASSERT_EQ(::stat(page.c_str(), &fileAfter), 0);
                ASSERT_EQ(fileAfter.st_ino, fileBefore.st_ino);
                ASSERT_EQ(fileAfter.st_size, fileBefore.st_size);
                ASSERT_EQ(fileAfter.st_mtim.tv_sec, fileBefore.st_mtim.tv_sec);
                ASSERT_EQ(fileAfter.st_mtim.tv_nsec, fileBefore.st_mtim.tv_nsec);
            }
        } else if (c.after == After::MountBesideOnAnotherDevice) {
            fs::remove(disk);
            fs::create_directory(tmp / "disk2");
            ASSERT_EQ(loop.MountOnNewDevice(tmp / "disk2"), "");
            ASSERT_EQ(::stat((tmp / "disk2/A").c_str(), &folderAfter), 0);
            ASSERT_NE(folderAfter.st_dev, folderBefore.st_dev);
        } else {
            ASSERT_EQ(loop.MountOnNewDevice(), "");
            ASSERT_EQ(::stat((disk / "A").c_str(), &folderAfter), 0);
            ASSERT_NE(folderAfter.st_dev, folderBefore.st_dev);
            ASSERT_EQ(folderAfter.st_ino, folderBefore.st_ino);
            ASSERT_EQ(FileSystemIdOf(disk.string()), idBefore);
        }

        Alias a;
        a.SetRecord(record);
        const std::optional<std::string> expected =
            c.foundAt ? std::optional<std::string>(tmp / c.foundAt) : std::nullopt;
        const std::optional<std::string> got = a.Resolve();
        EXPECT_EQ(got, expected) << "got " << Show(got) << ", expected " << Show(expected);
        EXPECT_EQ(a.NeedsUpdate(), c.needsUpdate);
    }
}

} // namespace
