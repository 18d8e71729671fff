// test-menus.cpp -- menu bars built from a shared tree: the application menu, shortcuts,
// the menu update, and dispatch to the window's handler before the application's.
#include "gui-fixture.h"

#include <algorithm>

using namespace rb;

namespace {

// Each handler logs an "app …" entry and returns true. SetUp binds them by item name, so the log
// shows which items reached the application.
class MenuApp : public Application {
  public:
    EventLog log;
    bool _FileOpen_Action() {
        log.push_back("app FileOpen");
        return true;
    }
    bool _EditCut_Action() {
        log.push_back("app EditCut");
        return true;
    }
    bool _AppleAbout_Action() {
        log.push_back("app About");
        return true;
    }
};

// Sets the name, shortcut and AutoEnable on the item and returns that same item, so the call can
// be nested inside Append. AutoEnable is true unless the caller passes false.
Ref<MenuItem> Item(Ref<MenuItem> item, const char *name, const char *shortcut = "",
                   bool autoEnable = true) {
    item->Name = name;
    item->KeyboardShortcut = shortcut;
    item->AutoEnable = autoEnable;
    return item;
}

// File and Edit, with an application-menu item appended to Edit.
Ref<MenuBar> MakeMenuBar() {
    auto bar = New<MenuBar>();
    bar->Append(Item(New<MenuItem>("&File"), "FileMenu"));
    bar->Child("FileMenu")->Append(Item(New<MenuItem>("Open..."), "FileOpen", "Cmd+O"));
    bar->Child("FileMenu")->Append(Item(New<QuitMenuItem>("Quit"), "FileQuit", "Cmd+Q"));
    bar->Append(Item(New<MenuItem>("&Edit"), "EditMenu"));
    bar->Child("EditMenu")->Append(Item(New<MenuItem>("&Undo"), "EditUndo", "Cmd+Z"));
    // A "-" caption makes a separator, which DescribeMenuBar shows as "  -".
    bar->Child("EditMenu")->Append(Item(New<MenuItem>("-"), "UntitledMenu0"));
    // Cut and Copy are not auto-enabled, so they are enabled only when the window's menu update
    // enables them.
    bar->Child("EditMenu")->Append(Item(New<MenuItem>("Cu&t"), "EditCut", "Cmd+X", false));
    bar->Child("EditMenu")->Append(Item(New<MenuItem>("&Copy"), "EditCopy", "Shift+Cmd+C", false));
    // Appended under Edit, yet DescribeMenuBar shows it in the application menu, ahead of File.
    bar->Child("EditMenu")->Append(Item(New<AppleMenuItem>("About Test..."), "AppleAbout"));
    return bar;
}

class MenuTest : public GuiTest {
  protected:
    // The base setup runs first. The handlers are bound before the application is registered, so
    // every test sees a complete application.
    void SetUp() override {
        GuiTest::SetUp();
        app = New<MenuApp>();
        app->SetMenuBar(MakeMenuBar());
        app->_AddMenuHandler("FileOpen", &MenuApp::_FileOpen_Action);
        app->_AddMenuHandler("EditCut", &MenuApp::_EditCut_Action);
        app->_AddMenuHandler("AppleAbout", &MenuApp::_AppleAbout_Action);
        RuntimeRegisterAppObject(app);
    }
    void TearDown() override {
        // Unregisters the application after the base teardown, so no later test inherits it.
        GuiTest::TearDown();
        RuntimeRegisterAppObject(nullptr);
    }
    Ref<MenuApp> app;
};

// Counts whole entries equal to `entry`. The tests use it to compare totals before and after an
// action.
std::size_t Count(const EventLog &log, const std::string &entry) {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
}

} // namespace

TEST_F(MenuTest, TheMenuBarShowsTheApplicationMenuFirstAndCommandKeysAsCtrl) {
    auto w = NewWindow<TestWindow>();
    const std::string shown = testdriver::DescribeMenuBar(*w);
    // The first line is the application menu's title. Its text is not checked, only that it is not
    // empty.
    const std::size_t firstLine = shown.find('\n');
    ASSERT_NE(firstLine, std::string::npos) << shown;
    EXPECT_GT(firstLine, 0u) << "the application menu has no title";
    // Every Cmd shortcut is shown as Ctrl, and "Shift+Cmd+C" becomes "Ctrl+Shift+C". Undo, Cut and
    // Copy show as disabled, matching the enabling cases in the next test.
    EXPECT_EQ(shown.substr(firstLine + 1), "  About Test...\n"
                                           "&File\n"
                                           "  Open...\tCtrl+O\n"
                                           "  Quit\tCtrl+Q\n"
                                           "&Edit\n"
                                           "  &Undo\tCtrl+Z (disabled)\n"
                                           "  -\n"
                                           "  Cu&t\tCtrl+X (disabled)\n"
                                           "  &Copy\tCtrl+Shift+C (disabled)\n")
        << "got\n"
        << shown;
}

