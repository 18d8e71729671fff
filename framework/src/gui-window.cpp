// gui-window.cpp -- windows: construction from layout data, controls by name, where a window
// opens, the order Tab walks its controls in, closing, and the framework's list of open
// windows.
#include "gui-controls.h"
#include "gui-private.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace rb {

namespace gui {

WindowWidget::WindowWidget(Window::Impl *window) : owner(window) {
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void WindowWidget::closeEvent(QCloseEvent *event) {
    // The close box: the window closes through its Close event, and stays when that refuses.
    if (!owner) {
        event->accept();
        return;
    }
    Window *window = owner->owner;
    KeepAlive<Window> keep(window);
    Guarded([window] { window->Close(); });
    if (window->IsOpen())
        event->ignore();
    else
        event->accept();
}

bool CloseAllWindows(bool forGood) {
    auto &windows = Global().windows;
    // A Close event may open a dialog, or even a window, which closes too.
    while (!windows.empty()) {
        Ref<Window> front = windows.front();
        // A window whose close is under way further up the stack finishes it there.
        const bool underWay = front->impl()->closing;
        if (forGood)
            front->impl()->mayStayOpen = false;
        front->Close();
        if (!front->IsOpen())
            continue;
        if (!underWay)
            return false;
        auto found = std::find(windows.begin(), windows.end(), front);
        if (found != windows.end())
            windows.erase(found);
    }
    return true;
}

bool WindowWidget::eventFilter(QObject *watched, QEvent *event) {
    // Shown by the window system, the window has its place; hidden, it waits for none.
    if (watched == windowHandle() &&
        ((event->type() == QEvent::Expose && windowHandle()->isExposed()) ||
         event->type() == QEvent::Hide)) {
        awaitingWindowSystem = false;
        if (windowSystemWait)
            windowSystemWait->quit();
    }
    return QMainWindow::eventFilter(watched, event);
}

void AwaitWindowSystem(WindowWidget &window) {
    if (!window.awaitingWindowSystem || !window.isVisible() || window.windowSystemWait)
        return;
    QPointer<WindowWidget> waiting(&window);
    QEventLoop wait;
    window.windowSystemWait = &wait;
    // A window manager shows a window within milliseconds; a second leaves room for a slow one.
    QTimer::singleShot(1000, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (waiting)
        waiting->awaitingWindowSystem = false;
}

void WindowWidget::changeEvent(QEvent *event) {
    if (event->type() == QEvent::ActivationChange && owner && isActiveWindow())
        BringToFront(owner->owner);
    QMainWindow::changeEvent(event);
}

static QMargins FrameMargins(const QWidget &window) {
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(),
            frame.right() - inside.right(), frame.bottom() - inside.bottom()};
}

WindowWidget *FrontWindowWidget(const Window *except, bool shownOnly) {
    for (const Ref<Window> &window : Global().windows) {
        WindowWidget *widget = window->impl()->widget;
        if (window.get() != except && widget && (!shownOnly || widget->isVisible()))
            return widget;
    }
    return nullptr;
}

void CentreOn(QWidget &window, const QWidget &parent) {
    // The size the window's layout gives it, with a frame like the parent's while the window
    // system has given it none yet.
    if (window.layout())
        window.layout()->activate();
    const QMargins own = FrameMargins(window);
    const QMargins margins = own.isNull() ? FrameMargins(parent) : own;
    const QSize frameSize = window.size().grownBy(margins);
    const QRect parentFrame = parent.frameGeometry();
    QPoint topLeft(parentFrame.left() + (parentFrame.width() - frameSize.width()) / 2,
                   parentFrame.top() + (parentFrame.height() - frameSize.height()) / 2);
    // Back onto the screen: from its right and bottom edges first, so that a window larger
    // than the screen shows its top left.
    const QRect area = parent.screen()->availableGeometry();
    topLeft.setX(
        std::max(area.left(), std::min(topLeft.x(), area.x() + area.width() - frameSize.width())));
    topLeft.setY(
        std::max(area.top(), std::min(topLeft.y(), area.y() + area.height() - frameSize.height())));
    // A window that has its native window but no frame yet moves by its inside's corner, which
    // the window system then frames where it stands.
    if (own.isNull() && window.testAttribute(Qt::WA_WState_Created))
        topLeft += QPoint(margins.left(), margins.top());
    window.move(topLeft);
}

void OrderTabChain(Window::Impl &window) {
    std::vector<Control::Impl *> walk;
    for (const Ref<Control> &control : window.controls) {
        Control::Impl *model = control->impl();
        if (model->widget && (model->widget->focusPolicy() & Qt::TabFocus))
            walk.push_back(model);
    }
    std::stable_sort(walk.begin(), walk.end(), [](const Control::Impl *a, const Control::Impl *b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    });
    // Each line, from its highest control down to the last whose top lies above that
    // control's middle, goes from left to right.
    for (auto line = walk.begin(); line != walk.end();) {
        const std::int32_t middle = (*line)->top + (*line)->height / 2;
        auto end = std::find_if(line + 1, walk.end(),
                                [middle](const Control::Impl *c) { return c->top >= middle; });
        std::stable_sort(line, end, [](const Control::Impl *a, const Control::Impl *b) {
            return a->left < b->left;
        });
        line = end;
    }
    for (std::size_t i = 1; i < walk.size(); ++i)
        QWidget::setTabOrder(walk[i - 1]->widget, walk[i]->widget);
}

bool &ShiftOfKeyInHand() {
    static bool shift = false;
    return shift;
}

void WindowWidget::keyPressEvent(QKeyEvent *event) {
    // Keys the focused control did not take: Return and Enter press the default button, with
    // Shift too (Keyboard::ShiftKey is true while it acts), Escape the cancel button.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool isEscape = event->key() == Qt::Key_Escape;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    const bool plain = modifiers == Qt::NoModifier || (isReturn && shift);
    if (owner && plain && (isReturn || isEscape)) {
        for (const Ref<Control> &control : owner->controls) {
            auto *button = dynamic_cast<PushButton *>(control.get());
            if (!button || !button->Enabled() || !button->Visible())
                continue;
            if ((isReturn && button->Default()) || (isEscape && button->Cancel())) {
                Ref<PushButton> keep(button);
                KeepAlive<Window> keepWindow(owner->owner);
                struct Restore {
                    bool before;
                    ~Restore() { ShiftOfKeyInHand() = before; }
                } restore{std::exchange(ShiftOfKeyInHand(), shift)};
                button->impl()->RaiseFromUser<void()>("Action");
                event->accept();
                return;
            }
        }
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace gui

Window::Impl::~Impl() {
    for (const Ref<Control> &control : controls)
        control->impl()->window = nullptr;
    if (widget) {
        widget->owner = nullptr;
        widget->deleteLater();
    }
}

void Window::Impl::EnsureWidget() {
    if (widget)
        return;
    if (!RuntimeInitialized())
        throw std::logic_error("a window needs RuntimeInit first");
    widget = new gui::WindowWidget(this);
    content = new QWidget(widget);
    widget->setCentralWidget(content);
    // The window takes the size of its content and menu bar, and keeps it.
    widget->layout()->setSizeConstraint(QLayout::SetFixedSize);
    ApplyLayoutToWidget();
}

void Window::Impl::ApplyLayoutToWidget() {
    if (!widget)
        return;
    widget->setWindowTitle(gui::WindowTitle(gui::ToQt(title)));
    content->setFixedSize(layout.Width, layout.Height);
    // A dialog is one for the window system too: an X11 window manager learns which window
    // another belongs to only for a window of the dialog type.
    Qt::WindowFlags flags = layout.Placement == WindowPlacement::Dialog ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (layout.CloseButton)
        flags |= Qt::WindowCloseButtonHint;
    if (layout.MinimizeButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (layout.MaximizeButton)
        flags |= Qt::WindowMaximizeButtonHint;
    if (widget->windowFlags() != flags) {
        // Changing the flags hides a shown window.
        const bool shown = widget->isVisible();
        widget->setWindowFlags(flags);
        if (shown)
            widget->show();
    }
    widget->menuBar()->setVisible(layout.MenuBarVisible);
}

void Window::Impl::ShowWidget() {
    EnsureWidget();
    if (!placed) {
        placed = true;
        // A dialog stands over the window the user works in: the front one shown. The window
        // system keeps it over that window, and places it there where it ignores a program's
        // move (Wayland); elsewhere it is centred on it. The widget keeps no Qt parent, which
        // would delete it with that window: the dialog outlives a window that closes first, and
        // the window system's link to a closed window lapses with it.
        if (layout.Placement == WindowPlacement::Dialog) {
            if (gui::WindowWidget *parent = gui::FrontWindowWidget(owner, true)) {
                // Moved before its native window is made, the window is placed by its frame.
                gui::CentreOn(*widget, *parent);
                (void)widget->winId(); // the native window, which takes the link
                widget->windowHandle()->setTransientParent(parent->windowHandle());
            }
        }
    }
    if (!widget->isVisible()) {
        // The native window is watched from before it is shown.
        (void)widget->winId();
        widget->windowHandle()->installEventFilter(widget);
        widget->awaitingWindowSystem = true;
    }
    widget->show();
}

Window::Window() : impl_(new Impl(this)) {
    events_.Declare<void()>("Layout");
    events_.Declare<void()>("CreateControls");
    events_.Declare<void()>("AddMenuHandlers");
    events_.Declare<void()>("Open");
    events_.Declare<void()>("Close");
    events_.Declare<void()>("EnableMenuItems");
}

Window::~Window() { delete impl_; }

void Window::Construct() {
    if (impl_->constructed)
        return;
    // The framework's reference must not be the first: its release would delete the window.
    if (RefCount() == 0)
        throw std::logic_error("a window is made with NewWindow (or held by a Ref) first");
    impl_->EnsureWidget();
    impl_->constructed = true;
    impl_->open = true;
    gui::State &state = gui::Global();
    state.windows.insert(state.windows.begin(), Ref<Window>(this));
    gui::KeepAlive<Window> keep(this);
    try {
        events_.Raise<void()>(*this, "Layout");
        events_.Raise<void()>(*this, "CreateControls");
        events_.Raise<void()>(*this, "AddMenuHandlers");
        gui::BuildMenuBar(*impl_);
        // Open handlers may add controls; those raise their own Open below as well.
        for (std::size_t i = 0; i < impl_->controls.size() && impl_->open; ++i) {
            Ref<Control> control = impl_->controls[i];
            control->impl()->Raise<void()>("Open");
        }
        if (impl_->open)
            events_.Raise<void()>(*this, "Open");
    } catch (...) {
        // A window whose construction failed is not left half-built on the screen; having
        // never opened, it gets no Close event.
        events_.Clear();
        Close();
        throw;
    }
    impl_->built = true;
    if (impl_->open && impl_->layout.Visible)
        Show();
}

void Window::Close() {
    if (!impl_->open || impl_->closing)
        return;
    impl_->closing = true;
    impl_->stayOpen = false;
    gui::KeepAlive<Window> keep(this);
    std::exception_ptr failure;
    try {
        events_.Raise<void()>(*this, "Close");
    } catch (...) {
        failure = std::current_exception(); // the window closes all the same
    }
    impl_->closing = false;
    if (impl_->stayOpen && impl_->mayStayOpen && !failure) {
        impl_->stayOpen = false;
        return;
    }
    impl_->open = false;

    // Nothing of the window reaches its handlers any more; its controls live on as objects.
    for (const Ref<Control> &control : impl_->controls) {
        control->Events().Clear();
        control->impl()->window = nullptr;
    }
    events_.Clear();
    impl_->menuHandlers.clear();
    if (impl_->widget) {
        impl_->widget->owner = nullptr;
        impl_->widget->hide();
        impl_->widget->deleteLater();
        impl_->widget = nullptr;
    }
    impl_->menuEntries.clear();
    impl_->menus.clear();

    // The framework's reference goes once no handler of the window can be running.
    gui::State &state = gui::Global();
    auto found = std::find_if(state.windows.begin(), state.windows.end(),
                              [this](const Ref<Window> &w) { return w.get() == this; });
    if (found != state.windows.end()) {
        state.releases.push_back(*found);
        state.windows.erase(found);
        gui::ScheduleReleases();
    }
    if (state.running && !state.quitting && !gui::AnyVisibleWindow())
        Quit(state.exitStatus);
    if (failure)
        std::rethrow_exception(failure);
}

void Window::StayOpen() {
    if (impl_->closing)
        impl_->stayOpen = true;
}

bool Window::IsOpen() const { return impl_->open; }

void Window::ApplyLayout(const WindowLayout &layout) {
    impl_->layout = layout;
    impl_->title = layout.Title ? layout.Title : "";
    impl_->ApplyLayoutToWidget();
    // While the window is built, Construct shows it at the end.
    if (impl_->built && impl_->open && impl_->widget) {
        if (layout.Visible)
            impl_->ShowWidget();
        else
            impl_->widget->hide();
    }
}

std::string Window::Title() const { return impl_->title; }

void Window::SetTitle(const std::string &title) {
    impl_->title = title;
    if (impl_->widget)
        impl_->widget->setWindowTitle(gui::WindowTitle(gui::ToQt(title)));
}

std::int32_t Window::Width() const { return impl_->layout.Width; }
std::int32_t Window::Height() const { return impl_->layout.Height; }

bool Window::Visible() const { return impl_->widget && impl_->widget->isVisible(); }

void Window::Show() {
    if (impl_->constructed && !impl_->open)
        return;
    impl_->ShowWidget();
}

void Window::Hide() {
    if (impl_->widget)
        impl_->widget->hide();
}

Ref<MenuBar> Window::MenuBar() const { return impl_->menuBar; }

void Window::SetMenuBar(Ref<rb::MenuBar> menuBar) {
    impl_->menuBar = std::move(menuBar);
    // During construction the bar is built once the handlers are bound.
    if (impl_->constructed && impl_->open)
        gui::BuildMenuBar(*impl_);
}

Ref<Control> Window::_AddControl(const ControlLayout &row) {
    const std::string name = row.Name ? row.Name : "";
    if (name.empty())
        throw std::invalid_argument("a control row without a name");
    if (FindControl(name))
        throw std::invalid_argument("the window already has a control named \"" + name + "\"");
    if (impl_->constructed && !impl_->open)
        throw std::logic_error("a control added to a closed window");
    Ref<Control> control = gui::MakeControl(row.Class);
    Control::Impl &model = *control->impl();
    model.name = name;
    model.window = this;
    gui::ConfigureControl(model, row);
    impl_->EnsureWidget();
    model.Attach(impl_->content);
    impl_->controls.push_back(control);
    gui::OrderTabChain(*impl_);
    return control;
}

std::int32_t Window::ControlCount() const {
    return static_cast<std::int32_t>(impl_->controls.size());
}

Ref<Control> Window::ControlAt(std::int32_t index) const {
    if (index < 0 || index >= ControlCount())
        return nullptr;
    return impl_->controls[static_cast<std::size_t>(index)];
}

Ref<Control> Window::FindControl(const std::string &name) const {
    for (const Ref<Control> &control : impl_->controls)
        if (control->Name() == name)
            return control;
    return nullptr;
}

std::string Window::MissingControlMessage(const std::string &name) const {
    Ref<Control> found = FindControl(name);
    if (!found)
        return "the window \"" + impl_->title + "\" has no control named \"" + name + "\"";
    const Control &control = *found;
    return "the control \"" + name + "\" of the window \"" + impl_->title + "\" is a " +
           gui::TypeName(typeid(control)) + ", not the class asked for";
}

void Window::_AddMenuHandler(const std::string &item, MenuHandler handler) {
    impl_->menuHandlers[item] = std::move(handler);
}

bool Window::HasMenuHandler(const std::string &item) const {
    return impl_->menuHandlers.count(item) != 0;
}

Ref<Control> RuntimeWindowControlByName(Window *window, const std::string &name) {
    return window ? window->FindControl(name) : nullptr;
}

std::int32_t WindowCount() { return static_cast<std::int32_t>(gui::Global().windows.size()); }

Ref<Window> WindowAt(std::int32_t index) {
    if (index < 0 || index >= WindowCount())
        return nullptr;
    return gui::Global().windows[static_cast<std::size_t>(index)];
}

Ref<Window> FrontWindow() { return WindowAt(0); }

} // namespace rb
