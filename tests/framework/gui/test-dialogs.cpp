// test-dialogs.cpp -- the test driver's dialog script, recorded launches and web addresses,
// the Shift key and the fixed clock; names shown as they are in message boxes, labels and titles.
#include "gui-fixture.h"

#include "temp-folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace rb;
using testdriver::DialogKind;

namespace {

// Registers the "Setf" type with the extension "setf" only when no type of that name exists yet,
// so each test can call it and the process still holds one registration. The save-dialog checks
// depend on this extension being appended to names that have none.
void RegisterSettingsType() {
    if (FindFileType("Setf"))
        return;
    auto type = New<FileType>();
    type->Name = "Setf";
    type->Extensions = "setf";
    type->ToText();
}

// What the shown windows show: each visible label's text and how Qt reads it, each window's
// title as the window system has it, and each visible button's caption and shortcut.
struct OnScreen {
    // Set by the queued look itself. The test asserts it so that empty lists from a look that
    // never ran cannot pass for a screen with nothing wrong on it.
    bool looked = false;
    std::vector<std::pair<QString, Qt::TextFormat>> labels;
    QStringList titles;
    std::vector<std::pair<QString, QKeySequence>> buttons;
};

// Looks at the screen as soon as the event loop runs: while a message box is up, before the
// driver answers it.
void LookAtScreenSoon(OnScreen &seen) {
    // A queued call runs on the next pass of an event loop. A modal message box runs its own loop,
    // so the look happens while the box is shown. `seen` is captured by reference and must live
    // until that pass. Only visible windows, labels and buttons are recorded. A window with no
    // window handle adds no title.
    QMetaObject::invokeMethod(
        qApp,
        [&seen] {
            seen.looked = true;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                if (top->windowHandle())
                    seen.titles.push_back(top->windowHandle()->title());
                for (QLabel *label : top->findChildren<QLabel *>())
                    if (label->isVisible())
                        seen.labels.emplace_back(label->text(), label->textFormat());
                for (QAbstractButton *button : top->findChildren<QAbstractButton *>())
                    if (button->isVisible())
                        seen.buttons.emplace_back(button->text(), button->shortcut());
            }
        },
        Qt::QueuedConnection);
}

// Turns a label's format into words for failure messages. Any value outside the four cases gives
// "?".
const char *FormatName(Qt::TextFormat format) {
    switch (format) {
    case Qt::PlainText:
        return "plain text";
    case Qt::RichText:
        return "rich text";
    case Qt::AutoText:
        return "rich text where it looks like HTML";
    case Qt::MarkdownText:
        return "Markdown";
    }
    return "?";
}

// A button's text as Qt draws it: "&&" is one "&", a single "&" marks the mnemonic.
QString DrawnCaption(const QString &text) {
    // Each "&" that has a character after it is skipped, and that next character is kept. So "&&"
    // keeps one "&", "Cu&t" gives "Cut", and "Close && Lose" gives "Close & Lose". A "&" at the
    // very end is kept, because `i + 1 < size` fails there.
    QString drawn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        drawn += text[i];
    }
    return drawn;
}

} // namespace

