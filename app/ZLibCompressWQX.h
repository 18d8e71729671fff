// ZLibCompressWQX.h -- the compressor plug-in's deflate stream.
#pragma once

#include "ZLibStreamWQX.h"

class ZLibCompressWQX : public ZLibStreamWQX<ZLibCompressWQX> {
public:
    // The plug-in class: the first part of each of its keys.
    static constexpr char kClassName[] = "ZLibCompressWQX";

    void InitZip(std::int32_t level) {
        plugincall::VoidInt<SlotOf("ZLibCompressWQX.InitZip(level as integer)")>(inst(), level);
    }
    std::string Version() {
        return plugincall::GetString<SlotOf("ZLibCompressWQX.Version.Get")>(inst());
    }
    std::string ErrorMessage() {
        return plugincall::GetString<SlotOf("ZLibCompressWQX.ErrorMessage.Get")>(inst());
    }
    // The Adler-32 of all the input taken so far.
    std::int32_t CRC() { return plugincall::GetInt<SlotOf("ZLibCompressWQX.CRC.Get")>(inst()); }
};
