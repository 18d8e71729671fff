// The settings file as written: its exact bytes, round trips of every stored control and row
// through a second window, what it does not store, and the output file kept as an alias.
#include "settings-test.h"

#include "App.h"
#include "MacAliasWQX.h"
#include "loop-disk.h"
#include "record-bytes.h"

#include "rb/testdriver.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
namespace td = rb::testdriver;

using namespace std::string_literals;

// The bytes of a default window without an output file and with three rows: a LINE, a TEXT
// with its string, and a placeholder. Written out by hand from the format.
// clang-format off
const std::string kDefaultSetUpBytes =
    "\x05" "1.3.0"
    "\x01" "0"        // orientation
    "\x01" "0"        // paper
    "\x01" "0"        // reserved
    "\x01" "0"        // reserved
    "\x01" "0"        // unit
    "\x03" "0.5"      // top
    "\x03" "0.5"      // bottom
    "\x04" "0.75"     // left
    "\x04" "0.75"     // right
    "\x01" "1"s;      // auto view
const std::string kDefaultDocumentBytes = kDefaultSetUpBytes +
    "\x00\x00\x00\x00" // no alias record
    "\x0c" "DATA_FOLLOWS"
    "\x00\x00\x00\x03" // rows
    "\x14" "LINE 1 2 3 4 1 0 0 0"
    "\x15" "TEXT 1 1 12 1 0 0 0 0"
    "\x08" "Hi there"
    "\x01" " "s;
// clang-format on

TEST_F(WindowTest, SavedBytesAreTheFormatByteForByte) {
    auto w = NewDrawingWindow();
    w->outputFile = nullptr;
    AddElement(*w, "LINE 1 2 3 4 1 0 0 0");
    AddElement(*w, "TEXT 1 1 12 1 0 0 0 0", "Hi there");
    AddElement(*w, " ", "not stored: a placeholder has no text");
    w->dirty = true;
    ASSERT_TRUE(w->SaveSettings(rb::GetFolderItem("doc.setf")));
    EXPECT_FALSE(w->dirty) << "a successful save leaves the document modified";
    EXPECT_EQ(TempFolder::Get(folder / "doc.setf"), kDefaultDocumentBytes);
    EXPECT_EQ(rb::GetFolderItem("doc.setf")->MacType(), "Setf");
    EXPECT_EQ(folder.Listing(), "doc.setf") << "a temporary file is left behind";
}

TEST_F(WindowTest, OutputFileIsStoredAsTheAliasPluginsRecord) {
    TempFolder::Put(folder / "out.pdf", "%PDF-1.4");
    auto w = NewDrawingWindow();
    w->outputFile = rb::GetFolderItem("out.pdf");
    ASSERT_TRUE(w->SaveSettings(rb::GetFolderItem("doc.setf")));

    auto alias = rb::New<MacAliasWQX>();
    ASSERT_EQ(alias->Create(nullptr, w->outputFile.get()), 0);
    const std::string record = alias->GetRecord();
    EXPECT_EQ(TempFolder::Get(folder / "doc.setf"),
              kDefaultSetUpBytes + I(static_cast<std::int32_t>(record.size())) + record +
                  P("DATA_FOLLOWS") + I(0));
}

struct RoundTripCase {
    const char *name;
    std::function<void(DrawingWindow &, TempFolder &)> setUp;
    // What the second window shows in the fields that are not stored; empty: not checked.
    const char *unsaved;
};

const std::string kLongestText(255, 'w');

