// The running half of the video decoder: each input sample decoded, each picture stamped,
// converted and delivered, the output renegotiated when the picture changes.
#include <cstring>
#include "codecs/dxva2/LibAVCodecDXVA.h"
#include "codecs/postprocess/PostProcessor.h"
#include "codecs/video/FFVideoCodec.h"
#include "codecs/video/LibMP2Codec.h"
#include "codecs/dvd/SubpicInputPin.h"
#include "foundation/bands/DeepPlanes.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/messages/WindowMessages.h"
#include "video/picture/ColorConvert.h"
#include "video/picture/DeepToYUY2.h"
#include "codecs/link/VideoMemAllocator.h"
#include "codecs/link/VideoTransformOutputPin.h"

namespace {

// Bytes of system-layer headers in front of an MPEG video payload; -1: nothing is left.
int mpegHeaderSkip(const BYTE* p, LONG length, const GUID& subtype) {
  LONG pos = 0;
  auto startCode = [&](BYTE id) {
    return length - pos >= 4 && p[pos] == 0 && p[pos + 1] == 0 && p[pos + 2] == 1 && p[pos + 3] == id;
  };
  if (startCode(0xBA)) {
    if (length - pos < 14) return -1;
    pos += 14 + (p[pos + 13] & 7);
  }
  if (pos < length && startCode(0xBB)) {
    if (length - pos < 6) return -1;
    pos += 6 + (LONG(p[pos + 4]) << 8 | p[pos + 5]);
  }
  if (length - pos >= 4 && p[pos] == 0 && p[pos + 1] == 0 && p[pos + 2] == 1 && p[pos + 3] >= 0xE0) {
    if (subtype == MEDIASUBTYPE_MPEG1Packet) {
      // The MPEG-1 packet header: stuffing, an optional buffer size, then the time stamps.
      LONG q = pos + 6;
      while (q < length && p[q] == 0xFF) ++q;
      if (q < length && (p[q] & 0xC0) == 0x40) q += 2;
      if (q < length) q += (p[q] & 0xF0) == 0x20 ? 5 : (p[q] & 0xF0) == 0x30 ? 10 : 1;
      pos = q;
    } else if (subtype == MEDIASUBTYPE_MPEG2_VIDEO) {
      if (length - pos < 9) return -1;
      pos += 9 + p[pos + 8];
    }
  }
  return pos >= length ? -1 : int(pos);
}

// The picture's 4:2:0 planes into the work image, whose chroma stride is half of stride.
void copyPlanes(const TAVPicture& pic, int stride, int height, TYV12Image& to) {
  std::uint8_t* const dst[3] = {to.y_plain, to.u_plain, to.v_plain};
  for (int plane = 0; plane < 3; ++plane) {
    const int w = plane ? stride / 2 : stride, rows = plane ? (height + 1) / 2 : height;
    for (int r = 0; r < rows; ++r)
      std::memcpy(dst[plane] + std::ptrdiff_t(r) * w, pic.data[plane] + std::ptrdiff_t(r) * pic.linesize[plane], size_t(w));
  }
}

// A 10-bit picture's planes as the reduction takes them.
TDeepPlanes deepPlanes(const TAVPicture& pic) {
  return TDeepPlanes{{pic.data[0], pic.data[1], pic.data[2]}, {pic.linesize[0], pic.linesize[1], pic.linesize[2]}, 10};
}

}  // namespace

int MpegHeaderSkipForTest(const BYTE* p, LONG length, const GUID& subtype) { return mpegHeaderSkip(p, length, subtype); }

void TFFVideoCodec::DropOutputSample() {
  if (FOutMS) {
    FOutMS->Release();
    FOutMS = nullptr;
  }
}

