/*
 * Decodes MPEG-4 through xvidcore into planes this class owns. Init loads the library, creates the
 * decoder and feeds it any stream header; Decode steps over headers until a picture comes out, and
 * Drain fetches the last one held back. FFrame is shared by these calls and carries the plane
 * pointers, which makePlanes renews whenever the size changes. Both decoding paths end in
 * sendPicture.
 */
#include "codecs/video/XvidVideoCodec.h"

#include "foundation/baseutils/BaseUtils.h"
#include "platform/win32/Library.h"

namespace {
// Pixel aspect of the header's code; false for the reserved codes.
bool pixelAspect(const xvid_dec_stats_t& st, int& w, int& h) {
  // The unused first entry lets the code index the table directly: code 2 gives 12:11.
  static constexpr int table[6][2] = {{0, 0}, {1, 1}, {12, 11}, {10, 11}, {16, 11}, {40, 33}};
  const int par = st.data.vol.par;
  if (par >= 1 && par <= 5) {
    w = table[par][0];
    h = table[par][1];
    return true;
  }
  // These codes take the aspect from the header's explicit width and height; 6 to 14 remain and
  // give false.
  if (par == 0 || par == 15) {
    w = st.data.vol.par_width;
    h = st.data.vol.par_height;
    return true;
  }
  return false;
}
}  // namespace

TXvidVideoCodec::~TXvidVideoCodec() {
  // The decoder must be destroyed while the library that holds its code is still loaded.
  if (FCreate.handle && xvid_decore) GuardedOutsideCall([&] { xvid_decore(FCreate.handle, XVID_DEC_DESTROY, nullptr, nullptr); });
  if (FHan) FreeLibrary(FHan);
}

// Planes for a picture of this size: luma width x (height + 100), each chroma plane a quarter.
void TXvidVideoCodec::makePlanes(int width, int height) {
  // At 640 x 480 luma takes 640 x 580 = 371200 bytes and each chroma plane 92800, which is 290
  // rows of 320.
  const std::size_t luma = std::size_t(width) * std::size_t(height + 100);
  // assign may move the storage, so the plane pointers are set anew right after it.
  FPlanes.assign(luma + 2 * (luma / 4), 0);
  FFrame.output.csp = XVID_CSP_PLANAR;
  FFrame.output.plane[0] = FPlanes.data();
  FFrame.output.plane[1] = FPlanes.data() + luma;
  FFrame.output.plane[2] = FPlanes.data() + luma + luma / 4;
  FFrame.output.stride[0] = width;
  FFrame.output.stride[1] = FFrame.output.stride[2] = width / 2;
}

bool TXvidVideoCodec::Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy,
                           std::uint32_t, const std::uint8_t* leadbytes, std::int32_t leadbytescnt,
                           const AM_MEDIA_TYPE*, HWND wnd) {
  FWnd = wnd;
  FCreate = {};
  FFrame = {};
  if (codecId != 13) return false;
  if (avIdx == 0 || avIdy == 0 || avIdx > 16384 || avIdy > 16384) return false;
  try {
    FDLLName = dllName;
    FHan = LoadAppLibrary(dllName);
    if (!FHan || !BindProc(FHan, xvid_global, "xvid_global") || !BindProc(FHan, xvid_decore, "xvid_decore"))
      return false;
    xvid_gbl_init_t init{};
    init.version = kVersion;
    if (xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr) < 0) return false;
    // xvidcore checks the version field of the records it is given, so it is filled in before the
    // first use.
    FCreate.version = FFrame.version = kVersion;
    FCreate.width = int(avIdx);
    FCreate.height = int(avIdy);
    makePlanes(FCreate.width, FCreate.height);
    if (xvid_decore(nullptr, XVID_DEC_CREATE, &FCreate, nullptr) < 0 || !FCreate.handle) return false;
    // Containers that keep the stream header in the format block (MP4, Matroska): xvidcore
    // reads it before the first picture.
    if (leadbytes && leadbytescnt > 0) Decode(leadbytes, std::uint32_t(leadbytescnt), nullptr, 0, 0);
    return true;
  } catch (...) {
    return false;
  }
}

