// The hand-over of timed captions: which slot changed, and on which target its caption is drawn
// (the window's caption panel, a presenter's subtitle pictures, the VMR mixer bitmap, or the video
// transform's caption slots), with the window's follow-up posted to it as message 0x88D. Runs on
// the caption put thread; what it knows of the screen is the layout the window published.
#include <algorithm>
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "pipeline/alphabitmap/VMRBitmap.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/session/PlaybackSession.h"
#include "subtitles/SmiAnalysis.h"
#include "video/picture/OverlayMasks.h"
#include "video/presenters/BaseAllocator.h"
#include "video/text/CaptionLayout.h"
#include "video/text/CaptionMakeThread.h"
#include "video/transform/VideoTransform.h"

// Draws a slot's caption on the target in use and remembers it, so that an unchanged caption is
// not drawn again. PutCaption compares it with what the slot last showed, takes the first target
// that applies and notes the choice in the view's draw type. DrawPresenterCaption and
// DrawVMRBitmapCaption have the picture made by the caption make thread and then place it. The
// layout is copied once under FSubLock and passed on, so a caption is placed by one consistent set
// of sizes. Slots outside 0 to 2 are ignored; for the others a last follow-up is posted even when
// nothing changed.
void TPlaybackSession::PutCaption(int Slot, const QString& Caption, std::int64_t Time, const TCaptionStyleList& Styles,
                           const TSmiArrayOfInt& NormalIndexes, const TSmiArrayOfInt& ForceIndexes,
                           TSmiAnalysis* Model) {
  if (Slot < 0 || Slot > 2) return;
  // An empty index list does not count as a change by itself; the text then decides.
  const bool indexesDiffer = !NormalIndexes.empty() && NormalIndexes != FCurrentNormalCaptionIndex[std::size_t(Slot)];
  // With CaptionExternalRTRender on, a model in mode 2 is drawn again on every put, even with the
  // same text and indexes.
  const bool changed = indexesDiffer || Caption != FCurrentCaptionText[std::size_t(Slot)] ||
                       (CaptionExternalRTRender && Model && Model->FCaptionMode == 2);
  if (CaptionVisible && changed) {
    if (TTSUsingSubtitle && FView) FView->SpeakCaption(Slot, Caption);
    // Without a view the draw type goes into this local and is dropped, so the branches below need
    // no check of their own.
    std::atomic<std::int32_t> headless{0};
    std::atomic<std::int32_t>& drawType = FView ? FView->CaptionDrawType() : headless;
    TCaptionLayout layout;
    {
      TBCAutoLock l(&FSubLock);
      layout = Layout;
    }
    // 3. What the slot shows now.
    TVideoTransform* trans = GetVideoTrans();
    FCurrentCaptionText[std::size_t(Slot)] = Caption;
    FCurrentNormalCaptionIndex[std::size_t(Slot)] = NormalIndexes;
    FCurrentForceCaptionIndex[std::size_t(Slot)] = ForceIndexes;
    FCurrentColorList[std::size_t(Slot)] = Styles;
    bool drawn = true;
    // Stays 4 when no branch draws, as for slots 1 and 2 when the mixer bitmap is the target.
    drawType = 4;
    TBaseAllocator* presenter = FIdleAllocator ? FIdleAllocator.get() : FMediaAllocator.get();
    const bool vmrBitmap = FVMRBitmap && FVMRBitmap->GetIsVMR();
    // 4. The first target that applies.
    if (VideoRenderDevice == 15 && CaptionDrawMode == 0) {
      PostMessage(FHandle, MsgCaptionFollowUp, 1, 7);
      if (FView) FView->DrawPanelCaption(Slot, Caption, Model, Styles, Time);
      drawType = 0;
    } else if (CaptionDrawMode == 2 && presenter) {
      PostMessage(FHandle, MsgCaptionFollowUp, 1, 2);
      drawn = DrawPresenterCaption(Slot, presenter, Model, Styles, Caption, Time, layout);
      drawType = 3;
    } else if (CaptionDrawMode == 2 && vmrBitmap) {
      // The mixer bitmap carries slot 0 alone. The other slots end here without trying a later
      // target, and since drawn stays true they are not put again.
      if (Slot == 0) {
        PostMessage(FHandle, MsgCaptionFollowUp, 1, 2);
        DrawVMRBitmapCaption(Caption, Styles, Model, Time, layout);
        drawType = 2;
      }
    } else if (trans) {
      if (vmrBitmap) FVMRBitmap->Draw(true);
      // The caption now goes through the transform, so the presenter's picture for this slot is
      // dropped; otherwise an old one could remain beside it.
      if (FMediaAllocator) FMediaAllocator->LoadSubDIB(Slot, nullptr, RECT{0, 0, 0, 0});
      PostMessage(FHandle, MsgCaptionFollowUp, 1, 4);
      trans->DrawImageCaption(Time, Slot, Caption, Styles, Model);
      drawType = 1;
    } else if (vmrBitmap) {
      if (Slot == 0) {
        PostMessage(FHandle, MsgCaptionFollowUp, 1, 2);
        DrawVMRBitmapCaption(Caption, Styles, Model, Time, layout);
        drawType = 2;
      }
    } else if (presenter) {
      PostMessage(FHandle, MsgCaptionFollowUp, 1, 2);
      drawn = DrawPresenterCaption(Slot, presenter, Model, Styles, Caption, Time, layout);
      drawType = 3;
    }
    // A caption no target could take yet (the presenter before the panel has its size) is put again
    // on the next pass rather than counted as shown.
    if (!drawn) {
      FCurrentCaptionText[std::size_t(Slot)].clear();
      FCurrentNormalCaptionIndex[std::size_t(Slot)].clear();
      FCurrentForceCaptionIndex[std::size_t(Slot)].clear();
    }
    // 5. and 6.
    PostMessage(FHandle, MsgCaptionFollowUp, 1, 3);
    if (!FIdleAllocator && FMediaAllocator && !MediaOpening) FMediaAllocator->UpdateScreen();
  }
  // 7.
  PostMessage(FHandle, MsgCaptionFollowUp, 1, 6);
}

