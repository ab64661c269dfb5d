// Where the video goes inside the main panel: fitted to the aspect in a maximised or full-screen
// window, corrected for a monitor whose pixels are not square, moved by the edge offsets; the
// aspect snapped to a new video and the window sized to the video.
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "player/ui/window/ImageOffsetDialog.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/settings/OptionAreaKey.h"
#include "player/ui/menus/MainMenuTree.h"
#include "video/transform/VideoTransform.h"

// The area is the window's client less the skin's panels, the side panel and the window's own
// border: the video panel's own size.
void TMainForm::PersistScreenMax(bool IsPersist) {
  // Fits the video into the whole main panel; before the panel exists there is nothing to fit.
  // FInternalRatio forces the aspect fit even when the caller passes false.
  if (!MainPanel) return;
  FitVideoToArea(IsPersist || FInternalRatio, MainPanel->width(), MainPanel->height());
  PausedVideoInvalidate();
}

// Works in three ways. With IsPersist, no positive frame-size choice and a known video height, the
// aspect in force is fitted to the W x H area. Otherwise a non-zero FVideoFrameSize centres the
// scaled video, and failing that the video takes the whole area.
void TMainForm::FitVideoToArea(bool IsPersist, int W, int H) {
  int x = 0, y = 0, vw = W, vh = H;
  if (IsPersist && FVideoFrameSize <= 0 && FVideoHeight > 0) {
    // Height per width of the aspect in force, and its inverse.
    double factor = double(FVideoHeight) / std::max(FVideoWidth, 1), inverse = double(FVideoWidth) / FVideoHeight;
    // Choice 0, and any value without a case, keeps the video's own aspect from above. Choices 1
    // and 7 keep it too when their sizes are not both positive, which also avoids a division by
    // zero.
    switch (FPersistScreen) {
      case 1:
        if (FVideoPixWidth > 0 && FVideoPixHeight > 0)
          factor = double(FVideoPixHeight) / FVideoPixWidth, inverse = double(FVideoPixWidth) / FVideoPixHeight;
        break;
      case 3: factor = 3.0 / 4, inverse = 4.0 / 3; break;
      case 4: factor = 9.0 / 16, inverse = 16.0 / 9; break;
      case 5: factor = 1 / 1.85, inverse = 1.85; break;
      case 6: factor = 1 / 2.35, inverse = 2.35; break;
      case 7:
        if (FCustomWidth > 0 && FCustomHeight > 0)
          factor = double(FCustomHeight) / FCustomWidth, inverse = double(FCustomWidth) / FCustomHeight;
        break;
      default: break;
    }
    const bool large = FInternalRatio || FLargeScreenRatio;
    // The width is tried first. A 16:9 picture in a 1000 x 600 area gets 1000 x 563 and fits. In
    // 1000 x 500 it is too high, so the height rules below: 889 x 500, with x = 55. With large set
    // the picture covers the area instead: in 1000 x 600 it becomes 1067 x 600, with x = -33.
    vw = W, vh = int(std::lround(W * factor));
    AdjustToMonitorAspect(vw, vh, false);
    // The first correction enlarges one side. If that overflows the area, the size is worked out
    // afresh and the other side is shrunk; correcting the enlarged size again would apply the
    // monitor factor twice.
    if (!large && (vw > W || vh > H)) {
      vw = W, vh = int(std::lround(W * factor));
      AdjustToMonitorAspect(vw, vh, true);
    }
    if ((!large && vh > H) || (large && vh < H)) {
      vw = int(std::lround(H * inverse)), vh = H;
      AdjustToMonitorAspect(vw, vh, false);
    }
    // Adds the caption band to the height, which SetVideoDestination takes off again before
    // placing the picture. For H = 500 and p = 25 the band is 500 / 1.25 * 25 / 100 = 100.
    if (int p = 0; GetCaptionBottomMargin(p) && p > 0) vh += int(H / (p / 100.0 + 1)) * p / 100;
    x = (W - vw) / 2;
    y = (H - vh) / 2;
  } else if (FVideoFrameSize != 0 && FVideoWidth > 0 && FVideoHeight > 0) {
    // The frame-size choices: 0.5, 1.5, 2 and 3 times the video, centred.
    static const double scale[] = {1.0, 0.5, 1.5, 2.0, 3.0};
    const double s = FVideoFrameSize > 0 && FVideoFrameSize <= 4 ? scale[FVideoFrameSize] : 1.0;
    vw = int(std::lround(FVideoWidth * s));
    vh = int(std::lround(FVideoHeight * s));
    x = (W - vw) / 2;
    y = (H - vh) / 2;
  }
  // The fitted rectangle is stored without the pan offsets, because ScreenSizeCtrl computes from
  // it each time. Storing the shifted one would make the offsets add up with every layout.
  FLastVideoLeft = x, FLastVideoTop = y, FLastVideoWidth = vw, FLastVideoHeight = vh;
  SetVideoDestination(x, y, vw, vh);
  // Passed as absolute values, so the current offsets are applied again and not doubled.
  if (FPanDx || FPanDy || FPanDw || FPanDh) ScreenSizeCtrl(FPanDx, FPanDy, FPanDw, FPanDh, true);
  FInternalPersist = IsPersist;
}

