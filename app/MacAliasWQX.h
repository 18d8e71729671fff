// MacAliasWQX.h -- the alias plug-in's class: a record that finds a file again.
#pragma once

#include "PluginCall.h"

#include "rb/object.h"

// Each method reaches the entry point that the host records under "MacAliasWQX." followed by the
// declaration. Each declaration string therefore has to keep the plug-in's exact text, including
// parameter names and case.
class MacAliasWQX : public rb::Object {
public:
    // A new plug-in object holds no record and has needsUpdate clear.
    MacAliasWQX()
        : obj_(plugincall::NewObject<SlotOf("MacAliasWQX.__init"), SlotOf("MacAliasWQX.__exit")>(
              "MacAliasWQX")) {}

    // 0 on success.
    std::int32_t Create(rb::FolderItem *relPath, rb::FolderItem *target) {
        constexpr auto slot =
            SlotOf("MacAliasWQX.Create(relPath as FolderItem, target as FolderItem) as Integer");
        // Returns 0 or one of the kMacAlias* codes. After a failure the object holds no record,
        // and relPath is ignored.
        return Items<slot>(relPath, target);
    }
    std::int32_t CreateMinimal(rb::FolderItem *target) {
        constexpr auto slot = SlotOf("MacAliasWQX.CreateMinimal(target as FolderItem) as Integer");
        return Item<slot>(target);
    }
    std::int32_t CreateFSRef(rb::MemoryBlock *relPath, rb::MemoryBlock *target) {
        constexpr auto slot = SlotOf(
            "MacAliasWQX.CreateFSRef(relPath as memoryblock, target as memoryblock) as Integer");
        // Always returns kMacAliasErrUnimplemented and leaves the object as it was.
        return Items<slot>(relPath, target);
    }
    std::int32_t CreateMinimalFSRef(rb::MemoryBlock *target) {
        constexpr auto slot =
            SlotOf("MacAliasWQX.CreateMinimalFSRef(target as memoryblock) as Integer");
        return Item<slot>(target);
    }
    std::int32_t Update(rb::FolderItem *relPath, rb::FolderItem *target) {
        constexpr auto slot =
            SlotOf("MacAliasWQX.Update(relPath as FolderItem, target as FolderItem) as Integer");
        // After a failure such as a nil target, the old record and needsUpdate stay unchanged.
        return Items<slot>(relPath, target);
    }
    std::string GetInfo(std::int32_t idx) {
        constexpr auto slot = SlotOf("MacAliasWQX.GetInfo(idx as Integer) as String");
        // idx 0 gives the target's name and 1 gives its folder's path. Any other index, or a
        // missing or damaged record, gives nil from the plug-in.
        return plugincall::StringInt<slot>(inst(), idx);
    }
    std::string GetRecord() {
        // Returns the record's raw bytes, which carry no text encoding.
        return plugincall::String<SlotOf("MacAliasWQX.GetRecord as String")>(inst());
    }
    void SetRecord(const std::string &record) {
        // Clears needsUpdate. The bytes are checked only when they are used, and more than
        // kMacAliasMaxRecordSize bytes leaves no record.
        plugincall::VoidString<SlotOf("MacAliasWQX.SetRecord(record as String)")>(inst(), record);
    }
    // The file the record refers to, or null.
    rb::Ref<rb::FolderItem> Resolve(rb::FolderItem *relPath, std::int32_t mode) {
        constexpr auto slot =
            SlotOf("MacAliasWQX.Resolve(relPath as FolderItem, mode as Integer) as FolderItem");
        // The plug-in ignores relPath and mode.
        void *item = PluginStub<slot, void *, void *, void *, std::int32_t>(
            inst(), plugincall::ObjectArg(relPath), mode);
        // The plug-in hands over one reference for the caller, so Adopt takes it over without
        // adding another.
        return rb::Ref<rb::FolderItem>::Adopt(static_cast<rb::FolderItem *>(item));
    }
    void Close() { plugincall::Void<SlotOf("MacAliasWQX.Close")>(inst()); }

    // The plug-in fixes these getters: noDialogs is true, attemptMount is 0, and allVols,
    // exhaustive and relFirst are false.
    bool noDialogs() {
        return plugincall::GetInt<SlotOf("MacAliasWQX.noDialogs.Get")>(inst()) != 0;
    }
    std::int32_t attemptMount() {
        return plugincall::GetInt<SlotOf("MacAliasWQX.attemptMount.Get")>(inst());
    }
    bool allVols() { return plugincall::GetInt<SlotOf("MacAliasWQX.allVols.Get")>(inst()) != 0; }
    bool exhaustive() {
        return plugincall::GetInt<SlotOf("MacAliasWQX.exhaustive.Get")>(inst()) != 0;
    }
    bool relFirst() {
        return plugincall::GetInt<SlotOf("MacAliasWQX.relFirst.Get")>(inst()) != 0;
    }
    // A Resolve that found the target changed or moved sets it. Create, Update, SetRecord, Close
    // and a Resolve that gives nil clear it.
    bool needsUpdate() {
        return plugincall::GetInt<SlotOf("MacAliasWQX.needsUpdate.Get")>(inst()) != 0;
    }

private:
    // The methods that take one object, and the ones that take two.
    template <std::int32_t S> std::int32_t Item(rb::Object *a) {
        // Both FolderItem and MemoryBlock arguments pass as rb::Object. The slot S is a template
        // argument, so each caller gets its own stub.
        return PluginStub<S, std::int32_t, void *, void *>(inst(), plugincall::ObjectArg(a));
    }
    template <std::int32_t S> std::int32_t Items(rb::Object *a, rb::Object *b) {
        return PluginStub<S, std::int32_t, void *, void *, void *>(
            inst(), plugincall::ObjectArg(a), plugincall::ObjectArg(b));
    }
    void *inst() const { return obj_->Instance(); }
    rb::Ref<rb::PluginObject> obj_;
};
