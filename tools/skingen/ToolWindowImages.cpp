/*
 * Draws the skin files of two tool windows, the playlist and the control box, and returns them as
 * pairs of name and content. PlayListImages and ControlBoxImages are the ways in; both take the
 * caller's encoder and call it on each picture as the list is built. They share the window frame,
 * the four-state buttons and the title bar symbols. A button's symbol is a small function that
 * draws into the rectangle it is given, with pen and brush already set to the colour of the state.
 * The INI texts refer to pictures by name and repeat some measures of the frame, so text and
 * drawing must change together.
 */
#include "tools/skingen/ToolWindowImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The same value as Key in SkinGen.cpp and OsdMenuImages.cpp. Each file has its own constant, so a
// change has to be made in all three.
const QColor Key(255, 0, 255);
const QColor FrameTop(58, 62, 72), FrameBottom(30, 32, 38), Inactive(44, 46, 52), Edge(90, 96, 110);
const QColor ListBack(20, 22, 26), ListText(210, 214, 222), SelectedBack(70, 150, 230), SelectedText(255, 255, 255);

// The frame's pieces at the places the window copies them from.
QImage Frame(const QString& title) {
  // The rows are fixed: the active title bar at 0 to 19, the inactive one at 21 to 40, the sides
  // at 42 to 70, the bottom at 73 to 110. The rows between keep the list colour. Moving a piece
  // breaks the window's copying.
  QImage image(178, 111, QImage::Format_RGB32);
  image.fill(ListBack);
  QPainter p(&image);
  auto titleRow = [&](int y, QColor colour, QColor text) {
    QLinearGradient g(0, y, 0, y + 20);
    g.setColorAt(0, colour.lighter(120));
    g.setColorAt(1, colour);
    p.fillRect(QRect(0, y, 178, 20), g);
    p.setPen(Edge);
    p.drawLine(0, y, 177, y);
    p.drawLine(0, y, 0, y + 19);
    p.drawLine(177, y, 177, y + 19);
    p.setPen(text);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    // The title is centred in x = 26 to 125, which keeps it clear of both ends of the row.
    p.drawText(QRect(26, y, 100, 20), Qt::AlignCenter, title);
  };
  titleRow(0, FrameTop, ListText);
  titleRow(21, Inactive, QColor(130, 134, 142));
  // Side edges (29 high) with the list colours sampled between them.
  p.fillRect(QRect(0, 42, 25, 29), FrameBottom);
  p.fillRect(QRect(153, 42, 25, 29), FrameBottom);
  p.setPen(Edge);
  p.drawLine(0, 42, 0, 70);
  p.drawLine(177, 42, 177, 70);
  p.fillRect(QRect(26, 42, 126, 29), ListBack);
  // Four single pixels hold the list's colours: x = 30 the background and x = 130 the text, y = 47
  // normal and y = 68 selected. They must be set after the fill above, which covers all four
  // places.
  image.setPixelColor(30, 47, ListBack);
  image.setPixelColor(30, 68, SelectedBack);
  image.setPixelColor(130, 47, ListText);
  image.setPixelColor(130, 68, SelectedText);
  // The bottom row, 37 high (38 for the left corner).
  QLinearGradient g(0, 73, 0, 111);
  g.setColorAt(0, FrameTop);
  g.setColorAt(1, FrameBottom);
  p.fillRect(QRect(0, 73, 178, 38), g);
  p.setPen(Edge);
  p.drawLine(0, 73, 0, 110);
  p.drawLine(177, 73, 177, 110);
  // Row 109 is the last of a piece 37 high that starts at 73; row 110 belongs only to the taller
  // left corner.
  p.drawLine(0, 109, 177, 109);
  return image;
}

QImage Button(int w, int h, const std::function<void(QPainter&, QRectF)>& shape) {
  QImage image(w * 4, h, QImage::Format_RGB32);
  image.fill(Key);
  const QColor colours[4] = {QColor(210, 214, 222), QColor(110, 112, 118), QColor(255, 255, 255), QColor(120, 190, 255)};
  for (int f = 0; f < 4; ++f) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Most shapes here are strokes, so the pen carries the state's colour too. Its width grows
    // with the button but never drops below 1: 11 pixels give 1, 22 give about 1.6 and 32 about
    // 2.3.
    p.setPen(QPen(colours[f], std::max(1.0, w / 14.0)));
    p.setBrush(colours[f]);
    shape(p, QRectF(f * w + w * 0.2, h * 0.2, w * 0.6, h * 0.6));
  }
  return image;
}

