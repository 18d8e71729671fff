// The keyboard and the screen: Tab walks each editor and the drawing window in the order their
// controls are shown, and the editors, their messages and the colour picker open over the
// window they belong to, on the screen.
#include "editor-test.h"

#include "rb/testdriver.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace td = rb::testdriver;

// The controls that the Tab key can reach: those of the classes that take the keyboard focus,
// shown and enabled. (The canvases and bevel buttons of these windows take no focus.)
std::vector<rb::Ref<rb::Control>> Reachable(rb::Window &window) {
    std::vector<rb::Ref<rb::Control>> found;
    for (std::int32_t i = 0; i < window.ControlCount(); ++i) {
        rb::Ref<rb::Control> c = window.ControlAt(i);
        const bool takesFocus = rb::RefCast<rb::EditField>(c) || rb::RefCast<rb::PopupMenu>(c) ||
                                rb::RefCast<rb::PushButton>(c) || rb::RefCast<rb::CheckBox>(c) ||
                                rb::RefCast<rb::Listbox>(c);
        if (takesFocus && c->Visible() && c->Enabled())
            found.push_back(c);
    }
    return found;
}

// The names of the controls as they read on the screen: top to bottom, and left to right
// along a line. The tables put a line's controls up to a pixel or two apart in height, so tops
// that differ by less than kSameLine pixels count as one line.
constexpr std::int32_t kSameLine = 4;
std::vector<std::string> OnScreenOrder(std::vector<rb::Ref<rb::Control>> controls) {
    std::sort(controls.begin(), controls.end(), [](const auto &a, const auto &b) {
        return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
    });
    for (std::size_t line = 0; line < controls.size();) {
        std::size_t end = line + 1;
        while (end < controls.size() && controls[end]->Top() - controls[line]->Top() < kSameLine)
            ++end;
        std::sort(controls.begin() + static_cast<std::ptrdiff_t>(line),
                  controls.begin() + static_cast<std::ptrdiff_t>(end),
                  [](const auto &a, const auto &b) { return a->Left() < b->Left(); });
        line = end;
    }
    std::vector<std::string> names;
    for (const rb::Ref<rb::Control> &c : controls)
        names.push_back(c->Name());
    return names;
}

