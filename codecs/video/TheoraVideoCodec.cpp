/*
 * Decodes Theora packets through a DLL bound at run time and sends out the picture region of each
 * frame. Init prepares ti and tc, feeds them any header packets from the lead bytes and has
 * initDecoder build td. Decode also accepts headers inside the stream: they clear inited, and the
 * next data packet rebuilds td from the updated ti. The info and comment records must therefore be
 * set up before the first header packet is parsed.
 */
#include "codecs/video/TheoraVideoCodec.h"

#include "foundation/numeric/CpuFeatures.h"
#include "foundation/baseutils/BaseUtils.h"
#include "platform/win32/Library.h"

TTheoraVideoCodec::~TTheoraVideoCodec() {
  // The flags tell which records were really set up, since Init can leave at several points.
  // Clearing has to come before FreeLibrary, because the functions live in the DLL.
  GuardedOutsideCall([&] {
    if (infoMade && theora_info_clear) theora_info_clear(&ti);
    if (stateMade && theora_clear) theora_clear(&td);
  });
  if (FHan) FreeLibrary(FHan);
}

int TTheoraVideoCodec::header(const std::uint8_t* data, std::size_t len) {
  ogg_packet op{};
  op.packet = const_cast<std::uint8_t*>(data);
  op.bytes = long(len);
  // The library accepts an identification header only from a packet marked as the beginning of the
  // stream, so the mark is set on each one.
  op.b_o_s = 1;
  return theora_decode_header(&ti, &tc, &op);
}

// A decoder from the headers read so far; the one made before goes first.
bool TTheoraVideoCodec::initDecoder() {
  // The old state must be cleared before td is zeroed, or its memory could no longer be reached.
  if (stateMade && theora_clear) theora_clear(&td);
  stateMade = false;
  // The library refuses an info block that no header filled.
  if (ti.width == 0 || ti.height == 0) return false;
  td = {};
  const int r = theora_decode_init(&td, &ti);
  stateMade = r == 0;
  inited = r == 0;
  return inited;
}

bool TTheoraVideoCodec::Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy,
                             std::uint32_t, const std::uint8_t* leadbytes, std::int32_t leadbytescnt,
                             const AM_MEDIA_TYPE*, HWND wnd) {
  FWnd = wnd;
  if (codecId != 31) return false;
  FReadOnly = true;
  try {
    FDLLName = dllName;
    FHan = LoadAppLibrary(dllName);
    if (!FHan) return false;
    BindProc(FHan, theora_decode_init, "theora_decode_init");
    BindProc(FHan, theora_decode_packetin, "theora_decode_packetin");
    BindProc(FHan, theora_decode_YUVout, "theora_decode_YUVout");
    BindProc(FHan, theora_decode_header, "theora_decode_header");
    BindProc(FHan, theora_clear, "theora_clear");
    BindProc(FHan, theora_info_init, "theora_info_init");
    BindProc(FHan, theora_info_clear, "theora_info_clear");
    BindProc(FHan, theora_comment_init, "theora_comment_init");
    BindProc(FHan, theora_comment_clear, "theora_comment_clear");
    BindProc(FHan, set_cpu_flags, "set_cpu_flags");
    // The clear functions and set_cpu_flags are not required here; they are tested for null where
    // they are used.
    if (!theora_decode_init || !theora_decode_YUVout || !theora_decode_header || !theora_decode_packetin ||
        !theora_info_init || !theora_comment_init)
      return false;
    if (set_cpu_flags) {
      const TCPUFeatures& cpu = CPUFeatures();
      // One bit per feature: a CPU with MMX, MMXExt, SSE and SSE2 but no 3DNow gives 1 + 4 + 8 +
      // 16 = 29.
      set_cpu_flags((cpu.HasMMX ? 1 : 0) | (cpu.Has3DNow ? 2 : 0) | (cpu.HasMMXExt ? 4 : 0) | (cpu.HasSSE ? 8 : 0) |
                    (cpu.HasSSE2 ? 16 : 0));
    }
    td = {};
    ti = {};
    tc = {};
    theora_info_init(&ti);
    infoMade = true;
    theora_comment_init(&tc);
    // With no lead bytes Init still succeeds; the decoder is then made in Decode, once the
    // stream's own headers have filled ti.
    if (!leadbytes || leadbytescnt <= 1) return true;
    const std::size_t n = std::size_t(leadbytescnt);
    // With length prefixes, byte 2 is the first byte of the first packet, which is nonzero for a
    // Theora header: 00 2A 80 announces 42 bytes starting with 0x80, and the next length is at
    // offset 44.
    if (n > 2 && leadbytes[2] != 0) {
      // Packets, each after its 16-bit big-endian length; a length past the end ends them.
      std::size_t at = 0;
      while (at + 2 <= n) {
        const std::size_t len = std::size_t(leadbytes[at]) << 8 | leadbytes[at + 1];
        at += 2;
        if (len == 0 || len > n - at || header(leadbytes + at, len) != 0) break;
        at += len;
      }
      // Reached even when the loop stopped early; whether a decoder results then depends on what
      // ti holds.
      return initDecoder();
    }
    // In this layout the header packet starts at offset 4, and ti is filled beforehand with the
    // caller's size and nominal rate and aspect values.
    ti.width = ti.frame_width = avIdx;
    ti.height = ti.frame_height = avIdy;
    ti.fps_numerator = 25;
    ti.fps_denominator = 1;
    ti.aspect_numerator = ti.aspect_denominator = 1;
    ti.version_major = 3;
    static char vendor[] = "zuv_theora";
    tc.vendor = vendor;
    if (n <= 4 || header(leadbytes + 4, n - 4) != 0) return false;
    return initDecoder();
  } catch (...) {
    return false;
  }
}