// Corrects a size for a monitor whose true shape e differs from its pixel shape f. Either way
// height per width changes by e / f; Shrink decides whether one side grows or the other gets
// smaller. For a 4:3 monitor showing 1920 x 1080 pixels, the width grows by a third, or with
// Shrink the height falls to three quarters. Settings 1 to 4 pick a table row, higher ones the
// custom pair, and 0 or less switches the correction off.
void TMainForm::AdjustToMonitorAspect(int& Width, int& Height, bool Shrink) {
  if (FMonDeskARDiff <= 0) return;
  static const int aspects[4][2] = {{4, 3}, {16, 9}, {185, 100}, {235, 100}};
  const int c = FMonDeskARDiff <= 4 ? aspects[FMonDeskARDiff - 1][0] : FCustomARDifWidth;
  const int d = FMonDeskARDiff <= 4 ? aspects[FMonDeskARDiff - 1][1] : FCustomARDifHeight;
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QSize pixels = s ? s->size() : QSize();
  if (c <= 0 || d <= 0 || pixels.width() <= 0 || pixels.height() <= 0) return;
  const double e = double(c) / d, f = double(pixels.width()) / pixels.height();
  if (e == f) return;
  if (!Shrink) {
    if (e > f) Height = int(std::trunc(Height * e / f));
    else Width = int(std::trunc(Width * f / e));
  } else {
    if (e < f) Height = int(std::trunc(Height * e / f));
    else Width = int(std::trunc(Width * f / e));
  }
}

// The offsets are percentages of the last fitted size, added to the present ones unless isabs is
// set. With a fitted left of 100 and width of 800, Dx = 1 and Dw = -2 give left 108 and width 784,
// so the picture narrows around its centre. A relative call with four zeros just places the video
// with the offsets already stored.
void TMainForm::ScreenSizeCtrl(int Dx, int Dy, int Dw, int Dh, bool isabs) {
  // Absolute offsets stop at -90 % too: below it the video would get a negative size.
  FPanDx = std::max(isabs ? Dx : FPanDx + Dx, -90);
  FPanDy = std::max(isabs ? Dy : FPanDy + Dy, -90);
  FPanDw = std::max(isabs ? Dw : FPanDw + Dw, -90);
  FPanDh = std::max(isabs ? Dh : FPanDh + Dh, -90);
  SetVideoDestination(FLastVideoLeft + FLastVideoWidth * FPanDx / 100, FLastVideoTop + FLastVideoHeight * FPanDy / 100,
                      FLastVideoWidth + FLastVideoWidth * FPanDw / 100, FLastVideoHeight + FLastVideoHeight * FPanDh / 100);
}

