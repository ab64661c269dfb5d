// skingen OUT.cpp: draws the player's built-in skin (its INI and bitmaps), packs it as a ZIP
// archive and writes a source file that registers it, with the general images "GEN" and
// "GENEX", as the program's resources. Runs at build time.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <vector>
#include "tools/common/StoredZip.h"
#include "tools/skingen/OsdMenuImages.h"
#include "tools/skingen/ToolWindowImages.h"

namespace {

const QColor Key(255, 0, 255);  // the buttons' transparent colour

// Encodes into memory, so the same bytes can go into the archive or into a source array. It is
// handed on both as a function pointer and as a std::function, so it has to stay a plain function
// with this signature.
QByteArray Bmp(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
  return bytes;
}

// A bar: a vertical gradient with a light top line, three slices (ends of 4 pixels).
QImage Bar(int height, QColor top, QColor bottom) {
  QImage image(16, height, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, 0, height);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillRect(image.rect(), g);
  // The two lines go over the finished gradient, in its first and last row. With ends of 4 pixels,
  // the width of 16 leaves 8 for the middle slice, in step with Margin1 and Margin2 of the panels
  // in the INI.
  p.setPen(top.lighter(140));
  p.drawLine(0, 0, 15, 0);
  p.setPen(bottom.darker(150));
  p.drawLine(0, height - 1, 15, height - 1);
  return image;
}

// Four frames side by side: normal, disabled, hover, pressed; the symbol is drawn by shape.
QImage Button(int w, int h, const std::function<void(QPainter&, QRectF)>& shape) {
  QImage image(w * 4, h, QImage::Format_RGB32);
  image.fill(Key);
  const QColor colours[4] = {QColor(210, 214, 222), QColor(110, 112, 118), QColor(255, 255, 255), QColor(120, 190, 255)};
  for (int f = 0; f < 4; ++f) {
    // A new painter for each frame starts from the default state, so a pen, brush or transform
    // that a shape leaves behind cannot reach the next frame.
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(colours[f]);
    // The symbol gets the middle 56% of the width and 60% of the height. For a button of 28 by 24
    // the hover frame starts at x = 56 and its symbol at x = 62.16, y = 4.8, with a size of 15.68
    // by 14.4.
    shape(p, QRectF(f * w + w * 0.22, h * 0.2, w * 0.56, h * 0.6));
  }
  return image;
}

// Has the signature of a button shape, so it serves as the play symbol directly and as a part of
// the previous and next symbols.
void Triangle(QPainter& p, QRectF r) {
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right(), r.center().y());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.drawPath(path);
}

QImage Strip(int w, int h, QColor colour, bool rounded) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Key);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // Half the height as radius makes the ends half circles: 3 pixels for a strip of 12 by 6, the
  // same as the sliders' Margin1 and Margin2 in the INI. The corners outside them keep the key
  // colour.
  if (rounded) p.drawRoundedRect(QRectF(0, 0, w, h), h / 2.0, h / 2.0);
  else p.drawRect(0, 0, w, h);
  return image;
}

// Two frames side by side, each a circle one pixel inside its half. For 12 by 12 the picture is 24
// wide, with circles of 10 pixels at x = 1 and x = 13.
QImage Thumb(int w, int h) {
  QImage image(w * 2, h, QImage::Format_RGB32);
  image.fill(Key);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(120, 190, 255));
  p.drawEllipse(QRectF(1, 1, w - 2, h - 2));
  p.setBrush(QColor(235, 240, 250));
  p.drawEllipse(QRectF(w + 1, 1, w - 2, h - 2));
  return image;
}

