/*
 * Takes the largest width or height among the screens' virtual desktops, but at least 4096, also
 * without a GUI application.
 */
#include "controls/SkinExtent.h"
#include <QGuiApplication>
#include <QScreen>

int SkinExtentLimit() {
  int limit = 4096;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    for (const QScreen* screen : QGuiApplication::screens()) {
      const QRect all = screen->virtualGeometry();
      limit = std::max({limit, all.width(), all.height()});
    }
  return limit;
}
