#pragma once
// The main window's video area: a panel that shows what a presenter last presented into it,
// scaled to the panel when the sizes differ. Presenters find it through a window handle made for
// its present target; they call Show from their own threads.
#include <QImage>
#include <QMutex>
#include <QWidget>
#include <atomic>
#include <memory>
#include "platform/gfx/PresentTarget.h"

class TVideoPanel;

class TVideoPanelTarget final : public TPresentTarget {
 public:
  TVideoPanelTarget(TVideoPanel* panel, HWND parent);
  QSize ClientSize() override;
  QRect WindowRect() override { return QRect(QPoint(0, 0), ClientSize()); }
  int ScreenIndex() override { return 0; }
  void Show(const QImage& picture) override;
  HWND Parent() override { return FParent; }
  // The panel is going: later pictures are only kept.
  void Detach();
  void SetClientSize(QSize size);

 private:
  QMutex FLock;
  TVideoPanel* FPanel;
  QSize FClient;
  HWND FParent;
};

class TVideoPanel : public QWidget {
 public:
  // parent: the main window's message window, which presenters post to.
  TVideoPanel(QWidget* owner, HWND parentWindow);
  ~TVideoPanel() override;
  // The handle presenters and renderers are given for this panel.
  HWND Handle() const { return FHandle; }
  std::shared_ptr<TVideoPanelTarget> Target() const { return FTarget; }
  // Forgets the presented picture (nothing plays): the background shows again.
  void ClearPicture();
  void SetBackground(const QColor& colour);
  // The picture shown while nothing plays (null: the background colour alone), stretched over
  // the panel or centred in it.
  void SetIdlePicture(const QImage& picture, bool stretch);
  const QImage& IdlePicture() const { return FIdlePicture; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::shared_ptr<TVideoPanelTarget> FTarget;
  HWND FHandle = 0;
  QColor FBackground = Qt::black;
  QImage FIdlePicture;
  bool FIdleStretch = true;
  std::atomic<bool> FHasPicture{false};
  friend class TVideoPanelTarget;
};

// The panel a handle names (nil for other handles); used to give windowed renderers their owner.
QWidget* VideoPanelOf(LONG_PTR handle);
