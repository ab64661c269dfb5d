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
#include "video/presenters/BaseAllocator.h"
#include "video/transform/VideoTransform.h"

namespace {

const GUID CLSID_TorvikVideoRenderer = "{760A8F35-97E7-479D-AAF5-DA9EFF95D751}"_guid;
constexpr std::uint32_t MessageKeyColour = 0x00010101;

// The message drawn in the message style for the presenter: key colour where nothing is drawn.
std::unique_ptr<TFastDIB> MessageBitmap(const QString& text, const QFont& font, int colour, int outline, int width) {
  const QFontMetrics metrics(font);
  const int w = std::min(width, metrics.horizontalAdvance(text) + 8), h = metrics.height() + 8;
  if (w <= 0 || h <= 0) return nullptr;
  auto dib = std::make_unique<TFastDIB>();
  dib->SetSize(w, h);
  dib->FillRect(0, 0, w, h, MessageKeyColour);
  QPainter dc(dib->GetCanvas());
  dc.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addText(4, metrics.ascent() + 4, font, text);
  dc.strokePath(path, QPen(ColorOf(outline), 3));
  dc.fillPath(path, ColorOf(colour));
  dc.end();
  // Opaque where drawn, transparent at the key colour.
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = dib->GetScanLine(y);
    for (int x = 0; x < w; ++x)
      row[x] = (row[x] & ColourKeyMask) == MessageKeyColour ? 0 : (row[x] | 0xFF000000u);
  }
  return dib;
}

}  // namespace

int TMainForm::MessageFontSizeFor(int panelWidth, int widest100) const {
  if (!MessageAutoSize) return MessageFontSize;
  if (widest100 <= 0 || MessageAutoSizeVal <= 0) return 11;
  const int size = (panelWidth - panelWidth * 2 / 10) * 200 / (widest100 * MessageAutoSizeVal);
  return std::max(size, 11);
}

void TMainForm::LocalTextEffect(const QString& source, bool small, bool notusevmr) {
  if (TTSUsingMessage) record(QStringLiteral("PlayTTSSound 3 ") + source);
  if (!OutlineTextMsg && MainPanel) {
    OutlineTextMsg = new TOutlineText(MainPanel);
    OutlineTextMsg->hide();
  }
  if (OutlineTextMsg) OutlineTextMsg->Tag = GetTickCount();
  QString text = source;
  text.remove(u'&');
  record(QStringLiteral("Message ") + text);
  if (VisibleMessage && MainPanel) {
    int offset = 0;
    if ((ControlMenuType == 1 && (GetVideoTrans() || FMediaVideoWindow || FIdleVideoWindow)) || FIsFullScreen)
      for (TSkinPanel* panel : FSkinPanelList)
        if (panel->Visible() && panel->Align() == alTop) offset += panel->Height();
    TBaseAllocator* presenter = GetVMRAllocator();
    bool torvikPaused = false;
    if (presenter && IsPausedMedia() && FMediaGraphBuilder) {
      for (const auto& f : GraphFilters(FMediaGraphBuilder.Get())) {
        CLSID id{};
        if (SUCCEEDED(f->GetClassID(&id)) && id == CLSID_TorvikVideoRenderer) torvikPaused = true;
      }
    }
    QFont font(MessageFontName);
    if (!notusevmr && presenter && (OverlayMessage || !GetVideoTrans()) && !torvikPaused) {
      OutlineTextMsg->hide();
      std::lock_guard<TBCCritSec> lock(FSubLock);
      int size = MessageFontSize;
      if (MessageAutoSize) {
        const QFontMetrics probe(QFont(MessageFontName, 100));
        size = MessageFontSizeFor(MainPanel->width(), probe.horizontalAdvance(MBCSWidestString));
        if (small) size = size * 4 / 3;
      }
      font.setPointSize(std::max(size, 1));
      if (text.isEmpty()) {
        presenter->LoadMsgDIB(0, nullptr, RECT{0, 0, 0, 0});
      } else if (auto dib = MessageBitmap(text, font, small ? TitleMsgColor : StateMsgColor, CaptionOutlineColor[0],
                                          MainPanel->width())) {
        const RECT r{MessageLeftPos, MessageTopPos + offset, MessageLeftPos + dib->Width(),
                     MessageTopPos + offset + dib->Height()};
        presenter->LoadMsgDIB(0, dib.get(), r);
      }
      presenter->UpdateScreen();
    } else if (TVideoTransform* trans = GetVideoTrans(); !OverlayMessage && trans) {
      // The transform's own text layer: the message fades in and out in the picture itself.
      trans->RemoveLocalEffect();
      trans->EffectTextOut(MessageLeftPos, MessageTopPos, COLORREF(StateMsgColor), text, false);
    } else if (OutlineTextMsg) {
      TOutlineText* label = OutlineTextMsg;
      label->FontColor = ColorOf(StateMsgColor);
      label->OutlineColor = ColorOf(CaptionOutlineColor[0]);
      const QFontMetrics probe(QFont(MessageFontName, 100));
      font.setPointSize(MessageFontSizeFor(MainPanel->width(), probe.horizontalAdvance(MBCSWidestString)));
      label->setFont(font);
      const QFontMetrics metrics(font);
      const int left = MessageLeftPos, top = MessageTopPos + offset;
      label->setGeometry(left, top, std::max(MainPanel->width() - left, 1), metrics.height() + 10);
      label->SetCaption(text);
      label->setVisible(!text.isEmpty());
      label->raise();
      PausedVideoInvalidate2();
    }
  }
  for (TSkinLabel* label : FSkinLabelList) {
    if (label->Tag == 0x6012 || label->Tag == 0x6013 || label->Tag == 0x6018) {
      label->ResetScroll();
      label->SetCaption(text);
    }
  }
}

void TMainForm::PausedVideoInvalidate() {
  if (!FMediaControl) return;
  try {
    if ((isMaximized() || FIsFullScreen) && IsPausedMedia()) {
      if (MainPanel) MainPanel->update();
      update();
      TOptionAreaKey key;
      if (key.Open() && key.Integer(QStringLiteral("VideoRenderDevice"), 5) == 15) {
        if (FVideoFrameStep) FVideoFrameStep->Step(1, nullptr);
        LocalTextEffect(QString(), false, false);
        PauseMedia();
      }
    }
  } catch (...) {
  }
}

void TMainForm::PausedVideoInvalidate2() {
  if (!FMediaControl || !FMediaSeeking || !IsPausedMedia()) return;
  try {
    TOptionAreaKey key;
    // Renderer 15 redraws a paused frame only when seeked to.
    if (key.Open() && key.Integer(QStringLiteral("VideoRenderDevice"), 5) == 15) {
      LONGLONG current = 0;
      if (SUCCEEDED(FMediaSeeking->GetCurrentPosition(&current)))
        FMediaSeeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    }
  } catch (...) {
  }
}
