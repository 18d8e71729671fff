// ZLibStreamWQX.h -- what the compressor plug-in's deflate and inflate streams share.
//
// Both classes have the same members, under keys that differ only in the class name: a stream
// class names itself in kClassName, and every shared call here goes to the slot of
// "<kClassName>.<member>". Make a stream with rb::New<ZLibCompressWQX>() or
// rb::New<ZLibDecompressWQX>(): the plug-in object gets a zeroed data block and its constructor
// runs; its destructor runs when the last reference goes. The empty string stands for the
// plug-in's nil. Both streams are compiled whole in PluginClasses.cpp, so that every key named
// here is checked whether the program calls it or not.
#pragma once

#include "PluginCall.h"

#include "rb/object.h"

#include <cstdint>
#include <string>
#include <string_view>

template <class Stream> class ZLibStreamWQX : public rb::Object {
public:
    void Close() { plugincall::Void<Slot("Close")>(inst()); }
    void ProcessZip() { plugincall::Void<Slot("ProcessZip")>(inst()); }
    void EndZip() { plugincall::Void<Slot("EndZip")>(inst()); }
    // False, and nothing taken, for more than 65,536 bytes.
    bool SetInput(std::string_view data) {
        return plugincall::BoolString<Slot("SetInput(data as string) as boolean")>(inst(), data);
    }
    std::string GetOutput() { return plugincall::String<Slot("GetOutput as string")>(inst()); }
    std::int32_t InputAvail() { return plugincall::Int<Slot("InputAvail as integer")>(inst()); }
    std::int32_t OutputSize() { return plugincall::Int<Slot("OutputSize as integer")>(inst()); }
    std::int32_t Adler32(std::int32_t start, const std::string &data) {
        return plugincall::IntIntString<Slot(
            "Adler32(start as integer, data as string) as integer")>(inst(), start, data);
    }
    std::int32_t CRC32(std::int32_t start, const std::string &data) {
        return plugincall::IntIntString<Slot(
            "CRC32(start as integer, data as string) as integer")>(inst(), start, data);
    }

    // Direct integer properties, read and written by the framework.
    std::int32_t TotalInput() const { return obj_->GetIntegerProperty("TotalInput"); }
    void SetTotalInput(std::int32_t v) { obj_->SetIntegerProperty("TotalInput", v); }
    std::int32_t TotalOutput() const { return obj_->GetIntegerProperty("TotalOutput"); }
    void SetTotalOutput(std::int32_t v) { obj_->SetIntegerProperty("TotalOutput", v); }
    std::int32_t Error() const { return obj_->GetIntegerProperty("Error"); }
    void SetError(std::int32_t v) { obj_->SetIntegerProperty("Error", v); }

protected:
    ZLibStreamWQX()
        : obj_(plugincall::NewObject<Slot("__init"), Slot("__exit")>(Stream::kClassName)) {}
    void *inst() const { return obj_->Instance(); }

private:
    // The slot of the stream class's key "<kClassName>.<member>". Called only within a
    // template argument: clang 14 evaluates it in a member's local constexpr before it knows
    // the stream class, and fails.
    static consteval std::int32_t Slot(std::string_view member) {
        return SlotOf(Stream::kClassName, member);
    }
    rb::Ref<rb::PluginObject> obj_;
};
