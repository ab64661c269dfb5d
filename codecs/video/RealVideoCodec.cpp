/*
 * Decodes RealVideo by driving a decoder DLL and sending the result on as planar 4:2:0 pictures.
 * Init loads the library, binds its entry points and opens a decoder from the header that
 * ReadRealVideoHeader takes out of the format block. Decode checks a sample's segment table, lets
 * the library write into FYUV and, when the coded size differs from the stream's, scales each
 * plane into FYUV2. Both buffers are laid out for the stream size Fw x Fh, and the decoder handle
 * must be freed before the DLL is unloaded.
 */
#include "codecs/video/RealVideoCodec.h"

#include <cstring>
#include "demux/common/StreamReaders.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Library.h"
#include "platform/win32/Program.h"

namespace {

// One line of a samples (step apart) scaled to b samples.
void scaleLine(const std::uint8_t* s, std::size_t sStep, std::uint32_t a, std::uint8_t* d, std::size_t dStep,
               std::uint32_t b) {
  if (a == b) {
    for (std::uint32_t k = 0; k < b; ++k) d[k * dStep] = s[k * sStep];
    return;
  }
  // The position advances in 16.16 fixed point. Scaling 2 samples (0, 100) to 4 gives a step of
  // 32768 and the output 0, 50, 100, 100.
  const std::uint64_t step = std::uint64_t(a) * 65536 / b;
  for (std::uint32_t k = 0; k + 1 < b; ++k) {
    const std::uint64_t at = k * step;
    const std::uint32_t i = std::uint32_t(at >> 16), f = std::uint32_t(at & 0xFFFF);
    // When enlarging, the position reaches the last source sample before the line ends; the clamp
    // keeps the second tap from reading past it.
    const std::uint32_t next = std::min(i + 1, a - 1);
    // The weights add up to 65535, and the added 32767 makes up for it: two samples of 255 still
    // give 255.
    d[k * dStep] = std::uint8_t(((65535 - f) * s[i * sStep] + f * s[next * sStep] + 32767) >> 16);
  }
  // The last sample is copied exactly, whatever the truncated step would have reached; b must not
  // be 0.
  d[(b - 1) * dStep] = s[(a - 1) * sStep];
}

}  // namespace

bool ReadRealVideoHeader(const AM_MEDIA_TYPE* mt, TRealVideoHeader& header) {
  if (!mt || !mt->pbFormat) return false;
  std::size_t at = 0;
  const BITMAPINFOHEADER* bih = nullptr;
  if (mt->formattype == FORMAT_VideoInfo && mt->cbFormat >= sizeof(VIDEOINFOHEADER)) {
    at = sizeof(VIDEOINFOHEADER);
    bih = &reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat)->bmiHeader;
  } else if (mt->formattype == FORMAT_VideoInfo2 && mt->cbFormat >= sizeof(VIDEOINFOHEADER2)) {
    at = sizeof(VIDEOINFOHEADER2);
    bih = &reinterpret_cast<const VIDEOINFOHEADER2*>(mt->pbFormat)->bmiHeader;
  } else {
    return false;
  }
  const BYTE* p = mt->pbFormat + at;
  const std::size_t left = mt->cbFormat - at;
  // In the whole header the flags sit at offset 26, so flags and version end at byte 34, the
  // minimum length tested next.
  std::size_t flagsAt = 26;
  if (left >= 34 && std::memcmp(p + 4, "VIDO", 4) == 0) {
    std::memcpy(&header.fourcc, p + 8, 4);
    header.width = ReadWordBE(p + 12);
    header.height = ReadWordBE(p + 14);
  } else {
    // Without the "VIDO" tag the codec data starts right behind the info header, so codec and size
    // come from the media type. The height may be negative for a top-down bitmap, hence the
    // absolute values.
    flagsAt = 0;
    header.fourcc = mt->subtype.Data1;
    header.width = std::uint32_t(std::abs(bih->biWidth));
    header.height = std::uint32_t(std::abs(bih->biHeight));
  }
  if (left < flagsAt + 8) return false;
  header.flags = ReadDwordBE(p + flagsAt);
  header.version = ReadDwordBE(p + flagsAt + 4);
  // Bits 16 to 18 of the flags count the (width, height) byte pairs: a value of 2 there means 4
  // extra bytes, which must also lie inside the block.
  const std::size_t extras = 2 * ((header.flags >> 16) & 7);
  if (left < flagsAt + 8 + extras) return false;
  header.extraSizes.assign(p + flagsAt + 8, p + flagsAt + 8 + extras);
  // The upper bound matters because openDecoder narrows both sizes to 16 bits. On false, header
  // may already be partly filled.
  return header.width > 0 && header.height > 0 && header.width <= 0xFFFF && header.height <= 0xFFFF;
}

