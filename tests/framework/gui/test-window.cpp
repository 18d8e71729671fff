// test-window.cpp -- a window built from its table: construction order, controls by name at
// their positions, events bound by name, default and cancel buttons, closing, and a picture.
#include "gui-fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace rb;

namespace {

// Maps a table class to a dynamic_cast of the control. The resulting pointer converts to true only
// when the control is of that class, and any other enum value gives false.
bool IsOfClass(Control &control, ControlClass kind) {
    switch (kind) {
    case ControlClass::PopupMenu:
        return dynamic_cast<PopupMenu *>(&control);
    case ControlClass::EditField:
        return dynamic_cast<EditField *>(&control);
    case ControlClass::StaticText:
        return dynamic_cast<StaticText *>(&control);
    case ControlClass::CheckBox:
        return dynamic_cast<CheckBox *>(&control);
    case ControlClass::PushButton:
        return dynamic_cast<PushButton *>(&control);
    case ControlClass::BevelButton:
        return dynamic_cast<BevelButton *>(&control);
    case ControlClass::Listbox:
        return dynamic_cast<Listbox *>(&control);
    case ControlClass::Canvas:
        return dynamic_cast<Canvas *>(&control);
    }
    return false;
}

// The entries of `log` after the first `skip`.
EventLog After(const EventLog &log, std::size_t skip) {
    // `min` keeps an oversized `skip` from running past the end. For example, skip 10 on a 3-entry
    // log gives an empty log.
    return EventLog(log.begin() + static_cast<std::ptrdiff_t>(std::min(skip, log.size())),
                    log.end());
}

} // namespace

TEST_F(GuiTest, ConstructionRunsTheWindowEventsInOrderAndMakesEveryRow) {
    auto w = NewWindow<TestWindow>();
    // Construction order: the layout, then the controls, then the menu handlers, then the list's
    // Open event, and the window's Open last.
    EXPECT_EQ(w->log,
              (EventLog{"Layout", "CreateControls", "AddMenuHandlers", "ListBox1_Open", "Open"}))
        << "got " << Describe(w->log);
    EXPECT_EQ(w->Title(), "Test Window");
    EXPECT_TRUE(w->IsOpen());
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(FrontWindow(), Ref<Window>(w));

    // Every row of kControls yields one control. It is found by its name at the row's index, and
    // it has the row's class, bounds and enabled state.
    ASSERT_EQ(static_cast<std::size_t>(w->ControlCount()), TestWindow::kControlCount);
    for (std::size_t i = 0; i < TestWindow::kControlCount; ++i) {
        const ControlLayout &row = TestWindow::kControls[i];
        Ref<Control> control = RuntimeWindowControlByName(w.get(), row.Name);
        ASSERT_TRUE(control) << "no control named " << row.Name;
        EXPECT_EQ(w->ControlAt(static_cast<std::int32_t>(i)), control)
            << row.Name << " is not at its table place " << i;
        EXPECT_TRUE(IsOfClass(*control, row.Class)) << row.Name << " has the wrong class";
        EXPECT_EQ(
            (std::vector{control->Left(), control->Top(), control->Width(), control->Height()}),
            (std::vector{row.Left, row.Top, row.Width, row.Height}))
            << row.Name << " is not where its row puts it";
        EXPECT_EQ(control->Enabled(), row.Settings.Enabled) << row.Name;
    }
    EXPECT_EQ(RuntimeWindowControlByName(w.get(), "NoSuchControl"), nullptr);

    // These values come from the table rows, set before the handlers could see them.
    auto popup = w->ControlByName<PopupMenu>("PopupSize");
    EXPECT_EQ(popup->ListCount(), 3);
    EXPECT_EQ(popup->Text(), "Small");
    EXPECT_EQ(popup->List(2), "Large");
    EXPECT_EQ(popup->TextSize(), 12);
    EXPECT_EQ(w->ControlByName<EditField>("EditName")->Text(), "Name");
    EXPECT_EQ(w->ControlByName<StaticText>("StaticCaption")->TextAlign(), 1);
    EXPECT_TRUE(w->ControlByName<CheckBox>("CheckBoxAuto")->Value());
    EXPECT_TRUE(w->ControlByName<PushButton>("PushButtonOK")->Default());
    EXPECT_TRUE(w->ControlByName<PushButton>("PushButtonCancel")->Cancel());
    EXPECT_EQ(w->ControlByName<Listbox>("ListBox1")->ColumnCount(), 4);
}

