// gui-testdriver.cpp -- the test driver: scripted dialogs, recorded launches, simulated input
// through the platform's own event paths, and pictures of windows.
#include "gui-private.h"
#include "gui-testmode.h"

#include "rb/date.h"
#include "rb/testdriver.h"
#include "rb/text.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QWindow>

#include <cstdio>
#include <deque>
#include <optional>
#include <stdexcept>

// The platform's entry points for input as if from the window system; QtTest uses the same.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
// The key counterpart of the mouse entry point: a press or release goes to the native window and
// reaches the widget that has the keyboard focus, with the given text, repeat flag and count.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers mods, const QString &text, bool autorep,
                                    ushort count);

namespace rb {

namespace {

// The test driver's state. TakeAnswer consumes the scripted answers from the front. Reset clears
// the records of dialogs, problems, launches and URLs. gui::test::ShiftKey answers from `shift`,
// and `timestamp` stamps each simulated mouse event.
struct Driver {
    bool active = false;
    std::deque<testdriver::Answer> script;
    std::vector<testdriver::DialogRecord> dialogs;
    std::vector<std::string> problems;
    std::vector<std::string> launches;
    std::vector<std::string> urls;
    bool shift = false;
    // Only ever counts up: SendClicks jumps it by 10000 per call and adds one per press or
    // release, so the clicks of one call stand a millisecond apart.
    int timestamp = 1000;
    // Where the window system puts a new window (PlaceNewWindowsAt).
    std::optional<QPoint> newWindowPlace;
};

// Made with new and never deleted, so no static destructor touches it; the driver lasts for the
// whole process, as gui::Global does.
Driver &TheDriver() {
    static Driver *driver = new Driver;
    return *driver;
}

// Throws std::invalid_argument when the window has no control of that name, or when the control
// has no widget because it is not shown.
QWidget *ControlWidget(Window &window, const std::string &name) {
    Ref<Control> control = window.FindControl(name);
    if (!control)
        throw std::invalid_argument("the window \"" + window.Title() +
                                    "\" has no control named \"" + name + "\"");
    QWidget *widget = control->impl()->widget;
    if (!widget)
        throw std::invalid_argument("the control \"" + name + "\" is not shown");
    return widget;
}

// Presses and releases the left button `clicks` times at `at` in `target`, through the window
// system's path: the widget under that point gets the events, and two clicks in quick
// succession make a double-click.
void SendClicks(QWidget *target, QPoint at, int clicks) {
    // Mouse input enters at the top-level native window and is given in its coordinates; the
    // window system then finds the widget under that point.
    QWidget *top = target->window();
    QWindow *handle = top->windowHandle();
    if (!handle)
        throw std::invalid_argument("the window is not shown");
    const QPointF local = target->mapTo(top, at);
    const QPointF global = top->mapToGlobal(local);
    Driver &driver = TheDriver();
    // Far from the last click, so that no earlier click makes this one a double-click.
    driver.timestamp += 10000;
    for (int i = 0; i < clicks; ++i) {
        // A press names the left button both as the one that changed and as the one held; the
        // release names it as changed with no button held.
        qt_handleMouseEvent(handle, local, global, Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, Qt::NoModifier, ++driver.timestamp);
        qt_handleMouseEvent(handle, local, global, Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, Qt::NoModifier, ++driver.timestamp);
    }
    // The click's handlers run before the call returns, so a test can check their effects at once.
    testdriver::ProcessEvents();
}

// The text a key event carries. Qt's key codes for letters are the uppercase ASCII codes, so Key_A
// gives "a", or "A" with Shift. With Ctrl, Alt or Meta held there is no text, so a shortcut types
// nothing. Keys outside printable ASCII also give no text.
QString KeyText(int key, Qt::KeyboardModifiers mods) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    default:
        break;
    }
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QString();
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        QChar c(key);
        return (mods & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
    }
    return QString();
}