// The layout and the picture list in main depend on each other. Each Image, Slider and Thumb value
// must name an entry there, and the sizes agree: buttons of 28 by 24 and 20 by 18, panels 22 and
// 46 high. A change on one side needs the same change on the other.
const char* const SkinIni =
    "[Info]\r\nType=INFO\r\nTitle=Rerudoza\r\nMinWidth=320\r\nMinHeight=140\r\n\r\n"
    "[Top]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=22\r\nImage=top.bmp\r\nMargin1=4\r\nMargin2=4\r\n\r\n"
    "[Title]\r\nType=LABEL\r\nParent=Top\r\nCommand=LabelTitle\r\nLeft=8\r\nTop=2\r\nWidth=-80\r\nHeight=18\r\n"
    "FontColor=0xE8E8E8\r\nFontSize=9\r\nVisibleOutline=0\r\n\r\n"
    "[MinButton]\r\nType=BUTTON\r\nParent=Top\r\nCommand=MinCmd\r\nLeft=-66\r\nTop=2\r\nWidth=20\r\nHeight=18\r\nImage=min.bmp\r\n\r\n"
    "[MaxButton]\r\nType=BUTTON\r\nParent=Top\r\nCommand=MaxCmd\r\nLeft=-44\r\nTop=2\r\nWidth=20\r\nHeight=18\r\nImage=max.bmp\r\n\r\n"
    "[ExitButton]\r\nType=BUTTON\r\nParent=Top\r\nCommand=ExitCmd\r\nLeft=-22\r\nTop=2\r\nWidth=20\r\nHeight=18\r\nImage=exit.bmp\r\n\r\n"
    "[Bottom]\r\nType=PANEL\r\nAlign=BOTTOM\r\nHeight=46\r\nImage=bottom.bmp\r\nMargin1=4\r\nMargin2=4\r\n\r\n"
    "[Seek]\r\nType=SLIDER\r\nParent=Bottom\r\nCommand=SliderTrack\r\nLeft=6\r\nTop=3\r\nWidth=-6\r\nHeight=14\r\n"
    "Slider1=track.bmp\r\nSlider2=fill.bmp\r\nThumb=thumb.bmp\r\nMargin1=3\r\nMargin2=3\r\n\r\n"
    // Play shows while nothing plays, pause in its place while something does.
    "[Play]\r\nType=BUTTON\r\nParent=Bottom\r\nCommand=PlayPlayPauseCmd\r\nLeft=6\r\nTop=19\r\nWidth=28\r\nHeight=24\r\nImage=play.bmp\r\nHint=Play\r\n\r\n"
    "[Pause]\r\nType=BUTTON\r\nParent=Bottom\r\nCommand=PlayPausePlayCmd\r\nLeft=6\r\nTop=19\r\nWidth=28\r\nHeight=24\r\nImage=pause.bmp\r\nHint=Pause\r\n\r\n"
    "[Stop]\r\nType=BUTTON\r\nParent=Bottom\r\nCommand=PlayStopCmd\r\nLeft=36\r\nTop=19\r\nWidth=28\r\nHeight=24\r\nImage=stop.bmp\r\nHint=Stop\r\n\r\n"
    "[Prev]\r\nType=BUTTON\r\nParent=Bottom\r\nCommand=PlayPrevFileCmd\r\nLeft=66\r\nTop=19\r\nWidth=28\r\nHeight=24\r\nImage=prev.bmp\r\nHint=Previous\r\n\r\n"
    "[Next]\r\nType=BUTTON\r\nParent=Bottom\r\nCommand=PlayNextFileCmd\r\nLeft=96\r\nTop=19\r\nWidth=28\r\nHeight=24\r\nImage=next.bmp\r\nHint=Next\r\n\r\n"
    "[Open]\r\nType=BUTTON\r\nParent=Bottom\r\nCommand=OpenMenu\r\nLeft=126\r\nTop=19\r\nWidth=28\r\nHeight=24\r\nImage=open.bmp\r\nHint=Open\r\n\r\n"
    "[Menu]\r\nType=BUTTON\r\nParent=Bottom\r\nCommand=MainMenu\r\nLeft=156\r\nTop=19\r\nWidth=28\r\nHeight=24\r\nImage=menu.bmp\r\nHint=Menu\r\n\r\n"
    "[Spectrum]\r\nType=AUDIOVISUAL\r\nParent=Bottom\r\nLeft=190\r\nTop=20\r\nWidth=80\r\nHeight=22\r\n"
    "LimitParentWidth=560\r\n\r\n"
    // The time fills what the buttons and the volume leave, and hides where that cannot hold it.
    "[Time]\r\nType=LABEL\r\nParent=Bottom\r\nCommand=LabelTime\r\nLeft=190\r\nTop=21\r\nWidth=-96\r\nHeight=20\r\n"
    "Alignment=RIGHT\r\nFontColor=0xF0F0F0\r\nFontSize=9\r\nVisibleOutline=0\r\nLimitWidth=160\r\n\r\n"
    "[Volume]\r\nType=SLIDER\r\nParent=Bottom\r\nCommand=SliderVolume\r\nLeft=-90\r\nTop=25\r\nWidth=84\r\nHeight=14\r\n"
    "Slider1=track.bmp\r\nSlider2=fill.bmp\r\nThumb=thumb.bmp\r\nMargin1=3\r\nMargin2=3\r\n";