// Picks the standard aspect nearest to w / h: 1920 x 1080 gives 1.78 and choice 4, 720 x 480 gives
// 1.5 and choice 3. A tie ends in choice 5, an unknown size in 0. Without change_size the caller
// has to lay out the window itself.
void TMainForm::ReCalPersistRatio(int w, int h, bool change_size) {
  if (!FAutoCalPersist) return;
  int choice = 0;
  if (w > 0 && h > 0) {
    const double r = double(w) / h;
    const double d43 = std::abs(r - 1.33), d169 = std::abs(r - 1.78), d185 = std::abs(r - 1.85), d235 = std::abs(r - 2.35);
    if (d43 < d169 && d43 < d185 && d43 < d235) choice = 3;
    else if (d169 < d43 && d169 < d185 && d169 < d235) choice = 4;
    else if (d235 < d43 && d235 < d169 && d235 < d185) choice = 6;
    else choice = 5;
  }
  FPersistScreen = choice;
  if (!change_size) return;
  int cw = width(), ch = height();
  CalcPersistWindowSize(cw, ch);
  ResizeInPlace(cw, ch);
  MainPanelResize();
}

void TMainForm::SetVideoDestination(int ALeft, int ATop, int AWidth, int AHeight) {
  // Captions kept on the video move with it.
  if (const QRect dest(ALeft, ATop, AWidth, AHeight); dest != FSession.FDestVideoRect) {
    FSession.FDestVideoRect = dest;
    RefreshCaption(false);
  }
  // While media opens only the rectangle is recorded; the video interface is not touched.
  if (FSession.MediaOpening) return;
  ComPtr<IBasicVideo> bv = FSession.GetBasicVideo();
  if (!bv || !MainPanel) return;
  int m = 0;
  // A zero width means the whole panel, and a zero height takes the panel's height for the band's
  // calculation.
  const int h = AHeight == 0 ? MainPanel->height() : AHeight;
  if (GetCaptionBottomMargin(m) && m > 0) {
    const int b = int(h / (m / 100.0 + 1)) * m / 100;
    if (AWidth == 0) bv->SetDestinationPosition(0, 0, MainPanel->width(), MainPanel->height() - b);
    else bv->SetDestinationPosition(ALeft, ATop, AWidth, h - b);
  } else if (AWidth == 0) {
    bv->SetDestinationPosition(0, 0, MainPanel->width(), MainPanel->height());
  } else {
    bv->SetDestinationPosition(ALeft, ATop, AWidth, AHeight);
  }
}

void TMainForm::PictureTurnChanged(int width, int height, bool realign) {
  if (realign) ReAlignVideoSize();
  ResizeInPlace(width, height);
  FormResize();
}

// The outer window size is the video size plus the margins measured before the reload. The video
// size is chosen before ReCalPersistRatio runs, since that call can replace the FPersistScreen
// value the choice depends on. A full-screen or maximised window keeps its geometry.
void TMainForm::ReAlignVideoSize() {
  if (!FSession.GetVideoTrans()) return;
  int ww = 0, hh = 0;
  GetWindowMarginSize(ww, hh, true);
  ReLoadMovie(true);
  const int vw = FPersistScreen == 1 ? FVideoPixWidth : FVideoOrgWidth;
  const int vh = FPersistScreen == 1 ? FVideoPixHeight : FVideoOrgHeight;
  ReCalPersistRatio(vw, vh, false);
  if (!FIsFullScreen && !isMaximized() && vw > 0 && vh > 0) setGeometry(x(), y(), vw + ww, vh + hh);
}

namespace {

// The order is that of TImageOffsetValues::Margins: reading and writing both pair name i with
// margin i, so a reordering would mix up stored values.
const char* const kMarginNames[6] = {"TopSpace", "LeftSpace", "RightSpace", "BottomSpace", "TopSpacePix", "BottomSpacePix"};

void writeMargins(const TImageOffsetValues& v) {
  TOptionAreaKey key;
  if (!key.Open(true)) return;
  for (int i = 0; i < 6; ++i) key.WriteInteger(QString::fromLatin1(kMarginNames[i]), v.Margins[std::size_t(i)]);
  key.WriteBool(QStringLiteral("NoMarginCaption"), v.NoMarginCaption);
  key.WriteInteger(QStringLiteral("VideoExtendMode"), v.ExtendMode);
  key.WriteInteger(QStringLiteral("VideoMarginPos"), v.MarginPos);
}

}  // namespace

