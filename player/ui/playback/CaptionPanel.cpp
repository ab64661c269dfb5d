// The caption panel over the video: each slot's caption is made into a picture on the key
// colour and painted at its place; with the Enhanced Video Renderer the panel is lifted into
// the overlay window, a borderless window kept just above the main window.
#include <QMetaObject>
#include <QPainter>
#include "controls/SkinLabel.h"
#include "controls/SkinPanel.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "playlist/window/OverlayForm.h"
#include "subtitles/SmiAnalysis.h"
#include "video/picture/DIBCopy.h"
#include "video/text/CaptionMakeThread.h"
#include "video/text/TextDrawing.h"

namespace {

constexpr std::uint32_t kNoKey = 0x1FFFFFFF, kDrawKey = 0x101010;

// The caption panel of the main window: its painting is the main window's.
class TCaptionPanel final : public QWidget {
 public:
  TCaptionPanel(QWidget* parent, TMainForm* owner) : QWidget(parent), FOwner(owner) {
    setObjectName(QStringLiteral("OverlayPanel"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    TFastDIB work;
    work.SetSize(width(), height());
    if (work.Empty()) return;
    const std::uint32_t key = SwapRedBlue(FOwner->FSession.FColorKey == kNoKey ? kDrawKey : FOwner->FSession.FColorKey);
    work.FillRect(0, 0, work.Width(), work.Height(), key);
    FOwner->OverlayPanelPaint(work);
    QImage picture(width(), height(), QImage::Format_ARGB32);
    for (int y = 0; y < work.Height(); ++y) {
      const std::uint32_t* s = work.GetScanLine(y);
      QRgb* d = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < work.Width(); ++x) d[x] = (s[x] & 0xFFFFFF) == key ? 0 : (s[x] | 0xFF000000u);
    }
    QPainter(this).drawImage(0, 0, picture);
  }

 private:
  TMainForm* FOwner;
};

}  // namespace

void TMainForm::DrawPanelCaption(int Slot, const QString& Caption, TSmiAnalysis* Model, const TCaptionStyleList& Styles,
                                 std::int64_t Time) {
  if (Slot < 0 || Slot > 2) return;
  const std::size_t i = std::size_t(Slot);
  // The screen as the window published it: this runs on the caption put thread.
  TCaptionLayout layout;
  {
    TBCAutoLock l(&FSession.FSubLock);
    layout = FSession.Layout;
  }
  const int cw = layout.PanelWidth, ch = layout.PanelHeight;
  const HWND handle = FSession.FDirectDrawOverlay && MainPanel ? MainPanel->Handle() : 0;
  const bool keyed = handle && FSession.FColorKey != kNoKey;
  const int r = CaptionStyleRow(Slot);
  const QRect area = layout.VideoArea();
  TCaptionJob job;
  job.index = Slot;
  job.color = keyed ? FSession.FColorKey : kDrawKey;
  job.blur = false;
  job.text = Caption;
  job.styles = Styles;
  job.img = Model;
  job.wid = cw;
  job.hei = ch;
  job.vidrect = FSession.CaptionVideoRect(Slot, Model, area);
  job.crt = Time;
  job.videoWidth = layout.VideoWidth;
  job.videoHeight = layout.VideoHeight;
  job.frameRate = FSession.VideoFrameRate;
  std::unique_ptr<TFastDIB> picture;
  if (cw > 0 && ch > 0 && !Caption.isEmpty()) picture = CaptionMakeThread().Make(job).picture;
  if (picture && picture->Empty()) picture.reset();
  if (picture) {
    const int w = picture->Width(), h = picture->Height();
    const int p = GetCaptionPos(Slot);
    const int m = ch * CaptionPercent[r] / 100 + CaptionTBPixel[r];
    const bool wholePanel = (!FIsFullScreen && FPersistScreen < 1) || CaptionScreenPos[r] < 1;
    const int top = wholePanel ? 0 : area.top(), height = wholePanel ? ch : area.height();
    int x = 0, y = 0;
    if (CoversCaptionArea(w, h, cw, ch)) {
      y = 0;
    } else if (!Model && CaptionVert[r]) {
      x = p == 1 ? (cw - w) / 2 : p == 2 ? cw - w - m : m;
    } else if (p == 0) {
      y = top + m;
    } else if (p == 1) {
      y = (ch - h) / 2;
    } else {
      y = top + height - h - m;
    }
    FOvrCaptionX[i] = x;
    FOvrCaptionY[i] = y;
  }
  FOvrCaptionMap[i] = std::move(picture);
  FOverlayHandle = keyed ? handle : 0;
  FOverlayCaption[i] = Caption;
  // The panel and the overlay window are the user-interface thread's: redraw there, once for
  // every burst of slots.
  if (!FCaptionPanelRedrawPosted.exchange(true))
    QMetaObject::invokeMethod(this, [this] { RedrawCaptionPanel(); }, Qt::QueuedConnection);
}

void TMainForm::RedrawCaptionPanel() {
  FCaptionPanelRedrawPosted = false;
  if (OverlayCaptionWindowShown && FOverlayForm) {
    FOverlayForm->FColorKey = FSession.FColorKey == kNoKey ? kDrawKey : FSession.FColorKey;
    if (MainPanel) FOverlayForm->TSSize(QRect(MainPanel->mapToGlobal(QPoint(0, 0)), MainPanel->size()));
    FOverlayForm->DrawOverlayCaption(true);
  } else if (OverlayPanel) {
    OverlayPanel->update();
  }
}

void TMainForm::OverlayPanelPaint(TFastDIB& WorkDIB) {
  const std::uint32_t key = SwapRedBlue(FSession.FColorKey == kNoKey ? kDrawKey : FSession.FColorKey);
  if (ColorKeyUseMarginColor && MainPanel)
    WorkDIB.FillRect(0, 0, std::min(WorkDIB.Width(), MainPanel->width()), std::min(WorkDIB.Height(), MainPanel->height()), key);
  // No overlay output exists here: the video area is the whole panel and no band is filled.
  TBCAutoLock l(&FSession.FSubLock);
  if (FOvrCaptionMap[3] && (FPlayInfoOn || FTimeDisplayOn)) CopyDIBRect(*FOvrCaptionMap[3], 0, 0, FOvrCaptionMap[3]->Width(), FOvrCaptionMap[3]->Height(), WorkDIB, 0, 0, key);
  if (!CaptionVisible) return;
  for (int i = 0; i < 3; ++i) {
    const TFastDIB* picture = FOvrCaptionMap[std::size_t(i)].get();
    const QString& text = FOverlayCaption[std::size_t(i)];
    if (!picture || text.isEmpty()) continue;
    // A picture subtitle's caption text may be a blank; a blank line of text shows nothing.
    const bool covers = MainPanel && CoversCaptionArea(picture->Width(), picture->Height(), MainPanel->width(), MainPanel->height());
    if (text == u" " && !covers) continue;
    int y = FOvrCaptionY[std::size_t(i)];
    const int p = GetCaptionPos(i);
    if (!covers && (FIsFullScreen || ControlMenuType == 1) && !CaptionVert[i] &&
        (p == 0 || p == 2) && (CaptionScreenPos[i] <= 0 || (!FIsFullScreen && FPersistScreen <= 0))) {
      for (TSkinPanel* panel : FSkinPanelList) {
        if (!panel->Visible() || panel->Parent() != FSkinRoot.get()) continue;
        if (p == 2 && panel->Align() == alBottom) y -= panel->Height();
        if (p == 0 && panel->Align() == alTop) y += panel->Height();
      }
    }
    CopyDIBRect(*picture, 0, 0, picture->Width(), picture->Height(), WorkDIB, FOvrCaptionX[std::size_t(i)], y, key);
  }
}

QWidget* TMainForm::CaptionPanelWidget() {
  if (!OverlayPanel) {
    OverlayPanel = new TCaptionPanel(MainPanel, this);
    OverlayPanel->hide();
  }
  return OverlayPanel;
}

void TMainForm::TSForm_Show() {
  if (!MainPanel) return;
  const QRect screen(MainPanel->mapToGlobal(QPoint(0, 0)), MainPanel->size());
  CaptionPanelWidget();
  if (!FOverlayForm) {
    FOverlayForm = new TOverlayForm(this, [this](TFastDIB& work) { OverlayPanelPaint(work); });
    FOverlayForm->FColorKey = FSession.FColorKey == kNoKey ? kDrawKey : FSession.FColorKey;
  }
  FOverlayForm->TSSize(screen);
  // The window shows the panel's painting itself; the panel goes with it, out of sight.
  OverlayPanel->setParent(FOverlayForm);
  OverlayPanel->setGeometry(0, 0, MainPanel->width(), MainPanel->height());
  OverlayPanel->hide();
  if (!FOverlayForm->isVisible()) FOverlayForm->show();
  FOverlayForm->DrawOverlayCaption(true);
  OverlayCaptionWindowShown = true;
  TSTopMost();
}

void TMainForm::TSForm_Close() {
  if (!FOverlayForm) return;
  FOverlayForm->ClearOverlayCaption();
  if (!OverlayCaptionWindowShown) return;
  FOverlayForm->hide();
  if (OverlayPanel && MainPanel) {
    OverlayPanel->setParent(MainPanel);
    OverlayPanel->setGeometry(MainPanel->rect());
  }
  OverlayCaptionWindowShown = false;
}

void TMainForm::TSTopMost() {
  // The overlay is a tool window of the main window, which the window manager keeps above it;
  // the order among the program's other windows is the window manager's to keep.
  if (FOverlayForm && FOverlayForm->isVisible()) FOverlayForm->raise();
}

void TMainForm::UpdateSkinCaptionLabels() {
  QString text;
  {
    TBCAutoLock l(&FSession.FSubLock);
    FSkinCaptionStyles = FSession.FCurrentColorList[0];
    text = FSession.FCurrentCaptionText[0];
  }
  for (TSkinLabel* label : FSkinLabelList)
    if (label->Tag == 24599 || label->Tag == 24600) {
      label->CCL = &FSkinCaptionStyles;
      label->SetCaption(text);
    }
}

void TMainForm::SpeakCaption(int Slot, const QString& Caption) {
  QMetaObject::invokeMethod(this, [this, Slot, Caption] { PlayTTSSound(Slot, Caption); }, Qt::QueuedConnection);
}

void TMainForm::PublishCaptionLayout() {
  TCaptionLayout layout;
  layout.VideoWidth = FVideoWidth, layout.VideoHeight = FVideoHeight;
  layout.VideoPixWidth = FVideoPixWidth, layout.VideoPixHeight = FVideoPixHeight;
  if (MainPanel) layout.PanelWidth = MainPanel->width(), layout.PanelHeight = MainPanel->height();
  layout.VideoRect = FSession.FDestVideoRect;
  layout.FullScreen = FIsFullScreen;
  layout.PersistScreen = FPersistScreen;
  for (TSkinPanel* panel : FSkinPanelList)
    if (panel->Visible() && panel->Align() == alBottom) layout.BottomBars += panel->Height();
  TBCAutoLock l(&FSession.FSubLock);
  FSession.Layout = layout;
  // The preferred subtitle classes: the option itself may be read again on this thread while the
  // put thread runs.
  if (FSession.FPutCaptionDefLang != CaptionDefLang2) FSession.FPutCaptionDefLang = CaptionDefLang2;
}
