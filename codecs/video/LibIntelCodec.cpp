/*
 * Passes packets to a decoder library and turns the NV12 surfaces it returns into three separate
 * planes. Decode first runs the packet's times through reorderTimes and stores the result in
 * FrtStart and FrtStop, which sendSurface attaches to the picture. Drain asks for held pictures
 * and moves the same two fields forward itself. Init must have set FOpened before anything is
 * decoded.
 */
#include "codecs/video/LibIntelCodec.h"

#include <cstring>
#include "foundation/baseutils/BaseUtils.h"
#include "platform/win32/Library.h"
#include "video/picture/YV12Image.h"

namespace {
// The comparison is strict, so equal times give the lowest index: {5, 3, 3} yields 1.
int smallestSlot(const std::int64_t (&starts)[3]) {
  int best = 0;
  for (int i = 1; i < 3; ++i)
    if (starts[i] < starts[best]) best = i;
  return best;
}
}  // namespace

TLibIntelCodec::~TLibIntelCodec() {
  // The decoder is closed while its library is still loaded; FOpened tells whether there is one to
  // close.
  GuardedOutsideCall([&] {
    if (FOpened && Intel_UnInit) Intel_UnInit(FCodec);
  });
  freePlanes();
  if (FHan) GuardedOutsideCall([&] { FreeLibrary(FHan); });
}

void TLibIntelCodec::freePlanes() {
  FreeAlignedMem(F_Y);
  FreeAlignedMem(F_U);
  FreeAlignedMem(F_V);
  F_Y = F_U = F_V = nullptr;
  FPlaneSize = 0;
}

bool TLibIntelCodec::InitLib(const QString& dllName) {
  FDLLName = dllName;
  FHan = LoadAppLibrary(dllName);
  if (!FHan) return false;
  BindProc(FHan, Intel_Init, "Intel_Init");
  BindProc(FHan, Intel_Decode, "Intel_Decode");
  BindProc(FHan, Intel_UnInit, "Intel_UnInit");
  // Intel_UnInit is optional; the destructor tests for it.
  return Intel_Init && Intel_Decode;
}

bool TLibIntelCodec::Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy,
                          std::uint32_t fcc, const std::uint8_t* leadbytes, std::int32_t leadbytescnt,
                          const AM_MEDIA_TYPE* mt, HWND wnd) {
  try {
    freePlanes();
    FOpened = false;
    UsingTimeRevert = 0;
    F_BFramePos = 0;
    FWnd = wnd;
    FAVDX = std::int32_t(avIdx);
    FAVDY = std::int32_t(avIdy);
    OnSeek();
    FFCC = fcc;
    // Only the low 22 bits choose the codec. An id outside these cases fails before the library is
    // loaded.
    switch (codecId & 0x3FFFFF) {
      case 2: FCodecID = kIntelCodecMpeg2; break;
      case 28: FCodecID = kIntelCodecH264; break;
      case 18: case 19: case 72: case 73: FCodecID = kIntelCodecVc1; break;
      default: return false;
    }
    if (!InitLib(dllName)) return false;
    FCodec = Intel_Init(FCodecID, FAVDX, FAVDY, FFCC, leadbytes, leadbytescnt, mt, reinterpret_cast<void*>(wnd));
    if (!FCodec) return false;
    FOpened = true;
    return true;
  } catch (...) {
    return false;
  }
}

bool TLibIntelCodec::OnSeek() {
  FrtStart = FrtStop = 0;
  for (int i = 0; i < 3; ++i) F_BFrames1[i] = F_BFrames2[i] = 0;
  return true;
}

// Once start times go back in time the decoder gets them in decode order: from then on each
// picture takes the earliest of the three latest times.
void TLibIntelCodec::reorderTimes(std::int64_t& start, std::int64_t& stop) {
  if (start == kNoTime) return;
  // A start more than 100 units before the previous one turns the reordering on. The previous
  // times are put in a slot first, so that they take part in the comparison.
  if (!UsingTimeRevert && FrtStart > 0 && start < FrtStart - 100) {
    UsingTimeRevert = 1;
    F_BFrames1[F_BFramePos] = FrtStart;
    F_BFrames2[F_BFramePos] = FrtStop;
    F_BFramePos = smallestSlot(F_BFrames1);
  }
  if (!UsingTimeRevert) return;
  // The new times overwrite the slot handed out last, so each time leaves only once. With slots
  // {1200, 400, 800} the picture gets 400; if 2400 comes next it replaces 400, and 800 goes out.
  F_BFrames1[F_BFramePos] = start;
  F_BFrames2[F_BFramePos] = stop;
  const int slot = smallestSlot(F_BFrames1);
  start = F_BFrames1[slot];
  stop = F_BFrames2[slot];
  F_BFramePos = slot;
}