void ScaleRealVideoPlane(const std::uint8_t* src, std::uint32_t w, std::uint32_t h, std::uint8_t* dst,
                         std::uint32_t dw, std::uint32_t dh, std::vector<std::uint8_t>& scratch) {
  if (!w || !h || !dw || !dh) return;
  // The scratch plane takes its size from whichever pass runs first: 176x144 to 352x288 goes rows
  // first through 352x144, while 352x144 to 352x288 also has w equal to dw but a lower source, so
  // it goes columns first. Source and target rows are packed without padding.
  if (w < dw || h >= dh) {
    scratch.resize(std::size_t(dw) * h);
    for (std::uint32_t y = 0; y < h; ++y) scaleLine(src + std::size_t(y) * w, 1, w, &scratch[std::size_t(y) * dw], 1, dw);
    for (std::uint32_t x = 0; x < dw; ++x) scaleLine(&scratch[x], dw, h, dst + x, dw, dh);
  } else {
    scratch.resize(std::size_t(w) * dh);
    for (std::uint32_t x = 0; x < w; ++x) scaleLine(src + x, w, h, &scratch[x], w, dh);
    for (std::uint32_t y = 0; y < dh; ++y)
      scaleLine(&scratch[std::size_t(y) * w], 1, w, dst + std::size_t(y) * dw, 1, dw);
  }
}

TRealVideoCodec::~TRealVideoCodec() {
  // RVFree lives in the DLL, so the decoder has to go before the library is unloaded.
  closeDecoder();
  if (FHan) FreeLibrary(FHan);
}

bool TRealVideoCodec::Init(const QString&, std::uint32_t, std::uint32_t avIdx, std::uint32_t avIdy, std::uint32_t,
                           const std::uint8_t*, std::int32_t, const AM_MEDIA_TYPE* mt, HWND wnd) {
  FWnd = wnd;
  Fw = avIdx, Fh = avIdy;
  if (!mt || !Fw || !Fh) return false;
  char fourcc[5] = {};
  std::memcpy(fourcc, &mt->subtype.Data1, 4);
  // The third FOURCC character picks the name, so RV30 gives "drv33260.dll". This name is tried
  // only when the one below does not load.
  const QString first = QString::asprintf("drv%c3260.dll", fourcc[2]);
  const QString second = std::memcmp(fourcc, "RV41", 4) == 0   ? QStringLiteral("drvi.dll")
                         : std::memcmp(fourcc, "RV20", 4) == 0 ? QStringLiteral("drv2.dll")
                                                               : QStringLiteral("drvc.dll");
  // Codec libraries come from the program folder only, never from a folder another program's
  // settings name.
  for (const QString& name : {second, first}) {
    FHan = LoadLibraryW(GetProgramFolder() + name);
    if (!FHan) continue;
    FDLLName = name;
    const auto bind = [&](auto& entry, const char* suffix) {
      return BindProc(FHan, entry, (QByteArrayLiteral("RV20toYUV420") + suffix).constData()) ||
             BindProc(FHan, entry, (QByteArrayLiteral("RV40toYUV420") + suffix).constData());
    };
    // The single & evaluates every bind even after one has failed. The first library that loads
    // decides the outcome: if an entry point is missing there, the other name is not tried.
    const bool all = bind(RVInit, "Init") & bind(RVCustomMessage, "CustomMessage") &
                     bind(RVHiveMessage, "HiveMessage") & bind(RVTransform, "Transform") & bind(RVFree, "Free");
    return all && openDecoder(mt);
  }
  return false;
}

void TRealVideoCodec::closeDecoder() {
  if (FReal && RVFree) GuardedOutsideCall([&] { RVFree(FReal); });
  FReal = nullptr;
  FYUV.clear();
  FYUV2.clear();
}

bool TRealVideoCodec::openDecoder(const AM_MEDIA_TYPE* mt) {
  // Any earlier decoder is released first, as RVInit is about to write a new handle over FReal.
  closeDecoder();
  TRealVideoHeader header;
  if (!ReadRealVideoHeader(mt, header)) return false;
  const TRVInitRecord init{11, std::uint16_t(header.width), std::uint16_t(header.height), 0, 0, header.flags, 1,
                           header.version};
  // Starts out as a failure code, so a guarded call that never assigns hr counts as failed.
  std::uint32_t hr = 0x80004005;
  GuardedOutsideCall([&] { hr = RVInit(&init, &FReal); });
  if (std::int32_t(hr) < 0 || !FReal) {
    FReal = nullptr;
    return false;
  }
  // FOURCCs compare as little-endian numbers, so RV10, RV20 and RV30 pass and RV40 does not. The
  // list starts with the full size, and extra bytes 44 and 36 add 176x144, for a count of 2 pairs.
  if (header.fourcc <= MAKEFOURCC('R', 'V', '3', '0') && header.version > 0x20200001) {
    std::vector<std::uint32_t> sizes{header.width, header.height};
    for (std::uint8_t e : header.extraSizes) sizes.push_back(4u * e);
    const TRVCustomMessage message{kRVMessagePictureSizes, std::uint32_t(sizes.size() / 2), sizes.data()};
    GuardedOutsideCall([&] { RVCustomMessage(&message, FReal); });
  }
  // This is more than the 3/2 bytes per pixel that 4:2:0 needs: 320x240 gets 128000 bytes, of
  // which the picture uses 115200.
  const std::size_t size = std::size_t(Fw) * Fh + std::size_t(Fw) * Fh * 2 / 3;
  FYUV.assign(size, 0);
  FYUV2.assign(size, 0);
  // Both chroma planes start at 128, the neutral value, so an unwritten area carries no colour
  // cast.
  const std::size_t quarter = std::size_t(Fw) * Fh / 4;
  for (std::vector<std::uint8_t>* b : {&FYUV, &FYUV2})
    std::memset(b->data() + std::size_t(Fw) * Fh, 128, 2 * quarter);
  return true;
}