TEST_F(MenuTest, EnableMenuItemsDecidesBeforeTheMenuShows) {
    auto w = NewWindow<TestWindow>();
    struct Case {
        const char *item;
        bool cutAllowed;
        bool expected;
    };
    const Case cases[] = {
        {"EditCut", false, false}, // not auto-enabled, and the window does not enable it
        {"EditCut", true, true},   // the window enables it
        {"EditCopy", true, false}, // nobody enables it
        {"EditUndo", true, false}, // auto-enabled, but nothing would take it
        {"FileOpen", false, true}, // auto-enabled, the application takes it
        {"FileQuit", false, true}, // the framework takes it
    };
    // Each query opens the item's menu. The count of "EnableMenuItems" before and after shows that
    // exactly one menu update ran for it.
    for (const Case &c : cases) {
        w->cutAllowed = c.cutAllowed;
        const std::size_t updates = Count(w->log, "EnableMenuItems");
        EXPECT_EQ(testdriver::MenuItemEnabled(*w, c.item), c.expected)
            << c.item << " with cutAllowed " << c.cutAllowed;
        EXPECT_EQ(Count(w->log, "EnableMenuItems"), updates + 1)
            << "opening the menu of " << c.item << " ran no menu update";
    }
}

TEST_F(MenuTest, AChosenItemGoesToTheWindowsHandlerElseTheApplications) {
    auto w = NewWindow<TestWindow>();
    w->cutAllowed = true;
    struct Case {
        const char *item;
        const char *windowGets; // "" for nothing
        const char *appGets;
    };
    const Case cases[] = {
        {"EditCut", "_EditCut_Action", ""},
        {"FileOpen", "", "app FileOpen"},
        {"AppleAbout", "", "app About"},
    };
    for (const Case &c : cases) {
        // Only "_EditCut_Action" is counted on the window side, because EditCut is the only item
        // the window handles here.
        const std::size_t windowBefore = Count(w->log, "_EditCut_Action");
        const EventLog appBefore = app->log;
        ASSERT_TRUE(testdriver::ChooseMenuItem(*w, c.item)) << c.item << " could not be chosen";
        EXPECT_EQ(Count(w->log, "_EditCut_Action") - windowBefore, *c.windowGets ? 1u : 0u)
            << c.item;
        // Keeps only the entries the application logged during this case.
        EventLog appGot(app->log.begin() + static_cast<std::ptrdiff_t>(appBefore.size()),
                        app->log.end());
        EXPECT_EQ(appGot, *c.appGets ? EventLog{c.appGets} : EventLog{})
            << c.item << ": the application got " << Describe(appGot);
    }
    // A disabled item cannot be chosen.
    w->cutAllowed = false;
    // With cutAllowed false the menu update leaves Cut disabled, so choosing it fails.
    EXPECT_FALSE(testdriver::ChooseMenuItem(*w, "EditCut"));
}

TEST_F(MenuTest, ShortcutsFireAsCtrlOnlyWhileTheirItemIsEnabled) {
    auto w = NewWindow<TestWindow>();
    struct Case {
        const char *keys;
        bool cutAllowed;
        const char *windowGets;
        const char *appGets;
    };
    const Case cases[] = {
        {"Ctrl+X", true, "_EditCut_Action", ""},
        {"Ctrl+X", false, "", ""},
        {"Ctrl+O", false, "", "app FileOpen"},
        {"Ctrl+Shift+C", false, "", ""},
    };
    for (const Case &c : cases) {
        w->cutAllowed = c.cutAllowed;
        const EventLog windowBefore = w->log;
        const EventLog appBefore = app->log;
        // The key is pressed with the list focused. Menu shortcuts still reach the window's menu
        // update, and then the handler of the enabled item.
        testdriver::PressKey(*w, "ListBox1", c.keys);
        EventLog windowGot(w->log.begin() + static_cast<std::ptrdiff_t>(windowBefore.size()),
                           w->log.end());
        EventLog appGot(app->log.begin() + static_cast<std::ptrdiff_t>(appBefore.size()),
                        app->log.end());
        // The menu update runs before the key is matched, then the handler if any.
        EventLog expected{"EnableMenuItems"};
        if (*c.windowGets)
            expected.push_back(c.windowGets);
        // Ctrl+Shift+C gives only the update, because nothing enables Copy.
        EXPECT_EQ(windowGot, expected) << c.keys << ": the window got " << Describe(windowGot);
        EXPECT_EQ(appGot, *c.appGets ? EventLog{c.appGets} : EventLog{})
            << c.keys << ": the application got " << Describe(appGot);
    }
}

TEST_F(MenuTest, TheQuitItemClosesEveryWindow) {
    auto first = NewWindow<TestWindow>();
    auto second = NewWindow<TestWindow>();
    // Quit chosen from the second window also closes the first. Each window logs one Close, and
    // none are left.
    ASSERT_TRUE(testdriver::ChooseMenuItem(*second, "FileQuit"));
    EXPECT_EQ(Count(first->log, "Close"), 1u) << Describe(first->log);
    EXPECT_EQ(Count(second->log, "Close"), 1u) << Describe(second->log);
    EXPECT_EQ(WindowCount(), 0);
}
