// Windows: a Qt top-level widget holding the menu bar and the client area,
// placed so the outer size given covers the fixed frame allowance. The close
// box and dropped files become events; nothing closes by itself. A drag of
// files is taken or refused as a whole: entering, moving and dropping.
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "platform/gui/GadgetTree.h"
#include "platform/gui/Gadgets.h"
#include "platform/gui/Menu.h"

namespace ornivel::platform {

namespace {

class WindowGadget;

// The Qt side of a window; it reports to its gadget until the gadget goes.
class WindowWidget : public QWidget {
 public:
  WindowGadget* owner = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

// Qt reads "[*]" in a window title as the place of its changed marker and
// drops it; doubled, it shows as itself. So a title (a project path) is
// shown exactly as given, and read back as given.
QString TitleForQt(const std::string& title) {
  return ToQString(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}
std::string TitleFromQt(QString title) {
  return FromQString(title.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]")));
}

// The paths of the local files a drag carries, in the drag's order.
QStringList LocalFiles(const QMimeData* data) {
  QStringList paths;
  if (data == nullptr) {
    return paths;
  }
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      paths.append(url.toLocalFile());
    }
  }
  return paths;
}

class WindowGadget : public Gadget {
 public:
  WindowGadget(const std::string& title, int style, Gadget* parentWindow) : style_(style) {
    auto* widget = new WindowWidget;
    widget->owner = this;
    widget_ = widget;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;
    if (style & WindowToolFrame) {
      flags |= Qt::Tool;
    }
    if (style & WindowTitleBar) {
      flags |= Qt::WindowTitleHint;
    } else {
      flags |= Qt::FramelessWindowHint;
    }
    if (style & WindowResizable) {
      flags |= Qt::WindowMinMaxButtonsHint;
    }
    widget->setWindowFlags(flags);
    widget->setWindowTitle(TitleForQt(title));
    widget->setAcceptDrops((style & WindowAcceptFiles) != 0);
    if (style & WindowMenuBar) {
      menuBar_ = new QMenuBar(widget);
      menuBar_->setNativeMenuBar(false);
    }
    client_ = new QWidget(widget);
    parentWindow_ = parentWindow;
  }

  ~WindowGadget() override {
    static_cast<WindowWidget*>(widget_)->owner = nullptr;
  }

  GadgetKind Kind() const override { return GadgetKind::Window; }

  int TopAllowance() const {
    int top = kWindowFrame;
    if (style_ & WindowTitleBar) {
      top += (style_ & WindowToolFrame) ? kToolTitleBarHeight : kTitleBarHeight;
    }
    return top;
  }
  int MenuHeight() const { return menuBar_ != nullptr ? kMenuBarHeight : 0; }

  int X() const override { return widget_->geometry().x() - kWindowFrame; }
  int Y() const override { return widget_->geometry().y() - TopAllowance(); }
  int Width() const override { return widget_->width() + 2 * kWindowFrame; }
  int Height() const override { return widget_->height() + TopAllowance() + kWindowFrame; }

  void SetShape(int x, int y, int width, int height) override {
    const int contentWidth = std::max(0, width - 2 * kWindowFrame);
    const int contentHeight = std::max(0, height - TopAllowance() - kWindowFrame);
    if (style_ & WindowResizable) {
      widget_->setMinimumSize(0, 0);
      widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
      widget_->setFixedSize(contentWidth, contentHeight);
    }
    widget_->setGeometry(x + kWindowFrame, y + TopAllowance(), contentWidth, contentHeight);
    LayOut();
  }

  // Centred on the parent window, or on the desktop's free area.
  void Centre() {
    QRect area;
    if (parentWindow_ != nullptr) {
      area = QRect(parentWindow_->X(), parentWindow_->Y(), parentWindow_->Width(),
                   parentWindow_->Height());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
      area = screen->availableGeometry();
    }
    SetShape(area.x() + (area.width() - Width()) / 2, area.y() + (area.height() - Height()) / 2,
             Width(), Height());
  }

  void LayOut() {
    const int menuHeight = MenuHeight();
    if (menuBar_ != nullptr) {
      menuBar_->setGeometry(0, 0, widget_->width(), menuHeight);
    }
    client_->setGeometry(0, menuHeight, widget_->width(), std::max(0, widget_->height() - menuHeight));
  }

  std::string Text() const override { return TitleFromQt(widget_->windowTitle()); }
  void SetText(const std::string& text) override { widget_->setWindowTitle(TitleForQt(text)); }

  void Activate() override {
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
  }

  QWidget* NativeClientWidget() const override { return client_; }
  QMenuBar* MenuBar() const { return menuBar_; }