// A press then a release, both to the top-level native window, which hands them to the focus
// widget; never an auto-repeat, always a count of one.
void SendKey(QWidget *top, int key, Qt::KeyboardModifiers mods, const QString &text) {
    QWindow *handle = top->windowHandle();
    if (!handle)
        throw std::invalid_argument("the window is not shown");
    qt_handleKeyEvent(handle, QEvent::KeyPress, key, mods, text, false, 1);
    qt_handleKeyEvent(handle, QEvent::KeyRelease, key, mods, text, false, 1);
}

// Only an item with no sub-items matches, so a submenu's title is never taken for a command; the
// first match wins, and null when there is none.
QAction *FindAction(Window &window, const std::string &item) {
    for (const gui::MenuEntry &entry : window.impl()->menuEntries)
        if (entry.item->Name == item && entry.item->Count() == 0)
            return entry.action;
    return nullptr;
}

// Searches depth-first through submenus at any depth.
bool MenuHolds(QMenu *menu, QAction *action) {
    for (QAction *child : menu->actions()) {
        if (child == action)
            return true;
        if (child->menu() && MenuHolds(child->menu(), action))
            return true;
    }
    return false;
}

// The first of the window's top menus that holds the action, directly or in a submenu; null when
// none does.
QMenu *TopMenuOf(Window &window, QAction *action) {
    for (QMenu *menu : window.impl()->menus)
        if (MenuHolds(menu, action))
            return menu;
    return nullptr;
}

// One line per action: "-" for a separator; otherwise the text, then a tab and the shortcut in
// portable form ("Ctrl+O") if it has one, then " (disabled)" when disabled. A submenu follows its
// title, indented two more spaces.
void DescribeMenu(QMenu *menu, const std::string &indent, std::string &out) {
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            out += Concat({indent, "-\n"});
            continue;
        }
        const QKeySequence shortcut = action->shortcut();
        out += Concat({indent, gui::FromQt(action->text()), shortcut.isEmpty() ? "" : "\t",
                       gui::FromQt(shortcut.toString(QKeySequence::PortableText)),
                       action->isEnabled() ? "" : " (disabled)", "\n"});
        if (action->menu())
            DescribeMenu(action->menu(), Concat({indent, "  "}), out);
    }
}

testdriver::ScreenRect ScreenRectOf(const QRect &rect) {
    return {rect.left(), rect.top(), rect.width(), rect.height()};
}

} // namespace

namespace gui::test {

bool Active() { return TheDriver().active; }

void RecordProblem(const std::string &line) { TheDriver().problems.push_back(line); }

// The front answer is taken only when it is for this kind of dialog. Otherwise the script is left
// as it is, a problem is recorded and null is returned. Example: with a Save answer in front, an
// open dialog records "unexpected … (the next answer is for a save dialog), answered as
// cancelled", and the Save answer waits for the next dialog.
std::optional<testdriver::Answer> TakeAnswer(testdriver::DialogKind kind,
                                             const std::string &description) {
    Driver &driver = TheDriver();
    if (!driver.script.empty() && driver.script.front().kind == kind) {
        testdriver::Answer answer = driver.script.front();
        driver.script.pop_front();
        return answer;
    }
    const std::string why = driver.script.empty()
                                ? "no answer was scripted"
                                : std::string("the next answer is for a ") +
                                      testdriver::DialogKindName(driver.script.front().kind) +
                                      " dialog";
    RecordProblem("unexpected " + description + " (" + why + "), answered as cancelled");
    return std::nullopt;
}

void RecordDialog(testdriver::DialogRecord record) {
    TheDriver().dialogs.push_back(std::move(record));
}

// The frame goes to the last dialog recorded; it is dropped when no dialog has been recorded yet.
void RecordShownFrame(const QRect &frame) {
    Driver &driver = TheDriver();
    if (!driver.dialogs.empty())
        driver.dialogs.back().frame = ScreenRectOf(frame);
}

void RecordLaunch(const std::string &path) { TheDriver().launches.push_back(path); }
void RecordURL(const std::string &url) { TheDriver().urls.push_back(url); }
bool ShiftKey() { return TheDriver().shift; }

} // namespace gui::test