std::string Joined(const std::vector<std::string> &names) {
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

class FocusAndPlacementTest : public ElementListTest {
  protected:
    // Presses a button of the drawing window and returns the editor that it opened.
    rb::Ref<ElementEditor> Press(const std::string &button) {
        td::Click(*w, button);
        return TheEditor();
    }
};

// From the first control, Tab visits every control it can reach once, in the order they are
// shown, and comes back to the first.
TEST_F(FocusAndPlacementTest, TabVisitsTheControlsInTheOrderTheyAreShown) {
    const struct {
        const char *name;
        const char *button; // the editor it opens; null for the drawing window itself
        // A stretch that the walk must hold, where the tables' order differs from the screen's.
        std::vector<std::string> stretch;
    } cases[] = {
        {"Line editor", "BevelButton1", {}},
        {"Circle editor", "BevelButton2", {}},
        {"Rectangle editor", "BevelButton3", {}},
        {"Text editor", "BevelButton4", {}},
        {"Repeat Line editor: Number stands above Weight",
         "BevelButton5",
         {"EditDeltaEndY", "EditNumber", "EditWeight", "PushButton2", "PushButton1"}},
        {"drawing window, custom paper size",
         nullptr,
         {"PopupUnits", "EditXScale", "EditYScale", "ListBox1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rb::Ref<rb::Window> window;
        if (c.button) {
            window = Press(c.button);
        } else {
            // "Custom" makes the size fields editable, so that the walk passes them too.
            td::ChoosePopupItem(*w, "PopupPaperSize", 12);
            window = w;
        }
        ASSERT_TRUE(window);
        std::vector<std::string> expected = OnScreenOrder(Reachable(*window));
        ASSERT_GE(expected.size(), 3u);
        std::vector<std::string> visited;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            td::PressKey(*window, i == 0 ? expected[0] : "", "Tab");
            visited.push_back(td::FocusedControl(*window));
        }
        // The walk ends where it started.
        std::rotate(expected.begin(), expected.begin() + 1, expected.end());
        EXPECT_EQ(visited, expected)
            << "Tab visited " << Joined(visited) << "; on screen " << Joined(expected);
        if (!c.stretch.empty()) {
            EXPECT_NE(
                std::search(visited.begin(), visited.end(), c.stretch.begin(), c.stretch.end()),
                visited.end())
                << "Tab visited " << Joined(visited) << "; expected the stretch "
                << Joined(c.stretch);
        }
        if (c.button)
            td::Click(*window, "PushButton2");
    }
}

// An editor opens centred over its drawing window, and its message and colour picker over it;
// each stays on the screen where the window it belongs to stands at the screen's edge. A new
// drawing window, a document, opens where the window system puts it, wherever the others are.
TEST_F(FocusAndPlacementTest, EditorsMessagesAndTheColourPickerOpenOverTheirWindow) {
    const td::ScreenRect area = td::AvailableScreenArea(*w);
    const td::ScreenRect systemPlace = td::WindowFrame(*w);
    const struct {
        const char *name;
        std::int32_t left, top;
    } cases[] = {
        {"the drawing window away from the screen's top left", area.left + 90, area.top + 70},
        {"the drawing window at the screen's bottom right corner", area.left + area.width - 150,
         area.top + area.height - 120},
        {"the drawing window dragged partly past the screen's top left corner", area.left - 300,
         area.top - 150},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        td::MoveWindow(*w, c.left, c.top);
        const td::ScreenRect drawing = td::WindowFrame(*w);
        // The platform may nudge a window past the screen's edge by its frame's border.
        ASSERT_TRUE(std::abs(drawing.left - c.left) <= kFrameSlack &&
                    std::abs(drawing.top - c.top) <= kFrameSlack)
            << "the drawing window, dragged to (" << c.left << ", " << c.top << "), stands at "
            << Described(drawing);
        rb::Ref<ElementEditor> e = Press("BevelButton5");
        ASSERT_TRUE(e);
        ExpectOver("the editor", td::WindowFrame(*e), drawing, area);

        // A new element's blank fields are refused with a message over the editor.
        const td::ScreenRect editor = td::WindowFrame(*e);
        td::Script({td::MessageButton("OK")});
        td::Click(*e, "PushButton1");
        ASSERT_EQ(td::Dialogs().back().text, ElementEditor::kBlankMessage);
        ExpectOver("the message box", td::Dialogs().back().frame, editor, area);

        td::Script({td::ColorChoice(rb::RGB(0, 128, 0))});
        td::Click(*e, "LineColorCanvas1");
        ASSERT_EQ(td::Dialogs().back().kind, td::DialogKind::Color);
        ExpectOver("the colour picker", td::Dialogs().back().frame, editor, area);
        EXPECT_EQ(e->lineColor, rb::RGB(0, 128, 0));
        td::Click(*e, "PushButton2");

        rb::Ref<DrawingWindow> another = NewDrawingWindow();
        const td::ScreenRect document = td::WindowFrame(*another);
        EXPECT_TRUE(document.left == systemPlace.left && document.top == systemPlace.top)
            << "a new drawing window stands at " << Described(document) << ", not at "
            << Described(systemPlace) << " as the first did";
        another->Window::Close();
    }
}

// An editor is a dialog of the drawing window that opened it for the window system too, which
// keeps it over that window and, where it places windows itself (Wayland ignores a program's
// move), places it there: each of two drawing windows gets its own editor. A document window
// belongs to none. An editor whose drawing window closes first stays open and answers, kept
// over no window.
TEST_F(FocusAndPlacementTest, AnEditorIsKeptOverTheDrawingWindowThatOpenedIt) {
    rb::Ref<DrawingWindow> second = NewDrawingWindow();
    const auto which = [&](const rb::Ref<rb::Window> &window) -> std::string {
        if (!window)
            return "no window";
        if (window == rb::Ref<rb::Window>(w))
            return "the first drawing window";
        if (window == rb::Ref<rb::Window>(second))
            return "the second drawing window";
        return "the window \"" + window->Title() + "\"";
    };
    std::vector<rb::Ref<ElementEditor>> editors;
    for (const rb::Ref<DrawingWindow> &drawing : {w, second}) {
        SCOPED_TRACE("the editor of " + which(drawing));
        const std::size_t before = OpenEditors().size();
        td::Click(*drawing, "BevelButton2");
        ASSERT_EQ(OpenEditors().size(), before + 1);
        const rb::Ref<ElementEditor> editor = OpenEditors().front();
        EXPECT_EQ(which(td::TransientParent(*editor)), which(drawing));
        EXPECT_EQ(which(td::TransientParent(*drawing)), "no window");
        editors.push_back(editor);
    }

    second->dirty = false; // it closes without asking to save
    second->Window::Close();
    td::ProcessEvents();
    const rb::Ref<ElementEditor> orphan = editors[1];
    ASSERT_TRUE(orphan->IsOpen());
    EXPECT_TRUE(orphan->Visible());
    EXPECT_EQ(which(td::TransientParent(*orphan)), "no window");
    EXPECT_EQ(which(td::TransientParent(*editors[0])), "the first drawing window");
    td::Click(*orphan, "PushButton2");
    EXPECT_FALSE(orphan->IsOpen()) << "Cancel did not close the editor";
    td::Click(*editors[0], "PushButton2");
}

} // namespace