  void SetMenuRoot(Gadget* root) { menuRoot_ = root; }
  Gadget* MenuRoot() const { return menuRoot_; }

  // Keeps a child window above its parent on desktops that honour it.
  void StayAbove(Gadget* parentWindow) {
    QWidget* parentWidget = parentWindow->NativeWidget();
    widget_->winId();
    parentWidget->winId();
    if (widget_->windowHandle() != nullptr && parentWidget->windowHandle() != nullptr) {
      widget_->windowHandle()->setTransientParent(parentWidget->windowHandle());
    }
  }

  void OnCloseBox() {
    // A disabled window takes no input, its close box included.
    if (widget_->isEnabled()) {
      EmitUserEvent(EventId::WindowClose);
    }
  }

  bool AcceptsFiles() const {
    return (style_ & WindowAcceptFiles) != 0 && acceptsFilesNow_ && widget_->isEnabled();
  }
  void SetAcceptsFilesNow(bool accepts) { acceptsFilesNow_ = accepts; }

  void OnFilesDropped(const QStringList& paths) {
    EmitUserEvent(EventId::FilesDropped, 0, FromQString(paths.join(QChar('\n'))));
  }

 private:
  int style_;
  QMenuBar* menuBar_ = nullptr;
  QWidget* client_ = nullptr;
  Gadget* parentWindow_ = nullptr;
  Gadget* menuRoot_ = nullptr;
  bool acceptsFilesNow_ = true;
};

void WindowWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (owner != nullptr) {
    owner->OnCloseBox();
  }
}

// The local files a drag brings, when the window takes them now; nothing
// when it takes none.
QStringList FilesTaken(const WindowGadget* owner, const QDropEvent* event) {
  if (owner == nullptr || !owner->AcceptsFiles()) {
    return {};
  }
  return LocalFiles(event->mimeData());
}

// A refused drag shows the source no action: nothing is copied or moved.
void Refuse(QDropEvent* event) {
  event->setDropAction(Qt::IgnoreAction);
  event->ignore();
}

// A drag entering or moving over the window: taken when it brings files the
// window takes now.
void AnswerDrag(const WindowGadget* owner, QDragMoveEvent* event) {
  if (FilesTaken(owner, event).isEmpty()) {
    Refuse(event);
    return;
  }
  event->acceptProposedAction();
}

void WindowWidget::dragEnterEvent(QDragEnterEvent* event) { AnswerDrag(owner, event); }

void WindowWidget::dragMoveEvent(QDragMoveEvent* event) { AnswerDrag(owner, event); }

void WindowWidget::dropEvent(QDropEvent* event) {
  const QStringList paths = FilesTaken(owner, event);
  if (paths.isEmpty()) {
    Refuse(event);
    return;
  }
  event->acceptProposedAction();
  owner->OnFilesDropped(paths);
}

void WindowWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (owner != nullptr) {
    owner->LayOut();
  }
}

WindowGadget* AsWindow(Gadget* gadget) {
  return dynamic_cast<WindowGadget*>(UnwrapProxyGadget(gadget));
}

}  // namespace

Gadget* CreateWindow(const std::string& title, int x, int y, int width, int height,
                     Gadget* parent, int style) {
  WindowGadget* parentWindow = AsWindow(parent);
  auto* window = static_cast<WindowGadget*>(GadgetTree::Adopt(
      parentWindow, std::make_unique<WindowGadget>(title, style, parentWindow)));
  window->SetShape(x, y, width, height);
  if (style & WindowCentre) {
    window->Centre();
  }
  if (style & WindowMenuBar) {
    window->SetMenuRoot(CreateMenuBarRoot(window, window->MenuBar()));
  }
  if (parentWindow != nullptr) {
    window->StayAbove(parentWindow);
  }
  if (!(style & WindowHidden)) {
    window->Show();
  }
  return window;
}

void ForgetMenuBarRoot(Gadget* window) {
  // While the window itself goes it is no WindowGadget any more, and nothing
  // is left to tell.
  if (WindowGadget* real = AsWindow(window)) {
    real->SetMenuRoot(nullptr);
  }
}

void SetWindowAcceptsFiles(Gadget* window, bool accepts) {
  if (WindowGadget* real = AsWindow(window)) {
    real->SetAcceptsFilesNow(accepts);
  }
}

Gadget* WindowMenu(Gadget* window) {
  WindowGadget* real = AsWindow(window);
  return real != nullptr ? real->MenuRoot() : nullptr;
}

void UpdateWindowMenu(Gadget* window) {
  WindowGadget* real = AsWindow(window);
  if (real == nullptr || real->MenuBar() == nullptr) {
    return;
  }
  real->LayOut();
  real->MenuBar()->update();
}

}  // namespace ornivel::platform