// Writes the data as a C++ array definition, 20 numbers to a line. The array has no stated length,
// so the generated code can take its size with sizeof.
QByteArray Array(const char* name, const QByteArray& data) {
  QByteArray text = "const unsigned char " + QByteArray(name) + "[] = {";
  for (int i = 0; i < data.size(); ++i) {
    if (i % 20 == 0) text += "\n ";
    // Without the cast a byte of 0xFF would be written as -1 where char is signed, and a braced
    // list of unsigned char does not accept that; with it the text is 255.
    text += ' ' + QByteArray::number(std::uint8_t(data[i])) + ',';
  }
  return text + "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the application object, which picks its platform plugin when constructed.
  // With "offscreen" the build needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: skingen OUT.cpp\n");
    return 2;
  }
  // Takes a tenth off each side, so the stop symbol on a 28 by 24 button is about 12.5 wide and
  // 14.4 high.
  const auto square = [](QPainter& p, QRectF r) { p.drawRect(r.adjusted(r.width() * 0.1, 0, -r.width() * 0.1, 0)); };
  // Two bars of 30% of the width, from 10% to 40% and from 60% to 90%, with a gap of 20% between
  // them.
  const auto pause = [](QPainter& p, QRectF r) {
    p.drawRect(QRectF(r.left() + r.width() * 0.1, r.top(), r.width() * 0.3, r.height()));
    p.drawRect(QRectF(r.right() - r.width() * 0.4, r.top(), r.width() * 0.3, r.height()));
  };
  const auto bars = [](QPainter& p, QRectF r) {
    // The bars start at 0, 0.385 and 0.769 of the height and are 0.2 high, so the last ends at
    // 0.969, still inside r.
    for (int i = 0; i < 3; ++i) p.drawRect(QRectF(r.left(), r.top() + i * r.height() / 2.6, r.width(), r.height() / 5));
  };
  const auto prev = [](QPainter& p, QRectF r) {
    p.drawRect(QRectF(r.left(), r.top(), r.width() * 0.18, r.height()));
    p.save();
    // Mirrors about the middle of r: the triangle drawn over the left 80% shows up over the right
    // 80%, pointing left. The bar takes 18% on the other side, which leaves a gap of 2%. The next
    // symbol has the same proportions without the mirroring.
    p.translate(2 * r.center().x(), 0);
    p.scale(-1, 1);
    Triangle(p, r.adjusted(0, 0, -r.width() * 0.2, 0));
    p.restore();
  };
  const auto next = [](QPainter& p, QRectF r) {
    Triangle(p, r.adjusted(0, 0, -r.width() * 0.2, 0));
    p.drawRect(QRectF(r.right() - r.width() * 0.18, r.top(), r.width() * 0.18, r.height()));
  };
  const auto open = [](QPainter& p, QRectF r) {
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.center().x(), r.top());
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
  };
  const auto line = [](QPainter& p, QRectF r) { p.drawRect(QRectF(r.left(), r.bottom() - r.height() / 4, r.width(), r.height() / 4)); };
  const auto frame = [](QPainter& p, QRectF r) {
    p.drawRect(r);
    // The key colour cuts a hole into the filled rectangle. The brush stays changed afterwards,
    // which Button allows because each frame has its own painter.
    p.setBrush(Key);
    p.drawRect(r.adjusted(2, 3, -2, -2));
  };
  const auto cross = [](QPainter& p, QRectF r) {
    // Button sets no pen, and lines need one, so the frame's colour is taken from the brush.
    QPen pen(p.brush().color(), 2.5);
    p.setPen(pen);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
  };
  // Entries are pairs of file name and content. The INI finds its pictures by these names.
  std::vector<std::pair<QByteArray, QByteArray>> files = {
      {"Skin.ini", QByteArray(SkinIni)},
      {"top.bmp", Bmp(Bar(22, QColor(58, 62, 72), QColor(30, 32, 38)))},
      {"bottom.bmp", Bmp(Bar(46, QColor(52, 56, 66), QColor(24, 26, 30)))},
      {"track.bmp", Bmp(Strip(12, 6, QColor(80, 84, 94), true))},
      {"fill.bmp", Bmp(Strip(12, 6, QColor(70, 150, 230), true))},
      {"thumb.bmp", Bmp(Thumb(12, 12))},
      {"play.bmp", Bmp(Button(28, 24, Triangle))},
      {"pause.bmp", Bmp(Button(28, 24, pause))},
      {"stop.bmp", Bmp(Button(28, 24, square))},
      {"prev.bmp", Bmp(Button(28, 24, prev))},
      {"next.bmp", Bmp(Button(28, 24, next))},
      {"open.bmp", Bmp(Button(28, 24, open))},
      {"menu.bmp", Bmp(Button(28, 24, bars))},
      {"min.bmp", Bmp(Button(20, 18, line))},
      {"max.bmp", Bmp(Button(20, 18, frame))},
      {"exit.bmp", Bmp(Button(20, 18, cross))},
  };
  // These sets join the same archive, so a file name may occur only once across all of them. Each
  // returned vector lives until its loop ends, so its entries can be moved out.
  for (auto& image : OsdMenuImages(Bmp)) files.push_back(std::move(image));
  for (auto& image : PlayListImages(Bmp)) files.push_back(std::move(image));
  for (auto& image : ControlBoxImages(Bmp)) files.push_back(std::move(image));
  QByteArray source = "// Written by skingen at build time: the built-in skin.\n#include \"platform/vcl/ResourceStream.h\"\n\nnamespace {\n";
  source += Array("DefaultSkinZip", Zip(files));
  // These two pictures stay outside the archive and become resources of their own, 16 and 24
  // pixels high.
  source += Array("GeneralImage", Bmp(Bar(16, QColor(64, 68, 78), QColor(36, 38, 44))));
  source += Array("GeneralExImage", Bmp(Bar(24, QColor(64, 68, 78), QColor(36, 38, 44))));
  // The array names in this text repeat those given to Array above; renaming one side alone leaves
  // generated code that does not compile.
  source += "}  // namespace\n\nvoid RegisterBuiltInSkin() {\n"
            "  auto add = [](const char* name, const unsigned char* data, int size) {\n"
            "    // The arrays live as long as the program: the resource refers to them, no copy.\n"
            "    RegisterResource(RT_RCDATA, QString::fromLatin1(name), QByteArray::fromRawData(reinterpret_cast<const char*>(data), size));\n"
            "  };\n"
            "  add(\"DEFAULTSKIN\", DefaultSkinZip, int(sizeof DefaultSkinZip));\n"
            "  add(\"GEN\", GeneralImage, int(sizeof GeneralImage));\n"
            "  add(\"GENEX\", GeneralExImage, int(sizeof GeneralExImage));\n}\n";
  QFile out(QString::fromLocal8Bit(argv[1]));
  // Comparing the count with the full size catches a partial write as well as the -1 of an error.
  // The exit code of 1 is the only sign of failure.
  if (!out.open(QIODevice::WriteOnly) || out.write(source) != source.size()) return 1;
  return 0;
}
