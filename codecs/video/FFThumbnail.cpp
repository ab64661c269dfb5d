/*
 * Makes one preview image from the first usable picture a private decoder delivers. Decode feeds
 * it a payload and passes this object as receiver, so pictures arrive in SendSample before Decode
 * returns. Whether FDibImage is empty steers the rest: only then does SendSample take a picture,
 * Drain ask for more and the getters give null. ClearThumbnail must therefore run before a picture
 * of another position can be taken.
 */
#include "codecs/video/FFThumbnail.h"
#include <algorithm>
#include "codecs/postprocess/PostProcessor.h"
#include "codecs/video/CodecDecodeParam.h"
#include "codecs/video/LibAVCodec.h"
#include "foundation/graphics/FastDIB.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "video/picture/ColorConvert.h"

QImage ThumbnailImage(const TFastDIB& picture) {
  // SendSample makes the image one row higher than the picture, and that row is cut off here. The
  // max keeps an empty image from asking for a height of -1.
  return picture.ToOpaqueImage().copy(0, 0, picture.Width(), std::max(picture.Height() - 1, 0));
}

TFFThumbnail::TFFThumbnail(std::uint32_t codecId, std::int32_t AVIdx, std::int32_t AVIdy, std::uint32_t FCC,
                           const std::uint8_t* leadbytes, std::int32_t leadbytescnt, const AM_MEDIA_TYPE* mt, HWND Wnd)
    : TBCTransformFilter("Thumbnail", nullptr, CLSID_ZuvVideoCodec),
      FDibImage(std::make_unique<TFastDIB>()),
      FAviDx(AVIdx),
      FAviDy(AVIdy) {
  auto decoder = std::make_unique<TLibAVCodec>();
  // One thread: frame threads would hold the few packets a preview is given.
  decoder->FThreadCount = 1;
  bool ok = false;
  // A throw counts the same as false: FDecoder stays null, the object is still built, and Decode
  // then answers S_FALSE and ClearThumbnail false.
  try {
    ok = decoder->Init(QStringLiteral("libcodec.dll"), codecId, std::uint32_t(AVIdx), std::uint32_t(AVIdy), FCC, leadbytes,
                       leadbytescnt, mt, Wnd);
  } catch (...) {
    ok = false;
  }
  if (ok) FDecoder = std::move(decoder);
}

TFFThumbnail::~TFFThumbnail() {
  FDecoder.reset();
  FreeYV12Image(FBufImage);
}

HRESULT TFFThumbnail::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // Both base classes lead to an IUnknown, so the cast picks the one whose method table belongs to
  // IVideoDelever.
  if (riid == IVideoDelever::iid) return GetInterface(static_cast<IVideoDelever*>(this), ppv);
  return TBCTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// The position asked stays: the picture decoded next is of it, and a second request finds it.
bool TFFThumbnail::ClearThumbnail() {
  FDibImage->Clear();
  if (!FDecoder) return false;
  FDecoder->OnSeek();
  return true;
}

HRESULT TFFThumbnail::Decode(const void* src, std::uint32_t srcLen, std::int64_t TimePerFrame, std::int64_t, std::int64_t) {
  if (!FDecoder) return S_FALSE;
  FDecoder->FBaseAvgRate = TimePerFrame;
  ++FDecodeCount;
  // The payload goes in without times; the caller's start and stop are not used, as the position
  // is tracked in FPosition alone.
  return FDecoder->Decode(static_cast<const std::uint8_t*>(src), srcLen, this, kNoTime, kNoTime);
}

void TFFThumbnail::Drain() {
  if (FDecoder && FDibImage->Empty()) FDecoder->Drain(this);
}

TFastDIB* TFFThumbnail::GetThumbnail() { return FDibImage->Empty() ? nullptr : FDibImage.get(); }

TFastDIB* TFFThumbnail::GetPrevThumbnail(std::int64_t pp) {
  // The comparison must come before FPosition is overwritten, or each request would match. A first
  // request for 500 gives null and stores 500; once a picture is decoded, a second request for 500
  // returns it.
  TFastDIB* result = pp == FPosition && !FDibImage->Empty() ? FDibImage.get() : nullptr;
  FPosition = pp;
  return result;
}

HRESULT TFFThumbnail::RepeatSample() {
  if (FDecoder) FDecoder->OnSeek();
  return S_OK;
}

HRESULT TFFThumbnail::SendSample(TBaseVideoCodec*, PAVPicture pic, bool, std::int32_t ww, std::int32_t hh, std::int32_t,
                                 std::int32_t, std::int64_t, std::int64_t) {
  // Pictures that are not wanted or cannot be used are answered with S_OK, so the decoder does not
  // take them for an error.
  if (!pic || !FDibImage->Empty() || FAviDx <= 0 || FAviDy <= 0) return S_OK;
  // A picture smaller than the stream's header said is read no further than it goes.
  const std::int32_t w = ww > 0 ? std::min(FAviDx, ww) : FAviDx, h = hh > 0 ? std::min(FAviDy, hh) : FAviDy;
  std::int32_t stride = pic->linesize[0];
  if (pic->pix_fmt == kPixFmtYUV420P) {
    // The planes are borrowed, not copied. That is enough because the conversion below finishes
    // before this call returns, and the planes need live no longer.
    FTmpImage.y_plain = pic->data[0];
    FTmpImage.u_plain = pic->data[1];
    FTmpImage.v_plain = pic->data[2];
  } else {
    // The buffer and the converter are made for the first picture that is not 4:2:0 and reused
    // after that. The buffer has the header's size, and w and h never exceed it.
    if (!FBufImage) FBufImage = CreateYV12Image(FAviDx, FAviDy, 0, 0);
    if (!FPProcessor) FPProcessor = std::make_unique<TPostProcessor>(false);
    std::uint8_t* const dst[3] = {FBufImage->y_plain, FBufImage->u_plain, FBufImage->v_plain};
    const std::int32_t dstStride[3] = {FAviDx, FAviDx / 2, FAviDx / 2};
    const std::uint8_t* const src[3] = {pic->data[0], pic->data[1], pic->data[2]};
    if (!FPProcessor->ConvertToYUV420(w, h, pic->pix_fmt, src, pic->linesize, dst, dstStride)) return S_OK;
    FTmpImage.y_plain = FBufImage->y_plain;
    FTmpImage.u_plain = FBufImage->u_plain;
    FTmpImage.v_plain = FBufImage->v_plain;
    stride = FAviDx;
  }
  // Chroma at half the luma stride is what the conversion reads.
  if (pic->pix_fmt == kPixFmtYUV420P && pic->linesize[1] * 2 != stride) return S_OK;
  // Width carries the row stride, not the visible width: a 720-wide picture with 768-byte rows
  // gives Width 768 and w 720.
  FTmpImage.Width = stride;
  FTmpImage.Height = h;
  // Sized only after the last early return, so a refused picture leaves the image as it was and
  // the next picture can still fill it.
  FDibImage->SetSize(FAviDx, FAviDy + 1);
  ConvertFromYV12(&FTmpImage, false, w, h, stride, reinterpret_cast<std::uint8_t*>(FDibImage->PBits()), FAviDx, csBGRA32, 0);
  return S_OK;
}
