// GZipFileWQX.h -- the compressor plug-in's gzip file.
//
// Nothing in the program uses it; it is bound like every plug-in class it ships with.
#pragma once

#include "PluginCall.h"

#include "rb/object.h"

// Each method forwards to a plug-in entry point named by its full declaration text, and passes
// inst() as the first argument. The class keeps no state of its own beyond obj_.
class GZipFileWQX : public rb::Object {
public:
    // obj_ is set only here and never reassigned, so inst() has an object behind it for every call
    // below. The slots of __init and __exit are handed over together with the class name.
    GZipFileWQX()
        : obj_(plugincall::NewObject<SlotOf("GZipFileWQX.__init"), SlotOf("GZipFileWQX.__exit")>(
              "GZipFileWQX")) {}

    bool Open(rb::FolderItem *file, const std::string &mode) {
        constexpr auto slot =
            SlotOf("GZipFileWQX.Open(file as folderitem, mode as string) as boolean");
        // m is a named local, so whatever m.get() returns stays alive until Open returns, which
        // covers the whole plug-in call.
        plugincall::StringArg m(mode);
        // The entry point answers with a 32-bit integer, and any nonzero value counts as success.
        return PluginStub<slot, std::int32_t, void *, void *, FrameworkString *>(
                   inst(), plugincall::ObjectArg(file), m.get()) != 0;
    }
    void Close() { plugincall::Void<SlotOf("GZipFileWQX.Close")>(inst()); }
    void Write(const std::string &data) {
        plugincall::VoidString<SlotOf("GZipFileWQX.Write(data as string)")>(inst(), data);
    }
    std::string Read(std::int32_t count) {
        // count is passed through unchanged, and the returned string is built from the plug-in's
        // answer.
        constexpr auto slot = SlotOf("GZipFileWQX.Read(data as integer) as string");
        return plugincall::StringInt<slot>(inst(), count);
    }
    void WriteByte(std::int32_t value) {
        plugincall::VoidInt<SlotOf("GZipFileWQX.WriteByte(data as integer)")>(inst(), value);
    }
    std::int32_t ReadByte() {
        return plugincall::Int<SlotOf("GZipFileWQX.ReadByte as integer")>(inst());
    }
    void SetParameter(std::int32_t level, std::int32_t strategy) {
        constexpr auto slot =
            SlotOf("GZipFileWQX.SetParameter(level as integer, strategy as integer)");
        plugincall::VoidIntInt<slot>(inst(), level, strategy);
    }
    void Flush(std::int32_t flush) {
        plugincall::VoidInt<SlotOf("GZipFileWQX.Flush(flush as integer)")>(inst(), flush);
    }
    void Rewind() { plugincall::Void<SlotOf("GZipFileWQX.Rewind")>(inst()); }
    // Adler32 and CRC32 share one call shape: a starting value and the data. Only the slot
    // differs.
    std::int32_t Adler32(std::int32_t start, const std::string &data) {
        constexpr auto slot =
            SlotOf("GZipFileWQX.Adler32(start as integer, data as string) as integer");
        return plugincall::IntIntString<slot>(inst(), start, data);
    }
    std::int32_t CRC32(std::int32_t start, const std::string &data) {
        constexpr auto slot =
            SlotOf("GZipFileWQX.CRC32(start as integer, data as string) as integer");
        return plugincall::IntIntString<slot>(inst(), start, data);
    }

    std::string Version() {
        return plugincall::GetString<SlotOf("GZipFileWQX.Version.Get")>(inst());
    }
    // The plug-in's EOF property (EOF itself is a C macro).
    bool IsEOF() { return plugincall::GetInt<SlotOf("GZipFileWQX.EOF.Get")>(inst()) != 0; }
    std::string ErrorMessage() {
        return plugincall::GetString<SlotOf("GZipFileWQX.ErrorMessage.Get")>(inst());
    }
    std::int32_t ErrorCode() {
        return plugincall::GetInt<SlotOf("GZipFileWQX.ErrorCode.Get")>(inst());
    }
    std::int32_t Position() {
        return plugincall::GetInt<SlotOf("GZipFileWQX.Position.Get")>(inst());
    }
    void SetPosition(std::int32_t position) {
        plugincall::SetInt<SlotOf("GZipFileWQX.Position.Set")>(inst(), position);
    }

    // Direct integer properties, read and written by the framework.
    std::int32_t Handle() const { return obj_->GetIntegerProperty("Handle"); }
    // Handle and Lasterror are read and written by name on the framework object rather than
    // through entry points, so they need no slot.
    std::int32_t Lasterror() const { return obj_->GetIntegerProperty("Lasterror"); }
    void SetLasterror(std::int32_t v) { obj_->SetIntegerProperty("Lasterror", v); }

private:
    // The instance pointer is fetched from obj_ on every call rather than being cached.
    void *inst() const { return obj_->Instance(); }
    rb::Ref<rb::PluginObject> obj_;
};