bool TXvidVideoCodec::OnSeek() {
  // Nothing is reset here; the next Decode passes the discontinuity flag once and clears it.
  FDiscontinue = true;
  return FHan != nullptr;
}

// At the end of the stream the reference picture xvidcore still holds comes out.
HRESULT TXvidVideoCodec::Drain(IVideoDelever* trans) {
  if (!FCreate.handle) return S_OK;
  FFrame.bitstream = nullptr;
  // A length of -1 with no bitstream asks xvidcore for the picture it still holds.
  FFrame.length = -1;
  xvid_dec_stats_t stats{};
  stats.version = kVersion;
  const int rc = xvid_decore(FCreate.handle, XVID_DEC_DECODE, &FFrame, &stats);
  // Zero means nothing came out and a negative type is a header report, so neither is a picture to
  // send.
  if (rc < 0 || stats.type <= 0) return S_OK;
  return sendPicture(trans, stats.type, -1, -1);
}

HRESULT TXvidVideoCodec::sendPicture(IVideoDelever* trans, int type, std::int32_t arx, std::int32_t ary) {
  for (int i = 0; i < 3; ++i) {
    FPic.data[i] = static_cast<std::uint8_t*>(FFrame.output.plane[i]);
    FPic.linesize[i] = FFrame.output.stride[i];
  }
  FPic.pix_fmt = 0;
  FPic.frame_type = type == XVID_TYPE_IVOP ? 1 : type == XVID_TYPE_BVOP ? 3 : 2;
  // Init decodes the stream header without a receiver; a picture that appears then is dropped.
  return trans ? trans->SendSample(this, &FPic, true, FCreate.width, FCreate.height, arx, ary, kNoTime, kNoTime)
               : S_OK;
}

HRESULT TXvidVideoCodec::Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t,
                                std::int64_t) {
  if (!FCreate.handle) return S_OK;
  FFrame.bitstream = const_cast<std::uint8_t*>(src);
  FFrame.length = int(srcLen);
  FFrame.general = FDiscontinue ? XVID_LOWDELAY | XVID_DISCONTINUITY : XVID_LOWDELAY;
  FDiscontinue = false;
  std::int32_t arx = -1, ary = -1;
  for (;;) {
    xvid_dec_stats_t stats{};
    stats.version = kVersion;
    const int n = xvid_decore(FCreate.handle, XVID_DEC_DECODE, &FFrame, &stats);
    if (n < 0 || stats.type == 0) return S_OK;
    if (stats.type == XVID_TYPE_VOL) {
      int pw = 0, ph = 0;
      if (pixelAspect(stats, pw, ph)) {
        // The picture's shape is pixel aspect times size: 12:11 pixels at 720 x 576 give
        // 8640:6336, which is 15:11.
        arx = pw * stats.data.vol.width;
        ary = ph * stats.data.vol.height;
      }
      if (stats.data.vol.width != FCreate.width || stats.data.vol.height != FCreate.height) {
        // The next pictures are of the new size: planes for it, so xvidcore never writes past them.
        if (stats.data.vol.width > 0 && stats.data.vol.height > 0 && stats.data.vol.width <= 16384 &&
            stats.data.vol.height <= 16384) {
          FCreate.width = stats.data.vol.width;
          FCreate.height = stats.data.vol.height;
          makePlanes(FCreate.width, FCreate.height);
        }
        return S_OK;
      }
      // A count of 0 would repeat this loop forever, and one beyond the packet would make the
      // remaining length negative.
      if (n == 0 || n > FFrame.length) return S_OK;
      // Goes on behind the header: of 1000 bytes with 40 used, the next call sees the last 960.
      FFrame.bitstream = static_cast<std::uint8_t*>(FFrame.bitstream) + n;
      FFrame.length -= n;
      continue;
    }
    return sendPicture(trans, stats.type, arx, ary);
  }
}
