/*
 * Draws the pictures of the menus over the video with QPainter and hands them back as named,
 * encoded files. OsdMenuImages is the way in: it has each picture drawn by a helper and passes it
 * through the caller's encoder. The title bar and the control bar are grids of fixed cells, so a
 * symbol's place follows from its cell number. Symbols take their colour from the painter's brush,
 * which the calling code sets before each one. The cell sizes are shared constants, and the volume
 * tip also takes its width from them.
 */
#include "tools/skingen/OsdMenuImages.h"
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

// Fills the pictures that need a background to drop out. Those are drawn without antialiasing,
// since blended edge pixels would no longer equal this colour.
const QColor Key(255, 0, 255);
constexpr int TopCell = 24, TopHeight = 22;  // six cells: icon, min, max, close, restore, background
constexpr int CtrlCell = 32, CtrlHeight = 40;  // seven columns, twelve rows

using Shape = std::function<void(QPainter&, QRectF)>;

// Points right and fills r with the current brush; "previous" gets its left-pointing form by
// mirroring the painter.
void Triangle(QPainter& p, QRectF r) {
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right(), r.center().y());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.drawPath(path);
}

// The gradient spans the height of r, so a half-height cell shows the full run from light to dark,
// not half of it. The painter's pen and brush play no part.
void Background(QPainter& p, QRectF r, bool lit) {
  QLinearGradient g(0, r.top(), 0, r.bottom());
  g.setColorAt(0, lit ? QColor(78, 84, 98) : QColor(52, 56, 66));
  g.setColorAt(1, lit ? QColor(40, 44, 52) : QColor(24, 26, 30));
  p.fillRect(r, g);
}

