/*
 * Drives the general codec library through one parameter record, FParam, that carries a packet in
 * and a picture out. Init loads the library, makes the filter and sets its thread count; Decode
 * and Drain then fill FParam and let DeliverReady call the library until it has nothing more to
 * give. Each picture passes through SendPicture to the IVideoDelever. Without a filter these calls
 * do nothing and still report success, and exceptions thrown by the library during decoding,
 * seeking or flushing are swallowed.
 */
#include "codecs/video/LibAVCodec.h"

#include "foundation/baseutils/BaseUtils.h"
#include "platform/win32/Library.h"
#include "platform/win32/Thread.h"

TLibAVCodec::~TLibAVCodec() {
  if (!FHan) return;
  try {
    // The filter is freed while the library is still loaded, as Codec_DecodeFree is code inside
    // it.
    if (FFilter && Codec_DecodeFree) Codec_DecodeFree(FFilter);
  } catch (...) {
  }
  FFilter = nullptr;
  FreeLibrary(FHan);
  FHan = nullptr;
}

bool TLibAVCodec::InitLib(const QString& dllName) {
  if (FHan) return true;
  FDLLName = dllName;
  FHan = LoadAppLibraryKept(dllName);
  if (!FHan) return false;
  bool all = BindProc(FHan, Codec_DecodeInit, "Codec_DecodeInit");
  // BindProc stands to the left of && so that each entry point is looked up even after an earlier
  // one was not found.
  all = BindProc(FHan, Codec_DecodeAccel, "Codec_DecodeAccel") && all;
  all = BindProc(FHan, Codec_DecodeProcess, "Codec_DecodeProcess") && all;
  all = BindProc(FHan, Codec_DecodeSeek, "Codec_DecodeSeek") && all;
  all = BindProc(FHan, Codec_DecodeFlush, "Codec_DecodeFlush") && all;
  all = BindProc(FHan, Codec_DecodeFree, "Codec_DecodeFree") && all;
  return all;
}

void TLibAVCodec::ResetParam() {
  FParam = TCodecDecodeParam{};
  FParam.nSize = sizeof(TCodecDecodeParam);
}

bool TLibAVCodec::Init(const QString& dllName, std::uint32_t codecId, std::uint32_t avIdx, std::uint32_t avIdy,
                       std::uint32_t fcc, const std::uint8_t* leadbytes, std::int32_t leadbytescnt,
                       const AM_MEDIA_TYPE* mt, HWND wnd) {
  FFilter = nullptr;
  FWnd = wnd;
  FFrameTime = 0;
  FReadOnly = true;
  if (!InitLib(dllName)) return false;
  try {
    FFilter = Codec_DecodeInit(codecId, std::int32_t(avIdx), std::int32_t(avIdy), fcc, leadbytes, leadbytescnt, mt,
                               nullptr);
  } catch (...) {
    FFilter = nullptr;
  }
  if (!FFilter) return false;
  ResetParam();
  FCodecID = codecId;
  FFCC = fcc;
  // Integer arithmetic: 4 processors give 6 threads, 1 processor gives 1.
  const int threads = FThreadCount > 0 ? FThreadCount : ProcessorCount() * 3 / 2;
  return Codec_DecodeAccel(FFilter, threads, 0, 0, 0, 0, 0) != -1;
}

// Only pointers and strides are taken over from FParam, not pixels, so the picture must be
// delivered before the next process call can change them. trans is used without a null test.
void TLibAVCodec::SendPicture(IVideoDelever* trans) {
  Fquants = FParam.qscale_table;
  FquantsStride = FParam.qstride;
  FquantType = FParam.qscale_type;
  for (int i = 0; i < 3; ++i) {
    FPic.data[i] = FParam.data[i];
    FPic.linesize[i] = FParam.linesize[i];
  }
  FPic.pix_fmt = FParam.pix_fmt;
  // Interlaced MPEG-2 as the MPEG-2 library shows it, not woven.
  if (const std::uint32_t id = FCodecID & 0x3FFFFF; id == 1 || id == 2)
    FFields.Show(FPic, FParam.nWidth, FParam.nHeight, FParam.field_type);
  // The display size is a ratio, not a pixel count: 720x576 with num 16 and den 15 gives
  // 11520:8640, which is 4:3.
  trans->SendSample(this, &FPic, true, FParam.nWidth, FParam.nHeight, FParam.nWidth * FParam.num,
                    FParam.nHeight * FParam.den, FParam.rtStart, FParam.rtStop);
}

void TLibAVCodec::DeliverReady(IVideoDelever* trans) {
  for (;;) {
    std::int32_t r;
    try {
      r = Codec_DecodeProcess(FFilter, &FParam);
    } catch (...) {
      // A throw ends the collecting just as an empty answer does, and Decode still returns S_OK.
      return;
    }
    if (r != 0) return;
    SendPicture(trans);
    // Later calls only collect: the payload has been taken.
    FParam.pSource = nullptr;
    FParam.cSource = 0;
  }
}

HRESULT TLibAVCodec::Decode(const std::uint8_t* src, std::uint32_t srcLen, IVideoDelever* trans, std::int64_t rtStart,
                            std::int64_t rtStop) {
  if (!FFilter) return S_OK;
  FParam.rtAvrTimePerFrame = FBaseAvgRate;
  FParam.rtStart = rtStart;
  FParam.rtStop = rtStop;
  FParam.pSource = src;
  FParam.cSource = srcLen;
  // Written afresh for each packet, so a change of either setting takes effect with the next one.
  FParam.vReserved[0] = (FDecodeOrderTimes ? kCodecDecodeTimeIsDts : 0) | (FTakesDeep ? kCodecDecodeTakesDeep : 0);
  DeliverReady(trans);
  return S_OK;
}

HRESULT TLibAVCodec::Drain(IVideoDelever* trans) {
  if (!FFilter) return S_OK;
  FParam.rtAvrTimePerFrame = FBaseAvgRate;
  // There is no packet to take times from, so none are offered.
  FParam.rtStart = FParam.rtStop = kNoTime;
  FParam.pSource = nullptr;
  FParam.cSource = 0;
  FParam.vReserved[0] = kCodecDecodeDrain | (FTakesDeep ? kCodecDecodeTakesDeep : 0);
  DeliverReady(trans);
  // FParam outlives this call, so the drain flag is taken out again.
  FParam.vReserved[0] = 0;
  return S_OK;
}

bool TLibAVCodec::OnSeek() {
  FParam.rtStart = 0;
  FParam.rtStop = 0;
  if (FFilter) {
    try {
      Codec_DecodeSeek(FFilter);
    } catch (...) {
    }
  }
  return true;
}

HRESULT TLibAVCodec::NewSegment(std::int64_t start, std::int64_t stop, double rate) {
  if (FFilter) {
    try {
      Codec_DecodeFlush(FFilter, start, stop, rate);
    } catch (...) {
    }
  }
  return S_OK;
}
