#pragma once
// What a window that pictures are presented into looks like to a presenter: its client size, the
// screen (adapter) it is on, the window its messages go to, and the place the finished picture is
// shown. A window handle is tied to one target; the headless target keeps the picture only.
#include <QImage>
#include <QMutex>
#include <memory>
#include "platform/win32/WinTypes.h"

class TPresentTarget {
 public:
  virtual ~TPresentTarget() = default;
  virtual QSize ClientSize() = 0;
  // The window's rectangle on the screen (the client area here).
  virtual QRect WindowRect() = 0;
  // The adapter ordinal of the screen nearest to the window.
  virtual int ScreenIndex() = 0;
  // Shows the picture presented into the client area (client size, top row first).
  virtual void Show(const QImage& picture) = 0;
  // The window messages for the main window go to (0: none).
  virtual HWND Parent() = 0;
  // The last picture shown.
  QImage LastPicture() {
    QMutexLocker l(&FLock);
    return FLast;
  }

 protected:
  void Keep(const QImage& picture) {
    QMutexLocker l(&FLock);
    FLast = picture;
  }

 private:
  QMutex FLock;
  QImage FLast;
};

// A target without a window on screen: a client size set by its owner, screen 0 unless moved.
class TOffscreenPresentTarget : public TPresentTarget {
 public:
  explicit TOffscreenPresentTarget(QSize client, HWND parent = 0) : FClient(client), FParent(parent) {}
  QSize ClientSize() override {
    QMutexLocker l(&FSizeLock);
    return FClient;
  }
  QRect WindowRect() override { return QRect(QPoint(0, 0), ClientSize()); }
  int ScreenIndex() override { return FScreen.load(); }
  void Show(const QImage& picture) override { Keep(picture); }
  HWND Parent() override { return FParent; }
  void Resize(QSize client) {
    QMutexLocker l(&FSizeLock);
    FClient = client;
  }
  void MoveToScreen(int index) { FScreen = index; }

 private:
  QMutex FSizeLock;
  QSize FClient;
  HWND FParent;
  std::atomic<int> FScreen{0};
};

// A window handle for the target (a window of the calling thread), and the target of a handle.
HWND CreatePresentWindow(std::shared_ptr<TPresentTarget> target);
void DestroyPresentWindow(HWND hwnd);
std::shared_ptr<TPresentTarget> PresentTargetOf(HWND hwnd);