TEST_F(GuiTest, ClicksAtTablePositionsReachTheControlsThere) {
    auto w = NewWindow<TestWindow>();
    struct Case {
        const char *control;
        std::int32_t dx, dy; // inside the control's rectangle
        const char *expected;
    };
    const Case cases[] = {
        {"BevelButtonAdd", 45, 11, "BevelButtonAdd_Action"},
        {"PushButtonOK", 40, 11, "PushButtonOK_Action"},
        {"PushButtonCancel", 40, 11, "PushButtonCancel_Action"},
        {"CheckBoxAuto", 8, 10, "CheckBoxAuto_Action clear"},
        {"Swatch", 5, 7, "Swatch_MouseDown 5,7"},
    };
    for (const Case &c : cases) {
        Ref<Control> control = w->FindControl(c.control);
        const std::size_t before = w->log.size();
        // The click is given in window coordinates, the control's corner plus an offset inside it.
        // The window must find the control by position. CheckBoxAuto starts ticked, so the click
        // clears it.
        testdriver::ClickAt(*w, control->Left() + c.dx, control->Top() + c.dy);
        EXPECT_EQ(After(w->log, before), EventLog{c.expected})
            << "clicking " << c.control << ": got " << Describe(After(w->log, before));
    }
    // A disabled field takes no typing.
    testdriver::TypeText(*w, "EditDisabled", "x");
    // The field keeps the text "off" it was built with.
    EXPECT_EQ(w->ControlByName<EditField>("EditDisabled")->Text(), "off");
}

TEST_F(GuiTest, PopupChangeComesFromSettingListIndexNeverFromTheTable) {
    auto w = NewWindow<TestWindow>();
    auto popup = w->ControlByName<PopupMenu>("PopupSize");
    struct Case {
        const char *what;
        std::int32_t set; // -100: the user picks item 1 instead
        EventLog expected;
        std::int32_t index;
    };
    // Traced in order: 2 raises Change 2. 2 again raises nothing. 7 is out of range, gives index
    // -1 and raises Change -1. The user's pick raises Change 1. Then 0 differs from 1, so it
    // raises Change 0.
    const Case cases[] = {
        {"a new index", 2, {"PopupSize_Change 2"}, 2},
        {"the same index", 2, {}, 2},
        {"an index out of range", 7, {"PopupSize_Change -1"}, -1},
        {"the user's pick", -100, {"PopupSize_Change 1"}, 1},
        {"a first index again", 0, {"PopupSize_Change 0"}, 0},
    };
    // Construction set the table's index 0 without raising Change.
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "PopupSize_Change 0"), 0)
        << "the table's index raised Change";
    for (const Case &c : cases) {
        const std::size_t before = w->log.size();
        if (c.set == -100)
            testdriver::ChoosePopupItem(*w, "PopupSize", 1);
        else
            popup->SetListIndex(c.set);
        EXPECT_EQ(After(w->log, before), c.expected)
            << c.what << ": got " << Describe(After(w->log, before));
        EXPECT_EQ(popup->ListIndex(), c.index) << c.what;
    }
    EXPECT_EQ(popup->Text(), "Small");

    // Typing in a field and ticking a box raise their events with the new state in place.
    const std::size_t before = w->log.size();
    // The field starts as "Name", and the typed text goes in at its start. One TextChange is
    // raised per character, carrying the text after that character: "MName", "MyName", "My Name".
    testdriver::TypeText(*w, "EditName", "My ");
    // Setting the value from code raises Action, just as a click does.
    w->ControlByName<CheckBox>("CheckBoxAuto")->SetValue(false);
    EXPECT_EQ(After(w->log, before),
              (EventLog{"EditName_TextChange MName", "EditName_TextChange MyName",
                        "EditName_TextChange My Name", "CheckBoxAuto_Action clear"}))
        << "got " << Describe(After(w->log, before));
}