const RoundTripCase kRoundTrips[] = {
    {"default set-up, no rows", [](DrawingWindow &, TempFolder &) {}, "8.5 x 11, scales 100 x 100"},
    {"every control changed, rows of every kind",
     [](DrawingWindow &w, TempFolder &folder) {
         SetPopup(w, "PopupOrientation", 1);
         SetPopup(w, "PopupPaperSize", 7);
         SetPopup(w, "PopupUnits", 1);
         // Margins are stored as typed, whatever they hold.
         SetFieldText(w, "EditTopMargin", "1.50");
         SetFieldText(w, "EditBottomMargin", "2,5");
         SetFieldText(w, "EditLeftMargin", "");
         SetFieldText(w, "EditRightMargin", "x y");
         w.ControlByName<rb::CheckBox>("CheckBoxViewGraph")->SetValue(false);
         TempFolder::Put(folder / "out.pdf", "%PDF-1.4");
         w.outputFile = rb::GetFolderItem("out.pdf");
         AddElement(w, "LINE 1 2 3 4 1 0 0 0");
         AddElement(w, "CIRCLE 2 2 1 0.5 1 0 0");
         AddElement(w, "RECTANGLE 3 3 2 1 1 0 1 0");
         AddElement(w, "TEXT 1 1 12 3 0 0 0 1", "  spaces  inside  ");
         AddElement(w, "text 1 1 12 1 0 0 0 0", "a lower-case kind is a TEXT row too");
         AddElement(w, "TEXT 1 1 12 1 0 0 0 0", "");
         AddElement(w, "TEXT 1 1 12 1 0 0 0 0", kLongestText);
         AddElement(w, kLongestText);
         AddElement(w, "REPEATLINE 0 0 1 0 0 0.1 0 0.1 10 0.2 0 0 0");
         AddElement(w, " ");
         AddElement(w, "");
         AddElement(w, "UNKNOWN 1 2");
     },
     ""},
    {"custom paper: its size and the scales are not stored",
     [](DrawingWindow &w, TempFolder &) {
         SetPopup(w, "PopupPaperSize", 12);
         SetFieldText(w, "EditCustomWidth", "5");
         SetFieldText(w, "EditCustomHeight", "6");
         SetFieldText(w, "EditXScale", "250");
         SetFieldText(w, "EditYScale", "50");
     },
     "8.5 x 11, scales 100 x 100"},
};

TEST_F(WindowTest, SavedDocumentsComeBackWholeInASecondWindow) {
    for (const RoundTripCase &c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        auto first = NewDrawingWindow();
        c.setUp(*first, folder);
        ASSERT_TRUE(first->SaveSettings(rb::GetFolderItem("doc.setf")));

        auto second = NewDrawingWindow();
        ASSERT_TRUE(second->LoadSettings(rb::GetFolderItem("doc.setf")));
        second->PopulateListBox();
        EXPECT_EQ(SavedState(*second), SavedState(*first));
        if (*c.unsaved) {
            EXPECT_EQ(UnsavedState(*second), c.unsaved);
        }
        EXPECT_FALSE(second->dirty) << "loading marks the document modified";
        EXPECT_FALSE(second->thisFile) << "loading sets the settings file";
        EXPECT_EQ(FieldText(*second, "StaticFileName"),
                  second->outputFile ? second->outputFile->Name() : "");
        // Rows of a known kind get their texts rebuilt.
        rb::Ref<rb::Listbox> list = second->ControlByName<rb::Listbox>("ListBox1");
        for (std::int32_t i = 0; i < list->ListCount(); ++i)
            if (rb::NthField(list->Cell(i, 0), " ", 1) == "LINE") {
                EXPECT_EQ(list->Cell(i, 2), "Line 1 , 2 - 3 , 4");
            }
        first->Window::Close();
        second->Window::Close();
    }
}

// The alias finds the output file where the alias plug-in can; a file that is gone gives none.
struct AliasCase {
    const char *name;
    std::function<void(TempFolder &)> afterSave;
    bool written;      // the output file exists when the document is saved
    const char *found; // the path found, relative to the test folder; "" for none
};

const AliasCase kAliasCases[] = {
    {"left where it was", [](TempFolder &) {}, true, "pdfs/out.pdf"},
    {"renamed", [](TempFolder &f) { fs::rename(f / "pdfs/out.pdf", f / "pdfs/renamed.pdf"); }, true,
     "pdfs/renamed.pdf"},
    {"moved to a sibling folder",
     [](TempFolder &f) {
         fs::create_directory(f / "other");
         fs::rename(f / "pdfs/out.pdf", f / "other/out.pdf");
     },
     true, "other/out.pdf"},
    {"deleted", [](TempFolder &f) { fs::remove(f / "pdfs/out.pdf"); }, true, ""},
    {"not yet written", [](TempFolder &) {}, false, ""},
};

