// The entry-point table filled through the real host, each slot found by its key, and the four
// plug-in classes used through their slots.
#include "GZipFileWQX.h"
#include "MacAliasWQX.h"
#include "PluginEntrypoints.h"
#include "ZLibCompressWQX.h"
#include "ZLibDecompressWQX.h"
#include "inflate.h"
#include "program-shell.h"
#include "temp-folder.h"

#include "rb/files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The shell is started once, before the suite's first test, and every test below reads the
// entry-point table and makes plug-in objects through it.
class EntryPoints : public testing::Test {
protected:
    static void SetUpTestSuite() { StartProgramShell(); }
};

// Turns a slot number into an index into kPluginEntrypointKeys.
constexpr std::size_t Index(std::int32_t slot) { return static_cast<std::size_t>(slot); }

// A wrapper names each slot by its key, so a key inserted into the table moves the slots after
// it, and each call follows its key to the key's new slot: here a key inserted before the first
// one the program calls.
constexpr std::array<std::string_view, kPluginEntrypointKeys.size() + 1> WithKeyInserted(
    std::size_t at, std::string_view key) {
    std::array<std::string_view, kPluginEntrypointKeys.size() + 1> keys{};
    // j falls one behind i after `at`: with at = 2 the result is K0, K1, key, K2, K3 and so on, so
    // the array gets one more entry than the table.
    for (std::size_t i = 0, j = 0; i < keys.size(); ++i)
        keys[i] = i == at ? key : kPluginEntrypointKeys[j++];
    return keys;
}
// Inserting at the first called slot shifts that key and every later one up by one, while the keys
// before it stay put.
constexpr auto kKeysWithOneInserted =
    WithKeyInserted(Index(kFirstCalledSlot), "ZLibCompressWQX.Reset(level as integer)");
// The inserted key must not already be in the table, or one key would name two slots.
static_assert(EachKeyHasOneSlot(kKeysWithOneInserted));
// The first called key, and keys far down the table, each move by exactly one slot.
static_assert(SlotIn(kKeysWithOneInserted, "ZLibCompressWQX.__init") == kFirstCalledSlot + 1);
static_assert(SlotIn(kKeysWithOneInserted, "GZipFileWQX.Write(data as string)") ==
              SlotOf("GZipFileWQX.Write(data as string)") + 1);
static_assert(SlotIn(kKeysWithOneInserted, "MacAliasWQX.needsUpdate.Get") ==
              SlotOf("MacAliasWQX.needsUpdate.Get") + 1);
// The streams' shared calls name their keys in two parts, class and member.
static_assert(SlotOf("ZLibCompressWQX", "Close") == SlotOf("ZLibCompressWQX.Close"));
// The two-part form, class and member joined by a dot, finds the same slot as the full key.
static_assert(SlotOf("ZLibDecompressWQX", "InputAvail as integer") ==
              SlotOf("ZLibDecompressWQX.InputAvail as integer"));
// The same member under two classes gets two slots, so the class part is needed to tell them
// apart.
static_assert(SlotOf("ZLibDecompressWQX", "__init") != SlotOf("ZLibCompressWQX", "__init"));

// When the data is not a valid zlib stream, a marker string is returned, so a failing comparison
// shows the marker rather than partial output.
std::string InflateAll(const std::string &data) {
    bool ok = false;
    std::string out = ::Inflate(data, &ok);
    return ok ? out : "<not a zlib stream>";
}

