/*
 * Converts packed time codes to BCD and keeps tool tips away from the screen's edges. The event
 * filter catches a widget's tool tip event, has the tip's position worked out for the screen under
 * the pointer and shows the tip itself. It then reports the event as handled, so Qt does not show
 * a second one.
 */
#include "player/playback/MainWindowHelpers.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

std::uint32_t IntToBCD(std::uint32_t value) {
  std::uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t byte = (value >> shift) & 0xFF;
    // Both decimal digits stay within their byte: 59 (0x3B) gives 5 << 4 | 9 = 0x59. From 160 on
    // the tens digit would spill into the next byte.
    result |= ((byte / 10) << 4 | (byte % 10)) << shift;
  }
  return result;
}

QRect PlaceHintRect(QRect rect, const QRect& monitor) {
  if (rect.top() + 80 > monitor.height()) rect.translate(0, -80);
  if (rect.left() + 80 > monitor.width()) rect.translate(-80, 0);
  return rect;
}

namespace {

// Shows every hint at the place PlaceHintRect gives on the monitor under the pointer.
class THintPlacement final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->toolTip().isEmpty()) return false;
    const QPoint at = static_cast<QHelpEvent*>(event)->globalPos();
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) return false;
    const QRect placed = PlaceHintRect(QRect(at, QSize(1, 1)), screen->geometry());
    QToolTip::showText(placed.topLeft(), widget->toolTip(), widget);
    return true;
  }
};

}  // namespace

QObject* CreateHintPlacement(QObject* parent) { return new THintPlacement(parent); }