QImage TitleBar(bool lit) {
  QImage image(TopCell * 6, TopHeight, QImage::Format_RGB32);
  image.fill(Key);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor ink = lit ? QColor(255, 255, 255) : QColor(200, 204, 212);
  p.setPen(Qt::NoPen);
  p.setBrush(lit ? QColor(120, 190, 255) : QColor(80, 140, 210));
  p.drawEllipse(QRectF(5, 4, 14, 14));  // the icon
  p.setBrush(ink);
  // Insets each cell by 6 pixels at the sides and 5 at top and bottom, which leaves 12 by 12 for
  // the symbol: cell(2) starts at x = 54, y = 5.
  const auto cell = [](int i) { return QRectF(i * TopCell + 6, 5, TopCell - 12, TopHeight - 10); };
  p.drawRect(QRectF(cell(1).left(), cell(1).bottom() - 3, cell(1).width(), 3));  // minimise
  p.drawRect(cell(2));                                                          // maximise
  // Painting the middle in the key colour turns the solid square into a frame, 3 pixels thick at
  // the top and 2 elsewhere.
  p.setBrush(Key);
  p.drawRect(cell(2).adjusted(2, 3, -2, -2));
  p.setPen(QPen(ink, 2.5));
  p.drawLine(cell(3).topLeft(), cell(3).bottomRight());  // close
  p.drawLine(cell(3).topRight(), cell(3).bottomLeft());
  p.setPen(QPen(ink, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRect(cell(4).adjusted(3, 0, 0, -3));  // restore: two frames
  p.drawRect(cell(4).adjusted(0, 3, -3, 0));
  Background(p, QRectF(5 * TopCell, 0, TopCell, TopHeight), lit);
  return image;
}

// One cell's symbol in the upper (transport) or lower (menus) half.
void Symbol(QPainter& p, int column, bool lower, QRectF r) {
  if (lower) {
    static const char* const labels[] = {"Play", "Scrn", "Subs", "List", "Open"};
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(8);
    p.setFont(font);
    // Text is drawn with the pen, but the caller sets only the brush and no pen, so the colour is
    // carried over.
    p.setPen(p.brush().color());
    p.drawText(r, Qt::AlignCenter, QString::fromLatin1(labels[column]));
    return;
  }
  // Leaves the middle 40% of the width and 60% of the height: 12.8 by 12 in a half cell of 32 by
  // 20.
  const QRectF s = r.adjusted(r.width() * 0.3, r.height() * 0.2, -r.width() * 0.3, -r.height() * 0.2);
  switch (column) {
    case 0: Triangle(p, s); break;  // play
    case 1:                         // pause
      p.drawRect(QRectF(s.left(), s.top(), s.width() / 3, s.height()));
      p.drawRect(QRectF(s.right() - s.width() / 3, s.top(), s.width() / 3, s.height()));
      break;
    case 2: p.drawRect(s); break;  // stop
    case 3:                        // previous
      p.drawRect(QRectF(s.left(), s.top(), 2, s.height()));
      p.save();
      // Sends x to left + right + 2 - x. The triangle from left + 2 to right thus lands on its own
      // place with its tip at left + 2, against the 2-pixel bar. Without the restore, every later
      // cell would be mirrored too.
      p.translate(2 * s.center().x() + 2, 0);
      p.scale(-1, 1);
      Triangle(p, s.adjusted(2, 0, 0, 0));
      p.restore();
      break;
    default:  // next
      Triangle(p, s.adjusted(0, 0, -2, 0));
      p.drawRect(QRectF(s.right() - 2, s.top(), 2, s.height()));
      break;
  }
}

// Row i lights item i: 1..5 the upper halves, 6 the volume cell, 7..11 the lower halves (0,
// the seek bar, lights no cell).
QImage ControlBar() {
  QImage image(CtrlCell * 7, CtrlHeight * 12, QImage::Format_RGB32);
  QPainter p(&image);
  // Smoothing does no harm here: each row's background covers the full width, so there is no key
  // colour for edges to blend with.
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int row = 0; row < 12; ++row) {
    const double top = row * CtrlHeight;
    Background(p, QRectF(0, top, CtrlCell * 7, CtrlHeight), false);
    for (int column = 0; column < 5; ++column) {
      for (int half = 0; half < 2; ++half) {
        // Column 2 is lit in row 3 for its upper half and in row 9 for its lower. Row 6 matches no
        // column, as the upper halves end at 5 and the lower begin at 7. Column 5 gets no symbol
        // and shows the plain background.
        const bool lit = row == column + 1 + half * 6;
        const QRectF r(column * CtrlCell, top + half * CtrlHeight / 2, CtrlCell, CtrlHeight / 2);
        if (lit) Background(p, r, true);
        p.setPen(Qt::NoPen);
        p.setBrush(lit ? QColor(255, 255, 255) : QColor(190, 194, 202));
        Symbol(p, column, half == 1, r);
      }
    }
    const QRectF volume(6 * CtrlCell, top, CtrlCell, CtrlHeight);
    if (row == 6) Background(p, volume, true);
    p.setPen(Qt::NoPen);
    p.setBrush(row == 6 ? QColor(120, 190, 255) : QColor(90, 96, 108));
    QPainterPath wedge;  // the volume ramp
    wedge.moveTo(volume.left() + 8, volume.bottom() - 5);
    wedge.lineTo(volume.right() - 8, volume.bottom() - 5);
    wedge.lineTo(volume.right() - 8, volume.top() + 5);
    wedge.closeSubpath();
    p.drawPath(wedge);
  }
  return image;
}

// The callback gets a painter without pen or antialiasing on a picture full of the key colour, and
// has to set its own brush. What it leaves unpainted stays in the key colour.
QImage Keyed(int w, int h, const std::function<void(QPainter&)>& draw) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Key);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  draw(p);
  return image;
}

}  // namespace

// Bmp is a plain function pointer, so a lambda with captures cannot be passed. The track is a
// solid fill without key colour, unlike the two tips.
std::vector<std::pair<QByteArray, QByteArray>> OsdMenuImages(QByteArray (*Bmp)(const QImage&)) {
  QImage track(16, 6, QImage::Format_RGB32);
  track.fill(QColor(80, 84, 94));
  return {
      {"TopNMenu.bmp", Bmp(TitleBar(false))},
      {"TopSMenu.bmp", Bmp(TitleBar(true))},
      {"CtrlMenu.bmp", Bmp(ControlBar())},
      {"TrackBar.bmp", Bmp(track)},
      {"TrBarTip.bmp", Bmp(Keyed(12, 12, [](QPainter& p) {
         p.setBrush(QColor(235, 240, 250));
         p.drawEllipse(QRectF(1, 1, 10, 10));
       }))},
      {"VolTip.bmp", Bmp(Keyed(CtrlCell, 6, [](QPainter& p) {
         p.setBrush(QColor(235, 240, 250));
         p.drawRect(QRectF(6, 1, CtrlCell - 12, 4));
       }))},
  };
}