HRESULT TFFVideoCodec::Receive(IMediaSample* pSample) {
  struct TFlashGuard {
    std::atomic<bool>& f;
    explicit TFlashGuard(std::atomic<bool>& flag) : f(flag) { f = false; }
    ~TFlashGuard() { f = false; }
  } flashGuard(FAboutToFlash);
  if (FOnClipInputStream) FOnClipInputStream(pSample);
  AM_SAMPLE2_PROPERTIES* props = FInput->SampleProps();
  if (FFirstTrans) {
    if (FZuvTrans && FOutput->GetConnected() != FZuvTrans->PictureSinkPin()) {
      FZuvTrans->PictureSourceGone();
      FZuvTrans = nullptr;
    }
    if (props->dwStreamId != AM_STREAM_MEDIA) return FOutput->Deliver(pSample);
    if (FIsDXVA2Mode)
      if (auto* dxva = dynamic_cast<TLibAVCodecDXVA*>(FDecoder.get())) dxva->SetOutputPin(FOutput);
    FFirstTrans = false;
  }
  if ((props->dwSampleFlags & AM_SAMPLE_TYPECHANGED) && props->pMediaType) {
    // The same codec in a new type (a new size, new parameter sets) keeps the decoder and the
    // pictures it has in flight; another codec starts the stream anew.
    const bool sameCodec = props->pMediaType->subtype == FInput->CurrentMediaType().subtype;
    if (!sameCodec) StopStreaming();
    if (props->pMediaType->cbFormat) FInput->SetMediaType(props->pMediaType);
    if (!sameCodec) {
      const HRESULT hr = StartStreaming();
      if (FAILED(hr)) return AbortStream(hr);
    }
  }
  BYTE* data = nullptr;
  HRESULT hr = pSample->GetPointer(&data);
  if (FAILED(hr)) return hr;
  LONG length = pSample->GetActualDataLength();
  if (length <= 0 || !data) return S_OK;
  FInputSumSize += length;
  if (FMyAllocator->FMemory.load() == data) std::memset(data + length, 0, TVideoMemAllocator::kSpareBytes);
  FMyAllocator->FMemory = nullptr;

  TBCAutoLock l(&FOutLock);
  if (FIsMPEGx) {
    const int skip = mpegHeaderSkip(data, length, FInput->CurrentMediaType().subtype);
    if (skip < 0) return S_OK;
    data += skip;
    length -= skip;
    if (pSample->IsDiscontinuity() == S_OK && FDecoder) {
      FDecoder->OnSeek();
      FeedSequenceHeader();
    }
  }
  if (!FDecoder) return S_OK;
  FDecoder->FBaseAvgRate = FTimePerFrame;
  DropOutputSample();
  FInMS = pSample;
  // In hardware mode the picture decoder takes its own surfaces.
  if (!FIsDXVA2Mode) PrepareOutputSample(false);
  FFrameTimeOk = pSample->GetTime(&FframeTimeStart, &FframeTimeStop);
  if (FFrameTimeOk != S_OK) {
    FframeTimeStop = kNoTime;
    if (FFrameTimeOk != VFW_S_NO_STOP_TIME) FframeTimeStart = kNoTime;
  }
  hr = FDecoder->Decode(data, std::uint32_t(length), this, FframeTimeStart, FframeTimeStop);
  FInMS = nullptr;
  return hr;
}

