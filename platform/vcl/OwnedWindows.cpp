#include "platform/vcl/OwnedWindows.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>
#include <vector>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

QPointer<QWidget> gOwner;
std::function<void(QWidget*)> gFirstShowStep;
QStringList gLeftAlone;

const char* const kFirstShowDone = "zuvOwnedShowDone";

// Menus, tips, splash screens, windows the window manager never sees and those the program
// leaves alone stay free.
bool ownable(const QWidget* w) {
  if (gLeftAlone.contains(w->objectName())) return false;
  switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::Drawer:
    case Qt::Sheet: return false;
    default: return !w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
  }
}

// Beside the owner, below the windows of ours already there while there is room.
void placeBeside(QWidget* window, const QWidget* owner) {
  const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = window->frameGeometry().size();
  QRect spot(BesideOwner(owner->frameGeometry(), size, area), size);
  for (bool moved = true; moved;) {
    moved = false;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
      if (other == window || other == owner || !other->isVisible() || !ownable(other)) continue;
      const QRect there = other->frameGeometry();
      if (!there.intersects(spot) || there.bottom() + 1 + size.height() > area.bottom() + 1) continue;
      spot.moveTop(there.bottom() + 1);
      moved = true;
    }
  }
  window->move(spot.topLeft());
}

// The window manager reads the owner when it takes the window on; an owner that was not on the
// screen yet (the playlist shows while the main window is still showing) is unknown to it then,
// and the owned window is stacked as a window of its own. Naming the owner again once the owner
// is on the screen makes the window manager look again; it restacks nothing for that, so the
// window is raised over its owner then.
void announceOwner(QWindow* window, QWindow* owner) {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->display() || !window->handle() || !owner->handle()) return;
  XSetTransientForHint(x11->display(), Window(window->winId()), Window(owner->winId()));
  XFlush(x11->display());
  window->raise();
}

// Runs before the window is mapped, so the window manager learns of the owner when it first
// manages the window.
class TWindowOwnerHook : public QObject {
 public:
  explicit TWindowOwnerHook(QObject* parent) : QObject(parent) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    QWidget* owner = gOwner.data();
    if (w == owner || !w->isWindow() || !ownable(w)) return false;
    const bool first = !w->property(kFirstShowDone).toBool();
    if (first) {
      w->setProperty(kFirstShowDone, true);
      if (gFirstShowStep) gFirstShowStep(w);
    }
    if (!owner) return false;
    // A window shown before its owner ever was has the owner's window made first.
    if (!owner->windowHandle()) owner->winId();
    QWindow* handle = w->windowHandle();
    QWindow* ownerHandle = owner->windowHandle();
    if (!handle || !ownerHandle) return false;
    // A window over another of ours (a dialog of the options window) keeps that one.
    if (!handle->transientParent()) handle->setTransientParent(ownerHandle);
    // X11 tells the window manager the owner only of dialog and tool windows; a plain window
    // becomes a dialog to the window manager, and stays a plain window to its widgets. Again
    // at every showing: changing the widget's flags makes its window anew.
    if (handle->type() == Qt::Window) handle->setFlags((handle->flags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    if (handle->transientParent() == ownerHandle && !ownerHandle->isVisible()) waitForOwner(handle, ownerHandle);
    // Dialogs centre themselves over their owner as they show.
    if (first && !w->testAttribute(Qt::WA_Moved) && !qobject_cast<QDialog*>(w)) placeBeside(w, owner);
    return false;
  }

 private:
  void waitForOwner(QWindow* window, QWindow* owner) {
    FWaiting.emplace_back(window);
    if (FWatched == owner) return;
    FWatched = owner;
    // Queued: the owner is said to be visible before it is asked onto the screen.
    connect(owner, &QWindow::visibleChanged, this, [this, owner = QPointer<QWindow>(owner)](bool visible) {
      if (!visible || !owner) return;
      for (const QPointer<QWindow>& w : FWaiting)
        if (w && w->isVisible() && w->transientParent() == owner) announceOwner(w, owner);
      FWaiting.clear();
    }, Qt::QueuedConnection);
  }

  std::vector<QPointer<QWindow>> FWaiting;
  QPointer<QWindow> FWatched;
};

void installHook() {
  static TWindowOwnerHook* hook = nullptr;
  if (!hook && qApp) {
    hook = new TWindowOwnerHook(qApp);
    qApp->installEventFilter(hook);
  }
}

}  // namespace

void SetWindowsOwner(QWidget* owner) {
  installHook();
  gOwner = owner;
}

void SetFirstShowStep(std::function<void(QWidget*)> step, QStringList leftAlone) {
  installHook();
  gFirstShowStep = std::move(step);
  gLeftAlone = std::move(leftAlone);
}

QPoint BesideOwner(const QRect& ownerFrame, const QSize& size, const QRect& workArea) {
  QPoint at;
  if (ownerFrame.right() + 1 + size.width() <= workArea.right() + 1) at = QPoint(ownerFrame.right() + 1, ownerFrame.top());
  else if (ownerFrame.left() - size.width() >= workArea.left()) at = QPoint(ownerFrame.left() - size.width(), ownerFrame.top());
  else at = ownerFrame.topLeft() + QPoint((ownerFrame.width() - size.width()) / 2, (ownerFrame.height() - size.height()) / 2);
  at.setX(std::clamp(at.x(), workArea.left(), std::max(workArea.left(), workArea.right() + 1 - size.width())));
  at.setY(std::clamp(at.y(), workArea.top(), std::max(workArea.top(), workArea.bottom() + 1 - size.height())));
  return at;
}

void PlaceBesideOwner(QWidget* window) {
  const QWidget* owner = gOwner.data();
  if (window && owner && owner != window && owner->isVisible()) placeBeside(window, owner);
}
