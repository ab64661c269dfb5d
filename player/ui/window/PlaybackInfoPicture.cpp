// The playback information picture the main window draws itself (over a presenter or on the
// overlay panel): the video format, bit rate, frame number, frame rates and processor load.
#include <QFileInfo>
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/utils/CpuUsage.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/dshowutil/ZuvCodecEx.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/Time.h"
#include "codecs/video/FFVideoCodec.h"
#include "player/MainForm.h"
#include "player/ui/window/PlaybackInfoPicture.h"
#include "playlist/window/OverlayForm.h"
#include "video/presenters/BaseAllocator.h"
#include "video/transform/MediaInfoOSD.h"

namespace {

// The open-source splitters' bit-rate report.
struct IBitRateInfo : IUnknown {
  static constexpr GUID iid = "{EB2CD9E6-BA08-4ACB-AA0F-3D8D0DD521CA}"_guid;
  // These are COM vtable slots: their order after IUnknown must match the filters that implement
  // the interface.
  virtual DWORD GetCurrentBitRate() = 0;
  virtual DWORD GetAverageBitRate() = 0;
};

// Asks pins, not filters, and returns the first that answers, or null when none does.
ComPtr<IBitRateInfo> findBitRateInfo(IFilterGraph* graph) {
  for (const ComPtr<IBaseFilter>& filter : GraphFilters(graph)) {
    std::vector<ComPtr<IPin>> pins;
    if (!EnumFilterPins(filter.Get(), pins)) continue;
    for (const ComPtr<IPin>& pin : pins)
      if (ComPtr<IBitRateInfo> info = QueryAs<IBitRateInfo>(pin.Get())) return info;
  }
  return nullptr;
}

}  // namespace

// Returns the frame time, in 100 ns units, of the first connected video pin that has a positive
// one. bih is written for each video pin passed on the way, so it can be filled even when the
// result is 0.
std::int64_t VideoFormatOfGraph(IFilterGraph* graph, BITMAPINFOHEADER* bih) {
  if (!graph) return 0;
  for (const ComPtr<IBaseFilter>& filter : GraphFilters(graph)) {
    std::vector<ComPtr<IPin>> pins;
    if (!EnumFilterPins(filter.Get(), pins)) continue;
    for (const ComPtr<IPin>& pin : pins) {
      AM_MEDIA_TYPE mt{};
      // An unconnected pin has no media type and is skipped.
      if (FAILED(pin->ConnectionMediaType(&mt))) continue;
      std::int64_t frameTime = 0;
      BITMAPINFOHEADER header{};
      if (mt.majortype == MEDIATYPE_Video && GetBitmapInfoHeader(&mt, header)) {
        frameTime = GetAvgTimePerFrame(&mt);
        if (bih) *bih = header;
      }
      // Frees the format block before a possible return; header is a copy and stays valid.
      FreeMediaType(mt);
      if (frameTime > 0) return frameTime;
    }
  }
  return 0;
}

std::int64_t TMainForm::GetBitmapInfoHeader(BITMAPINFOHEADER* bih) { return VideoFormatOfGraph(FSession.FMediaGraphBuilder.Get(), bih); }

QString PlaybackInfoOutputLine(const BITMAPINFOHEADER& h, const QString& bitRate) {
  // Compression 0 is plain RGB, named by its depth: 24 bits give "RGB24".
  const QString format = h.biCompression != 0 ? GetCompressionName(h.biCompression) : QStringLiteral("RGB%1").arg(h.biBitCount);
  return FormatMessageText(OSDVideoOutStr, format, int(h.biWidth), int(h.biWidth), int(h.biHeight), bitRate);
}