HRESULT TLibIntelCodec::Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans,
                               std::int64_t rtStart, std::int64_t rtStop) {
  FFrameTime = FBaseAvgRate;
  // Runs before the checks on the packet, so the times of an empty packet are recorded too.
  reorderTimes(rtStart, rtStop);
  FrtStart = rtStart;
  FrtStop = rtStop;
  if (!FOpened || !src || srcLen == 0) return S_OK;
  FSurface = nullptr;
  std::int32_t got = 0;
  GuardedOutsideCall([&] { got = Intel_Decode(FCodec, src, std::int32_t(srcLen), &FSurface); });
  if (got > 0 && FSurface) sendSurface(trans, *FSurface);
  return S_OK;
}

// The pictures the library still holds, with the times counted on.
HRESULT TLibIntelCodec::Drain(IVideoDelever* trans) {
  if (!FOpened) return S_OK;
  // The bound ends the loop even if the library keeps returning surfaces.
  for (int guard = 0; guard < 64; ++guard) {
    FSurface = nullptr;
    std::int32_t got = 0;
    GuardedOutsideCall([&] { got = Intel_Decode(FCodec, nullptr, 0, &FSurface); });
    if (got <= 0 || !FSurface) break;
    // Each held picture follows on from the last: 400 to 800 becomes 800 to 1200. Without a usable
    // interval the times stay as they are.
    if (FrtStop != kNoTime && FrtStop > FrtStart) {
      const std::int64_t d = FrtStop - FrtStart;
      FrtStart = FrtStop;
      FrtStop += d;
    }
    sendSurface(trans, *FSurface);
  }
  return S_OK;
}

HRESULT TLibIntelCodec::sendSurface(IVideoDelever* trans, const TIntelSurface& s) {
  const int w = s.CropW, h = s.CropH, pitch = s.Pitch;
  if (w <= 0 || h <= 0 || pitch < w || !s.Y || !s.UV) return S_OK;
  // Planes for this surface; made again whenever a surface needs more.
  const std::size_t size = std::size_t(pitch) * h + 1024;
  if (!F_Y || size > FPlaneSize) {
    freePlanes();
    F_Y = static_cast<std::uint8_t*>(AllocAlignedMem(size));
    F_U = static_cast<std::uint8_t*>(AllocAlignedMem(size));
    F_V = static_cast<std::uint8_t*>(AllocAlignedMem(size));
    FPlaneSize = size;
  }
  std::uint8_t* luma = F_Y;
  // Rows without padding need no copy: FPic then points straight at the library's luma, which must
  // stay valid until SendSample returns.
  if (pitch == FAVDX && pitch == w) {
    luma = s.Y;
  } else {
    // Closes up the row padding: with width 720 and pitch 768, row 1 is read at 768 and written at
    // 720.
    for (int r = 0; r < h; ++r) std::memcpy(F_Y + std::size_t(r) * w, s.Y + std::size_t(r) * pitch, std::size_t(w));
  }
  const int cw = w / 2, ch = h / 2;
  for (int r = 0; r < ch; ++r) {
    const std::uint8_t* uv = s.UV + std::size_t(r) * pitch;
    std::uint8_t* u = F_U + std::size_t(r) * cw;
    std::uint8_t* v = F_V + std::size_t(r) * cw;
    // UV holds U and V bytes in turn, so bytes 0 and 1 become u[0] and v[0], bytes 2 and 3 u[1]
    // and v[1].
    for (int x = 0; x < cw; ++x) u[x] = uv[2 * x], v[x] = uv[2 * x + 1];
  }
  FPic.data[0] = luma;
  FPic.data[1] = F_U;
  FPic.data[2] = F_V;
  FPic.linesize[0] = w;
  FPic.linesize[1] = FPic.linesize[2] = cw;
  FPic.pix_fmt = 0;
  return trans ? trans->SendSample(this, &FPic, true, w, h, 0, 0, FrtStart, FrtStop) : S_OK;
}