TEST_F(WindowTest, OutputFileIsFoundAgainThroughItsAlias) {
    for (const AliasCase &c : kAliasCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder / "pdfs");
        fs::remove_all(folder / "other");
        fs::create_directory(folder / "pdfs");
        if (c.written)
            TempFolder::Put(folder / "pdfs/out.pdf", "%PDF-1.4");
        auto first = NewDrawingWindow();
        first->outputFile = rb::GetFolderItem("pdfs/out.pdf");
        ASSERT_TRUE(first->SaveSettings(rb::GetFolderItem("doc.setf")));
        c.afterSave(folder);

        auto second = NewDrawingWindow();
        ASSERT_TRUE(second->LoadSettings(rb::GetFolderItem("doc.setf")));
        const std::string got = second->outputFile ? second->outputFile->NativePath() : "";
        const std::string expected = *c.found ? folder / c.found : "";
        EXPECT_EQ(got, expected);
        EXPECT_EQ(FieldText(*second, "StaticFileName"),
                  *c.found ? fs::path(c.found).filename().string() : "");
        first->Window::Close();
        second->Window::Close();
    }
}

// A record may name any file, but the next Generate replaces the output file unasked: only a
// PDF file is taken, anything else leaves the window without one, so that Generate asks.
struct OutputKindCase {
    const char *name;
    std::string target; // relative to the test folder, or absolute
    std::function<void(TempFolder &)> make;
    bool taken;
};

const OutputKindCase kOutputKinds[] = {
    {"a PDF file", "out.pdf", [](TempFolder &f) { TempFolder::Put(f / "out.pdf", "%PDF-1.4\r"); },
     true},
    {"a text file", "notes.txt",
     [](TempFolder &f) { TempFolder::Put(f / "notes.txt", "my notes"); }, false},
    {"a text file named .pdf", "notes.pdf",
     [](TempFolder &f) { TempFolder::Put(f / "notes.pdf", "%PDF but not the header"); }, false},
    {"an empty file", "empty.pdf", [](TempFolder &f) { TempFolder::Put(f / "empty.pdf", ""); },
     false},
    {"a folder", "pdfs", [](TempFolder &f) { fs::create_directory(f / "pdfs"); }, false},
    {"a device", "/dev/null", [](TempFolder &) {}, false},
};

TEST_F(WindowTest, OnlyAPDFFileIsTakenAsTheOutputFile) {
    for (const OutputKindCase &c : kOutputKinds) {
        SCOPED_TRACE(c.name);
        td::Reset();
        c.make(folder);
        rb::Ref<rb::FolderItem> target = rb::GetFolderItem(c.target);
        const bool plainFile = fs::is_regular_file(target->NativePath());
        const std::string before = plainFile ? TempFolder::Get(target->NativePath()) : "";
        {
            // The record as the alias plug-in makes it for that file.
            auto alias = rb::New<MacAliasWQX>();
            ASSERT_EQ(alias->Create(nullptr, target.get()), 0);
            const std::string record = alias->GetRecord();
            TempFolder::Put(folder / "doc.setf", kDefaultSetUpBytes +
                                                     I(static_cast<std::int32_t>(record.size())) +
                                                     record + P("DATA_FOLLOWS") + I(0));
        }
        auto w = NewDrawingWindow();
        ASSERT_TRUE(w->LoadSettings(rb::GetFolderItem("doc.setf")));
        EXPECT_EQ(w->outputFile ? w->outputFile->NativePath() : "none",
                  c.taken ? target->NativePath() : "none");
        EXPECT_EQ(FieldText(*w, "StaticFileName"), c.taken ? target->Name() : "");
        // Nothing outside the test folder is ever generated over.
        if (!plainFile || !target->NativePath().starts_with(folder.Path()))
            continue;
        td::Script({td::Cancel(td::DialogKind::Save)});
        td::Click(*w, "PushButtonGenerate");
        EXPECT_EQ(td::PendingAnswers(), c.taken ? 1 : 0) << "whether Generate asked for a file";
        EXPECT_EQ(TempFolder::Get(target->NativePath()) != before, c.taken)
            << "whether Generate wrote the file";
        w->Window::Close();
    }
}

