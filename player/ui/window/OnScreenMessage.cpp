// The one-line status message over the video: a bitmap for the video presenter, or the outlined
// label over the video panel; the skin's message labels get the text in every case.
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include "controls/OutlineText.h"
#include "controls/SkinLabel.h"
#include "controls/SkinPanel.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/Time.h"
#include "player/MainForm.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "video/picture/OverlayMasks.h"
#include "video/presenters/BaseAllocator.h"
#include "video/text/CaptionMakeThread.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

// Compared with the class id of the graph's filters in LocalTextEffect to detect this renderer
// while paused.
const GUID CLSID_TorvikVideoRenderer = "{760A8F35-97E7-479D-AAF5-DA9EFF95D751}"_guid;

// Style set 3 is the message style: for one drawing the message's own values replace these.
class TMessageStyle {
 public:
  // The initializer list saves slot 3 before the body overwrites it, and the destructor puts it
  // back, also when the drawing throws. The slot is global, so an instance should live no longer
  // than one drawing and under FSubLock, as in LocalTextEffect.
  TMessageStyle(COLORREF colour, int lineNum)
      : FAlign(CaptionAlign[3]), FColour(CaptionPrimColor[3]), FTrans(CaptionPrimTrans[3]), FPara(CaptionParaAlign[3]),
        FLineNum(CaptionLineNum[3]), FFont(CaptionFontNameMain[3]), FVert(CaptionVert[3]), FLR(CaptionLRPercent[3]),
        FAutoPara(CaptionAutoParaAlign[3]), FOneTwo(CaptionOneTwoLine[3]) {
    CaptionAlign[3] = 0;
    CaptionPrimColor[3] = std::int32_t(colour);
    CaptionPrimTrans[3] = 0;
    CaptionParaAlign[3] = false;
    CaptionLineNum[3] = lineNum;
    CaptionFontNameMain[3] = MessageFontName;
    CaptionVert[3] = false;
    CaptionLRPercent[3] = 2;
    CaptionAutoParaAlign[3] = false;
    CaptionOneTwoLine[3] = false;
  }
  ~TMessageStyle() {
    CaptionAlign[3] = FAlign;
    CaptionPrimColor[3] = FColour;
    CaptionPrimTrans[3] = FTrans;
    CaptionParaAlign[3] = FPara;
    CaptionLineNum[3] = FLineNum;
    CaptionFontNameMain[3] = FFont;
    CaptionVert[3] = FVert;
    CaptionLRPercent[3] = FLR;
    CaptionAutoParaAlign[3] = FAutoPara;
    CaptionOneTwoLine[3] = FOneTwo;
  }

 private:
  std::int32_t FAlign, FColour, FTrans;
  bool FPara;
  std::int32_t FLineNum;
  QString FFont;
  bool FVert;
  std::int32_t FLR;
  bool FAutoPara, FOneTwo;
};

}  // namespace

// widest100 is the width of the reference string at 100 points. The size makes that string fill
// 80% of the panel, scaled by 2 / MessageAutoSizeVal, and never goes below 11. For a panel of
// 1280, widest100 1600 and value 8: 1024 * 200 / 12800 = 16 points.
int TMainForm::MessageFontSizeFor(int panelWidth, int widest100) const {
  if (!MessageAutoSize) return MessageFontSize;
  // Keeps the division below from dividing by zero and gives the same minimum size.
  if (widest100 <= 0 || MessageAutoSizeVal <= 0) return 11;
  const int size = (panelWidth - panelWidth * 2 / 10) * 200 / (widest100 * MessageAutoSizeVal);
  return std::max(size, 11);
}