HRESULT TFFVideoCodec::SendSample(TBaseVideoCodec* curr, PAVPicture pic, bool incTime, std::int32_t ww,
                                  std::int32_t hh, std::int32_t arx, std::int32_t ary, std::int64_t stime,
                                  std::int64_t etime) {
  if (curr && curr != FDecoder.get()) {
    DropOutputSample();
    return S_OK;
  }
  if (ww > 0 && hh > 0 && (ww != FAVIdx || hh != FAVIdy || FForceReconnect)) {
    FAVIdx = ww;
    FAVIdy = hh;
    FSignOutHeight = hh;
    FreeYV12Image(FImage);
    DropOutputSample();
    ReconnectOutput(ww, hh, FForceReconnect);
    FForceReconnect = false;
  }
  // A new ratio is a new aspect, whichever component changed (16:9 to 16:10 keeps its height
  // term); the same ratio at another size (320:240 after 640:480) is none.
  if (arx != ary && arx > 0 && ary > 0 &&
      std::uint64_t(arx) * FPictAspectRatioY != std::uint64_t(ary) * FPictAspectRatioX) {
    FPictAspectRatioX = std::uint32_t(arx);
    FPictAspectRatioY = std::uint32_t(ary);
    if (FUseVIH2) {
      DropOutputSample();
      ReconnectOutput(FAVIdx, FAVIdy, true);
    }
    if (FZuvTrans) FZuvTrans->PictureAspectChanged(FPictAspectRatioX, FPictAspectRatioY);
    if (const HWND wnd = VideoCodecMainWindow.load()) PostMessage(wnd, MsgPictureAspect, WPARAM(arx), LPARAM(ary));
  }
  HRESULT result = S_OK;
  if (!FOutMS) result = PrepareOutputSample(false);
  if (result >= 0 && FOutMS) {
    ++FPlayFrameCount;
    FOutMS->SetMediaTime(nullptr, nullptr);
    FOutMS->SetDiscontinuity(FIsOverlayMixer);
    FOutMS->SetSyncPoint(TRUE);
    if (!DeliverPicture(pic, incTime, stime, etime)) {
      FSampleSkipped = true;
      if (!FQualityChanged) {
        FQualityChanged = true;
        NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
      }
      result = S_OK;
    } else {
      // A paired transform took the picture already; the sample carries its time to it.
      IMediaSample* out = FOutMS;
      out->AddRef();
      FOutLock.Unlock();
      try {
        result = FOutput->Deliver(out);
      } catch (...) {
      }
      FOutLock.Lock();
      out->Release();
    }
  }
  DropOutputSample();
  return result;
}

HRESULT TFFVideoCodec::RepeatSample() {
  if (!FDecoder || !FDecoder->FPic.data[0]) return S_OK;
  TBCAutoLock l(&FOutLock);
  DropOutputSample();
  return SendSample(nullptr, &FDecoder->FPic, false, -1, -1, std::int32_t(FPictAspectRatioX),
                    std::int32_t(FPictAspectRatioY), kNoTime, kNoTime);
}

