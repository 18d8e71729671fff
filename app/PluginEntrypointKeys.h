// PluginEntrypointKeys.h -- the keys of the plug-in entry-point table, slot by slot, and the
// slot of a key as the compiler finds it.
//
// A key is "Class.declaration", "Class.__init", "Class.__exit" or "Class.Property.Get" /
// ".Set", exactly as the plug-in registers it. Program code names a slot only by its key,
// through SlotOf, so that a key added to or removed from the table moves no call to another
// entry point: every slot is found again when the program is compiled, and a key that is not
// in the table does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The keys, in slot order. The keys before kFirstCalledSlot name the framework's own plug-in
// controls, which our framework implements itself; nothing calls them.
inline constexpr auto kPluginEntrypointKeys = std::to_array<std::string_view>({
    // The framework's own plug-in controls.
    "_",
    "BevelButton.DeleteAllRows",
    "BevelButton.AddRow(text As String)",
    "BevelButton.AddSeparator",
    "BevelButton.RemoveRow(row As Integer)",
    "BevelButton.InsertRow(row As Integer, text As String)",
    "BevelButton.List(row As Integer) As String",
    "BevelButton.addActionNotificationReceiver(receiver As actionNotificationReceiver)",
    "BevelButton.removeActionNotificationReceiver(receiver As actionNotificationReceiver)",
    "BevelButton.List(row As Integer) As String.Set",
    "BevelButton.Caption.Get",
    "BevelButton.Caption.Set",
    "BevelButton.CaptionAlign.Set",
    "BevelButton.CaptionPlacement.Set",
    "BevelButton.CaptionDelta.Set",
    "BevelButton.Icon.Set",
    "BevelButton.IconAlign.Set",
    "BevelButton.IconDX.Set",
    "BevelButton.IconDY.Set",
    "BevelButton.Value.Set",
    "BevelButton.MenuValue.Get",
    "BevelButton.MenuValue.Set",
    "BevelButton.TextFont.Set",
    "Placard.Value.Set",
    "DisclosureTriangle.Value.Set",
    "ImageWell.Image.Set",
    // ZLibCompressWQX.
    "ZLibCompressWQX.__init",
    "ZLibCompressWQX.__exit",
    "ZLibCompressWQX.Close",
    "ZLibCompressWQX.ProcessZip",
    "ZLibCompressWQX.EndZip",
    "ZLibCompressWQX.InitZip(level as integer)",
    "ZLibCompressWQX.SetInput(data as string) as boolean",
    "ZLibCompressWQX.GetOutput as string",
    "ZLibCompressWQX.InputAvail as integer",
    "ZLibCompressWQX.OutputSize as integer",
    "ZLibCompressWQX.Adler32(start as integer, data as string) as integer",
    "ZLibCompressWQX.CRC32(start as integer, data as string) as integer",
    "ZLibCompressWQX.Version.Get",
    "ZLibCompressWQX.ErrorMessage.Get",
    "ZLibCompressWQX.CRC.Get",
    // GZipFileWQX.
    "GZipFileWQX.__init",
    "GZipFileWQX.__exit",
    "GZipFileWQX.Open(file as folderitem, mode as string) as boolean",
    "GZipFileWQX.Close",
    "GZipFileWQX.Write(data as string)",
    "GZipFileWQX.Read(data as integer) as string",
    "GZipFileWQX.WriteByte(data as integer)",
    "GZipFileWQX.ReadByte as integer",
    "GZipFileWQX.SetParameter(level as integer, strategy as integer)",
    "GZipFileWQX.Flush(flush as integer)",
    "GZipFileWQX.Rewind",
    "GZipFileWQX.Adler32(start as integer, data as string) as integer",
    "GZipFileWQX.CRC32(start as integer, data as string) as integer",
    "GZipFileWQX.Version.Get",
    "GZipFileWQX.EOF.Get",
    "GZipFileWQX.ErrorMessage.Get",
    "GZipFileWQX.ErrorCode.Get",
    "GZipFileWQX.Position.Get",
    "GZipFileWQX.Position.Set",
    // ZLibDecompressWQX.
    "ZLibDecompressWQX.__init",
    "ZLibDecompressWQX.__exit",
    "ZLibDecompressWQX.Close",
    "ZLibDecompressWQX.ProcessZip",
    "ZLibDecompressWQX.EndZip",
    "ZLibDecompressWQX.InitZip",
    "ZLibDecompressWQX.SetInput(data as string) as boolean",
    "ZLibDecompressWQX.GetOutput as string",
    "ZLibDecompressWQX.InputAvail as integer",
    "ZLibDecompressWQX.OutputSize as integer",
    "ZLibDecompressWQX.Adler32(start as integer, data as string) as integer",
    "ZLibDecompressWQX.CRC32(start as integer, data as string) as integer",
    "ZLibDecompressWQX.ErrorMessage.Get",
    "ZLibDecompressWQX.Version.Get",
    // MacAliasWQX, from the alias plug-in.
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
});

constexpr std::int32_t kPluginEntrypointCount =
    static_cast<std::int32_t>(kPluginEntrypointKeys.size());

// The slot of the first key of `keys` that `matches` takes. Where it takes none there is no
// constant: that stops the compile at the call, the compiler's note pointing at the throw
// below.
template <std::size_t N, class Matches>
consteval std::int32_t SlotWhere(const std::array<std::string_view, N> &keys, Matches matches) {
    for (std::size_t i = 0; i < N; ++i)
        if (matches(keys[i]))
            return static_cast<std::int32_t>(i);
    throw "not a key of the plug-in entry-point table";
}

// The slot of `key` in `keys`.
template <std::size_t N>
consteval std::int32_t SlotIn(const std::array<std::string_view, N> &keys, std::string_view key) {
    return SlotWhere(keys, [key](std::string_view k) { return k == key; });
}

// Whether each key of `keys` is in one slot only, so that the slot SlotIn finds for it is
// the key's own.
template <std::size_t N>
consteval bool EachKeyHasOneSlot(const std::array<std::string_view, N> &keys) {
    for (std::size_t i = 0; i < N; ++i)
        if (SlotIn(keys, keys[i]) != static_cast<std::int32_t>(i))
            return false;
    return true;
}
static_assert(EachKeyHasOneSlot(kPluginEntrypointKeys),
              "a key of the plug-in entry-point table is in two slots");

// The slot of `key` in the program's table.
consteval std::int32_t SlotOf(std::string_view key) { return SlotIn(kPluginEntrypointKeys, key); }

// The slot of the key "className.member", found by the same search as every other key.
consteval std::int32_t SlotOf(std::string_view className, std::string_view member) {
    return SlotWhere(kPluginEntrypointKeys, [className, member](std::string_view key) {
        return key.size() == className.size() + 1 + member.size() &&
               key.starts_with(className) && key[className.size()] == '.' &&
               key.ends_with(member);
    });
}

// The first slot that program code calls through; the ones below belong to controls that the
// framework implements itself.
constexpr std::int32_t kFirstCalledSlot = SlotOf("ZLibCompressWQX.__init");
