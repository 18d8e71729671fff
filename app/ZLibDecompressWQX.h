// ZLibDecompressWQX.h -- the compressor plug-in's inflate stream.
#pragma once

#include "ZLibStreamWQX.h"

class ZLibDecompressWQX : public ZLibStreamWQX<ZLibDecompressWQX> {
public:
    // The plug-in class: the first part of each of its keys.
    static constexpr char kClassName[] = "ZLibDecompressWQX";

    void InitZip() { plugincall::Void<SlotOf("ZLibDecompressWQX.InitZip")>(inst()); }
    std::string ErrorMessage() {
        return plugincall::GetString<SlotOf("ZLibDecompressWQX.ErrorMessage.Get")>(inst());
    }
    std::string Version() {
        return plugincall::GetString<SlotOf("ZLibDecompressWQX.Version.Get")>(inst());
    }
};