namespace {

// The window manager of PlaceNewWindowsAt. The offscreen platform shows a window where the
// program put it, at once: this one moves a window that has no place of its own as the window
// system shows it for the first time, and the move reaches the window as a window manager's
// does, through the event loop.
class WindowManager : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Acts only on the first Expose of an exposed top-level window. The property keeps a window
    // that is hidden and shown again from being moved again. It moves only when a place is set and
    // the program has not placed the window. It returns the base class's answer, so no event is
    // filtered out.
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *window = event->type() == QEvent::Expose ? qobject_cast<QWindow *>(watched) : nullptr;
        if (window && window->isTopLevel() && window->isExposed() &&
            !window->property(kShown).toBool()) {
            window->setProperty(kShown, true);
            const std::optional<QPoint> &place = TheDriver().newWindowPlace;
            if (place && !PlacedByProgram(*window))
                window->setFramePosition(*place);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    // A dynamic property on the QWindow, so the mark lasts as long as that native window.
    static constexpr const char *kShown = "rbShownByTheWindowSystem";

    // A widget moved by program code has Qt::WA_Moved set. A native window with no top-level
    // widget counts as placed, so it is never moved.
    static bool PlacedByProgram(const QWindow &window) {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == &window)
                return widget->testAttribute(Qt::WA_Moved);
        return true;
    }
};

