/*
 * Shows pictures that presenters hand over from their own threads. Show keeps the picture in the
 * target, raises the panel's flag and queues a repaint; paintEvent then fetches the kept picture
 * on the panel's thread. The target is shared and may outlive the panel, so the panel detaches
 * itself from it first when destroyed. A locked table leads from window handles back to panels.
 */
#include "platform/vcl/VideoPanel.h"

#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <map>
#include <mutex>

namespace {

std::mutex gPanelsLock;
std::map<HWND, QPointer<TVideoPanel>>& panels() {
  static std::map<HWND, QPointer<TVideoPanel>> p;
  return p;
}

}  // namespace

TVideoPanelTarget::TVideoPanelTarget(TVideoPanel* panel, HWND parent) : FPanel(panel), FParent(parent) {}

QSize TVideoPanelTarget::ClientSize() {
  QMutexLocker l(&FLock);
  // A panel without area reports 1 by 1, so presenters do not have to deal with an empty size.
  return FClient.isEmpty() ? QSize(1, 1) : FClient;
}

void TVideoPanelTarget::SetClientSize(QSize size) {
  QMutexLocker l(&FLock);
  FClient = size;
}

void TVideoPanelTarget::Show(const QImage& picture) {
  // Kept before the flag is raised, so a repaint that sees the flag finds a picture; it is kept
  // even after Detach.
  Keep(picture);
  // Held until the repaint is queued: Detach waits for the same lock, so the panel cannot be
  // destroyed while it is used here.
  QMutexLocker l(&FLock);
  if (!FPanel) return;
  FPanel->FHasPicture = true;
  // Painting belongs to the panel's thread.
  QMetaObject::invokeMethod(FPanel, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void TVideoPanelTarget::Detach() {
  QMutexLocker l(&FLock);
  FPanel = nullptr;
}

TVideoPanel::TVideoPanel(QWidget* owner, HWND parentWindow) : QWidget(owner) {
  setObjectName(QStringLiteral("MainPanel"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  FTarget = std::make_shared<TVideoPanelTarget>(this, parentWindow);
  // The size is set before the handle exists, so whoever uses the handle gets the real size.
  FTarget->SetClientSize(size());
  FHandle = CreatePresentWindow(FTarget);
  std::lock_guard<std::mutex> g(gPanelsLock);
  panels()[FHandle] = this;
}

TVideoPanel::~TVideoPanel() {
  // The target lets go of the panel before anything else is torn down, and the table entry goes
  // before the handle, so a lookup does not find a panel under a destroyed handle.
  FTarget->Detach();
  {
    std::lock_guard<std::mutex> g(gPanelsLock);
    panels().erase(FHandle);
  }
  if (FHandle) DestroyPresentWindow(FHandle);
}

void TVideoPanel::ClearPicture() {
  // The target still holds the picture; dropping the flag hides it until the next Show.
  FHasPicture = false;
  update();
}

void TVideoPanel::SetBackground(const QColor& colour) {
  FBackground = colour;
  update();
}

void TVideoPanel::SetIdlePicture(const QImage& picture, bool stretch) {
  FIdlePicture = picture;
  FIdleStretch = stretch;
  update();
}

void TVideoPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QImage picture = FHasPicture ? FTarget->LastPicture() : QImage();
  if (picture.isNull()) {
    // WA_OpaquePaintEvent stops Qt from erasing the panel, so the whole area must be filled, also
    // around a centred idle picture.
    p.fillRect(rect(), FBackground);
    if (FIdlePicture.isNull()) return;
    if (FIdleStretch) {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(rect(), FIdlePicture);
    } else {
      // A 200-wide picture in a 640-wide panel starts at 220; an 800-wide one starts at -80 and
      // loses both edges.
      p.drawImage((width() - FIdlePicture.width()) / 2, (height() - FIdlePicture.height()) / 2, FIdlePicture);
    }
    return;
  }
  // A picture made for another size (the panel just changed) is stretched until the next one.
  if (picture.size() == size()) p.drawImage(0, 0, picture);
  else p.drawImage(rect(), picture);
}

void TVideoPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FTarget->SetClientSize(size());
}

QWidget* VideoPanelOf(LONG_PTR handle) {
  std::lock_guard<std::mutex> g(gPanelsLock);
  // Uses find because the index operator would add an entry for each unknown handle.
  const auto it = panels().find(reinterpret_cast<HWND>(handle));
  return it == panels().end() ? nullptr : it->second.data();
}