bool TFFVideoCodec::DeliverPicture(PAVPicture pic, bool incTime, std::int64_t stime, std::int64_t etime) {
  const std::int64_t T = FDecoder && FDecoder->FFrameTime > 0 ? FDecoder->FFrameTime
                         : FDecoder                           ? FDecoder->FBaseAvgRate
                                                              : FTimePerFrame.load();
  const bool decoding = FInMS || FDraining;
  std::int64_t outStart, outStop;
  if (decoding && incTime) {
    // Preroll: the sample going in, or a picture whose own time lies before the segment (decoding
    // threads hand pictures out several samples after their own).
    if (!pic || (FInMS && FInMS->IsPreroll() == S_OK) || (stime != kNoTime && stime < 0)) return false;
    if (pic->data[0]) {
      ++FSegmentFrameCnt;
      ++FFrameCnt;
    }
    if (!FIsMPEGx) {
      if (FFrameTimeOk == S_OK) {
        if (FCalAvgStartTime == 0) {
          FCalAvgStartTime = FframeTimeStart;
        } else {
          if ((FCodecId & ~0x400000u) == 72 && FCalAvgStartTime > 0 && FCalAvgFrameCount > 3)
            FTimePerFrame = (FframeTimeStart - FCalAvgStartTime) / FCalAvgFrameCount;
          FCalAvgStartTime = FframeTimeStart;
          FCalAvgFrameCount = 0;
        }
        if (FTimePerFrame <= 30 && FframeTimeStop - FframeTimeStart > 100) FTimePerFrame = FframeTimeStop - FframeTimeStart;
      } else if (FFrameTimeOk == VFW_S_NO_STOP_TIME) {
        if (FCalAvgStartTime > 0 && FCalAvgStartTime < FframeTimeStart)
          FTimePerFrame = FframeTimeStart - FCalAvgStartTime;
        FCalAvgStartTime = FframeTimeStart;
        FframeTimeStop = FframeTimeStart + FTimePerFrame;
      } else {
        FframeTimeStart = FSuccessFrameTime > 0 ? FSuccessFrameTime + FTimePerFrame
                                                : FTimePerFrame * (FSegmentFrameCnt - 1);
        FframeTimeStop = FframeTimeStart + FTimePerFrame;
      }
      FMPEGFrameTime += T;
      ++FCalAvgFrameCount;
      if (stime == kNoTime) {
        outStart = FframeTimeStart, outStop = FframeTimeStop;
        FSuccessFrameTime = FframeTimeStart;
      } else {
        outStart = stime, outStop = etime;
        FSuccessFrameTime = stime;
      }
    } else {
      if (FCorrectTime == kNoTime && (FFrameTimeOk == S_OK || FFrameTimeOk == VFW_S_NO_STOP_TIME))
        FCorrectTime = FMPEGFrameTime = FframeTimeStart;
      const std::int64_t t = FMPEGFrameTime;
      FMPEGFrameTime += T;
      if (stime == kNoTime) outStart = t, outStop = FMPEGFrameTime;
      else outStart = stime, outStop = etime;
    }
  } else {
    outStart = FMPEGFrameTime - T;
    outStop = FMPEGFrameTime;
  }
  if (outStop == kNoTime) FOutMS->SetTime(&outStart, nullptr);
  else FOutMS->SetTime(&outStart, &outStop);

  FTempImg.y_plain = nullptr;
  FDeepSource = nullptr;
  if (pic) {
    if (pic->pix_fmt == kPixFmtYUV420P10) {
      const bool subpics = FIsMPEGx && FSubpicInputPin && FSubpicInputPin->HasAnythingToRender(outStart);
      // Where nothing looks at the 8-bit picture first, the copy that follows reduces: the
      // transform's work picture, or the sample's.
      if (FZuvTrans && !subpics && !HasCaptureCallBacks()) {
        REFERENCE_TIME s = 0, e = 0;
        FOutMS->GetTime(&s, &e);
        FZuvTrans->TakeDeepPicture(deepPlanes(*pic), s, e);
        return true;
      }
      if (decoding && !subpics && !FZuvTrans && !HasCaptureCallBacks() && FillsFromDeepPicture()) {
        FDeepSource = pic;
        FillOutputSample();
        FDeepSource = nullptr;
        return true;
      }
      ReduceIntoImage(*pic);
      if (subpics)
        FSubpicInputPin->RenderSubpics(outStart, FImage->y_plain, FImage->u_plain, FImage->v_plain, FImage->Width,
                                       FAVIdy);
    } else if (pic->pix_fmt == kPixFmtYUV420P) {
      const int stride = pic->linesize[0];
      // DVD sub-pictures are drawn onto a copy: the decoder's planes may be its references.
      const bool subpics = FIsMPEGx && FSubpicInputPin && FSubpicInputPin->HasAnythingToRender(outStart);
      // A repeat copies (the decoder's planes may be gone), and so does chroma that is not at
      // half the luma stride; otherwise the decoder's planes are used in place.
      if (decoding && !subpics && pic->linesize[1] * 2 == stride && pic->linesize[2] == pic->linesize[1]) {
        FTempImg.y_plain = pic->data[0];
        FTempImg.u_plain = pic->data[1];
        FTempImg.v_plain = pic->data[2];
        FTempChromaStride = pic->linesize[1];
      } else {
        if (!FImage) FImage = CreateYV12Image(stride, FAVIdy, 0, 0);
        copyPlanes(*pic, stride, FAVIdy, *FImage);
        FTempImg.y_plain = FImage->y_plain;
        FTempImg.u_plain = FImage->u_plain;
        FTempImg.v_plain = FImage->v_plain;
        FTempChromaStride = stride / 2;
        if (subpics)
          FSubpicInputPin->RenderSubpics(outStart, FImage->y_plain, FImage->u_plain, FImage->v_plain, stride, FAVIdy);
      }
      FTempImg.Width = stride;
      FTempImg.Height = FAVIdy;
    } else {
      // An even stride: an odd width's last chroma column needs its room.
      const std::int32_t rowPixels = (FoutDx + 1) & ~1;
      if (!FImage) FImage = CreateYV12Image(rowPixels, FAVIdy, 0, 0);
      if (!FPProcessor) FPProcessor = std::make_unique<TPostProcessor>(false);
      std::uint8_t* const dst[3] = {FImage->y_plain, FImage->u_plain, FImage->v_plain};
      const std::int32_t dstStride[3] = {rowPixels, rowPixels / 2, rowPixels / 2};
      const std::uint8_t* const src[3] = {pic->data[0], pic->data[1], pic->data[2]};
      if (FPProcessor->ConvertToYUV420(FAVIdx, FAVIdy, pic->pix_fmt, src, pic->linesize, dst, dstStride)) {
        FTempImg.y_plain = FImage->y_plain;
        FTempImg.u_plain = FImage->u_plain;
        FTempImg.v_plain = FImage->v_plain;
        FTempImg.Width = rowPixels;
        FTempImg.Height = FAVIdy;
        FTempChromaStride = rowPixels / 2;
      }
    }
  }
  if (FTempImg.y_plain) {
    {
      std::lock_guard<std::mutex> l(FCaptureLock);
      for (auto* cb : {&FMainCaptureCallBack, &FClipCaptureCallBack})
        if (*cb) try {
            (*cb)(this);
          } catch (...) {
          }
    }
    if (FZuvTrans) {
      REFERENCE_TIME s = 0, e = 0;
      FOutMS->GetTime(&s, &e);
      FZuvTrans->TakeDecodedPicture(FTempImg.y_plain, FTempImg.u_plain, FTempImg.v_plain, FTempImg.Width,
                                     FTempChromaStride, s, e);
    } else {
      FillOutputSample();
    }
  }
  return true;
}