// The window manager watches every window from the start, so that it knows which it has shown.
void StartWindowManager() {
    // The manager is made once per application: it is parented to the application and dies with
    // it, and the QPointer then goes null, so a later application gets a new one. Before an
    // application exists, there is nothing to filter.
    static QPointer<WindowManager> manager;
    if (manager || !QCoreApplication::instance())
        return;
    manager = new WindowManager(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(manager);
}

// The offscreen platform's notes on what it cannot do (raise a window, grab the keyboard)
// would bury a test's own output; everything else Qt says still shows.
QtMessageHandler qtHandler = nullptr;
// Drops messages that begin with either of the two prefixes. The rest go to the handler that was
// installed before, or, when there was none, are formatted and printed to stderr.
void FilterQtMessages(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (text.startsWith(QLatin1String("This plugin does not support")) ||
        text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qtHandler)
        qtHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

namespace testdriver {

// `active` is set even when the runtime already runs. Only the first initialisation forces the
// offscreen platform and filters Qt's messages. The argument array is static so that it outlives
// this call. The window manager is started afterwards because it needs the application instance.
void Start() {
    Driver &driver = TheDriver();
    driver.active = true;
    if (!RuntimeInitialized()) {
        // Headless whatever the environment says.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qtHandler = qInstallMessageHandler(FilterQtMessages);
        static char name[] = "rbtest";
        static char *argv[] = {name, nullptr};
        RuntimeInit(1, argv);
    }
    StartWindowManager();
}

bool Active() { return TheDriver().active; }

// Windows are closed for good first, and the events run so that their releases and deletions
// happen. Anything recorded while they close is then cleared along with the rest. The mouse
// timestamp and `active` are kept.
void Reset() {
    gui::State &state = gui::Global();
    gui::CloseAllWindows(true);
    ProcessEvents();
    Driver &driver = TheDriver();
    driver.script.clear();
    driver.dialogs.clear();
    driver.problems.clear();
    driver.launches.clear();
    driver.urls.clear();
    driver.shift = false;
    driver.newWindowPlace.reset();
    state.documents.clear();
    FreeClock();
}

// "?" only for a value outside the four kinds.
const char *DialogKindName(DialogKind kind) {
    switch (kind) {
    case DialogKind::Message:
        return "message";
    case DialogKind::Color:
        return "colour";
    case DialogKind::Open:
        return "open";
    case DialogKind::Save:
        return "save";
    }
    return "?";
}

// The second field is true only for Cancel; each answer fills just the field that its kind of
// dialog reads.
Answer OpenDialog(const std::string &path) { return {DialogKind::Open, false, path, {}, ""}; }
Answer SaveDialog(const std::string &path) { return {DialogKind::Save, false, path, {}, ""}; }
Answer ColorChoice(Color color) { return {DialogKind::Color, false, "", color, ""}; }
Answer MessageButton(const std::string &caption) {
    return {DialogKind::Message, false, "", {}, caption};
}
Answer Cancel(DialogKind kind) { return {kind, true, "", {}, ""}; }

// Appends behind any answers still pending, in the order given.
void Script(std::initializer_list<Answer> answers) {
    for (const Answer &answer : answers)
        TheDriver().script.push_back(answer);
}

std::int32_t PendingAnswers() { return static_cast<std::int32_t>(TheDriver().script.size()); }

const std::vector<DialogRecord> &Dialogs() { return TheDriver().dialogs; }
const std::vector<std::string> &Problems() { return TheDriver().problems; }
const std::vector<std::string> &LaunchedFiles() { return TheDriver().launches; }
const std::vector<std::string> &ShownURLs() { return TheDriver().urls; }

void SetShiftKey(bool down) { TheDriver().shift = down; }
void FixClock(std::int64_t unixSeconds, double gmtOffsetHours) {
    SetFixedClock(unixSeconds, gmtOffsetHours);
}
void FreeClock() { ClearFixedClock(); }

// Replaces the list the framework keeps, rather than adding to it.
void SetCommandLineDocuments(const std::vector<std::string> &paths) {
    gui::Global().documents = paths;
}

// A fixed eight passes: a chain of posting up to that depth settles, and anything posted later
// waits for the next call. Deferred deletions are sent explicitly each pass, and the closed
// windows are released once no handler of theirs runs.
void ProcessEvents() {
    // Each pass may post more: a deletion, a release, a repaint.
    for (int pass = 0; pass < 8; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gui::FlushReleases();
    }
}

// Throws when the window has no widget. A hidden widget is shown first. BringToFront runs after
// the events, so the framework's window order has this window in front whatever the platform
// reported of the activation.
void Activate(Window &window) {
    gui::WindowWidget *widget = window.impl()->widget;
    if (!widget)
        throw std::invalid_argument("the window \"" + window.Title() + "\" is not open");
    if (!widget->isVisible())
        widget->show();
    widget->raise();
    widget->activateWindow();
    ProcessEvents();
    gui::BringToFront(&window);
}

// Throws std::invalid_argument when the window has no widget, as WindowFrame, MoveWindow,
// AvailableScreenArea and TransientParent need one.
static gui::WindowWidget &OpenWidget(Window &window) {
    gui::WindowWidget *widget = window.impl()->widget;
    if (!widget)
        throw std::invalid_argument("the window \"" + window.Title() + "\" is not open");
    return *widget;
}

// The frame includes the window system's decoration, as the user would see it.
ScreenRect WindowFrame(Window &window) { return ScreenRectOf(OpenWidget(window).frameGeometry()); }

// Events run afterwards, so the window learns of its new place before the call returns.
void MoveWindow(Window &window, std::int32_t left, std::int32_t top) {
    OpenWidget(window).move(left, top);
    ProcessEvents();
}

// Applies to each window the window system shows for the first time from now on, until Reset.
void PlaceNewWindowsAt(std::int32_t left, std::int32_t top) {
    TheDriver().newWindowPlace = QPoint(left, top);
}

ScreenRect AvailableScreenArea(Window &window) {
    return ScreenRectOf(OpenWidget(window).screen()->availableGeometry());
}

// Null unless the native window is a dialog with a transient parent. The parent is found by
// matching native windows among the framework's open windows, and null when none matches.
Ref<Window> TransientParent(Window &window) {
    const QWindow *handle = OpenWidget(window).windowHandle();
    const QWindow *parent = handle ? handle->transientParent() : nullptr;
    if (!parent || handle->type() != Qt::Dialog)
        return nullptr;
    for (const Ref<Window> &other : gui::Global().windows)
        if (other->impl()->widget && other->impl()->widget->windowHandle() == parent)
            return other;
    return nullptr;
}

// A negative x or y clicks the centre: for an 80×22 button that is (39, 10). The control is looked
// up before the window is activated, so an unknown name throws with nothing changed.
void Click(Window &window, const std::string &control, std::int32_t x, std::int32_t y) {
    QWidget *target = ControlWidget(window, control);
    Activate(window);
    SendClicks(target, x < 0 || y < 0 ? target->rect().center() : QPoint(x, y), 1);
}

void DoubleClick(Window &window, const std::string &control, std::int32_t x, std::int32_t y) {
    QWidget *target = ControlWidget(window, control);
    Activate(window);
    SendClicks(target, x < 0 || y < 0 ? target->rect().center() : QPoint(x, y), 2);
}

// The point is in the content's coordinates.
void ClickAt(Window &window, std::int32_t x, std::int32_t y) {
    Activate(window);
    // The window system finds the widget under the point, as for the user's click.
    SendClicks(window.impl()->content, QPoint(x, y), 1);
}

// The click goes to the first column not hidden. If every column is hidden, or the row does not
// exist, the index is invalid, its rectangle too, and the call throws. The viewport gets the click
// because the cells are laid out in its coordinates.
static void ClickRows(Window &window, const std::string &listbox, std::int32_t row, int clicks) {
    auto *view = qobject_cast<QTableView *>(ControlWidget(window, listbox));
    if (!view)
        throw std::invalid_argument("the control \"" + listbox + "\" is no Listbox");
    int column = 0;
    while (column < view->model()->columnCount() && view->isColumnHidden(column))
        ++column;
    Activate(window);
    const QRect cell = view->visualRect(view->model()->index(row, column));
    if (!cell.isValid())
        throw std::invalid_argument("the Listbox \"" + listbox + "\" shows no row " +
                                    std::to_string(row));
    SendClicks(view->viewport(), cell.center(), clicks);
}

void ClickRow(Window &window, const std::string &listbox, std::int32_t row) {
    ClickRows(window, listbox, row, 1);
}

void DoubleClickRow(Window &window, const std::string &listbox, std::int32_t row) {
    ClickRows(window, listbox, row, 2);
}

// Only the first key of the sequence is sent: "Ctrl+S, Ctrl+Q" presses Ctrl+S alone. With no
// control named, the key goes to whatever has the focus.
void PressKey(Window &window, const std::string &control, const std::string &keys) {
    const QKeySequence sequence = QKeySequence::fromString(gui::ToQt(keys));
    if (sequence.isEmpty())
        throw std::invalid_argument("no key in \"" + keys + "\"");
    Activate(window);
    if (!control.empty())
        ControlWidget(window, control)->setFocus(Qt::OtherFocusReason);
    const QKeyCombination combination = sequence[0];
    const int key = combination.key();
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    SendKey(window.impl()->widget, key, mods, KeyText(key, mods));
    ProcessEvents();
}

// An empty string when the window has no widget, nothing has the focus, or the focus lies outside
// every control.
std::string FocusedControl(Window &window) {
    gui::WindowWidget *widget = window.impl()->widget;
    QWidget *focus = widget ? widget->focusWidget() : nullptr;
    // A control's widget may hold the focus through a child, as a list does through its rows.
    for (std::int32_t i = 0; focus && i < window.ControlCount(); ++i) {
        Ref<Control> control = window.ControlAt(i);
        QWidget *shown = control->impl()->widget;
        if (shown && (shown == focus || shown->isAncestorOf(focus)))
            return control->Name();
    }
    return "";
}

// One key per UTF-16 unit, never with modifiers. The key code is the uppercase ASCII code for
// printable ASCII and Key_unknown otherwise, while the text is the character itself. So "a" goes
// as key 0x41 with text "a", and a character beyond ASCII still arrives as text.
void TypeText(Window &window, const std::string &control, const std::string &text) {
    QWidget *target = ControlWidget(window, control);
    Activate(window);
    target->setFocus(Qt::OtherFocusReason);
    for (const QChar c : gui::ToQt(text)) {
        const char16_t code = c.toUpper().unicode();
        const int key = code >= 0x20 && code < 0x7f ? int(code) : int(Qt::Key_unknown);
        SendKey(window.impl()->widget, key, Qt::NoModifier, QString(c));
    }
    ProcessEvents();
}

// The index is set directly rather than through mouse input; a disabled box is left as it is,
// since the user could not choose from it either.
void ChoosePopupItem(Window &window, const std::string &popup, std::int32_t index) {
    auto *box = qobject_cast<QComboBox *>(ControlWidget(window, popup));
    if (!box)
        throw std::invalid_argument("the control \"" + popup + "\" is no PopupMenu");
    Activate(window);
    if (box->isEnabled())
        box->setCurrentIndex(index);
    ProcessEvents();
}

// close() sends the widget a close event, as the close box does; a window that is not open only
// gets its pending events processed.
void ClickCloseBox(Window &window) {
    if (gui::WindowWidget *widget = window.impl()->widget)
        widget->close();
    ProcessEvents();
}

// Empty when the window has no widget. Top-level actions without a menu are skipped; each menu's
// title is followed by its items, indented by two spaces.
std::string DescribeMenuBar(Window &window) {
    std::string out;
    gui::WindowWidget *widget = window.impl()->widget;
    if (!widget)
        return out;
    for (QAction *action : widget->menuBar()->actions()) {
        if (!action->menu())
            continue;
        out += gui::FromQt(action->text()) + "\n";
        DescribeMenu(action->menu(), "  ", out);
    }
    return out;
}

// Opens the menu holding `item` the way the user would, so that the menu update runs.
static QAction *OpenMenuFor(Window &window, const std::string &item, QMenu *&menu) {
    // The menu pops up at the window's top-left corner. When the item is not found, both the
    // action and `menu` come back null.
    QAction *action = FindAction(window, item);
    menu = action ? TopMenuOf(window, action) : nullptr;
    if (!menu)
        return nullptr;
    Activate(window);
    menu->popup(window.impl()->widget->mapToGlobal(QPoint(0, 0)));
    return action;
}

// Opens the menu that holds the item, reads whether it can be chosen, closes the menu, and
// chooses the item when asked to and it is enabled.
static bool VisitMenuItem(Window &window, const std::string &item, bool choose) {
    QMenu *menu = nullptr;
    QAction *action = OpenMenuFor(window, item, menu);
    if (!action)
        return false;
    // Read while the menu is open, after showing it has updated the items' state. The menu is
    // hidden before the item is triggered, as choosing an item closes it.
    const bool enabled = action->isEnabled();
    menu->hide();
    if (choose && enabled)
        action->trigger();
    ProcessEvents();
    return enabled;
}

bool MenuItemEnabled(Window &window, const std::string &item) {
    return VisitMenuItem(window, item, false);
}

bool ChooseMenuItem(Window &window, const std::string &item) {
    return VisitMenuItem(window, item, true);
}

// A default Color when the window has no content. The point is in the content's coordinates and
// read from a fresh rendering of it, after pending repaints have run.
Color PixelColor(Window &window, std::int32_t x, std::int32_t y) {
    QWidget *content = window.impl()->content;
    if (!content)
        return Color();
    ProcessEvents();
    const QImage image = content->grab().toImage();
    const QColor pixel = image.pixelColor(x, y);
    return RGB(pixel.red(), pixel.green(), pixel.blue());
}

// False when the window has no widget or the file cannot be written. The picture is the top-level
// widget with its menu bar, without the window system's frame.
bool RenderToPNG(Window &window, const std::string &path) {
    gui::WindowWidget *widget = window.impl()->widget;
    if (!widget)
        return false;
    ProcessEvents();
    return widget->grab().save(gui::ToQt(path), "PNG");
}

} // namespace testdriver

} // namespace rb
