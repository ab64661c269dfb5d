#include "player/ui/playback/MainWindowHelpers.h"

#include <QHelpEvent>
#include <QPointingDevice>
#include <QPointer>
#include <QWidget>
#include "platform/vcl/HintWindow.h"

QRect PlaceHintRect(QRect rect, const QRect& monitor) {
  if (rect.top() + 80 > monitor.height()) rect.translate(0, -80);
  if (rect.left() + 80 > monitor.width()) rect.translate(-80, 0);
  return rect;
}

bool TouchInputAvailable = false, MultiTouchDigitizer = false;

void DetectTouchInput() {
  for (const QInputDevice* device : QInputDevice::devices()) {
    if (device->type() != QInputDevice::DeviceType::TouchScreen) continue;
    TouchInputAvailable = true;
    if (const auto* pointing = qobject_cast<const QPointingDevice*>(device); pointing && pointing->maximumPoints() > 1)
      MultiTouchDigitizer = true;
  }
}

void NudgeControlSize(QWidget* control) {
  if (!control) return;
  // Back to the size of before, whatever the window manager answered meanwhile.
  const QSize size0 = control->size();
  control->resize(size0.width() + 1, size0.height());
  control->resize(size0);
  control->resize(size0.width(), size0.height() + 1);
  control->resize(size0);
}

namespace {

// The tooltips of the Qt widgets show in the application's hint window too, and go with the
// pointer leaving or a press.
class THintPlacement final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Leave || type == QEvent::MouseButtonPress) && watched == FShownFor) {
      FShownFor = nullptr;
      HideApplicationHint();
      return false;
    }
    if (type != QEvent::ToolTip) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->toolTip().isEmpty()) return false;
    FShownFor = widget;
    ShowApplicationHint(static_cast<QHelpEvent*>(event)->globalPos(), widget->toolTip());
    return true;
  }

 private:
  QPointer<QObject> FShownFor;
};

}  // namespace

QObject* CreateHintPlacement(QObject* parent) { return new THintPlacement(parent); }
