// The hand-over of timed captions: which slot changed, and on which target its caption is drawn
// (the caption panel, a presenter's subtitle pictures, the VMR mixer bitmap, or the video
// transform's caption slots), with the main window's follow-up posted to it as message 0x88D.
#include <algorithm>
#include "controls/SkinLabel.h"
#include "controls/SkinPanel.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/alphabitmap/VMRBitmap.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "subtitles/SmiAnalysis.h"
#include "video/picture/OverlayMasks.h"
#include "video/presenters/BaseAllocator.h"
#include "video/text/CaptionLayout.h"
#include "video/text/CaptionMakeThread.h"
#include "video/transform/VideoTransform.h"

// Compares the caption with what the slot last showed, stores it if it changed, and draws it on
// the first target that applies. The closing follow-up message is posted even when nothing
// changed, but not for a slot outside 0 to 2.
void TMainForm::PutCaption(int Slot, const QString& Caption, std::int64_t Time, const TCaptionStyleList& Styles,
                           const TSmiArrayOfInt& NormalIndexes, const TSmiArrayOfInt& ForceIndexes,
                           TSmiAnalysis* Model) {
  if (Slot < 0 || Slot > 2) return;
  // An empty index list does not count as a difference; the text alone then decides.
  const bool indexesDiffer = !NormalIndexes.empty() && NormalIndexes != FCurrentNormalCaptionIndex[std::size_t(Slot)];
  // Picture captions (mode 2) under CaptionExternalRTRender count as changed on each call, since
  // their text can stay the same. Styles and ForceIndexes play no part in the test.
  const bool changed = indexesDiffer || Caption != FCurrentCaptionText[std::size_t(Slot)] ||
                       (CaptionExternalRTRender && Model && Model->FCaptionMode == 2);
  if (CaptionVisible && changed) {
    // Called on the caption thread: the voice is the user-interface thread's.
    if (TTSUsingSubtitle)
      QMetaObject::invokeMethod(this, [this, Slot, Caption] { PlayTTSSound(Slot, Caption); }, Qt::QueuedConnection);
    // 3. What the slot shows now.
    TVideoTransform* trans = FSession.GetVideoTrans();
    // Stored only when the caption is visible and changed, so the comparison above is with the
    // last caption handed to a target, not the last one received.
    FCurrentCaptionText[std::size_t(Slot)] = Caption;
    FCurrentNormalCaptionIndex[std::size_t(Slot)] = NormalIndexes;
    FCurrentForceCaptionIndex[std::size_t(Slot)] = ForceIndexes;
    FCurrentColorList[std::size_t(Slot)] = Styles;
    // 4 stands until a target takes the caption: 0 is the panel, 1 the video transform, 2 the VMR
    // bitmap and 3 a presenter.
    FCaptionDrawType = 4;
    // The idle allocator, when there is one, takes precedence over the medium's.
    TBaseAllocator* presenter = FSession.FIdleAllocator ? FSession.FIdleAllocator.get() : FSession.FMediaAllocator.get();
    const bool vmrBitmap = FSession.FVMRBitmap && FSession.FVMRBitmap->GetIsVMR();
    // 4. The first target that applies.
    if (VideoRenderDevice == 15 && CaptionDrawMode == 0) {
      PostMessage(FSession.FHandle, MsgCaptionFollowUp, 1, 7);
      DrawPanelCaption(Slot, Caption, Model, Styles, Time);
      FCaptionDrawType = 0;
    } else if (CaptionDrawMode == 2 && presenter) {
      PostMessage(FSession.FHandle, MsgCaptionFollowUp, 1, 2);
      DrawPresenterCaption(Slot, presenter, Model, Styles, Caption, Time);
      FCaptionDrawType = 3;
    } else if (CaptionDrawMode == 2 && vmrBitmap) {
      // The VMR has one bitmap, which only slot 0 uses; for slots 1 and 2 nothing is drawn and the
      // draw type stays 4.
      if (Slot == 0) {
        PostMessage(FSession.FHandle, MsgCaptionFollowUp, 1, 2);
        DrawVMRBitmapCaption(Caption, Styles, Model, Time);
        FCaptionDrawType = 2;
      }
    } else if (trans) {
      // The transform draws into the video itself, so the VMR bitmap and the presenter's slot are
      // emptied first; otherwise an older caption could stay on top.
      if (vmrBitmap) FSession.FVMRBitmap->Draw(true);
      if (FSession.FMediaAllocator) FSession.FMediaAllocator->LoadSubDIB(Slot, nullptr, RECT{0, 0, 0, 0});
      PostMessage(FSession.FHandle, MsgCaptionFollowUp, 1, 4);
      trans->DrawImageCaption(Time, Slot, Caption, Styles, Model);
      FCaptionDrawType = 1;
    } else if (vmrBitmap) {
      if (Slot == 0) {
        PostMessage(FSession.FHandle, MsgCaptionFollowUp, 1, 2);
        DrawVMRBitmapCaption(Caption, Styles, Model, Time);
        FCaptionDrawType = 2;
      }
    } else if (presenter) {
      PostMessage(FSession.FHandle, MsgCaptionFollowUp, 1, 2);
      DrawPresenterCaption(Slot, presenter, Model, Styles, Caption, Time);
      FCaptionDrawType = 3;
    }
    // 5. and 6.
    PostMessage(FSession.FHandle, MsgCaptionFollowUp, 1, 3);
    if (!FSession.FIdleAllocator && FSession.FMediaAllocator && !FSession.MediaOpening) FSession.FMediaAllocator->UpdateScreen();
  }
  // 7.
  PostMessage(FSession.FHandle, MsgCaptionFollowUp, 1, 6);
}