TEST_F(GuiTest, ReturnPressesTheDefaultButtonAndEscapeTheCancelButton) {
    auto w = NewWindow<TestWindow>();
    struct Case {
        const char *focus;
        const char *keys;
        EventLog expected;
    };
    // Return reaches the default button from any focus, even with the Cancel button focused or
    // Shift held. Escape reaches the Cancel button from any focus.
    const Case cases[] = {
        {"EditName", "Return", {"PushButtonOK_Action"}},
        {"EditName", "Escape", {"PushButtonCancel_Action"}},
        {"PopupSize", "Return", {"PushButtonOK_Action"}},
        {"ListBox1", "Escape", {"PushButtonCancel_Action"}},
        {"PushButtonCancel", "Return", {"PushButtonOK_Action"}},
        {"EditName", "Shift+Return", {"PushButtonOK_Action"}},
    };
    for (const Case &c : cases) {
        const std::size_t before = w->log.size();
        testdriver::PressKey(*w, c.focus, c.keys);
        EXPECT_EQ(After(w->log, before), c.expected)
            << c.keys << " in " << c.focus << ": got " << Describe(After(w->log, before));
    }
    // A disabled default button is not pressed.
    w->ControlByName<PushButton>("PushButtonOK")->SetEnabled(false);
    const std::size_t before = w->log.size();
    testdriver::PressKey(*w, "EditName", "Return");
    EXPECT_EQ(After(w->log, before), EventLog{}) << "got " << Describe(After(w->log, before));
}

// Tab walks the controls that take the focus as they are shown, not as the table lists them
// (the test window lists OK before Cancel, which stands to its left): line by line, left to
// right, skipping a disabled field; a control moved or added later takes its place on screen.
TEST_F(GuiTest, TabWalksTheControlsInTheOrderTheyAreShown) {
    auto w = NewWindow<TestWindow>();
    // Tabs away from PopupSize and records each focused control until the focus comes back to
    // PopupSize. The loop stops after 12 presses, so a walk that never returns still ends.
    auto walk = [&w] {
        std::vector<std::string> visited{"PopupSize"};
        testdriver::PressKey(*w, "PopupSize", "Tab");
        for (int i = 0; i < 12 && testdriver::FocusedControl(*w) != "PopupSize"; ++i) {
            visited.push_back(testdriver::FocusedControl(*w));
            testdriver::PressKey(*w, "", "Tab");
        }
        return visited;
    };
    // The changes add up: OK stays moved when the third case adds its field.
    const struct {
        const char *name;
        std::function<void()> change;
        std::vector<std::string> expected;
    } cases[] = {
        {"as built",
         [] {},
         {"PopupSize", "EditName", "CheckBoxAuto", "ListBox1", "PushButtonCancel", "PushButtonOK"}},
        {"OK moved to the right of the popup",
         [&w] { w->ControlByName<PushButton>("PushButtonOK")->SetBounds(260, 12, 80, 22); },
         {"PopupSize", "PushButtonOK", "EditName", "CheckBoxAuto", "ListBox1", "PushButtonCancel"}},
        // On the name's line, though its top is higher: a walk by tops alone would take it first.
        {"a field added beside the name, three pixels higher",
         [&w] {
             // At top 41 the new field is three pixels above EditName, yet it sits on EditName's
             // line. It comes after EditName because it stands to the right.
             w->_AddControl({ControlClass::EditField, "EditAdded", 250, 41, 90, 22, "", {}});
         },
         {"PopupSize", "PushButtonOK", "EditName", "EditAdded", "CheckBoxAuto", "ListBox1",
          "PushButtonCancel"}},
    };
    for (const auto &c : cases) {
        c.change();
        const std::vector<std::string> visited = walk();
        EXPECT_EQ(visited, c.expected) << c.name;
    }
}

namespace {

// Fail matches an action handler that takes no arguments, and FailWithPopup matches a popup Change
// handler. Both always throw.
class ThrowingWindow : public TestWindow {
  public:
    void Fail() { throw std::runtime_error("handler failed"); }
    void FailWithPopup(PopupMenu &) { throw std::runtime_error("popup handler failed"); }
};

// Builds two controls named "Twice", so Construct throws. `closed` records whether its Close event
// ever ran.
class DuplicateWindow : public Window {
  public:
    DuplicateWindow() {
        _InstallInstanceEventHandler("CreateControls", &DuplicateWindow::CreateControls);
        _InstallInstanceEventHandler("Close", &DuplicateWindow::Close);
    }
    void CreateControls() {
        _AddControl({ControlClass::EditField, "Twice", 0, 0, 10, 10, "", {}});
        _AddControl({ControlClass::StaticText, "Twice", 0, 20, 10, 10, "", {}});
    }
    void Close() { closed = true; }
    bool closed = false;
};

} // namespace