void plus(QPainter& p, QRectF r) {
  p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
  p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
}
void minus(QPainter& p, QRectF r) { p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y())); }
void cross(QPainter& p, QRectF r) {
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}
// The flag swaps top and bottom, so one path serves both directions.
void arrow(QPainter& p, QRectF r, bool up) {
  QPainterPath path;
  path.moveTo(r.left(), up ? r.bottom() : r.top());
  path.lineTo(r.center().x(), up ? r.top() : r.bottom());
  path.lineTo(r.right(), up ? r.bottom() : r.top());
  path.closeSubpath();
  p.drawPath(path);
}
void folder(QPainter& p, QRectF r) {
  // Without this the body would be filled with the state's colour instead of drawn as an outline.
  // The brush is not put back, as each frame gets a new painter.
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, r.height() * 0.25, 0, 0));
  p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.25), QPointF(r.left() + r.width() * 0.4, r.top()));
}
void lines(QPainter& p, QRectF r) {
  for (int i = 0; i < 3; ++i) {
    // The lines lie at 15%, 50% and 85% of the height and are 100%, 75% and 50% of the width long.
    const double y = r.top() + r.height() * (0.15 + 0.35 * i);
    p.drawLine(QPointF(r.left(), y), QPointF(r.left() + r.width() * (1.0 - 0.25 * i), y));
  }
}
void check(QPainter& p, QRectF r) {
  p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.center().x(), r.bottom()));
  p.drawLine(QPointF(r.center().x(), r.bottom()), r.topRight());
}
void disk(QPainter& p, QRectF r) {
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
  p.drawRect(QRectF(r.left() + r.width() * 0.25, r.top(), r.width() * 0.5, r.height() * 0.35));
}
void copy(QPainter& p, QRectF r) {
  p.setBrush(Qt::NoBrush);
  // Each sheet is 70% of r in both directions, the second moved by 30%; as neither is filled, both
  // outlines show where they overlap.
  p.drawRect(r.adjusted(0, 0, -r.width() * 0.3, -r.height() * 0.3));
  p.drawRect(r.adjusted(r.width() * 0.3, r.height() * 0.3, 0, 0));
}
void pen(QPainter& p, QRectF r) {
  p.drawLine(r.bottomLeft(), r.topRight());
  p.drawLine(r.bottomLeft(), QPointF(r.right(), r.bottom()));
}

QImage Ruler(QColor colour) {
  QImage image(10, 40, QImage::Format_RGB32);
  image.fill(Key);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // A bar 4 wide in the middle of 10, with 3 pixels of key colour on each side.
  p.drawRoundedRect(QRectF(3, 0, 4, 40), 2, 2);
  return image;
}

// Two frames side by side on the key colour: normal and pressed.
QImage ThumbFrames(int w, int h) {
  QImage image(w * 2, h, QImage::Format_RGB32);
  image.fill(Key);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 156, 170));
  p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 2, 2);
  p.setBrush(QColor(120, 190, 255));
  p.drawRoundedRect(QRectF(w + 1, 1, w - 2, h - 2), 2, 2);
  return image;
}

// Covers the whole picture with the gradient, so it needs no key colour. All six control box pages
// use it.
QImage Page() {
  QImage image(382, 147, QImage::Format_RGB32);
  QLinearGradient g(0, 0, 0, 147);
  g.setColorAt(0, QColor(34, 36, 42));
  g.setColorAt(1, QColor(24, 26, 30));
  QPainter p(&image);
  p.fillRect(image.rect(), g);
  return image;
}

// Two frames of 10 by 20, as wide as the ruler: the bars are 8 wide and start at x = 1 and x = 11,
// one pixel in from each frame's edge.
QImage Thumb() {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Key);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 156, 170));
  p.drawRoundedRect(QRectF(1, 0, 8, 20), 3, 3);
  p.setBrush(QColor(120, 190, 255));
  p.drawRoundedRect(QRectF(11, 0, 8, 20), 3, 3);
  return image;
}