TEST_F(GuiTest, FileAndColourDialogsTakeTheirScriptedAnswers) {
    RegisterSettingsType();
    const TempFolder tmp;
    const std::string &folder = tmp.Path();
    // Each dialog shown takes the next answer in this list, in order, so the calls below must come
    // in the same order as the answers.
    testdriver::Script({
        testdriver::OpenDialog(folder + "/a.setf"),
        testdriver::Cancel(DialogKind::Open),
        testdriver::SaveDialog(folder + "/Untitled"),
        testdriver::SaveDialog(folder + "/page.pdf"),
        testdriver::Cancel(DialogKind::Save),
        testdriver::ColorChoice(RGB(10, 20, 30)),
        testdriver::Cancel(DialogKind::Color),
    });

    Ref<FolderItem> opened = GetOpenFolderItem("Setf");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->NativePath(), folder + "/a.setf");
    // The second open dialog takes the Cancel answer and yields no item.
    EXPECT_EQ(GetOpenFolderItem("Setf"), nullptr);

    // A saved name without an extension gets the type's.
    Ref<FolderItem> saved = GetSaveFolderItem("Setf", "Untitled");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->NativePath(), folder + "/Untitled.setf");
    // A save dialog starts in the folder given, when it is one.
    saved = GetSaveFolderItem("Setf", "Untitled", FolderItem::FromPath(folder));
    ASSERT_TRUE(saved);
    // The answer "page.pdf" already has an extension, so it is returned as given and not changed
    // to ".setf".
    EXPECT_EQ(saved->NativePath(), folder + "/page.pdf");
    // Passing a file instead of a folder: this dialog takes the Save cancel answer. Dialog 4's
    // recorded folder, checked below, shows that the file was not used as the starting folder.
    EXPECT_EQ(GetSaveFolderItem("Setf", "Untitled", FolderItem::FromPath(folder + "/a.setf")),
              nullptr);

    Color colour = RGB(1, 2, 3);
    EXPECT_TRUE(SelectColor(colour, "Select a Color"));
    EXPECT_EQ(colour, RGB(10, 20, 30));
    // The scripted Cancel makes SelectColor return false.
    EXPECT_FALSE(SelectColor(colour, "Select a Color"));
    EXPECT_EQ(colour, RGB(10, 20, 30)) << "a cancelled picker changed the colour";

    const auto &dialogs = testdriver::Dialogs();
    // Seven entries, one for each scripted answer, cancels included.
    ASSERT_EQ(dialogs.size(), 7u);
    EXPECT_EQ(dialogs[0].text, "Setf");
    const std::string current = std::filesystem::current_path().string();
    // Dialogs 0, 1 and 2 were given no folder, and dialog 4 was given a file. All four start in
    // the working directory.
    for (std::size_t i : {0u, 1u, 2u, 4u})
        EXPECT_EQ(dialogs[i].folder, current) << "dialog " << i;
    EXPECT_EQ(dialogs[3].folder, folder);
    // `detail` holds the suggested name, and `answer` holds the path after the type's extension
    // was added.
    EXPECT_EQ(dialogs[2].detail, "Untitled");
    EXPECT_EQ(dialogs[2].answer, folder + "/Untitled.setf");
    EXPECT_EQ(dialogs[4].answer, "cancel");
    EXPECT_EQ(dialogs[5].text, "Select a Color");
    // A colour answer is recorded as "red,green,blue", here 10,20,30.
    EXPECT_EQ(dialogs[5].answer, "10,20,30");
}