TEST_F(GuiTest, BindingMistakesAreReportedByName) {
    auto w = NewWindow<ThrowingWindow>();
    struct Case {
        const char *what;
        std::function<void()> bind;
        const char *mentions;
    };
    // Each mistake must throw std::invalid_argument whose message contains the named part. A case
    // that throws nothing is reported as accepted.
    const Case cases[] = {
        {"an unknown control",
         [&] { w->_InstallInstanceEventHandler("NoSuch", "Action", &TestWindow::Open); }, "NoSuch"},
        {"an event the class lacks",
         [&] { w->_InstallInstanceEventHandler("PopupSize", "Action", &TestWindow::Open); },
         "Action"},
        {"a wrong signature",
         [&] {
             w->_InstallInstanceEventHandler("PopupSize", "Change", &TestWindow::Swatch_MouseDown);
         },
         "Change"},
        {"a handler for another class of control",
         [&] {
             // The handler takes a PopupMenu but is bound to a Listbox, so the message names
             // PopupMenu.
             w->_InstallInstanceEventHandler("ListBox1", "Change", &TestWindow::PopupSize_Change);
         },
         "PopupMenu"},
        {"an unknown window event",
         [&] { w->_InstallInstanceEventHandler("Resized", &TestWindow::Open); }, "Resized"},
        {"a lookup of a missing control", [&] { w->ControlByName<Listbox>("NoSuch"); }, "NoSuch"},
        {"a lookup with the wrong class", [&] { w->ControlByName<Listbox>("PopupSize"); },
         "PopupSize"},
    };
    for (const Case &c : cases) {
        try {
            c.bind();
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos)
                << c.what << ": the message \"" << e.what() << "\" does not name " << c.mentions;
        }
    }

    // A window whose construction fails does not stay open, and gets no Close event.
    auto broken = New<DuplicateWindow>();
    EXPECT_THROW(broken->Construct(), std::invalid_argument);
    EXPECT_FALSE(broken->IsOpen());
    EXPECT_FALSE(broken->closed);
    // The broken window is not counted; the only window left is `w`.
    EXPECT_EQ(WindowCount(), 1);
}

TEST_F(GuiTest, HandlerExceptionsReachCodeButNeverCrossTheEventLoop) {
    auto w = NewWindow<ThrowingWindow>();
    // Both handlers are bound to throwing methods, so the popup change and the button click below
    // each throw.
    w->_InstallInstanceEventHandler("PopupSize", "Change", &ThrowingWindow::FailWithPopup);
    w->_InstallInstanceEventHandler("BevelButtonAdd", "Action", &ThrowingWindow::Fail);
    // Set off by program code: the exception reaches that code.
    EXPECT_THROW(w->ControlByName<PopupMenu>("PopupSize")->SetListIndex(1), std::runtime_error);
    // Set off by the user: reported, and the window goes on working.
    testdriver::Click(*w, "BevelButtonAdd");
    testdriver::Click(*w, "PushButtonOK");
    ASSERT_EQ(testdriver::Problems().size(), 1u);
    EXPECT_NE(testdriver::Problems()[0].find("handler failed"), std::string::npos)
        << testdriver::Problems()[0];
    EXPECT_EQ(w->log.back(), "PushButtonOK_Action");
    // The recorded problem is expected here, and Reset clears the driver state before the test
    // ends.
    testdriver::Reset();
}