// Gathers the figures, draws them into one picture, then gives it to the presenter or, without
// one, to the caption panel and overlay window. Frame rate and frame number come from the graph's
// media type, processor load from GetCPUUsage.
void TMainForm::DrawPlaybackInfo() {
  TBaseAllocator* presenter = FSession.GetVMRAllocator();
  BITMAPINFOHEADER header{};
  const std::int64_t T64 = GetBitmapInfoHeader(&header);
  const std::uint32_t T = std::uint32_t(T64 & 0xFFFFFFFF);
  // The frame time is in 100 ns units: 400000 gives 25 frames per second. Zero stays 0 and avoids
  // the division.
  double F = T != 0 ? 10000000.0 / T : 0;
  if (TFFVideoCodec* own = FSession.GetZuvVideoCodec()) {
    // The player's own decoder has priority over the rate from the media type.
    F = own->GetFPSRate();
  } else if (FSession.MediaFrameRate > 0) {
    const QString ext = QFileInfo(FSession.FCurrentMediaFile).suffix().toUpper();
    // Applies to extensions containing TP or TS, such as m2ts, and rounds to three decimals:
    // 23.976024 becomes 23.976.
    if (ext.contains(QStringLiteral("TP")) || ext.contains(QStringLiteral("TS"))) F = std::round(FSession.MediaFrameRate * 1000) / 1000;
  }
  QString outLine = QStringLiteral("Unknown");
  int W = 0, H = 0;
  // A zero biSize means no video header was found, so the line stays "Unknown" and both sizes 0.
  if (header.biSize != 0) {
    QString bitRate;
    if (ComPtr<IBitRateInfo> info = findBitRateInfo(FSession.FMediaGraphBuilder.Get()))
      bitRate = FormatMessageText(QStringLiteral(", BitRate : %.0nK,%.0nK (avg,cur)"), info->GetAverageBitRate() / 1000.0,
                                  info->GetCurrentBitRate() / 1000.0);
    else bitRate = QStringLiteral(", BitRate : Not supported");
    outLine = PlaybackInfoOutputLine(header, bitRate);
    W = std::abs(int(header.biWidth));
    // The height is negative in a top-down bitmap header.
    H = std::abs(int(header.biHeight));
  }
  CollectCPUData();
  const int load = GetCPUUsage(0);
  // Time divided by frame time: 20000000 / 400000 is frame 50.
  const std::int64_t N = T != 0 ? FSession.GetMediaCurrentTime() / T : 0;
  const QString notSupported = QStringLiteral("#Frame : %d%s, FrameRate : Not supported/%.2n, Player CPU : %d%% of one core");
  QString frameLine;
  if (presenter) {
    const std::uint32_t now = Tick();
    // Unsigned subtraction stays right when the tick counter wraps.
    const std::uint32_t elapsed = now - FLastOSDTime;
    const std::uint32_t count = presenter->FramesDrawn();
    // A counter lower than last time, as after a restart, counts as no frames instead of wrapping
    // to a huge number. With 30 frames in 500 ms the rate below is 30 / 0.5 = 60.
    const std::uint32_t drawn = count >= FFrameCount ? count - FFrameCount : 0;
    FLastOSDTime = now;
    FFrameCount = count;
    // Measured in floating point: under a second between two calls is common.
    if (drawn > 0 && elapsed > 0)
      frameLine = FormatMessageText(OSDFrameInfoStr, int(N), QString(), drawn / (elapsed / 1000.0), F, load);
    else frameLine = FormatMessageText(notSupported, int(N), QString(), F, load);
  } else {
    // Without a presenter there is no drawn-frame counter, so no measured rate.
    frameLine = FormatMessageText(notSupported, int(N), QString(), F, load);
  }
  TMediaInfoOSDSource source;
  if (!MediaInfoOSDSource(source)) source.Panel = true;
  TMediaInfoOSDVideo video;
  video.OutInfo = outLine;
  video.PlayInfo = frameLine;
  video.InputName = FSession.FVideoCodecFCC;
  video.InputWidth = W;
  video.InputHeight = H;
  video.Aspect = H != 0 ? double(W) / H : 0;
  const int pw = MainPanel ? MainPanel->width() : 0, ph = MainPanel ? MainPanel->height() : 0;
  auto picture = std::make_unique<TFastDIB>();
  const bool overlayShown = FOverlayForm && OverlayCaptionWindowShown;
  // The colour key must belong to the surface that will show the picture: the overlay window when
  // it is shown, otherwise the session's.
  const std::int64_t key = overlayShown ? std::int64_t(FOverlayForm->FColorKey) : std::int64_t(FSession.FColorKey);
  // On failure the picture shown before stays, though the time and frame counters have already
  // moved on.
  if (!DrawMediaInfoOSD(*picture, pw, ph, presenter != nullptr, key, source, video, SoundRendererPin())) return;
  if (presenter) {
    // Slot 1 is separate from slot 0, which LocalTextEffect uses, so the picture and a message do
    // not replace each other. The picture is freed on return.
    presenter->LoadMsgDIB(1, picture.get(), RECT{0, 0, picture->Width(), picture->Height()});
    return;
  }
  {
    // The map entry is swapped under FSubLock, and the block ends before the widgets are touched,
    // so the lock is not held while they redraw.
    TBCAutoLock l(&FSession.FSubLock);
    FOvrCaptionMap[3] = std::move(picture);
  }
  if (QWidget* panel = CaptionPanelWidget()) {
    panel->setVisible(true);
    // Only schedules a repaint, which happens after the new picture is in the map.
    panel->update();
  }
  if (overlayShown) {
    // The overlay window is made visible before its caption is drawn.
    if (!FOverlayForm->isVisible()) FOverlayForm->show();
    FOverlayForm->DrawOverlayCaption(true);
  }
}