// Renders at the video's pixel size, then places the picture with fractions of the frame from 0 to
// 1.
void TMainForm::DrawVMRBitmapCaption(const QString& Caption, const TCaptionStyleList& Styles, TSmiAnalysis* Model,
                                     std::int64_t Time) {
  if (!FSession.FVMRBitmap) return;
  const int a = CaptionOpacity();
  TCaptionJob job;
  job.text = Caption;
  job.styles = Styles;
  job.img = Model;
  job.wid = FVideoPixWidth;
  job.hei = FVideoPixHeight;
  job.crt = Time;
  job.videoWidth = FVideoWidth;
  job.videoHeight = FVideoHeight;
  job.frameRate = FSession.VideoFrameRate;
  std::unique_ptr<TFastDIB> dib = CaptionMakeThread().Make(job).picture;
  // The size test also protects the divisions below from a zero width or height.
  if (!dib || dib->Empty() || FVideoPixWidth <= 0 || FVideoPixHeight <= 0) {
    FSession.FVMRBitmap->Draw(true);
    return;
  }
  if (Model || CaptionRasterizerReady()) InvertScaleDIBAlpha(*dib, a);
  else SetDIBAlphaSoftEdge(*dib, a);
  FSession.FVMRBitmap->LoadDIB(*dib);
  const bool image = Model && Model->FCaptionMode == 2;
  // Margins as fractions: with height 480, CaptionTBPixel 24 and CaptionPercent 5, T is 0.05 +
  // 0.05 = 0.10. Picture captions carry their own placement and get no margin.
  const float T = image ? 0 : float(CaptionTBPixel[0]) / FVideoPixHeight + CaptionPercent[0] / 100.0f;
  const float L = image ? 0 : float(CaptionTBPixel[0]) / FVideoPixWidth + CaptionPercent[0] / 100.0f;
  const int p = GetCaptionPos(0);
  if (Model || !CaptionVert[0]) {
    const float f = float(dib->Height()) / FVideoPixHeight;
    // A picture 96 high in 480 gives f = 0.2. With T = 0.10 the top is 0.10 at position 0, 0.4 at
    // position 1 and 0.7 otherwise, which leaves the margin free below.
    const float top = p == 0 ? T : p == 1 ? 0.5f - f / 2 : 1 - f - T;
    FSession.FVMRBitmap->DrawTo(0, top, 1, top + f, a / 255.0f);
  } else {
    const float f = float(dib->Width()) / FVideoPixWidth;
    const float left = p == 0 ? L : p == 1 ? 0.5f - f / 2 : 1 - f - L;
    FSession.FVMRBitmap->DrawTo(left, 0, left + f, 1, a / 255.0f);
  }
}