TEST_F(GuiTest, MessageBoxesReturnTheScriptedButtonAndRecordTheirTexts) {
    auto dialog = New<MessageDialog>();
    dialog->Message = "Save changes?";
    dialog->Explanation = "They are lost otherwise.";
    dialog->ActionButton->Caption = "Save";
    dialog->CancelButton->Visible = true;
    struct Case {
        testdriver::Answer answer;
        Ref<MessageDialogButton> expected;
    };
    // The same dialog is shown once for each case, with one scripted answer each time. Answering
    // by caption picks the matching button. A plain cancel picks the Cancel button while that
    // button is visible.
    const Case cases[] = {
        {testdriver::MessageButton("Save"), dialog->ActionButton},
        {testdriver::MessageButton("Cancel"), dialog->CancelButton},
        {testdriver::Cancel(DialogKind::Message), dialog->CancelButton},
    };
    for (const Case &c : cases) {
        testdriver::Script({c.answer});
        // On failure the case is named by its button caption, or by "cancel" for a cancel answer.
        EXPECT_EQ(dialog->ShowModal(), c.expected)
            << "answered " << (c.answer.cancel ? "cancel" : c.answer.button);
    }
    // With the cancel button hidden, cancelling presses the action button.
    dialog->CancelButton->Visible = false;
    testdriver::Script({testdriver::Cancel(DialogKind::Message)});
    EXPECT_EQ(dialog->ShowModal(), dialog->ActionButton);

    // MsgBox shows a box with a single OK button, answered here by caption.
    testdriver::Script({testdriver::MessageButton("OK")});
    MsgBox("One or more entries are blank.");

    const auto &dialogs = testdriver::Dialogs();
    // Five dialogs were recorded: the three cases, the show with Cancel hidden, and the MsgBox.
    ASSERT_EQ(dialogs.size(), 5u);
    EXPECT_EQ(dialogs[0].text, "Save changes?");
    EXPECT_EQ(dialogs[0].detail, "They are lost otherwise.");
    EXPECT_EQ(dialogs[0].buttons, (std::vector<std::string>{"Save", "Cancel"}));
    // The show with Cancel hidden lists only "Save", so hidden buttons are left out of `buttons`.
    EXPECT_EQ(dialogs[3].buttons, (std::vector<std::string>{"Save"}));
    EXPECT_EQ(dialogs[4].text, "One or more entries are blank.");
    // `expected` is true because the scripted answer matched the kind of dialog shown.
    EXPECT_TRUE(dialogs[4].expected);
}