void TFFVideoCodec::FillOutputSample() {
  std::uint32_t code = OutputTypeCode(FOutputMediaType);
  if (!code) return;
  const bool rgb = FOutputMediaType >= moRGB32 && FOutputMediaType <= moRGB555BF;
  if (rgb && FSignOutHeight >= 0) code |= csBottomUp;
  BYTE* dest = nullptr;
  if (FAILED(FOutMS->GetPointer(&dest)) || !dest) return;
  const long long size = OutputPictureBytes(FOutputMediaType, FoutDx, FoutDy);
  if (size > FOutMS->GetSize()) return;  // a buffer too small for the picture is left empty
  FOutMS->SetActualDataLength(LONG(size));
  // YUV rows of an odd width hold the next even one; 4:2:0 has a chroma row for an odd last row.
  const int rowPixels = OutputRowPixels(FOutputMediaType, FoutDx);
  const int width = FAVIdx < FoutDx ? FAVIdx : FoutDx, height = FoutDy < FAVIdy ? FoutDy : FAVIdy;
  if (FDeepSource && ReducesIntoSample()) {
    std::uint8_t* planes[3];
    int strides[3];
    PlanarBufferPlanes(dest, rowPixels, height, code, planes, strides);
    ReduceDeepPlanes(deepPlanes(*FDeepSource), planes, strides,
                     TDeepExtent{width, height, (width + 1) / 2, (height + 1) / 2});
    return;
  }
  if (FDeepSource) {
    // YUY2: rounded and packed a strip at a time, or through the work image where that cannot be.
    const int stride = (FAVIdx + 1) & ~1;
    const TDeepExtent e{FAVIdx, FAVIdy, stride / 2, (FAVIdy + 1) / 2};
    if (ReduceDeepIntoYUY2(deepPlanes(*FDeepSource), e, stride, width, height, dest, rowPixels)) return;
    ReduceIntoImage(*FDeepSource);
  }
  // The picture's own chroma stride is half its luma stride here.
  ConvertFromYV12(&FTempImg, FGeFYV12Fix, width, height, FTempImg.Width, dest, rowPixels, code, 1);
}

bool TFFVideoCodec::FillsFromDeepPicture() const {
  return ReducesIntoSample() || OutputTypeCode(FOutputMediaType) == csYUY2;
}

bool TFFVideoCodec::ReducesIntoSample() const {
  const std::uint32_t code = OutputTypeCode(FOutputMediaType);
  return (code == csYV12 || code == csI420) && !FGeFYV12Fix;
}