// Has the caption made for the panel's size, works out its rectangle in panel pixels and gives
// both to the presenter, either through locked memory or as a separate picture.
void TMainForm::DrawPresenterCaption(int Slot, TBaseAllocator* P, TSmiAnalysis* Model, const TCaptionStyleList& Styles,
                                     const QString& Caption, std::int64_t Time) {
  if (!P) return;
  // The panel's size as the heartbeat saw it: this runs on the caption put thread.
  const std::int64_t panel = FCaptionPanelSize;
  // Width and height are packed in one value, width in the upper 32 bits: 1280 by 720 is stored as
  // 1280 * 2^32 + 720.
  const int cw = int(panel >> 32), ch = int(panel & 0xFFFFFFFF);
  if (cw <= 0 || ch <= 0) return;
  // The caption option arrays are indexed by this row, while the presenter's memory and pictures
  // go by Slot; the two must not be mixed.
  const int r = CaptionStyleRow(Slot);
  const bool image = Model && Model->FCaptionMode == 2;
  // 2. The presenter's own memory as the target of the rasterizer.
  int pitch = 0;
  // Locked only after the early returns above. Every exit from here on has to unlock a non-null
  // pointer, as both later returns that hold one do. Null means the picture goes through
  // LoadSubDIB instead.
  std::uint8_t* direct = CaptionRasterizerReady() ? static_cast<std::uint8_t*>(P->LockSubMemory(Slot, pitch)) : nullptr;
  RECT vidrect{0, 0, 0, 0};
  // With no valid video rectangle the whole panel stands in. QRect's right and bottom are the last
  // pixels inside, so the RECT made from it adds 1: a width of 1280 from 0 has right() 1279.
  const QRect area = FSession.FDestVideoRect.isValid() && FSession.FDestVideoRect.width() > 0 ? FSession.FDestVideoRect : QRect(0, 0, cw, ch);
  if ((image && CaptionExternalOnVid) || (!Model && CaptionLimitFrame[r]))
    vidrect = RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
  // Set last, so it overrides the panel area: these captions are placed in the video's own
  // coordinates.
  if (Model && Model->FIsXSub) vidrect = RECT{0, 0, FVideoWidth, FVideoHeight};
  TCaptionJob job;
  job.index = Slot;
  job.text = Caption;
  job.styles = Styles;
  job.img = Model;
  job.wid = cw;
  job.hei = ch;
  job.vidrect = vidrect;
  job.pp = direct;
  // This field takes the row pitch of the locked memory, not the panel width; that went into wid.
  job.cw = pitch;
  job.crt = Time;
  job.videoWidth = FVideoWidth;
  job.videoHeight = FVideoHeight;
  job.frameRate = FSession.VideoFrameRate;
  std::unique_ptr<TFastDIB> dib = CaptionMakeThread().Make(job).picture;
  if (!dib || dib->Empty() || Caption.isEmpty()) {
    if (direct) P->UnlockSubMemory(Slot, nullptr, RECT{0, 0, 0, 0});
    P->LoadSubDIB(Slot, nullptr, RECT{0, 0, 0, 0});
    return;
  }
  const int w = dib->Width(), h = dib->Height();
  // 4. Bottom bars over the video lift a bottom caption.
  const int p = GetCaptionPos(Slot);
  const int t = image && CaptionExternalOnVid ? 0 : CaptionScreenPos[r];
  // With ch 720, 5 percent and 4 pixels this is 36 + 4 = 40.
  const int m = image ? 0 : ch * CaptionPercent[r] / 100 + CaptionTBPixel[r];
  int e = 0;
  // Only a horizontal bottom caption placed against the whole panel is lifted. Two visible bottom
  // bars of 30 make e = 60, and with m = 40 the caption ends 100 above the lower edge.
  if ((FIsFullScreen || ControlMenuType == 1) && !CaptionVert[r] && CaptionPos[r] == 2 &&
      (t < 1 || (!FIsFullScreen && FPersistScreen < 1)))
    for (TSkinPanel* panel : FSkinPanelList)
      if (panel->Visible() && panel->Align() == alBottom) e += panel->Height();
  const int o = m + e;
  // True measures from the panel's edges, false from the video's rectangle.
  const bool wholePanel = (!FIsFullScreen && FPersistScreen < 1) || t < 1;
  RECT R{0, 0, cw, h};
  if (image && direct) {
    // Here the picture covers the presenter's memory as a whole, so it is not moved.
    R = RECT{0, 0, cw, ch};
  } else if (Model || !CaptionVert[r]) {
    if (p == 1) {
      const int top = (ch - h) / 2;
      R = RECT{0, top, cw, top + h};
    } else if (p == 2) {
      int top = wholePanel ? 0 : area.top(), height = wholePanel ? ch : area.height();
      if (!wholePanel && t == 2) top = std::min(top + h + 2 * o, ch - height + 2 * o);
      const int bottom = top + height - o;
      R = RECT{0, bottom - h, cw, bottom};
    } else {
      int top = wholePanel ? 0 : area.top();
      // Moves the caption above the video. With the video at 130, h 80 and o 20, top becomes 10
      // and the caption covers 30 to 110, ending 20 short of the video. The limit of 0 keeps it on
      // the panel.
      if (!wholePanel && t == 2) top = std::max(0, top - h - 2 * o);
      R = RECT{0, top + o, cw, top + o + h};
    }
  } else {
    // Vertical text fills the panel's height and keeps its proportions: 60 by 360 on 720 becomes
    // 120 wide. The product is 64-bit so that it cannot overflow.
    const int wide = h > 0 ? int(std::int64_t(w) * ch / h) : w;
    // With cw 1280, m 40 and wide 120, left is 580 in the centre, 1120 at the right and 40 at the
    // left.
    const int left = p == 1 ? (cw - wide) / 2 : p == 2 ? cw - m - wide : m;
    R = RECT{left, 0, left + wide, ch};
  }
  const int a = CaptionOpacity();
  // The rasterizer had the presenter's memory as its target, so what remains is to give the
  // rectangle and end the lock.
  if (direct) {
    P->UnlockSubMemory(Slot, dib.get(), R);
    return;
  }
  if (Model || CaptionRasterizerReady()) ScaleDIBOpacity(*dib, a);
  else SetDIBAlphaByKeyColor(*dib, a);
  P->LoadSubDIB(Slot, dib.get(), R);
}

void TMainForm::UpdateSkinCaptionLabels() {
  QString text;
  {
    // Held only while copying, so the labels are updated without blocking other users of the lock.
    TBCAutoLock l(&FSubLock);
    FSkinCaptionStyles = FCurrentColorList[0];
    text = FCurrentCaptionText[0];
  }
  for (TSkinLabel* label : FSkinLabelList)
    if (label->Tag == 24599 || label->Tag == 24600) {
      // The label keeps a pointer, so it must point to a member that outlives this call. It is set
      // before the text, so that the new caption meets its own styles.
      label->CCL = &FSkinCaptionStyles;
      label->SetCaption(text);
    }
}