TEST_F(GuiTest, ClosingRunsCloseOnceAndLeavesTheControlsAsObjects) {
    auto w = NewWindow<TestWindow>();
    auto second = NewWindow<TestWindow>();
    Ref<Listbox> list = w->ControlByName<Listbox>("ListBox1");
    Ref<PopupMenu> popup = w->ControlByName<PopupMenu>("PopupSize");
    EXPECT_EQ(WindowCount(), 2);

    testdriver::ClickCloseBox(*w);
    // Closing an already closed window runs no second Close event, so the log holds "Close" once.
    w->Window::Close(); // TestWindow::Close is its Close event's handler
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "Close"), 1) << Describe(w->log);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(FrontWindow(), Ref<Window>(second));

    // The list a dialog may still hold keeps working; events no longer reach the window.
    list->AddRow("after");
    list->SetCell(0, 2, "still");
    EXPECT_EQ(list->Cell(0, 2), "still");
    // After closing, the controls stay usable objects with no window. Changes to them log nothing
    // in the window.
    EXPECT_EQ(list->Window(), nullptr);
    const std::size_t before = w->log.size();
    popup->SetListIndex(2);
    EXPECT_EQ(w->log.size(), before) << Describe(w->log);
}

// A Close handler may keep its window open: from code, the close box and Quit alike, and a
// quit stops there, leaving the windows behind it open. Shutting down closes it all the same.
TEST_F(GuiTest, ACloseHandlerCanKeepItsWindowOpen) {
    auto behind = NewWindow<TestWindow>();
    auto staying = NewWindow<TestWindow>();
    auto front = NewWindow<TestWindow>();
    // With stayOpen set, the handler keeps this window open each time it is closed. Close from
    // code, the close box and Quit below make three Close entries.
    staying->stayOpen = true;
    staying->Window::Close();
    testdriver::ClickCloseBox(*staying);
    EXPECT_TRUE(staying->IsOpen());
    EXPECT_TRUE(staying->Visible());
    // Quit closes `front` first, stops at `staying`, and never reaches `behind`, which logs no
    // Close.
    Quit();
    EXPECT_FALSE(front->IsOpen());
    EXPECT_TRUE(staying->IsOpen());
    EXPECT_TRUE(behind->IsOpen());
    EXPECT_EQ(std::count(staying->log.begin(), staying->log.end(), "Close"), 3)
        << Describe(staying->log);
    EXPECT_EQ(std::count(behind->log.begin(), behind->log.end(), "Close"), 0);
    staying->StayOpen(); // outside its Close event: nothing
    // Reset closes every window, including the one that refused, leaving no windows.
    testdriver::Reset();
    EXPECT_FALSE(staying->IsOpen());
    EXPECT_FALSE(behind->IsOpen());
    EXPECT_EQ(WindowCount(), 0);
}

TEST_F(GuiTest, TheTestWindowRendersToAPicture) {
    // An application with a menu bar gives the window a menu bar, whose height is added to the
    // picture checked below.
    auto app = New<Application>();
    auto bar = New<MenuBar>();
    auto file = New<MenuItem>("&File");
    file->Append(New<QuitMenuItem>("Quit"));
    bar->Append(file);
    app->SetMenuBar(bar);
    RuntimeRegisterAppObject(app);

    auto w = NewWindow<TestWindow>();
    auto list = w->ControlByName<Listbox>("ListBox1");
    const char *rows[][3] = {{"255 0 0", "Red line"},
                             {"0 160 0", "Green circle"},
                             {"0 0 255", "Blue text with a long description"}};
    for (const auto &row : rows) {
        list->AddRow("record");
        list->SetCell(list->LastIndex(), 1, row[0]);
        list->SetCell(list->LastIndex(), 2, row[1]);
    }
    list->SetListIndex(1);

    const std::filesystem::path folder = VELLUMET_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    const std::filesystem::path png = folder / "test-window.png";
    ASSERT_TRUE(testdriver::RenderToPNG(*w, png.string()));

    // The picture is the whole window: the content's width, its height and the menu bar's.
    std::ifstream in(png, std::ios::binary);
    // The first 24 bytes of a PNG hold the signature, the IHDR chunk's length and type, and then
    // the width at byte 16 and the height at byte 20.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char *>(header), sizeof header);
    // Reads four bytes at `at` as a big-endian number, the byte order PNG uses.
    auto big = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(std::string(reinterpret_cast<char *>(header) + 1, 3), "PNG");
    EXPECT_EQ(big(16), TestWindow::kLayout.Width);
    // The height is greater than the content's height because the menu bar is included.
    EXPECT_GT(big(20), TestWindow::kLayout.Height);
    RuntimeRegisterAppObject(nullptr);
}
