/*
 * Pairs a widget with a message window in both directions: the handle is kept in a dynamic
 * property of the widget, and a map behind a lock leads from the handle back to the widget.
 * Repeated calls give the same handle for as long as the widget lives.
 */
#include "platform/vcl/WidgetWindow.h"

#include <QPointer>
#include <map>
#include <mutex>
#include "platform/win32/messages/WindowMessages.h"

namespace {

std::mutex gLock;
std::map<HWND, QPointer<QWidget>>& windows() {
  static std::map<HWND, QPointer<QWidget>> w;
  return w;
}

LRESULT WidgetWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

const char* const kHandleProperty = "zuvWidgetWindow";

}  // namespace

HWND WidgetWindow(QWidget* widget) {
  if (!widget) return nullptr;
  if (const QVariant known = widget->property(kHandleProperty); known.isValid())
    return reinterpret_cast<HWND>(known.value<qulonglong>());
  const HWND hwnd = CreateMessageWindow(&WidgetWindowProc);
  if (!hwnd) return nullptr;
  {
    std::lock_guard<std::mutex> g(gLock);
    windows()[hwnd] = widget;
  }
  widget->setProperty(kHandleProperty, qulonglong(reinterpret_cast<quintptr>(hwnd)));
  // The map entry goes first, so by the time the window is destroyed no lookup finds its handle.
  QObject::connect(widget, &QObject::destroyed, [hwnd] {
    {
      std::lock_guard<std::mutex> g(gLock);
      windows().erase(hwnd);
    }
    DestroyWindow(hwnd);
  });
  return hwnd;
}

QWidget* WindowWidget(HWND hwnd) {
  std::lock_guard<std::mutex> g(gLock);
  const auto it = windows().find(hwnd);
  return it == windows().end() ? nullptr : it->second.data();
}
