// What the idle-video source draws: the picture list's next picture and its transition, the
// tag overlay, random shapes, black, and the visualisation effect.
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include "audio/idlevideo/IdleVideoHost.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "audio/visual/VisualizerManager.h"
#include "foundation/options/OptionVariables.h"
#include "platform/win32/Time.h"

namespace {
// Limit on either side: 8192 x 8192 pixels at four bytes each already come to 256 MiB.
constexpr int kMaxPictureSide = 8192;

int randomBelow(int n) { return n > 0 ? int(QRandomGenerator::global()->bounded(n)) : 0; }

// The picture drawn into the rectangle, smoothly scaled.
void stretchInto(const TFastDIB& picture, TFastDIB& frame, const QRect& to) {
  QImage* canvas = frame.GetCanvas();
  if (!canvas || picture.Empty()) return;
  QPainter painter(canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(to, picture.ToOpaqueImage());
}

void copyUnscaled(const TFastDIB& picture, TFastDIB& frame, int x, int y) {
  QImage* canvas = frame.GetCanvas();
  if (!canvas || picture.Empty()) return;
  QPainter painter(canvas);
  painter.drawImage(QPoint(x, y), picture.ToOpaqueImage());
}
}  // namespace

// Where a picture of the size goes on the frame: stretched over it, or scaled to the frame's
// width (or, when that is too high, its height) and centred.
QRect IdlePictureRect(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight, bool stretch) {
  // A picture without a size takes the whole frame too, which keeps the divisions below away from
  // zero.
  if (stretch || pictureWidth <= 0 || pictureHeight <= 0) return QRect(0, 0, frameWidth, frameHeight);
  // 4000 x 3000 on a 640 x 360 frame: the width gives h = 480, too high, so h becomes 360 and w
  // 480, placed at (80, 0). The products are formed in 64 bits before dividing.
  int w = frameWidth, h = int(std::int64_t(frameWidth) * pictureHeight / pictureWidth);
  if (h > frameHeight) {
    h = frameHeight;
    w = int(std::int64_t(frameHeight) * pictureWidth / pictureHeight);
  }
  return QRect((frameWidth - w) / 2, (frameHeight - h) / 2, w, h);
}

bool TVideoSource::LoadPicture(const QString& path, TFastDIB& into) {
  // Pictures come from folders anyone can fill: their size is checked before anything is decoded.
  QImageReader reader(path);
  reader.setAutoTransform(true);
  // size() reports the stored size, before any rotation; as both sides share one limit, a swap of
  // them changes nothing. A format that cannot tell its size in advance is refused.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) return false;
  QImage image;
  if (!reader.read(&image) || image.isNull()) return false;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  into.LoadFromHandle(&rgb);
  return !into.Empty();
}

void TVideoSource::UpdatePicture() {
  if (!FVisual) return;
  const bool pictureMode = AudioVisScreen == 3 || FPicSlider;
  bool loaded = false;
  try {
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps. With SVPersistTime 5 the
    // picture changes after more than 5000 ms; an FAlbumOldTime of 0 makes the age the whole tick
    // count, which is how other methods ask for an early change.
    if (pictureMode && !FAlbumList.isEmpty() && now - FAlbumOldTime > DWORD(std::max(0, SVPersistTime)) * 1000) {
      TFastDIB picture;
      while (!FAlbumList.isEmpty()) {
        const int count = int(FAlbumList.size());
        int index;
        if (FCustomSelect.exchange(false)) {
          index = PictureIndex % count;
        } else if (SVRandomSelect) {
          index = randomBelow(count);
        } else {
          index = PictureIndex % count;
          ++PictureIndex;
        }
        if (LoadPicture(FAlbumList[index], picture)) break;
        FAlbumList.removeAt(index);  // unreadable: dropped
      }
      FAlbumOldTime = GetTickCount();
      if (!picture.Empty()) {
        TBCAutoLock lock(&FDataLock);
        picture.Clone(FAlbumDIB);
        FChangedAlbum = true;
        loaded = true;
      }
    }
    if (AudioVisScreen == 3 && !FAlbumList.isEmpty()) {
      TVideoSourceStream& pin = *FSourceStream;
      if (IdleVideoHost().VisualizerManager()) {
        const QSize panel = IdleVideoHost().MainPanelSize();
        if (loaded && panel.width() > 0 && panel.height() > 0) pin.ResizeOutput(panel.width(), panel.height());
      } else if (pin.FChangedVisSize != SVChangeVisRes) {
        // FChangedVisSize holds the setting last acted on, so this runs once per change: the
        // present size is put by before switching to the chosen one, and switching back restores
        // it.
        if (SVChangeVisRes) {
          pin.FBackWidth = pin.FBackDIB.Width();
          pin.FBackHeight = pin.FBackDIB.Height();
          pin.ResizeOutput(SVWidthVis, SVHeightVis);
        } else {
          pin.ResizeOutput(pin.FBackWidth, pin.FBackHeight);
        }
        pin.FChangedVisSize = SVChangeVisRes;
      }
    }
  } catch (...) {
  }
}

void TVideoSource::DrawAlbumInfo(TFastDIB& dib) {
  if (SVAlbumInfo != FOldAlbumInfo) {
    FOldAlbumInfo = SVAlbumInfo;
    FAlbumStrList.clear();
    const QString file = IdleVideoHost().CurrentMediaFile();
    for (const QString& line : SVAlbumInfo.split(u'\r')) {
      const QString expanded = IdleVideoHost().ExpandAudioInfo(line, file);
      if (!expanded.trimmed().isEmpty()) FAlbumStrList << expanded;
    }
  }
  if (!AudioVisText) return;
  QImage* canvas = dib.GetCanvas();
  if (!canvas) return;
  QPainter painter(canvas);
  QFont font(SVFontName);
  font.setPixelSize(std::clamp(SVFontSize, 4, 400));
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  const int lineHeight = painter.fontMetrics().boundingRect(QStringLiteral("하")).height();
  // drawText places the baseline, hence the ascent: with a line height of 30 the line tops lie at
  // 20, 50 and 80.
  for (qsizetype i = 0; i < FAlbumStrList.size(); ++i)
    painter.drawText(20, 20 + int(i) * lineHeight + painter.fontMetrics().ascent(), FAlbumStrList[i]);
}

void TVideoSource::DrawPictureFrame(TFastDIB& dib) {
  const int w = dib.Width(), h = dib.Height();
  if (FChangedAlbum) {
    // FillBuffer already holds this lock on the same thread when it draws, so the lock has to be
    // re-entrant.
    TBCAutoLock lock(&FDataLock);
    FOldDIB = std::make_unique<TFastDIB>();
    dib.Clone(*FOldDIB);
    dib.FillRect(0, 0, w, h, 0xFF000000u);
    stretchInto(FAlbumDIB, dib, IdlePictureRect(FAlbumDIB.Width(), FAlbumDIB.Height(), w, h, SVBackSize != 0));
    // The finished new frame, text included, is set aside in FNewDIB and the old one put back, so
    // the transition starts from what was on show.
    if (SVSelectEffect != 0) {
      FNewDIB = std::make_unique<TFastDIB>();
      dib.Clone(*FNewDIB);
      DrawAlbumInfo(*FNewDIB);
      FOldDIB->Clone(dib);
      FNeedAnimation = true;
      FAnimationVal = 0;
    } else {
      DrawAlbumInfo(dib);
    }
    FChangedAlbum = false;
  }
  if (!FNeedAnimation || !FOldDIB || !FNewDIB) return;
  // The draw happens on the first step and is kept, since FAnimationVal grows by at least 1 each
  // step; otherwise effects would mix within one transition.
  if (SVSelectEffect == 11 && FAnimationVal == 0) FSelectRandomEffect = 1 + randomBelow(10);
  const int effect = SVSelectEffect == 11 ? FSelectRandomEffect : std::clamp(SVSelectEffect, 1, 10);
  const int v = FAnimationVal;
  bool done = false;
  int divisor = 2;
  if (effect == 1) {
    divisor = 1;
    // a is the old picture's share: at v = 100 it is 155, and bytes 200 and 100 blend to (31000 +
    // 10000) / 256 = 160.
    const int a = 255 - std::min(v, 255);
    const std::uint8_t* oldBytes = reinterpret_cast<const std::uint8_t*>(FOldDIB->PBits());
    const std::uint8_t* newBytes = reinterpret_cast<const std::uint8_t*>(FNewDIB->PBits());
    auto* out = reinterpret_cast<std::uint8_t*>(dib.PBits());
    const std::size_t n = std::size_t(w) * std::size_t(h) * 4;
    // n counts the frame's bytes, so the blend runs only when both pictures have the frame's size.
    if (FOldDIB->Width() == w && FOldDIB->Height() == h && FNewDIB->Width() == w && FNewDIB->Height() == h)
      for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t((oldBytes[i] * a + newBytes[i] * (255 - a)) / 256);
  } else if (effect == 2) {
    FOldDIB->Clone(dib);
    // The new picture grows from the centre: at v = 49 on 640 x 480, k = 160 and m = 120, a 320 x
    // 240 rectangle at (160, 120).
    int k = (w * (v + 1) / 100) / 2, m = (h * (v + 1) / 100) / 2;
    if (k >= w / 2 || m >= h / 2) done = true;
    k = std::min(k, w / 2);
    m = std::min(m, h / 2);
    stretchInto(*FNewDIB, dib, QRect(w / 2 - k, h / 2 - m, 2 * k, 2 * m));
  } else {
    FOldDIB->Clone(dib);
    int k = w * (v + 1) / 100, n = h * (v + 1) / 100;
    if (k >= w || n >= h) done = true;
    k = std::min(k, w);
    n = std::min(n, h);
    // Effects 3 to 10 slide in from the right, left, top, bottom and then the four corners. At v =
    // 49 on a width of 640, k = 320, so x is 320 from the right and -320 from the left.
    static const int placement[8][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const int px = placement[effect - 3][0], py = placement[effect - 3][1];
    const int x = px > 0 ? w - k : px < 0 ? k - w : 0;
    const int y = py > 0 ? h - n : py < 0 ? n - h : 0;
    copyUnscaled(*FNewDIB, dib, x, y);
  }
  // At least 1 is added so that a small SVLevel still finishes. Level 10 fades in 26 steps; the
  // others advance by 5 and are done on step 21.
  FAnimationVal += std::max(SVLevel / divisor, 1);
  if (FAnimationVal > 255 || done) {
    FNeedAnimation = false;
    FNewDIB->Clone(dib);
  } else {
    FAlbumOldTime = GetTickCount();  // a picture's time counts from the end of its transition
  }
}

void TVideoSource::DrawFrame(TFastDIB& dib, const TSoundWindow& sound, std::int64_t time) {
  if (dib.Empty()) return;
  try {
    int mode = FPicSlider ? 3 : AudioVisScreen;
    // Picture mode needs a loaded picture and a list; until then the visualisation or black is
    // drawn.
    if (mode == 3 && (FAlbumDIB.Empty() || FAlbumList.isEmpty())) mode = 0;
    // Zeroing the time here lets a return to picture mode bring a new picture without a full wait.
    if (mode != 3) FAlbumOldTime = 0;
    const int w = dib.Width(), h = dib.Height();
    switch (mode) {
      case 3:
        DrawPictureFrame(dib);
        break;
      case 1: {
        QImage* canvas = dib.GetCanvas();
        if (!canvas) break;
        QPainter painter(canvas);
        auto colour = [] { return QColor::fromRgb(QRandomGenerator::global()->generate() & 0xFFFFFF); };
        painter.setBrush(colour());
        painter.setPen(colour());
        const QRect r = QRect(QPoint(randomBelow(w), randomBelow(h)), QPoint(randomBelow(w), randomBelow(h))).normalized();
        switch (randomBelow(4)) {
          case 0: painter.fillRect(r, painter.brush()); break;
          case 1: painter.setBrush(Qt::NoBrush); painter.drawRect(r); break;
          case 2: painter.drawEllipse(r); break;
          default: painter.drawLine(r.topLeft(), r.bottomRight()); break;
        }
        break;
      }
      case 2:
        dib.FillRect(0, 0, w, h, 0xFF000000u);
        break;
      default: {
        TVisualizerManager* manager = IdleVideoHost().VisualizerManager();
        if (manager && manager->Count() > 0 && sound.audio)
          manager->Render(time, dib, sound.audio, sound.len, sound.bps, sound.nch, sound.srate, sound.isFloat, IdleVideoHost().SkinTitle());
        else
          dib.FillRect(0, 0, w, h, 0xFF000000u);
        break;
      }
    }
  } catch (...) {
  }
}