// PlayListTop and PlayListBottom equal the heights of the title row, 20, and the bottom row, 37,
// in Frame. Background must name the picture's entry in PlayListImages.
const char* const PlayListIni =
    "[INFO]\r\n"
    "Background=PlayList.Bmp\r\n"
    "SkinRoundRect=0\r\n"
    "MinWidth=200\r\n"
    "PlayListLeft=13\r\n"
    "PlayListTop=20\r\n"
    "PlayListRight=20\r\n"
    "PlayListBottom=37\r\n"
    "PLScrollTop=20\r\n"
    "PLScrollLeft=15\r\n"
    "PLScrollBottom=35\r\n"
    "AlbumListMargin=0\r\n";

}  // namespace

std::vector<std::pair<QByteArray, QByteArray>> PlayListImages(const std::function<QByteArray(const QImage&)>& bmp) {
  // A button shape takes only a painter and a rectangle, so these two fix arrow's third argument.
  const auto up = [](QPainter& p, QRectF r) { arrow(p, r, true); };
  const auto down = [](QPainter& p, QRectF r) { arrow(p, r, false); };
  return {
      {"PlayList.ini", QByteArray(PlayListIni)},
      {"PlayList.Bmp", bmp(Frame(QStringLiteral("PLAYLIST")))},
      {"PL_MenuButton.Bmp", bmp(Button(11, 11, lines))},
      {"PL_CloseButton.Bmp", bmp(Button(11, 11, cross))},
      {"PL_FileAddButton.Bmp", bmp(Button(32, 32, plus))},
      {"PL_FolderAddButton.Bmp", bmp(Button(32, 32, folder))},
      {"PL_ItemDelButton.Bmp", bmp(Button(32, 32, minus))},
      {"PL_ItemClearButton.Bmp", bmp(Button(32, 32, cross))},
      {"PL_ItemSortButton.Bmp", bmp(Button(32, 32, lines))},
      {"PL_ItemUpButton.Bmp", bmp(Button(32, 32, up))},
      {"PL_ItemDownButton.Bmp", bmp(Button(32, 32, down))},
      {"PL_ItemCheckButton.Bmp", bmp(Button(32, 32, check))},
      {"PL_SaveListButton.Bmp", bmp(Button(32, 32, disk))},
      {"PL_NewAlbumButton.Bmp", bmp(Button(22, 22, plus))},
      {"PL_RenAlbumButton.Bmp", bmp(Button(22, 22, pen))},
      {"PL_DelAlbumButton.Bmp", bmp(Button(22, 22, minus))},
      {"PL_CopyAlbumButton.Bmp", bmp(Button(22, 22, copy))},
      {"PL_ScrollSlider_Ruler.Bmp", bmp(Ruler(QColor(60, 64, 74)))},
      {"PL_ScrollSlider_RulerSel.Bmp", bmp(Ruler(QColor(70, 150, 230)))},
      {"PL_ScrollSlider.Bmp", bmp(Thumb())},
  };
}

std::vector<std::pair<QByteArray, QByteArray>> ControlBoxImages(const std::function<QByteArray(const QImage&)>& bmp) {
  std::vector<std::pair<QByteArray, QByteArray>> files = {
      {"ControlBox.ini", QByteArray("[INFO]\r\nBackground=CtrlBox.Bmp\r\nSkinRoundRect=0\r\nSkinWidth=422\r\nSkinHeight=209\r\n")},
      {"CtrlBox.Bmp", bmp(Frame(QStringLiteral("CONTROL BOX")))},
      {"CB_MenuButton.Bmp", bmp(Button(11, 11, lines))},
      {"CB_CloseButton.Bmp", bmp(Button(11, 11, cross))},
      {"CB_EQSlider.Bmp", bmp(ThumbFrames(20, 10))},
      {"CB_VideoSlider.Bmp", bmp(ThumbFrames(10, 18))},
      {"CB_AudioSlider.Bmp", bmp(ThumbFrames(12, 22))},
  };
  // The page is drawn and encoded anew for each name, so one page can get a picture of its own
  // without touching the others.
  for (const char* page : {"CB_Equlizer.Bmp", "CB_DVD.Bmp", "CB_Video.Bmp", "CB_Audio.Bmp", "CB_Caption.Bmp", "CB_Capture.Bmp"})
    files.push_back({page, bmp(Page())});
  return files;
}