// A settings file from elsewhere names a path where the user has a PDF of their own: one whose
// record was made in a folder that a new folder has since replaced (as one made on another
// machine was), or one of the earlier record format. It opens with no output file, Generate asks,
// and the user's PDF is left as it was. Once the user has chosen a file, the next save
// remembers it and Generate asks no more.
struct ForeignRecordCase {
    const char *name;
    // Writes doc.setf, whose record names pdfs/grid.pdf, with the user's page there.
    std::function<void(TempFolder &)> make;
};

const ForeignRecordCase kForeignRecords[] = {
    {"made in a folder since replaced by a new one",
     [](TempFolder &f) {
         fs::create_directory(f / "pdfs");
         TempFolder::Put(f / "pdfs/grid.pdf", "%PDF-1.4 the sender's page");
         auto sender = rb::NewWindow<DrawingWindow>();
         sender->outputFile = rb::GetFolderItem("pdfs/grid.pdf");
         ASSERT_TRUE(sender->SaveSettings(rb::GetFolderItem("doc.setf")));
         sender->Window::Close();
         // The old folder is kept, so that the new one cannot be given its inode, but out of
         // reach of the search for a moved file.
         fs::create_directories(f / "away/further");
         fs::rename(f / "pdfs", f / "away/further/pdfs");
         fs::create_directory(f / "pdfs");
         TempFolder::Put(f / "pdfs/grid.pdf", "%PDF-1.4 the user's own page");
     }},
    {"of the earlier record format, made here",
     [](TempFolder &f) {
         fs::create_directory(f / "pdfs");
         TempFolder::Put(f / "pdfs/grid.pdf", "%PDF-1.4 the user's own page");
         RecordFields fields = FieldsOf(f / "pdfs/grid.pdf");
         fields.version = 1;
         const std::string record = BuildRecord(fields);
         TempFolder::Put(f / "doc.setf", kDefaultSetUpBytes +
                                             I(static_cast<std::int32_t>(record.size())) + record +
                                             P("DATA_FOLLOWS") + I(0));
     }},
};

TEST_F(WindowTest, ASettingsFileFromElsewherePicksNoFileOfTheUsers) {
    for (const ForeignRecordCase &c : kForeignRecords) {
        SCOPED_TRACE(c.name);
        td::Reset();
        for (const char *name : {"pdfs", "away", "doc.setf", "new.pdf"})
            fs::remove_all(folder / name);
        c.make(folder);
        const std::string grid = folder / "pdfs/grid.pdf";
        // A time in whole seconds, which every file system keeps exactly.
        const fs::file_time_type lastWeek = std::chrono::floor<std::chrono::seconds>(
            fs::file_time_type::clock::now() - std::chrono::hours(24 * 7));
        fs::last_write_time(grid, lastWeek);
        const std::string page = TempFolder::Get(grid);

        App()->OpenDocument(rb::GetFolderItem("doc.setf"));
        ASSERT_EQ(DrawingWindows().size(), 1u);
        rb::Ref<DrawingWindow> w = DrawingWindows().back();
        EXPECT_FALSE(w->outputFile) << w->outputFile->NativePath();
        EXPECT_EQ(FieldText(*w, "StaticFileName"), "");

        td::Script({td::SaveDialog(folder / "new.pdf")});
        td::Click(*w, "PushButtonGenerate");
        EXPECT_EQ(td::Dialogs().size(), 1u) << "Generate did not ask for a file";
        EXPECT_TRUE(TempFolder::Get(grid) == page) << "the user's page was written over";
        EXPECT_EQ(fs::last_write_time(grid).time_since_epoch().count(),
                  lastWeek.time_since_epoch().count())
            << "the user's page was written over";
        if (td::Dialogs().size() != 1u) {
            w->Window::Close();
            continue;
        }
        EXPECT_EQ(td::Dialogs()[0].kind, td::DialogKind::Save);
        EXPECT_EQ(DrawingWindow::IsPDFFile(*rb::GetFolderItem("new.pdf")),
                  DrawingWindow::FileCheck::PDFFile);

        // Asked once: saved and opened again, the document generates into the chosen file.
        ASSERT_TRUE(w->SaveSettings(rb::GetFolderItem("doc.setf")));
        w->Window::Close();
        App()->OpenDocument(rb::GetFolderItem("doc.setf"));
        ASSERT_EQ(DrawingWindows().size(), 1u);
        w = DrawingWindows().back();
        EXPECT_EQ(w->outputFile ? w->outputFile->NativePath() : "none", folder / "new.pdf");
        td::Click(*w, "PushButtonGenerate");
        EXPECT_EQ(td::Dialogs().size(), 1u) << "Generate asked again";
        EXPECT_TRUE(TempFolder::Get(grid) == page) << "the user's page was written over";
        w->Window::Close();
    }
}