bool TFFVideoCodec::HasCaptureCallBacks() {
  std::lock_guard<std::mutex> l(FCaptureLock);
  return FMainCaptureCallBack || FClipCaptureCallBack;
}

void TFFVideoCodec::ReduceIntoImage(const TAVPicture& pic) {
  // An even stride, as the work images have; an odd picture's last column is taken whole.
  const int width = (FAVIdx + 1) & ~1, height = FAVIdy;
  if (FImage && (FImage->Width != width || FImage->Height != height)) FreeYV12Image(FImage);
  if (!FImage) FImage = CreateYV12Image(width, height, 0, 0);
  std::uint8_t* const planes[3] = {FImage->y_plain, FImage->u_plain, FImage->v_plain};
  const int strides[3] = {width, width / 2, width / 2};
  ReduceDeepPlanes(deepPlanes(pic), planes, strides, TDeepExtent{FAVIdx, height, width / 2, (height + 1) / 2});
  FTempImg.y_plain = FImage->y_plain;
  FTempImg.u_plain = FImage->u_plain;
  FTempImg.v_plain = FImage->v_plain;
  FTempImg.Width = width;
  FTempImg.Height = height;
  FTempChromaStride = width / 2;
}

HRESULT TFFVideoCodec::PrepareOutputSample(bool unlock) {
  IMediaSample* sample = nullptr;
  if (unlock) FOutLock.Unlock();
  HRESULT hr = FOutput->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
  if (unlock) FOutLock.Lock();
  if (FAILED(hr)) return hr;
  FOutMS = sample;
  FSampleSkipped = false;
  AM_MEDIA_TYPE* mt = nullptr;
  if (sample->GetMediaType(&mt) == S_OK && mt) {
    // The renderer changed the format: it comes with its first buffer.
    StopStreaming();
    if (mt->cbFormat) {
      VideoOutputPin()->SetConnectionMediaType(*mt);
      hr = CheckOutputType(mt, true);
    }
    DeleteMediaType(mt);
    if (SUCCEEDED(hr)) hr = StartStreaming();
  }
  return hr;
}

HRESULT TFFVideoCodec::ReconnectOutput(std::int32_t w, std::int32_t h, bool force) {
  if (w == FoutDx && h == FoutDy && !force) return S_FALSE;
  IPin* peer = FOutput->GetConnected();
  if (!peer) return E_FAIL;
  if (GetPinFilterClassID(peer) == CLSID_VideoRenderer) {
    NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
    return E_FAIL;
  }
  const std::int32_t oldX = FoutDx, oldY = FoutDy;
  FoutDx = w;
  FoutDy = h;
  TBCMediaType mt = FOutput->CurrentMediaType();
  if (!ResizeVideoOutputType(mt, w, h, FPictAspectRatioX, FPictAspectRatioY)) return E_FAIL;
  BITMAPINFOHEADER* bih = mt.formattype == FORMAT_VideoInfo2
                              ? &reinterpret_cast<VIDEOINFOHEADER2*>(mt.pbFormat)->bmiHeader
                              : &reinterpret_cast<VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader;
  FlushDownstream([this] {
    FOutput->DeliverBeginFlush();
    FOutput->DeliverEndFlush();
  });
  // That flush was our own: the picture this change is made for must not be dropped as one
  // racing an upstream flush.
  FAboutToFlash = false;
  VideoOutputPin()->SendAnyway();
  peer->QueryAccept(&mt);
  HRESULT hr = peer->ReceiveConnection(FOutput, &mt);
  IMediaSample* buffer = nullptr;
  if (SUCCEEDED(hr)) {
    VideoOutputPin()->SetConnectionMediaType(mt);
    FOutLock.Unlock();
    hr = FOutput->GetDeliveryBuffer(&buffer, nullptr, nullptr, 0);
    FOutLock.Lock();
  }
  if (FAILED(hr)) {
    FAVIdx = FoutDx = oldX;
    FAVIdy = FoutDy = oldY;
    return E_FAIL;
  }
  AM_MEDIA_TYPE* carried = nullptr;
  if (buffer->GetMediaType(&carried) == S_OK && carried) {
    VideoOutputPin()->SetConnectionMediaType(*carried);
    CheckOutputType(carried, true);
    DeleteMediaType(carried);
  } else if (bih->biHeight && bih->biBitCount) {
    // The renderer's stride, in pixels, from the size of the buffer it handed out.
    bih->biWidth = LONG(buffer->GetSize() / std::abs(bih->biHeight) * 8 / bih->biBitCount);
    VideoOutputPin()->SetConnectionMediaType(mt);
    CheckOutputType(&mt, true);
  }
  buffer->Release();
  NotifyEvent(EC_VIDEO_SIZE_CHANGED, LONG_PTR((DWORD(h) << 16) | (DWORD(w) & 0xFFFF)), 0);
  return S_OK;
}