HRESULT TTheoraVideoCodec::Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t,
                                  std::int64_t) {
  if (!src || srcLen == 0) return S_OK;
  // A set top bit in the first byte marks a Theora header packet. It yields no picture, and the
  // decoder is rebuilt only when the next data packet arrives.
  if (src[0] & 0x80) {
    inited = false;
    header(src, srcLen);
    return S_OK;
  }
  if (!inited && !initDecoder()) return S_OK;
  ogg_packet op{};
  op.packet = const_cast<std::uint8_t*>(src);
  op.bytes = long(srcLen);
  if (theora_decode_packetin(&td, &op) != 0) return S_OK;
  yuv_buffer yuv{};
  if (theora_decode_YUVout(&td, &yuv) != 0) return S_OK;
  // The picture region of the coded frame (offsets from the top left, as the planes run); the
  // padding around it is not part of the picture.
  int w = yuv.y_width, h = yuv.y_height, x = 0, y = 0;
  // The region is used only if it fits inside the coded frame; otherwise the whole frame is shown.
  // A 1920x1080 picture at offset_y 8 in a 1920x1088 frame passes, as 1080 + 8 = 1088.
  if (ti.frame_width > 0 && ti.frame_height > 0 && int(ti.frame_width) + int(ti.offset_x) <= yuv.y_width &&
      int(ti.frame_height) + int(ti.offset_y) <= yuv.y_height) {
    w = int(ti.frame_width);
    h = int(ti.frame_height);
    x = int(ti.offset_x);
    y = int(ti.offset_y);
  }
  // The shifts are 1 where chroma has a different size from luma, so with 4:2:0 a luma offset of 8
  // rows becomes 4 chroma rows.
  const int sx = yuv.uv_width == yuv.y_width ? 0 : 1, sy = yuv.uv_height == yuv.y_height ? 0 : 1;
  // The planes point straight into the library's frame; nothing is copied.
  FPic.data[0] = yuv.y + std::ptrdiff_t(y) * yuv.y_stride + x;
  FPic.data[1] = yuv.u + std::ptrdiff_t(y >> sy) * yuv.uv_stride + (x >> sx);
  FPic.data[2] = yuv.v + std::ptrdiff_t(y >> sy) * yuv.uv_stride + (x >> sx);
  FPic.linesize[0] = yuv.y_stride;
  FPic.linesize[1] = FPic.linesize[2] = yuv.uv_stride;
  FPic.pix_fmt = PlanarPixFmt(!sx, !sy);
  return trans ? trans->SendSample(this, &FPic, true, w, h, 0, 0, kNoTime, kNoTime) : S_OK;
}