// An output file on a disk of the test's own, remembered in a settings file beside the disk: the
// disk mounted again under another device number keeps it, and Generate writes there without
// asking; a file system made anew in the disk's place, whose new folder has the old one's
// device and inode numbers and holds the user's own page under the recorded name, does not, and
// Generate asks once and leaves the user's page as it was.
TEST_F(WindowTest, AnOutputFileOnADiskMountedAgainIsKeptAndOnADiskMadeAnewIsNot) {
    if (const std::string why = CannotUseLoopDisks(); !why.empty())
        GTEST_SKIP() << why;
    const struct {
        const char *name;
        bool madeAnew; // else mounted again under another device number
    } cases[] = {{"mounted again under another device number", false}, {"made anew", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        td::Reset();
        for (const char *name : {"disk", "disk.img", "doc.setf", "new.pdf"})
            fs::remove_all(folder / name);
        fs::create_directory(folder / "disk");
        LoopDisk disk(folder / "disk.img", folder / "disk", "3c4d5e6f-3333-4c5d-8e6f-708192a3b4c5");
        ASSERT_EQ(disk.Why(), "");
        ASSERT_EQ(disk.MountOnNewDevice(), "");
        fs::create_directory(folder / "disk/pdfs");
        const std::string grid = folder / "disk/pdfs/grid.pdf";
        TempFolder::Put(grid, "%PDF-1.4 the page generated before");
        struct stat before;
        ASSERT_EQ(stat((folder / "disk/pdfs").c_str(), &before), 0);
        {
            auto sender = NewDrawingWindow();
            sender->outputFile = rb::GetFolderItem("disk/pdfs/grid.pdf");
            ASSERT_TRUE(sender->SaveSettings(rb::GetFolderItem("doc.setf")));
            sender->Window::Close();
        }
        ASSERT_EQ(disk.Unmount(), "");

        struct stat after;
        // A time in whole seconds, which every file system keeps exactly.
        const fs::file_time_type lastWeek = std::chrono::floor<std::chrono::seconds>(
            fs::file_time_type::clock::now() - std::chrono::hours(24 * 7));
        if (c.madeAnew) {
            ASSERT_EQ(disk.MakeAnew("4d5e6f70-4444-4d5e-9f70-8192a3b4c5d6"), "");
            fs::create_directory(folder / "disk/pdfs");
            TempFolder::Put(grid, "%PDF-1.4 the user's own page");
            fs::last_write_time(grid, lastWeek);
            ASSERT_EQ(stat((folder / "disk/pdfs").c_str(), &after), 0);
            ASSERT_EQ(after.st_dev, before.st_dev) << "not the case this test names";
            ASSERT_EQ(after.st_ino, before.st_ino) << "not the case this test names";
        } else {
            ASSERT_EQ(disk.MountOnNewDevice(), "");
            ASSERT_EQ(stat((folder / "disk/pdfs").c_str(), &after), 0);
            ASSERT_NE(after.st_dev, before.st_dev) << "not the case this test names";
        }
        const std::string page = TempFolder::Get(grid);

        App()->OpenDocument(rb::GetFolderItem("doc.setf"));
        ASSERT_EQ(DrawingWindows().size(), 1u);
        rb::Ref<DrawingWindow> w = DrawingWindows().back();
        EXPECT_EQ(w->outputFile ? w->outputFile->NativePath() : "none", c.madeAnew ? "none" : grid);
        if (c.madeAnew)
            td::Script({td::SaveDialog(folder / "new.pdf")});
        td::Click(*w, "PushButtonGenerate");
        if (c.madeAnew) {
            EXPECT_EQ(td::Dialogs().size(), 1u) << "Generate did not ask for a file";
            EXPECT_TRUE(TempFolder::Get(grid) == page) << "the user's page was written over";
            EXPECT_EQ(fs::last_write_time(grid).time_since_epoch().count(),
                      lastWeek.time_since_epoch().count())
                << "the user's page was written over";
        } else {
            EXPECT_TRUE(td::Dialogs().empty()) << "Generate asked for a file";
            EXPECT_EQ(DrawingWindow::IsPDFFile(*rb::GetFolderItem("disk/pdfs/grid.pdf")),
                      DrawingWindow::FileCheck::PDFFile);
            EXPECT_NE(TempFolder::Get(grid), page) << "the page was not generated again";
        }
        w->Window::Close();
    }
}

// The usual road never asks for a PDF file: the settings file remembers the output file where
// it was written, whether the record was made before or after the page, and after the page was
// written again through a new file.
TEST_F(WindowTest, GenerateSaveReopenGenerateNeverAsks) {
    enum class Step { Generate, Save, Reopen };
    const struct {
        const char *name;
        std::vector<Step> steps;
    } roads[] = {
        {"Generate, Save, reopen", {Step::Generate, Step::Save, Step::Reopen}},
        {"Save, Generate, reopen", {Step::Save, Step::Generate, Step::Reopen}},
        {"Generate, Save, Generate, reopen",
         {Step::Generate, Step::Save, Step::Generate, Step::Reopen}},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        td::Reset();
        fs::remove_all(folder / "untitled.pdf");
        fs::remove_all(folder / "doc.setf");
        rb::Ref<DrawingWindow> w = NewDrawingWindow();
        for (Step step : road.steps) {
            if (step == Step::Generate) {
                td::Click(*w, "PushButtonGenerate");
            } else if (step == Step::Save) {
                ASSERT_TRUE(w->SaveSettings(rb::GetFolderItem("doc.setf")));
            } else {
                w->Window::Close();
                App()->OpenDocument(rb::GetFolderItem("doc.setf"));
                ASSERT_EQ(DrawingWindows().size(), 1u);
                w = DrawingWindows().back();
            }
        }
        // The page is written again, on A4 paper, into the same file.
        td::ChoosePopupItem(*w, "PopupPaperSize", 7);
        td::Click(*w, "PushButtonGenerate");
        EXPECT_TRUE(td::Dialogs().empty()) << "Generate asked for a file";
        EXPECT_EQ(FieldText(*w, "StaticFileName"), "untitled.pdf");
        EXPECT_EQ(MediaBox(folder / "untitled.pdf"), "[0 0 595 842]") << "not written again";
        w->dirty = false;
        w->Window::Close();
    }
}

// Loading into a window that shows another document replaces every stored item: the unit's
// Change converts the margins, which the stored texts then replace.
TEST_F(WindowTest, LoadingReplacesAWindowsSetUpAndRows) {
    auto first = NewDrawingWindow();
    SetPopup(*first, "PopupUnits", 1);
    SetFieldText(*first, "EditTopMargin", "2");
    ASSERT_TRUE(first->SaveSettings(rb::GetFolderItem("cm.setf")));

    auto second = NewDrawingWindow();
    SetPopup(*second, "PopupPaperSize", 3);
    AddElement(*second, "LINE 9 9 9 9 1 0 0 0");
    second->dirty = true;
    ASSERT_TRUE(second->LoadSettings(rb::GetFolderItem("cm.setf")));
    EXPECT_EQ(SavedState(*second), SavedState(*first));
    EXPECT_EQ(FieldText(*second, "StaticText16"), "cm");
    EXPECT_TRUE(second->dirty) << "loading clears the modified flag";
    second->dirty = false;
}

} // namespace