// Sends one message to exactly one video output, chosen in this order: the presenter, the video
// transform, the outlined label. An empty source clears the message through the same path.
// notusevmr rules out the presenter.
void TMainForm::LocalTextEffect(const QString& source, bool small, bool notusevmr) {
  if (TTSUsingMessage) PlayTTSSound(3, source);
  if (!OutlineTextMsg && MainPanel) {
    OutlineTextMsg = new TOutlineText(MainPanel);
    OutlineTextMsg->hide();
  }
  // Stamps the time of the latest message, whichever output ends up showing it.
  if (OutlineTextMsg) OutlineTextMsg->Tag = GetTickCount();
  // Speech above gets the source as it came; the log, the picture and the labels get it without
  // the ampersands.
  QString text = source;
  text.remove(u'&');
  record(QStringLiteral("Message ") + text);
  if (VisibleMessage && MainPanel) {
    // Pushes the message below the visible top-aligned skin panels. Two such panels of 30 and 24
    // pixels give an offset of 54.
    int offset = 0;
    if ((ControlMenuType == 1 && (FSession.GetVideoTrans() || FSession.FMediaVideoWindow || FSession.FIdleVideoWindow)) || FIsFullScreen)
      for (TSkinPanel* panel : FSkinPanelList)
        if (panel->Visible() && panel->Align() == alTop) offset += panel->Height();
    TBaseAllocator* presenter = FSession.GetVMRAllocator();
    // While paused with this renderer in the graph, the presenter is passed over and the message
    // goes to the transform or the label.
    bool torvikPaused = false;
    if (presenter && FSession.IsPausedMedia() && FSession.FMediaGraphBuilder) {
      for (const auto& f : GraphFilters(FSession.FMediaGraphBuilder.Get())) {
        CLSID id{};
        if (SUCCEEDED(f->GetClassID(&id)) && id == CLSID_TorvikVideoRenderer) torvikPaused = true;
      }
    }
    QFont font(MessageFontName);
    if (!notusevmr && presenter && (OverlayMessage || !FSession.GetVideoTrans()) && !torvikPaused) {
      OutlineTextMsg->hide();
      std::unique_ptr<TFastDIB> dib;
      int result = 0;
      if (!text.isEmpty()) {
        // The lock covers both the changed style slot and the caption making. style is declared
        // after it, so the slot is restored before the lock is released; dib and result are
        // declared outside to survive the block.
        std::lock_guard<TBCCritSec> lock(FSession.FSubLock);
        // A small message gets a third more lines than a normal one: a value of 30 becomes 40.
        // Zero is passed when automatic sizing is off.
        const int lineNum = MessageAutoSize ? (small ? MessageAutoSizeVal * 4 / 3 : MessageAutoSizeVal) : 0;
        TMessageStyle style(COLORREF(small ? TitleMsgColor : StateMsgColor), lineNum);
        TCaptionJob job;
        // Selects the style slot that TMessageStyle has just filled; the two numbers must agree.
        job.index = 3;
        job.blur = false;
        job.text = text;
        job.wid = MainPanel->width();
        job.hei = MainPanel->height();
        TCaptionJobResult made = CaptionMakeThread().Make(job);
        dib = std::move(made.picture);
        result = made.result;
      }
      // The presenter receives a raw pointer; the picture is still owned here and is destroyed
      // when this branch ends. An empty text made no picture, so slot 0 gets null and an empty
      // rectangle.
      if (dib && !dib->Empty()) {
        const RECT r{MessageLeftPos, MessageTopPos + offset, MessageLeftPos + dib->Width(),
                     MessageTopPos + offset + dib->Height()};
        // The rasterizer's picture carries its own transparency; a key colour would take its outline.
        if (result != 1) SetDIBAlphaByKeyColor(*dib, 255);
        presenter->LoadMsgDIB(0, dib.get(), r);
      } else {
        presenter->LoadMsgDIB(0, nullptr, RECT{0, 0, 0, 0});
      }
      presenter->UpdateScreen();
    } else if (TVideoTransform* trans = FSession.GetVideoTrans(); !OverlayMessage && trans) {
      // The transform's own text layer: the message fades in and out in the picture itself.
      trans->RemoveLocalEffect();
      trans->EffectTextOut(MessageLeftPos, MessageTopPos, COLORREF(StateMsgColor), text, false);
    } else if (OutlineTextMsg) {
      TOutlineText* label = OutlineTextMsg;
      label->FontColor = ColorOf(StateMsgColor);
      label->SetOutlineColor(ColorOf(CaptionOutlineColor[0]));
      label->SetTransparent(true);
      // The value 0x1FFFFFFF gives an invalid QColor instead of a colour made from the key.
      label->Color = FSession.FColorKey == 0x1FFFFFFF ? QColor() : ColorOf(TColor(FSession.FColorKey));
      // Measures at 100 points because MessageFontSizeFor scales down from that size.
      const QFontMetrics probe(QFont(MessageFontName, 100));
      font.setPointSize(MessageFontSizeFor(MainPanel->width(), probe.horizontalAdvance(MBCSWidestString)));
      label->setFont(font);
      const QFontMetrics metrics(font);
      const int left = MessageLeftPos, top = MessageTopPos + offset;
      // The label runs from the left position to the panel's right edge. A position beyond that
      // edge still leaves a width of 1.
      label->setGeometry(left, top, std::max(MainPanel->width() - left, 1), metrics.height() + 10);
      label->SetCaption(text);
      label->setVisible(!text.isEmpty());
      label->raise();
      PausedVideoInvalidate2();
    }
  }
  // Runs even when VisibleMessage is off or there is no panel.
  for (TSkinLabel* label : FSkinLabelList) {
    if (label->Tag == 0x6012 || label->Tag == 0x6013 || label->Tag == 0x6018) {
      label->ResetScroll();
      label->SetCaption(text);
    }
  }
}

// Acts only for a paused graph in a maximized or full-screen window. With renderer 15 it steps one
// frame, clears the message and then calls PauseMedia, as stepping moves the graph out of its
// plain paused state.
void TMainForm::PausedVideoInvalidate() {
  if (!FSession.FMediaControl) return;
  try {
    if ((isMaximized() || FIsFullScreen) && FSession.IsPausedMedia()) {
      if (MainPanel) MainPanel->update();
      update();
      TOptionAreaKey key;
      if (key.Open() && key.Integer(QStringLiteral("VideoRenderDevice"), 5) == 15) {
        if (FSession.FVideoFrameStep) FSession.FVideoFrameStep->Step(1, nullptr);
        LocalTextEffect(QString(), false, false);
        PauseMedia();
      }
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

// LocalTextEffect calls this after changing the label. It must not call LocalTextEffect back, or
// the two would recurse.
void TMainForm::PausedVideoInvalidate2() {
  if (!FSession.FMediaControl || !FSession.FMediaSeeking || !FSession.IsPausedMedia()) return;
  try {
    TOptionAreaKey key;
    // Renderer 15 redraws a paused frame only when seeked to.
    if (key.Open() && key.Integer(QStringLiteral("VideoRenderDevice"), 5) == 15) {
      LONGLONG current = 0;
      // Seeks to the position just read, so playback stays where it is. If the read fails there is
      // no seek, since current would still be 0 and jump to the start.
      if (SUCCEEDED(FSession.FMediaSeeking->GetCurrentPosition(&current)))
        FSession.FMediaSeeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}
