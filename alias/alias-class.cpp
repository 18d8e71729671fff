// alias-class.cpp -- MacAliasWQX: an object's data block, its methods and properties, and
// the class record handed to the host.
#include "alias-class.h"

#include "alias-locate.h"
#include "alias-record.h"
#include "alias-services.h"
#include "alias.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace alias {

namespace {

// The data block of an object. The record is kept inline, so an object owns no memory of its
// own and a zero-filled block is an empty object.
struct AliasData {
    // Store and SetRecord set this only after copying the bytes, and only to a value from 1 to
    // sizeof record, so a nonzero length always covers bytes that were written.
    std::uint32_t recordLength; // 0: no record
    // Resolve sets this from what it finds, and Forget, Update and the start of Resolve clear it;
    // NeedsUpdateGet reports it as 1 or 0.
    std::int32_t needsUpdate;
    unsigned char record[kMacAliasMaxRecordSize];
};

// Declared ahead of its definition below so that DataOf can read dataOffset from the class record
// the host is given.
extern PluginClassDefinition gClass;

AliasData *DataOf(void *instance) {
    if (instance == nullptr)
        return nullptr;
    // The data block lies gClass.dataOffset bytes past the pointer the host passes, and the host
    // sizes it from sizeof(AliasData) in gClass.
    return reinterpret_cast<AliasData *>(static_cast<char *>(instance) + gClass.dataOffset);
}

// Runs `body` so that no exception leaves the plug-in: one that is thrown gives `onFailure`.
template <class R, class F> R Guarded(R onFailure, F &&body) noexcept {
    // Copying or encoding a record builds std::string values, which can throw std::bad_alloc;
    // catching here keeps such a failure from unwinding into the host, which calls these entries
    // as noexcept.
    try {
        return body();
    } catch (...) {
        return onFailure;
    }
}

// The record bytes are left in place but can no longer be reached: GetRecord checks the length,
// and DecodeRecord refuses a length of 0 because it is below the smallest record.
void Forget(AliasData &d) {
    d.recordLength = 0;
    d.needsUpdate = 0;
}

// When it returns false, the data block is left as it was; a record longer than the inline buffer
// is refused rather than cut short.
bool Store(AliasData &d, const std::string &bytes) {
    if (bytes.empty() || bytes.size() > sizeof d.record)
        return false;
    std::memcpy(d.record, bytes.data(), bytes.size());
    d.recordLength = static_cast<std::uint32_t>(bytes.size());
    return true;
}

// The bytes may have come from SetRecord unchecked, so DecodeRecord is where a held record is
// first validated.
std::optional<AliasRecord> HeldRecord(const AliasData &d) {
    return DecodeRecord(d.record, d.recordLength);
}

// The record of a target folder item, or the code of why there is none.
std::int32_t RecordOf(void *target, std::string &bytes) {
    if (target == nullptr)
        return kMacAliasErrParam;
    bool unsupported = false;
    std::optional<std::string> path = FolderItemNativePath(target, unsupported);
    if (!path)
        return unsupported ? kMacAliasErrUnimplemented : kMacAliasErrNoFolder;
    AliasRecord record;
    if (std::int32_t err = DescribeTarget(std::move(*path), record); err != kMacAliasNoErr)
        return err;
    bytes = EncodeRecord(record);
    // EncodeRecord gives an empty string when the path or a volume cannot be written into the
    // current format, which is reported as a bad name.
    return bytes.empty() ? kMacAliasErrBadName : kMacAliasNoErr;
}

// ---- Lifecycle ------------------------------------------------------------------------------

void Construct(void *instance) noexcept {
    if (AliasData *d = DataOf(instance))
        Forget(*d);
}

// Also the destructor: the object holds nothing but its data block, so forgetting is freeing.
void Close(void *instance) noexcept {
    if (AliasData *d = DataOf(instance))
        Forget(*d);
}

// ---- Making records -------------------------------------------------------------------------

std::int32_t CreateMinimal(void *instance, void *target) noexcept {
    AliasData *d = DataOf(instance);
    if (d == nullptr)
        return kMacAliasErrParam;
    // The old record goes first, so that a failure leaves none behind.
    Forget(*d);
    return Guarded(std::int32_t{kMacAliasErrMemory}, [&] {
        std::string bytes;
        const std::int32_t err = RecordOf(target, bytes);
        // Success from RecordOf can still fail here when the encoded record is too long for the
        // buffer; any other code is returned as it came, and a thrown exception gives
        // kMacAliasErrMemory, with no record left in every failing case.
        if (err == kMacAliasNoErr && !Store(*d, bytes))
            return kMacAliasErrBadName;
        return err;
    });
}

// relPath plays no part, so Create makes the same record as CreateMinimal.
std::int32_t Create(void *instance, void * /*relPath*/, void *target) noexcept {
    return CreateMinimal(instance, target);
}

std::int32_t CreateFSRef(void *, void *, void *) noexcept { return kMacAliasErrUnimplemented; }

std::int32_t CreateMinimalFSRef(void *, void *) noexcept { return kMacAliasErrUnimplemented; }

// Unlike CreateMinimal, the old record is not forgotten first, so a failed update leaves the
// previous record and its needsUpdate value unchanged.
std::int32_t Update(void *instance, void * /*relPath*/, void *target) noexcept {
    AliasData *d = DataOf(instance);
    if (d == nullptr)
        return kMacAliasErrParam;
    return Guarded(std::int32_t{kMacAliasErrMemory}, [&] {
        std::string bytes;
        const std::int32_t err = RecordOf(target, bytes);
        if (err != kMacAliasNoErr)
            return err;
        if (!Store(*d, bytes))
            return kMacAliasErrBadName;
        // Cleared only once the new record is stored, since it then describes the target where it
        // now is.
        d->needsUpdate = 0;
        return err;
    });
}

// ---- Records as bytes -----------------------------------------------------------------------

FrameworkString *GetRecord(void *instance) noexcept {
    // Returns the raw record bytes with no text encoding, or null when no record is held.
    const AliasData *d = DataOf(instance);
    if (d == nullptr || d->recordLength == 0)
        return nullptr;
    return BuildString(d->record, d->recordLength, kEncodingNone);
}

// Only the length is checked here; whether the bytes form a valid record is decided later, when
// Resolve or GetInfo decodes them.
void SetRecord(void *instance, FrameworkString *record) noexcept {
    AliasData *d = DataOf(instance);
    if (d == nullptr)
        return;
    // Forgetting first means any refused input leaves the object with no record at all.
    Forget(*d);
    // Only the text and its length are ours to read; a record that cannot be valid is not kept.
    if (record == nullptr || record->text == nullptr || record->length <= 0 ||
        record->length > static_cast<intptr_t>(sizeof d->record))
        return;
    std::memcpy(d->record, record->text + 1, static_cast<std::size_t>(record->length));
    d->recordLength = static_cast<std::uint32_t>(record->length);
}

// ---- Resolving ------------------------------------------------------------------------------

void *Resolve(void *instance, void * /*relPath*/, std::int32_t /*mode*/) noexcept {
    AliasData *d = DataOf(instance);
    if (d == nullptr)
        return nullptr;
    // Cleared before anything can fail, so a failed resolve never reports a stale need to update.
    d->needsUpdate = 0;
    return Guarded(static_cast<void *>(nullptr), [&]() -> void * {
        const std::optional<AliasRecord> record = HeldRecord(*d);
        if (!record)
            return nullptr;
        const std::optional<Resolution> found = LocateTarget(*record);
        if (!found)
            return nullptr;
        void *item = FolderItemFromNativePath(found->path);
        // The flag is taken from LocateTarget only when the host produced a folder item, so a null
        // result always leaves it 0.
        if (item != nullptr)
            d->needsUpdate = found->needsUpdate ? 1 : 0;
        return item;
    });
}

// With idx 0 it returns the last path component and with 1 its folder: for "/a/b/c.txt" these are
// "c.txt" and "/a/b", and for "/x" the folder is "/". Any other idx gives null.
FrameworkString *GetInfo(void *instance, std::int32_t idx) noexcept {
    const AliasData *d = DataOf(instance);
    if (d == nullptr || (idx != 0 && idx != 1))
        return nullptr;
    return Guarded(static_cast<FrameworkString *>(nullptr), [&]() -> FrameworkString * {
        const std::optional<AliasRecord> record = HeldRecord(*d);
        if (!record)
            return nullptr;
        const std::string info = idx == 0 ? NameOf(record->path) : FolderOf(record->path);
        return BuildString(info.data(), info.size(), kEncodingUTF8);
    });
}

// ---- Properties -----------------------------------------------------------------------------

std::int32_t NoDialogsGet(void *, intptr_t) noexcept { return 1; }
std::int32_t AttemptMountGet(void *, intptr_t) noexcept { return 0; }
std::int32_t AllVolsGet(void *, intptr_t) noexcept { return 0; }
std::int32_t ExhaustiveGet(void *, intptr_t) noexcept { return 0; }
std::int32_t RelFirstGet(void *, intptr_t) noexcept { return 0; }

std::int32_t NeedsUpdateGet(void *instance, intptr_t) noexcept {
    const AliasData *d = DataOf(instance);
    return d != nullptr && d->needsUpdate != 0 ? 1 : 0;
}

// ---- Registration records -------------------------------------------------------------------

template <class F> void *Entry(F *function) { return reinterpret_cast<void *>(function); }

// Each entry pairs a function with the declaration the host shows; the function's parameters after
// the instance must match that declaration.
PluginMethodDefinition gMethods[] = {
    {Entry(Create), nullptr, "Create(relPath as FolderItem, target as FolderItem) as Integer",
     kMethodFlagsDefault},
    {Entry(CreateMinimal), nullptr, "CreateMinimal(target as FolderItem) as Integer",
     kMethodFlagsDefault},
    {Entry(CreateFSRef), nullptr,
     "CreateFSRef(relPath as memoryblock, target as memoryblock) as Integer", kMethodFlagsDefault},
    {Entry(CreateMinimalFSRef), nullptr, "CreateMinimalFSRef(target as memoryblock) as Integer",
     kMethodFlagsDefault},
    {Entry(Update), nullptr, "Update(relPath as FolderItem, target as FolderItem) as Integer",
     kMethodFlagsDefault},
    {Entry(GetInfo), nullptr, "GetInfo(idx as Integer) as String", kMethodFlagsDefault},
    {Entry(GetRecord), nullptr, "GetRecord as String", kMethodFlagsDefault},
    {Entry(SetRecord), nullptr, "SetRecord(record as String)", kMethodFlagsDefault},
    {Entry(Resolve), nullptr, "Resolve(relPath as FolderItem, mode as Integer) as FolderItem",
     kMethodFlagsDefault},
    {Entry(Close), nullptr, "Close", kMethodFlagsDefault},
};
// Adding or removing a method means changing kMacAliasMethodCount as well, or this fails to
// compile.
static_assert(std::size(gMethods) == kMacAliasMethodCount);

// The setter slot is null, which makes each of these properties read-only.
PluginPropertyDefinition ReadOnly(const char *name, const char *type, void *getter) {
    return {nullptr, name, type, kPropertyFlagsDefault, getter, nullptr, 0, {0, 0, 0}};
}

PluginPropertyDefinition gProperties[] = {
    ReadOnly("noDialogs", "Boolean", Entry(NoDialogsGet)),
    ReadOnly("attemptMount", "Integer", Entry(AttemptMountGet)),
    ReadOnly("allVols", "Boolean", Entry(AllVolsGet)),
    ReadOnly("exhaustive", "Boolean", Entry(ExhaustiveGet)),
    ReadOnly("relFirst", "Boolean", Entry(RelFirstGet)),
    ReadOnly("needsUpdate", "Boolean", Entry(NeedsUpdateGet)),
};

// Close is both the destructor entry here and the Close method in gMethods; since both only
// forget, calling Close before destruction does no harm.
PluginClassDefinition gClass = {
    kPluginInterfaceVersion,
    "MacAliasWQX",
    nullptr,
    static_cast<intptr_t>(sizeof(AliasData)),
    0,
    Entry(Construct),
    Entry(Close),
    gProperties,
    static_cast<intptr_t>(std::size(gProperties)),
    gMethods,
    static_cast<intptr_t>(std::size(gMethods)),
    {},
    kClassFlagsDefault,
    {},
};

} // namespace

// Hands out the address of the one static class record, which lives as long as the plug-in is
// loaded.
PluginClassDefinition *MacAliasClass() { return &gClass; }

} // namespace alias