// Gives the video's rectangle to captions tied to it, and an empty one to the rest: pictures
// follow CaptionExternalOnVid, text its style row's frame limit. QRect's right and bottom are the
// last pixels inside and RECT's the first outside, hence the added 1: an area 100 wide at 0 ends
// at 99 and gives 100.
RECT TPlaybackSession::CaptionVideoRect(int Slot, const TSmiAnalysis* Model, const QRect& area) const {
  if ((Model && CaptionExternalOnVid) || (!Model && CaptionLimitFrame[CaptionStyleRow(Slot)]))
    return RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
  return RECT{0, 0, 0, 0};
}

void TPlaybackSession::DrawVMRBitmapCaption(const QString& Caption, const TCaptionStyleList& Styles, TSmiAnalysis* Model,
                                            std::int64_t Time, const TCaptionLayout& layout) {
  if (!FVMRBitmap) return;
  const int a = CaptionOpacity();
  TCaptionJob job;
  job.text = Caption;
  job.styles = Styles;
  job.img = Model;
  job.wid = layout.VideoPixWidth;
  job.hei = layout.VideoPixHeight;
  job.crt = Time;
  job.videoWidth = layout.VideoWidth;
  job.videoHeight = layout.VideoHeight;
  job.frameRate = VideoFrameRate;
  std::unique_ptr<TFastDIB> dib = CaptionMakeThread().Make(job).picture;
  // Leaving here for an unpublished video size also keeps the divisions below from dividing by
  // zero.
  if (!dib || dib->Empty() || layout.VideoPixWidth <= 0 || layout.VideoPixHeight <= 0) {
    FVMRBitmap->Draw(true);
    return;
  }
  if (Model || CaptionRasterizerReady()) InvertScaleDIBAlpha(*dib, a);
  else SetDIBAlphaSoftEdge(*dib, a);
  FVMRBitmap->LoadDIB(*dib);
  const bool image = Model && Model->FCaptionMode == 2;
  if (CoversCaptionArea(dib->Width(), dib->Height(), layout.VideoPixWidth, layout.VideoPixHeight)) {
    FVMRBitmap->DrawTo(0, 0, 1, 1, a / 255.0f);
    return;
  }
  // The margin is a share of the video's height: 24 pixels of 480 plus 5 percent make 0.05 + 0.05
  // = 0.1. Pictures of a mode 2 model get no margin.
  const float T = image ? 0 : float(CaptionTBPixel[0]) / layout.VideoPixHeight + CaptionPercent[0] / 100.0f;
  const float L = image ? 0 : float(CaptionTBPixel[0]) / layout.VideoPixWidth + CaptionPercent[0] / 100.0f;
  const int p = GetCaptionPos(0);
  if (Model || !CaptionVert[0]) {
    const float f = float(dib->Height()) / layout.VideoPixHeight;
    // A picture 96 high on a 480 high video has f = 0.2; at the bottom with a margin of 0.1 it
    // runs from 0.7 to 0.9. The middle position ignores the margin.
    const float top = p == 0 ? T : p == 1 ? 0.5f - f / 2 : 1 - f - T;
    FVMRBitmap->DrawTo(0, top, 1, top + f, a / 255.0f);
  } else {
    const float f = float(dib->Width()) / layout.VideoPixWidth;
    const float left = p == 0 ? L : p == 1 ? 0.5f - f / 2 : 1 - f - L;
    FVMRBitmap->DrawTo(left, 0, left + f, 1, a / 255.0f);
  }
}