void TMainForm::AdvVideoOffsetMenuClick(TMenuItem* Sender) {
  TImageOffsetValues shown;
  QStringList ratios;
  {
    TOptionAreaKey key;
    if (key.Open()) {
      for (int i = 0; i < 6; ++i) shown.Margins[std::size_t(i)] = key.Integer(QString::fromLatin1(kMarginNames[i]), 0);
      shown.NoMarginCaption = key.Bool(QStringLiteral("NoMarginCaption"), true);
      shown.ExtendMode = key.Integer(QStringLiteral("VideoExtendMode"), 0);
      const std::vector<double> xs = key.Doubles(QStringLiteral("ImageExtXScale"));
      const std::vector<double> ys = key.Doubles(QStringLiteral("ImageExtYScale"));
      // Each scale pair adds two entries, extend then cut, so pair i stands at 2i and 2i + 1.
      // Surplus values of the longer list are ignored.
      for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) {
        const QString pair = RatioPairText(xs[i], ys[i]);
        ratios << pair + ImageExtStr << pair + ImageCutStr;
      }
    }
  }
  shown.MarginPos = VideoMarginPos;
  TImageOffsetForm dialog(this, ratios);
  LoadLanguage(&dialog);
  dialog.SetValues(shown);
  dialog.OnMarginPos = [](int v) { VideoMarginPos = v; };
  dialog.OnApply = [this](const TImageOffsetValues& v) {
    writeMargins(v);
    ReAlignVideoSize();
  };
  if (dialog.ShowModal() == 1) {
    const TImageOffsetValues v = dialog.Values();
    writeMargins(v);
    VideoMarginPos = v.MarginPos;
    // A changed margin position alone needs no reload; changed margins or a changed extend mode
    // do.
    if (v.ExtendMode != shown.ExtendMode || v.Margins != shown.Margins) ReAlignVideoSize();
  }
  MenuClickLog(Sender ? Sender->Name : QString());
}

// The DVD picture's aspect changed (0x978): the video size is read again and the window refits.
void TMainForm::DvdAspectChanged(int aspectX, int aspectY) {
  if (aspectX == 320 || aspectY == 240 || aspectX == aspectY || aspectX == 0 || aspectY <= 0) return;
  GetVideoResolution(FSession.GetZuvVideoCodec(), FSession.GetBasicVideo().Get(), FSession.GetVideoTrans());
  if (FAutoCalPersist) {
    if (!FSession.GetVideoTrans() && !MainPanel) FPersistScreen = 0;
    else if (FPersistScreen == 1) ReCalPersistRatio(FVideoPixWidth, FVideoPixHeight, false);
    else ReCalPersistRatio(FVideoOrgWidth, FVideoOrgHeight, false);
  }
  // With FPlayScreenSize 3 or 4 a normal window keeps its size and only the picture inside is
  // fitted again.
  if (FPlayScreenSize != 3 && FPlayScreenSize != 4) {
    if (FIsFullScreen) {
      PersistScreenMax(true);
    } else if (isMaximized()) {
      MainPanelResize();
    } else {
      const int w = FPersistScreen == 1 ? FVideoPixWidth : FVideoWidth, h = FPersistScreen == 1 ? FVideoPixHeight : FVideoHeight;
      int mw = 0, mh = 0;
      GetWindowMarginSize(mw, mh, true);
      if (FUseFrameForPersist) {
        if (WingsPanelControl() && WingsPanelControl()->Visible()) mw += WingsPanelControl()->Width();
        SetWindowSize(width() - mw, height() - mh, false);
      } else if (w > 0 && h > 0) {
        // Skin mode 3 keeps the width and derives the height, the others do the reverse. For 1280
        // x 720 video, an inner height of 450 gives a width of 800; in mode 3 an inner width of
        // 640 gives a height of 360.
        const double x = double(w) / h;
        if (CurrentSkinMode() == 3) SetWindowSize(width() - mw, qRound((width() - mw) / x), false);
        else SetWindowSize(qRound(x * (height() - mh)), height() - mh, false);
      }
      if (MainPanel) MainPanelResize();
    }
  } else if (FIsFullScreen) {
    PersistScreenMax(true);
  } else if (FPersistScreen > 0) {
    MainPanelResize();
  }
  if (AutoPanAndScanUse) {
    // The zoom only fills the pan fields; the zero step after it moves the video.
    ProcessAutoPanScan();
    ScreenSizeCtrl(0, 0, 0, 0, false);
  }
}
