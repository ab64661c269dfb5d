/*
 * Draws the frame of a skinned window and works out where windows go. KeptOnScreen and NextToOwner
 * only calculate on rectangles, while KeepWindowOnScreen and PlaceStoredOrBesideOwner move the
 * window. Without any screen, KeepWindowOnScreen does nothing.
 */
#include "controls/SkinFrame.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <memory>
#include "platform/vcl/Menus.h"
#include "platform/vcl/OwnedWindows.h"

void DrawSkinFrame(TFastDIB& back, const TFastDIB& s, bool active, bool titleOnly, int bottomLeftHeight) {
  const int w = back.Width(), h = back.Height();
  if (back.Empty() || s.Empty()) return;
  const RECT clip{0, 0, w, h};
  const int a = active ? 0 : 21;
  auto piece = [&](int sx, int sy, int pw, int ph, int dx, int dy) { DrawFastDIB(clip, back, dx, dy, pw, ph, s, sx, sy, dmCopy); };
  auto titleRow = [&] {
    // Tiles are 25 wide but counted by 20, so they reach past the right edge and the surplus is
    // clipped; the corners and the middle piece then cover some of them.
    for (int i = 0; i <= w / 20; ++i) piece(127, a, 25, 20, 25 * i, 0);
    piece(0, a, 25, 20, 0, 0);
    piece(153, a, 25, 20, w - 25, 0);
    piece(26, a, 100, 20, (w - 100) / 2, 0);
  };
  if (titleOnly) {
    titleRow();
    return;
  }
  if (s.Width() > 30 && s.Height() > 47) back.FillRect(0, 0, w, h, s.GetPixel(30, 47) & 0xFFFFFF);
  for (int i = 0; i <= h / 29; ++i) {
    piece(0, 42, 25, 29, 0, 29 * i);
    piece(153, 42, 25, 29, w - 25, 29 * i);
  }
  for (int i = 0; i <= w / 20; ++i) piece(127, 73, 25, 37, 25 * i, h - 37);
  // Drawn after the side tiles, which start at y 0 and would cover it.
  titleRow();
  piece(0, 73, 25, bottomLeftHeight, 0, h - 37);
  piece(153, 73, 25, 37, w - 25, h - 37);
  piece(26, 73, 100, 37, (w - 100) / 2, h - 37);
}

QRegion RoundWindowRegion(int width, int height, int corner) {
  if (corner <= 0) return {};
  QPainterPath path;
  // corner is a diameter, so 10 gives a radius of 5.
  path.addRoundedRect(QRectF(0, 0, width + 1, height + 1), corner / 2.0, corner / 2.0);
  return QRegion(path.toFillPolygon().toPolygon());
}

QPoint KeptOnScreen(const QRect& g, const QRect& a) {
  int left = g.left(), top = g.top();
  // A window 320 wide at -300 in an area from 0 shows 20 pixels; it goes to 0 - 320 + 60 = -260.
  if (g.left() + g.width() < a.left() + 60) left = a.left() - g.width() + 60;
  if (g.top() + g.height() < a.top() + 60) top = a.top() - g.height() + 60;
  if (a.left() + a.width() < left + 60) left = a.left() + a.width() - 60;
  if (a.top() + a.height() < top + 60) top = a.top() + a.height() - 60;
  return QPoint(left, top);
}

void KeepWindowOnScreen(QWidget* window) {
  QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QPoint to = KeptOnScreen(window->frameGeometry(), s->availableGeometry());
  if (to != window->frameGeometry().topLeft()) window->move(to);
}

void PlaceStoredOrBesideOwner(QWidget* window, int left, int top) {
  if (left == -1 && top == -1) {
    PlaceBesideOwner(window);
    return;
  }
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect a = s->geometry();
    if (left == -1) left = a.left() + (a.width() - window->width()) / 2;
    if (top == -1) top = a.top() + (a.height() - window->height()) / 2;
  }
  window->move(left, top);
}

QPoint NextToOwner(const QRect& ownerFrame, const QSize& size, const QRect& workArea) {
  const QPoint beside = BesideOwner(ownerFrame, size, workArea);
  if (!QRect(beside, size).intersects(ownerFrame)) return beside;
  int top;
  // QRect::bottom() is the last row inside, hence the + 1: an owner ending at 499 puts the window
  // at 500.
  if (ownerFrame.bottom() + 1 + size.height() <= workArea.bottom() + 1) top = ownerFrame.bottom() + 1;
  else if (ownerFrame.top() - size.height() >= workArea.top()) top = ownerFrame.top() - size.height();
  else return beside;
  // The max keeps the upper bound from falling below the lower one, which std::clamp forbids, when
  // the window is wider than the work area.
  const int left = std::clamp(ownerFrame.left(), workArea.left(), std::max(workArea.left(), workArea.right() + 1 - size.width()));
  return QPoint(left, top);
}

void FillTransparencyMenu(TMenuItem& menu, int currentAlpha, const std::function<void(int)>& setAlpha) {
  if (menu.Count() == 0)
    for (int n = 10; n >= 1; --n) {
      // Integer division gives 255 for 100%, 127 for 50% and 25 for 10%; an alpha between the
      // tags, such as 128, leaves every item unchecked.
      TMenuItem* item = menu.Add(std::make_unique<TMenuItem>(QString(), QStringLiteral("%1%").arg(n * 10), n * 2550 / 100));
      item->RadioItem = true;
      item->OnClick = [setAlpha](TMenuItem* i) { setAlpha(i->Tag); };
    }
  for (int i = 0; i < menu.Count(); ++i) menu.Items(i)->Checked = menu.Items(i)->Tag == currentAlpha;
}