TEST_F(GuiTest, AnUnscriptedDialogIsAProblemNeverAHang) {
    // The only answer is for a save dialog. The open dialog below therefore gets a mismatch: it
    // returns no item and records a problem naming both "open dialog" and "save".
    testdriver::Script({testdriver::SaveDialog("/tmp/x.setf")});
    EXPECT_EQ(GetOpenFolderItem("Setf"), nullptr);
    // No answers are left for these two. Each records a problem containing its own text and
    // returns at once, instead of waiting for input.
    MsgBox("Surprise");
    Color colour = RGB(5, 5, 5);
    EXPECT_FALSE(SelectColor(colour, "Pick"));

    const auto &problems = testdriver::Problems();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("open dialog"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("save"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("Surprise"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("Pick"), std::string::npos) << problems[2];
    EXPECT_EQ(testdriver::PendingAnswers(), 1) << "the mismatched answer was used up";
    // The open dialog that met the save answer is recorded as not expected.
    EXPECT_FALSE(testdriver::Dialogs()[0].expected);
    testdriver::Reset(); // the problems were the point of this test
}

TEST_F(GuiTest, LaunchesWebAddressesShiftAndClockAreTheDriversToSet) {
    // Launch and ShowURL are recorded by the driver, and the lists below are read back from it.
    FolderItem::FromPath("/tmp/page.pdf")->Launch();
    // The space and the "&" in the address are recorded exactly as passed, with no encoding.
    ShowURL("http://example.invalid/version.html?prog=x&version=1.0 beta");
    EXPECT_EQ(testdriver::LaunchedFiles(), std::vector<std::string>{"/tmp/page.pdf"});
    EXPECT_EQ(
        testdriver::ShownURLs(),
        std::vector<std::string>{"http://example.invalid/version.html?prog=x&version=1.0 beta"});

    EXPECT_FALSE(Keyboard::ShiftKey());
    testdriver::SetShiftKey(true);
    EXPECT_TRUE(Keyboard::ShiftKey());

    // Together with the second argument 2.0, Date below reads hour 2 rather than the 00:00 the
    // first argument gives.
    testdriver::FixClock(946684800, 2.0); // 2000-01-01 00:00 UTC
    Date now;
    EXPECT_EQ((std::vector{now.Year, now.Month, now.Day, now.Hour}), (std::vector{2000, 1, 1, 2}));
    testdriver::Reset();
    // Reset lets the Shift key up and frees the clock. The year check assumes the real clock is
    // not in 2000.
    EXPECT_FALSE(Keyboard::ShiftKey()) << "Reset kept the Shift key down";
    EXPECT_NE(Date().Year, 2000) << "Reset kept the clock fixed";
}

TEST_F(GuiTest, NamesInMessagesLabelsAndTitlesShowAsTheyAre) {
    // A file's name is data: markup in it is shown, never obeyed.
    const std::string name = "<font size=7 color=red>BIG<b>x[*].setf";
    const std::string damaged = "The file " + name + " is damaged or is not a settings file.";
    const std::string unsaved = "The file " + name + " could not be saved.";
    const std::string keep = "Keep the window open to save " + name + " elsewhere.";
    struct Case {
        const char *what;
        std::function<void()> show;
        std::vector<std::string> labels;   // each shown by a label, as plain text
        std::vector<std::string> titles;   // each a window's title as the window system has it
        std::vector<std::string> captions; // each a button's, with no mnemonic
    };
    const Case cases[] = {
        {"MsgBox",
         [&] {
             testdriver::Script({testdriver::MessageButton("OK")});
             MsgBox(damaged);
         },
         {damaged},
         {},
         {"OK"}},
        {"the save-changes dialog",
         [&] {
             auto dialog = New<MessageDialog>();
             dialog->Title = name;
             dialog->Message = unsaved;
             dialog->Explanation = keep;
             dialog->ActionButton->Caption = "Keep Open";
             // The lone "&" must be drawn as a character and give the button no shortcut, which
             // the caption checks below verify.
             dialog->AlternateActionButton->Caption = "Close & Lose Changes";
             dialog->AlternateActionButton->Visible = true;
             testdriver::Script({testdriver::MessageButton("Keep Open")});
             EXPECT_EQ(dialog->ShowModal(), dialog->ActionButton);
         },
         {unsaved, keep},
         {name},
         {"Keep Open", "Close & Lose Changes"}},
        {"a window's static text and title",
         [&] {
             // No dialog here, so no answer is scripted. The window's label and title are read
             // once ProcessEvents runs the queued look.
             auto w = NewWindow<TestWindow>();
             w->SetTitle(name);
             w->ControlByName<StaticText>("StaticUnit")->SetText(name);
         },
         {name},
         {name},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh OnScreen, and the look is queued before show(). For the modal
        // cases it then runs inside the message box's own loop, while the box is up.
        OnScreen seen;
        LookAtScreenSoon(seen);
        c.show();
        testdriver::ProcessEvents();
        ASSERT_TRUE(seen.looked);
        // Each expected text must appear in some label shown as plain text. AutoText fails too,
        // since markup in the name could be obeyed.
        for (const std::string &text : c.labels) {
            auto shown =
                std::find_if(seen.labels.begin(), seen.labels.end(), [&](const auto &label) {
                    return label.first == QString::fromStdString(text);
                });
            if (shown == seen.labels.end())
                ADD_FAILURE() << "no label shows \"" << text << "\"";
            else
                EXPECT_EQ(shown->second, Qt::PlainText)
                    << "\"" << text << "\" is shown as " << FormatName(shown->second);
        }
        for (const std::string &title : c.titles)
            EXPECT_TRUE(seen.titles.contains(QString::fromStdString(title)))
                << "no window is titled \"" << title << "\"; the titles are \""
                << seen.titles.join("\", \"").toStdString() << "\"";
        // Captions are compared after mnemonic marks are removed, and the matching button must
        // carry no shortcut. For "Close & Lose Changes" this means the "&" gave no mnemonic.
        for (const std::string &caption : c.captions) {
            auto shown = std::find_if(seen.buttons.begin(), seen.buttons.end(), [&](const auto &b) {
                return DrawnCaption(b.first) == QString::fromStdString(caption);
            });
            if (shown == seen.buttons.end())
                ADD_FAILURE() << "no button shows \"" << caption << "\"";
            else
                EXPECT_TRUE(shown->second.isEmpty())
                    << "the button \"" << caption << "\" has the shortcut "
                    << shown->second.toString().toStdString();
        }
        testdriver::Reset();
    }
}