TEST_F(EntryPoints, EverySlotTheProgramCallsIsBound) {
    // An empty string means the host answered every key the program calls.
    EXPECT_EQ(FirstMissingPluginEntrypoint(), "");
    // Slots before kFirstCalledSlot are not required to be bound.
    for (std::int32_t i = kFirstCalledSlot; i < kPluginEntrypointCount; ++i)
        EXPECT_NE(PluginEntrypointsTable[i], nullptr) << kPluginEntrypointKeys[Index(i)];
    // The table keeps exactly what the host answers for each key, in slot order.
    for (std::int32_t i = 0; i < kPluginEntrypointCount; ++i)
        EXPECT_EQ(PluginEntrypointsTable[i],
                  rb::RuntimeLookupPluginEntrypoint(std::string(kPluginEntrypointKeys[Index(i)])))
            << "slot " << i;
    EXPECT_EQ(kPluginEntrypointKeys[0], "_");
    EXPECT_EQ(kPluginEntrypointKeys[Index(kFirstCalledSlot)], "ZLibCompressWQX.__init");
}

TEST_F(EntryPoints, CompressAndDecompressRoundTrip) {
    std::string text;
    // 2000 copies of a 16-byte line give 32000 repetitive bytes, which compress well.
    for (int i = 0; i < 2000; ++i)
        text += "0 0 m 10 10 l S\r";

    auto z = rb::New<ZLibCompressWQX>();
    z->InitZip(1);
    ASSERT_TRUE(z->SetInput(text));
    z->ProcessZip();
    // The stream is ended before its output is taken, so the packed bytes form a complete zlib
    // stream.
    z->EndZip();
    const std::string packed = z->GetOutput();
    EXPECT_EQ(z->Error(), 0);
    EXPECT_EQ(z->TotalInput(), static_cast<std::int32_t>(text.size()));
    EXPECT_EQ(InflateAll(packed), text);
    // The check value is compared with zlib's adler32 started from 1, its initial value.
    EXPECT_EQ(z->CRC(), static_cast<std::int32_t>(adler32(
                            1, reinterpret_cast<const Bytef *>(text.data()), static_cast<uInt>(text.size()))));
    EXPECT_FALSE(z->Version().empty());

    auto u = rb::New<ZLibDecompressWQX>();
    u->InitZip();
    ASSERT_TRUE(u->SetInput(packed));
    u->ProcessZip();
    u->EndZip();
    EXPECT_EQ(u->GetOutput(), text);
}

TEST_F(EntryPoints, GzipFileWritesWhatItReadsBack) {
    TempFolder dir;
    auto file = rb::FolderItem::FromPath(dir / "sheet.gz");
    auto out = rb::New<GZipFileWQX>();
    ASSERT_TRUE(out->Open(file.get(), "wb"));
    out->Write("graph paper");
    // The file is closed before it is opened again for reading.
    out->Close();

    auto in = rb::New<GZipFileWQX>();
    ASSERT_TRUE(in->Open(file.get(), "rb"));
    // Asking for 100 bytes returns only the 11 the file holds.
    EXPECT_EQ(in->Read(100), "graph paper");
    in->Close();
}

TEST_F(EntryPoints, AliasFindsItsFileAgainUntilItIsDeleted) {
    TempFolder dir;
    TempFolder::Put(dir / "graph.pdf", "%PDF");
    auto target = rb::FolderItem::FromPath(dir / "graph.pdf");

    std::string record;
    {
        // This object is gone before `b` is made, so resolving works from the record bytes alone.
        auto a = rb::New<MacAliasWQX>();
        ASSERT_EQ(a->Create(nullptr, target.get()), 0);
        record = a->GetRecord();
        ASSERT_FALSE(record.empty());
    }
    auto b = rb::New<MacAliasWQX>();
    b->SetRecord(record);
    rb::Ref<rb::FolderItem> found = b->Resolve(nullptr, b->attemptMount());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->NativePath(), target->NativePath());
    EXPECT_FALSE(b->needsUpdate());

    // Once the target is deleted, a fresh alias built from the same record resolves to a null
    // reference.
    ASSERT_EQ(std::remove((dir / "graph.pdf").c_str()), 0);
    auto c = rb::New<MacAliasWQX>();
    c->SetRecord(record);
    EXPECT_FALSE(c->Resolve(nullptr, c->attemptMount()));
}

} // namespace