// Returns false only without a presenter or a panel size, which makes PutCaption forget the
// caption so that a later pass tries again. An empty caption counts as drawn, because clearing the
// slot is all it needs.
bool TPlaybackSession::DrawPresenterCaption(int Slot, TBaseAllocator* P, TSmiAnalysis* Model,
                                            const TCaptionStyleList& Styles, const QString& Caption, std::int64_t Time,
                                            const TCaptionLayout& layout) {
  if (!P) return false;
  // Before the window has published its panel's size, nothing can be placed.
  const int cw = layout.PanelWidth, ch = layout.PanelHeight;
  if (cw <= 0 || ch <= 0) return false;
  const int r = CaptionStyleRow(Slot);
  // 2. The presenter's own memory as the target of the rasterizer.
  int pitch = 0;
  // Null means the picture is made in a bitmap of its own and handed over with LoadSubDIB. Once
  // memory is locked, both returns below have to unlock it.
  std::uint8_t* direct = CaptionRasterizerReady() ? static_cast<std::uint8_t*>(P->LockSubMemory(Slot, pitch)) : nullptr;
  const QRect area = layout.VideoArea();
  TCaptionJob job;
  job.index = Slot;
  job.text = Caption;
  job.styles = Styles;
  job.img = Model;
  job.wid = cw;
  job.hei = ch;
  job.vidrect = CaptionVideoRect(Slot, Model, area);
  job.pp = direct;
  job.cw = pitch;
  job.crt = Time;
  job.videoWidth = layout.VideoWidth;
  job.videoHeight = layout.VideoHeight;
  job.frameRate = VideoFrameRate;
  std::unique_ptr<TFastDIB> dib = CaptionMakeThread().Make(job).picture;
  // An empty text clears the slot even if a picture was made.
  if (!dib || dib->Empty() || Caption.isEmpty()) {
    if (direct) P->UnlockSubMemory(Slot, nullptr, RECT{0, 0, 0, 0});
    P->LoadSubDIB(Slot, nullptr, RECT{0, 0, 0, 0});
    return true;
  }
  const int w = dib->Width(), h = dib->Height();
  // 4. Bottom bars over the video lift a bottom caption.
  const int p = GetCaptionPos(Slot);
  const int t = CaptionScreenPos[r];
  // On a panel 1080 high, 5 percent and 10 pixels give 54 + 10 = 64; the percentage is rounded
  // down to whole pixels.
  const int m = ch * CaptionPercent[r] / 100 + CaptionTBPixel[r];
  int e = 0;
  // The lift is for horizontal bottom captions measured against the whole panel. Those placed by
  // the video's area keep their plain margin.
  if ((layout.FullScreen || ControlMenuType == 1) && !CaptionVert[r] && CaptionPos[r] == 2 &&
      (t < 1 || (!layout.FullScreen && layout.PersistScreen < 1)))
    e = layout.BottomBars;
  const int o = m + e;
  const bool wholePanel = (!layout.FullScreen && layout.PersistScreen < 1) || t < 1;
  RECT R{0, 0, cw, h};
  if (CoversCaptionArea(w, h, cw, ch)) {
    R = RECT{0, 0, cw, ch};
  } else if (Model || !CaptionVert[r]) {
    if (p == 1) {
      const int top = (ch - h) / 2;
      R = RECT{0, top, cw, top + h};
    } else if (p == 2) {
      int top = wholePanel ? 0 : area.top(), height = wholePanel ? ch : area.height();
      // Moves the caption below the video. With a panel of 1080, a video from 140 to 940, a
      // caption 100 high and o = 20, top becomes 280 and bottom 1060, so the caption fills 960 to
      // 1060, 20 under the video.
      if (!wholePanel && t == 2) top = std::min(top + h + 2 * o, ch - height + 2 * o);
      const int bottom = top + height - o;
      R = RECT{0, bottom - h, cw, bottom};
    } else {
      int top = wholePanel ? 0 : area.top();
      // The same at the upper edge: 140 - 100 - 40 = 0, so the caption fills 20 to 120 and ends 20
      // above the video.
      if (!wholePanel && t == 2) top = std::max(0, top - h - 2 * o);
      R = RECT{0, top + o, cw, top + o + h};
    }
  } else {
    // A vertical caption is scaled to the panel's height in proportion: 200 by 540 on a panel 1080
    // high becomes 400 wide. The product is taken in 64 bits so that it cannot overflow.
    const int wide = h > 0 ? int(std::int64_t(w) * ch / h) : w;
    const int left = p == 1 ? (cw - wide) / 2 : p == 2 ? cw - m - wide : m;
    R = RECT{left, 0, left + wide, ch};
  }
  const int a = CaptionOpacity();
  // The rasterizer was given the presenter's own memory, so unlocking it with the rectangle is the
  // whole hand-over.
  if (direct) {
    P->UnlockSubMemory(Slot, dib.get(), R);
    return true;
  }
  if (Model || CaptionRasterizerReady()) ScaleDIBOpacity(*dib, a);
  else SetDIBAlphaByKeyColor(*dib, a);
  P->LoadSubDIB(Slot, dib.get(), R);
  return true;
}