void TFFVideoCodec::ResetStreamState() {
  TBCAutoLock l(&FOutLock);
  FSegmentFrameCnt = 0;
  FSuccessFrameTime = 0;
  FInputSumSize = 0;
  FCalAvgStartTime = 0;
  FQualityChanged = false;
  FSampleSkipped = false;
  if (FDecoder) {
    FMPEGFrameTime = 0;
    FCorrectTime = kNoTime;
    FDecoder->OnSeek();
    FeedSequenceHeader();
  }
}

// Only the MPEG-2 wrapper takes the sequence header apart from the stream: after a seek or a
// type change it decodes nothing until it has one, and the current format's is the one that holds.
void TFFVideoCodec::FeedSequenceHeader() {
  auto* mpeg2 = dynamic_cast<TLibMP2Codec*>(FDecoder.get());
  if (!mpeg2 || !FInput || !FInput->IsConnected()) return;
  const std::vector<std::uint8_t> header = MpegSequenceHeaderOf(FInput->CurrentMediaType());
  if (!header.empty()) mpeg2->FeedBitstream(header.data(), header.size());
}

HRESULT TFFVideoCodec::StartStreaming() {
  if (FDecoder) {
    FDecoder->FDecodeOrderTimes = false;
    if (IPin* peer = FInput->GetConnected()) {
      IZuvDecodeOrderTimes* order = nullptr;
      if (SUCCEEDED(peer->QueryInterface(IZuvDecodeOrderTimes::iid, reinterpret_cast<void**>(&order))) && order) {
        FDecoder->FDecodeOrderTimes = order->TimesInDecodeOrder();
        order->Release();
      }
    }
  }
  ResetStreamState();
  return S_OK;
}

HRESULT TFFVideoCodec::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  if (FDecoder) {
    TBCAutoLock l(&FOutLock);
    FDecoder->NewSegment(tStart, tStop, dRate);
  }
  const HRESULT hr = TBCTransformFilter::NewSegment(tStart, tStop, dRate);
  FPlayFrameCount = FTimePerFrame > 0 ? std::uint32_t(tStart / FTimePerFrame) : 0;
  FStartRT = tStart;
  ResetStreamState();
  return hr;
}

HRESULT TFFVideoCodec::EndOfStream() {
  // The pictures the decoder still holds go out before the end of the stream.
  if (FDecoder) {
    TBCAutoLock l(&FOutLock);
    if (FIsDXVA2Mode)
      if (auto* dxva = dynamic_cast<TLibAVCodecDXVA*>(FDecoder.get())) dxva->EndOfStream();
    FDraining = true;
    FFrameTimeOk = E_FAIL;
    FDecoder->FBaseAvgRate = FTimePerFrame;
    FDecoder->Drain(this);
    FDraining = false;
  }
  return TBCTransformFilter::EndOfStream();
}

HRESULT TFFVideoCodec::EndFlush() {
  ResetStreamState();
  return TBCTransformFilter::EndFlush();
}

HRESULT TFFVideoCodec::AbortStream(HRESULT hr) {
  NotifyEvent(EC_ERRORABORT, hr, 0);
  FOutput->DeliverEndOfStream();
  return hr;
}

void TFFVideoCodec::SetMainCaptureCallBack(std::function<void(TFFVideoCodec*)> callback) {
  std::lock_guard<std::mutex> l(FCaptureLock);
  FMainCaptureCallBack = std::move(callback);
}