HRESULT TRealVideoCodec::Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t,
                                std::int64_t) {
  if (!srcLen || !src || !FReal) return S_OK;
  // The segment table must lie inside the sample and point inside the frame data behind it.
  const std::uint32_t n = src[0];
  // The first byte is the segment count minus one, followed by 8 bytes per segment. With n = 2 the
  // table takes 24 bytes and the frame data begins at byte 25.
  const std::size_t table = 8 * (std::size_t(n) + 1);
  if (srcLen < 1 + table) return S_OK;
  const std::uint32_t length = std::uint32_t(srcLen - 1 - table);
  for (std::uint32_t i = 0; i <= n; ++i) {
    std::uint32_t offset;
    // Copied out because the entry, one byte into the sample, need not be aligned.
    std::memcpy(&offset, src + 1 + 8 * i + 4, 4);
    if (offset > length) return S_OK;
  }
  std::uint32_t ms = 0;
  REFERENCE_TIME start = 0, stop = 0;
  // The library counts in milliseconds, so the sample's 100 ns time is made absolute with the
  // start time and divided by 10000. Without a sample time it stays 0.
  if (IMediaSample* sample = trans ? trans->GetSample() : nullptr;
      sample && sample->GetTime(&start, &stop) == S_OK)
    ms = std::uint32_t((start + trans->GetStartTime()) / 10000);
  const TRVTransformIn in{length, 0, n, src + 1, 0, ms};
  TRVTransformOut out{};
  std::uint32_t hr = 0x80004005;
  GuardedOutsideCall([&] { hr = RVTransform(src + 1 + table, FYUV.data(), &in, &out, FReal); });
  // A failed call or one that completes no picture is not an error to the caller; the sample just
  // yields no output.
  if (std::int32_t(hr) < 0 || !(out.flags & kRVPictureReady)) return S_OK;
  std::uint8_t* picture = FYUV.data();
  if (out.width != Fw || out.height != Fh) {
    if (!out.width || !out.height || RVPictureBytes(out.width, out.height) > FYUV.size()) return S_OK;
    const std::uint8_t* from = FYUV.data();
    std::uint8_t* to = FYUV2.data();
    for (int p = 0; p < 3; ++p) {
      // The library's planes lie packed one after another at the coded size, so from advances by
      // coded bytes and to by stream bytes. Chroma sides are halved, rounding down.
      const std::uint32_t w = p ? out.width / 2 : out.width, h = p ? out.height / 2 : out.height;
      const std::uint32_t dw = p ? Fw / 2 : Fw, dh = p ? Fh / 2 : Fh;
      ScaleRealVideoPlane(from, w, h, to, dw, dh, FScratch);
      from += std::size_t(w) * h;
      to += std::size_t(dw) * dh;
    }
    picture = FYUV2.data();
  }
  FPic.data[0] = picture;
  FPic.data[1] = picture + std::size_t(Fw) * Fh;
  // V follows Y and a quarter-size U: for 320x240, U starts at 76800 and V at 96000.
  FPic.data[2] = picture + std::size_t(Fw) * Fh * 5 / 4;
  FPic.data[3] = nullptr;
  FPic.linesize[0] = std::int32_t(Fw);
  FPic.linesize[1] = FPic.linesize[2] = std::int32_t(Fw / 2);
  FPic.pix_fmt = 0;
  if (!trans) return S_OK;
  // Undoes the conversion made before the call, using the time the library returned for this
  // picture, which need not be that of the sample just fed.
  const std::int64_t stime = std::int64_t(out.timeMs) * 10000 - trans->GetStartTime();
  return trans->SendSample(this, &FPic, true, std::int32_t(Fw), std::int32_t(Fh), 0, 0, stime, stime + 1);
}

bool TRealVideoCodec::OnSeek() {
  // The decoder stays open across a seek and is only told to reset; with no decoder the seek still
  // succeeds.
  const TRVHiveMessage reset{kRVMessageReset, 0};
  if (FReal && RVHiveMessage) GuardedOutsideCall([&] { RVHiveMessage(&reset, FReal); });
  return true;
}
