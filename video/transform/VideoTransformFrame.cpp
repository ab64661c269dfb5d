// The transform's per-frame work: the sample into the work picture (margins, crops, rotation and
// flips), the resize stage, the conversion into the output buffer or device, delivery, frame
// stepping and the repaint of the last picture while paused.
#include <cstring>
#include "codecs/postprocess/PostProcessor.h"
#include "foundation/bands/DeepPlanes.h"
#include "platform/dshow/FilterInterfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/VideoSampleLayout.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/win32/messages/WindowMessages.h"
#include "video/picture/ColorConvert.h"
#include "video/picture/PictureOps.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/DirectDrawOverlay.h"
#include "video/transform/PlaneRotation.h"
#include "video/transform/RefreshTimer.h"
#include "codecs/link/VideoOptions.h"
#include "video/transform/VideoTransform.h"
#include "video/transform/VideoEffectChain.h"
#include "video/transform/WorkPicture.h"
#include "codecs/link/VideoTransformOutputPin.h"


namespace {

using Byte = std::uint8_t;

// How a sample of an input type is laid out and which conversion reads it.
struct TInputLayout {
  std::uint32_t code;  // ConvertToYV12 code; 0: planar (copied) or through the scaler
  int bpp;             // bytes per pixel of packed layouts
  bool rgb;            // bottom-up when the signed height is not negative
  int scalerFormat;    // the scaler's format number for the planar and grey types (-1: none)
  int chromaW, chromaH;  // chroma subsampling of those
};

// A nonzero code sends the type to ConvertToYV12 and a scaler format sends it to FPProcessor; with
// neither, the planes are copied as 4:2:0.
TInputLayout inputLayout(TTransInputMediaType t) {
  switch (t) {
    case miYUY2: return {csYUY2, 2, false, -1, 0, 0};
    case miRGB32: return {csBGRA32In, 4, true, -1, 0, 0};
    case miRGB24: return {csBGR24DIB, 3, true, -1, 0, 0};
    case miRGB565: return {csRGB565, 2, true, -1, 0, 0};
    case miRGB555: return {csRGB555, 2, true, -1, 0, 0};
    case miYVYU: return {csYVYU, 2, false, -1, 0, 0};
    case miUYVY: return {csUYVY, 2, false, -1, 0, 0};
    case miYVU9: return {0, 1, false, 6, 4, 4};
    case miY800: return {0, 1, false, 8, 0, 0};
    case mi444P: return {0, 1, false, 5, 1, 1};
    case mi422P: return {0, 1, false, 4, 2, 1};
    case mi411P: return {0, 1, false, 7, 4, 1};
    // Any type without a case of its own lands here too.
    default: return {0, 1, false, -1, 2, 2};  // YV12, IYUV: planar 4:2:0
  }
}

bool isPacked422(const TInputLayout& l) { return l.code == csYUY2 || l.code == csUYVY || l.code == csYVYU; }

// Pixels a row of the sample holds: 4:2:2 rows take whole pixel pairs.
int rowPixelsOf(const TInputLayout& l, int w) { return isPacked422(l) ? (w + 1) & ~1 : w; }

// A planar 4:2:0 sample of that size (an odd width's rows hold the next even one).
TVideoSampleLayout planarSample(int w, int h) { return VideoSampleLayoutOf(MEDIASUBTYPE_YV12, w, h, 0); }

// Bytes one input picture of that layout takes.
std::int64_t inputBytes(TTransInputMediaType t, int w, int h) {
  const TInputLayout l = inputLayout(t);
  // DIB rows end on a four-byte boundary: 5 pixels are 120 bits, rounded up to 128, so a row takes
  // 16 bytes and not 15.
  if (l.code == csBGR24DIB) return std::int64_t((w * 24 + 31) & ~31) / 8 * h;
  if (l.code) return std::int64_t(rowPixelsOf(l, w)) * h * l.bpp;
  if (l.scalerFormat < 0) return std::int64_t(planarSample(w, h).Bytes());
  // Grey has no chroma planes, and leaving here also avoids dividing by its zero subsampling.
  if (!l.chromaW) return std::int64_t(w) * h;
  // A 320 by 240 miYVU9 picture takes 76800 bytes of luma and two planes of 80 by 60, together
  // 86400.
  return std::int64_t(w) * h + 2 * std::int64_t(w / l.chromaW) * (h / l.chromaH);
}

// A picture record over planes inside another picture (no ownership).
TYV12Image viewAt(PYV12Image p, int x, int y, int stride) {
  // The view borrows its planes, so it must not be freed and must not outlive the parent picture.
  // Height remains the parent's and does not shrink by y.
  TYV12Image v;
  v.Width = stride;
  v.Height = p->Height;
  v.y_plain = p->y_plain + std::ptrdiff_t(y) * stride + x;
  // Chroma moves by half the luma offset, which is exact only for even x and y. With a stride of
  // 720, x 16 and y 8 give 5776 for luma and 4 * 360 + 8 = 1448 for chroma.
  v.u_plain = p->u_plain + std::ptrdiff_t(y / 2) * (stride / 2) + x / 2;
  v.v_plain = p->v_plain + std::ptrdiff_t(y / 2) * (stride / 2) + x / 2;
  return v;
}

// A deep picture brought to 8 bits where PlanarCopy would copy an 8-bit one (the same flip).
void reducePlanes(const TDeepPlanes& from, const TYV12Image& at, int stride, int width, int height, bool flip) {
  // An odd size has a chroma sample of its own for its last row and column.
  const TVideoSampleLayout chroma = planarSample(width, height);
  std::uint8_t* to[3] = {at.y_plain, at.u_plain, at.v_plain};
  int strides[3] = {stride, stride / 2, stride / 2};
  // Writing starts at the last row of each plane and walks upwards through negative strides, so
  // the reducer itself needs no flip mode. The chroma start uses the layout's row count, not
  // height / 2, to reach the extra row of an odd height.
  if (flip) {
    to[0] += std::ptrdiff_t(height - 1) * strides[0];
    for (int p = 1; p < 3; ++p) to[p] += std::ptrdiff_t(chroma.chromaRows - 1) * strides[p];
    for (int& s : strides) s = -s;
  }
  ReduceDeepPlanes(from, to, strides, TDeepExtent{width, height, chroma.rowPixels / 2, chroma.chromaRows});
}

}  // namespace

HRESULT TVideoTransform::Receive(IMediaSample* pSample) {
  // Clears FAboutToFlash on entry and again on every way out, early returns included.
  struct TFlashGuard {
    std::atomic<bool>& f;
    explicit TFlashGuard(std::atomic<bool>& flag) : f(flag) { f = false; }
    ~TFlashGuard() { f = false; }
  } flashGuard(FAboutToFlash);
  // Samples of other streams go straight downstream, untouched and without the lock.
  if (FInput->SampleProps()->dwStreamId != AM_STREAM_MEDIA) {
    IMemInputPin* down = FOutput->ConnectedIMemInputPin();
    return down ? down->Receive(pSample) : VFW_E_NOT_CONNECTED;
  }
  FFirstTrans = false;
  IMediaSample* out = nullptr;
  // The buffer is fetched before the lock is taken, because GetDeliveryBuffer may wait for a free
  // one and a reconnection or repaint would then wait with it. Delivery below happens after the
  // lock is released for the same reason.
  HRESULT hr = FOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  {
    TBCAutoLock l(&FReconnectLock);
    hr = Transform(pSample, out);
  }
  // S_FALSE from Transform means the picture is dropped: it is not delivered, yet the sender gets
  // S_OK so that it goes on. The graph hears of the quality change once, for as long as
  // FQualityChanged stays set.
  if (hr == S_OK) {
    hr = FOutput->Deliver(out);
    FSampleSkipped = false;
  } else if (hr == S_FALSE) {
    FSampleSkipped = true;
    if (!FQualityChanged) {
      FQualityChanged = true;
      NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
    }
    hr = S_OK;
  }
  // Gives back the reference from GetDeliveryBuffer, whether the picture was delivered, dropped or
  // failed.
  out->Release();
  return hr;
}

HRESULT TVideoTransform::ApplySampleMediaType(IMediaSample* out) {
  AM_MEDIA_TYPE* mt = nullptr;
  // A buffer carries a type only when the format changes with it; S_FALSE is the usual answer and
  // leaves the connection as it is.
  if (out->GetMediaType(&mt) != S_OK || !mt) return S_OK;
  HRESULT hr = S_OK;
  if (mt->cbFormat && mt->pbFormat) {
    VideoOutputPin()->SetConnectionMediaType(*mt);
    hr = ChangeOutColorSpace(mt, true);
  }
  // GetMediaType hands out a copy that the caller owns, so it is freed even when the change of
  // format failed.
  DeleteMediaType(mt);
  return hr;
}

HRESULT TVideoTransform::Transform(IMediaSample* in, IMediaSample* out) {
  if (FTerminated) return S_FALSE;
  out->SetMediaTime(nullptr, nullptr);
  REFERENCE_TIME start = 0, stop = 0;
  const HRESULT times = in->GetTime(&start, &stop);
  if (times == S_OK || times == VFW_S_NO_STOP_TIME) {
    out->SetTime(&start, times == S_OK ? &stop : nullptr);
    // Each timed sample takes its distance from the previous start off FLate, in units of 100 ns:
    // 400000 a picture at 25 pictures a second. A sync point sets it back to 0.
    FLate -= std::llabs(start - FLastrtStart);
    FLastrtStart = start;
  }
  if (in->IsSyncPoint() == S_OK) FLate = 0;
  out->SetSyncPoint(TRUE);
  out->SetDiscontinuity(FIsOverlayMixer || in->IsDiscontinuity() == S_OK);
  // A format attached to this buffer applies to this very picture, so it has to be taken over
  // before anything is converted.
  const HRESULT typed = ApplySampleMediaType(out);
  if (FAILED(typed)) return typed;

  BYTE* src = nullptr;
  BYTE* dest = nullptr;
  // The system's decoder hands its picture over directly; its sample only carries the time.
  const LONG inputBytesHeld = FZuvVCodec ? in->GetSize() : in->GetActualDataLength();
  // When the sample is this short or has no pointer, nothing is converted but S_OK is still
  // returned, so Receive delivers the buffer.
  if (inputBytesHeld > 10 && SUCCEEDED(in->GetPointer(&src)) && src) {
    // The width is read anew for each picture since the device may have changed its stride.
    // Direct3D gets its width later, from the lock in OutputCSPProcess.
    if (FOpenGLHan) FOutWidth = FRealWidth;
    else if (FDirectDraw) FOutWidth = FDirectDraw->FStride;
    if (SUCCEEDED(out->GetPointer(&dest)) && dest) {
      if (!FZuvVCodec) {
        // A sample shorter than its picture keeps the last picture rather than reading past it.
        const int uw = FUseRotateImage ? FInHeight : FInWidth, uh = FUseRotateImage ? FInWidth : FInHeight;
        if (inputBytesHeld >= inputBytes(FInputMediaType, uw, uh)) {
          try {
            // Null chroma pointers and zero strides make ConvertPicture work out the planes from
            // the input type.
            ProcessInputPicture(src, nullptr, start, stop, nullptr, 0, 0);
          } catch (...) {
          }
        }
      }
      if (FInImage) {
        try {
          MenuDrawProcess(start, stop);
        } catch (...) {
        }
        // A try block of its own, so that a failure in MenuDrawProcess still lets the picture out.
        try {
          OutputCSPProcess(dest);
          if (FOutputMediaType != moUnknown) out->SetActualDataLength(LONG(FOutput->CurrentMediaType().lSampleSize));
          if (FFrameTap.Active() && DrawsItself()) FFrameTap.Picture(ShownPicture(), start);
        } catch (...) {
        }
      }
    }
    // Counts pictures down and pauses the graph on the one that reaches 0: a count of 3 lets three
    // pictures through. A count of 0 means no stepping is under way.
    if (FFrameStopCount > 0 && --FFrameStopCount == 0) {
      if (IFilterGraph* graph = GetFilterGraph()) {
        IMediaControl* control = nullptr;
        if (SUCCEEDED(graph->QueryInterface(IMediaControl::iid, reinterpret_cast<void**>(&control))) && control) {
          OAFilterState state = State_Stopped;
          // The zero timeout asks for the state without waiting, so this thread is not held up by
          // a state change in progress. A graph that is not running is left alone.
          if (SUCCEEDED(control->GetState(0, &state)) && state == State_Running) control->Pause();
          control->Release();
        }
      }
    }
    if (TVideoTransformHost* host = VideoTransformHost())
      if (host->IsPausePictureSource(this)) host->PausePictureUpdate(this);
  }
  return S_OK;
}

// Picks the reader by what is at hand: planes deeper than 8 bits, 8-bit planes, types for the
// scaler, planar 4:2:0 samples and last the packed types. Deep planes are tested first because
// they too come with both chroma pointers.
void TVideoTransform::ConvertPicture(PYV12Image dst, int dstX, int dstY, const std::uint8_t* src,
                                     const std::uint8_t* usrc, const std::uint8_t* vsrc, int yStride, int uvStride,
                                     int cropL, int cropT, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const int W = dst->Width;  // the destination's stride
  TYV12Image at = viewAt(dst, dstX, dstY, W);
  const int srcW = FUseRotateImage ? FInHeight : FInWidth, srcH = FUseRotateImage ? FInWidth : FInHeight;
  const TInputLayout layout = inputLayout(FZuvVCodec ? miYV12 : FInputMediaType);
  const bool bottomUp = !FZuvVCodec && layout.rgb && FSignInHeight >= 0;
  // The reasons to flip cancel each other in pairs. A bottom-up RGB sample is flipped when
  // FScreenReverteFix and ChangeTBFilter agree and left as it is when just one of them is set; for
  // other input it is the other way round.
  const bool flip = bottomUp != (FScreenReverteFix != ChangeTBFilter.load());
  const int cropB = srcH - cropT - height;
  // In a flipped picture the memory starts with the bottom rows, so the bottom crop is skipped
  // there. With 480 rows, cropT 4 and height 464, cropB is 12: 12 rows are skipped when flipping,
  // otherwise 4.
  const int skipRows = flip ? cropB : cropT;  // rows of the memory's start that are not shown
  if (usrc && vsrc && FSourceBits > 8) {
    const int ys = yStride, cs = uvStride;
    // Deep samples take two bytes and the strides count bytes. The chroma offset is halved before
    // it is doubled, which keeps it on a whole sample: cropL 7 gives 14 bytes in luma and 6 in
    // chroma.
    const TDeepPlanes from{{src + std::ptrdiff_t(skipRows) * ys + cropL * 2,
                            usrc + std::ptrdiff_t(skipRows / 2) * cs + cropL / 2 * 2,
                            vsrc + std::ptrdiff_t(skipRows / 2) * cs + cropL / 2 * 2},
                           {ys, cs, cs},
                           FSourceBits};
    reducePlanes(from, at, W, width, height, flip);
    return;
  }
  if (usrc && vsrc) {
    // A stride of 0 stands for rows without padding.
    const int ys = yStride ? yStride : srcW, cs = uvStride ? uvStride : srcW / 2;
    PlanarCopy(src + std::ptrdiff_t(skipRows) * ys + cropL, usrc + std::ptrdiff_t(skipRows / 2) * cs + cropL / 2,
               vsrc + std::ptrdiff_t(skipRows / 2) * cs + cropL / 2, ys, cs, at.y_plain, at.u_plain, at.v_plain, W,
               W / 2, width, height, flip);
    return;
  }
  if (layout.scalerFormat >= 0) {
    ConvertPlanarWithScaler(dst, dstX, dstY, src, width, height);
    return;
  }
  if (!layout.code) {
    // A YV12 or IYUV sample: luma, then V and U (YV12) or U and V (IYUV), at half the stride.
    const TVideoSampleLayout l = planarSample(srcW, srcH);
    const std::ptrdiff_t ys = std::ptrdiff_t(l.lumaStride), cs = std::ptrdiff_t(l.chromaStride);
    const Byte* first = src + l.LumaBytes();
    const Byte* second = first + l.ChromaPlaneBytes();
    const bool yv12 = FInputMediaType == miYV12;
    const Byte* u = yv12 ? second : first;
    const Byte* v = yv12 ? first : second;
    // One offset serves both chroma planes, since they have the same size and stride.
    const std::ptrdiff_t cOff = std::ptrdiff_t(skipRows / 2) * cs + cropL / 2;
    PlanarCopy(src + std::ptrdiff_t(skipRows) * ys + cropL, u + cOff, v + cOff, int(ys), int(cs), at.y_plain,
               at.u_plain, at.v_plain, W, W / 2, width, height, flip);
    return;
  }
  const int rowPixels = rowPixelsOf(layout, srcW);
  // Must agree with the row size in inputBytes, which is what Transform checks the sample's length
  // against.
  const std::ptrdiff_t rowBytes = layout.code == csBGR24DIB ? std::ptrdiff_t((srcW * 24 + 31) & ~31) / 8
                                                            : std::ptrdiff_t(rowPixels) * layout.bpp;
  const Byte* first = src + skipRows * rowBytes + std::ptrdiff_t(cropL) * layout.bpp;
  // The flip is left to the converter through this flag; the pointer above has already skipped the
  // matching end of the picture.
  const std::uint32_t code = layout.code | (flip ? csBottomUp : 0);
  if ((layout.code == csRGB555 || layout.code == csRGB565) && width != srcW) {
    // 16-bit sources are read at their converted width: the kept columns, packed.
    FCropRows.resize(std::size_t(width) * 2 * height);
    for (int r = 0; r < height; ++r)
      std::memcpy(&FCropRows[std::size_t(r) * width * 2], first + r * rowBytes, std::size_t(width) * 2);
    first = FCropRows.data();
  }
  ConvertToYV12(&at, width, height, W, first, rowPixels, code);
}

void TVideoTransform::ConvertPlanarWithScaler(PYV12Image dst, int dstX, int dstY, const std::uint8_t* src, int width,
                                              int height) {
  // Without a post processor nothing is written and the work picture keeps what it held.
  if (!FPProcessor) return;
  const TInputLayout l = inputLayout(FInputMediaType);
  const int srcW = FUseRotateImage ? FInHeight : FInWidth, srcH = FUseRotateImage ? FInWidth : FInHeight;
  // For miY800 both sizes become 0, so the second and third plane both point just past the luma
  // with a stride of 0. For miYVU9 at 320 by 240 they are 80 and 60, and the third plane starts at
  // 76800 + 4800 = 81600.
  const int cw = l.chromaW ? srcW / l.chromaW : 0, ch = l.chromaH ? srcH / l.chromaH : 0;
  const Byte* second = src + std::ptrdiff_t(srcW) * srcH;
  const Byte* third = second + std::ptrdiff_t(cw) * ch;
  // YVU9 keeps V before U; the others U first.
  const Byte* planes[3] = {src, FInputMediaType == miYVU9 ? third : second, FInputMediaType == miYVU9 ? second : third};
  const std::int32_t strides[3] = {srcW, cw, cw};
  TYV12Image at = viewAt(dst, dstX, dstY, dst->Width);
  std::uint8_t* const out[3] = {at.y_plain, at.u_plain, at.v_plain};
  const std::int32_t outStrides[3] = {dst->Width, dst->Width / 2, dst->Width / 2};
  // Never asks for more columns or rows than the source has, even where the target area is larger.
  FPProcessor->ConvertToYUV420(std::min(width, srcW), std::min(height, srcH), l.scalerFormat, planes, strides, out,
                               outStrides);
}

void TVideoTransform::ConvertRotated(PYV12Image dst, int dstX, int dstY, const std::uint8_t* src,
                                     const std::uint8_t* usrc, const std::uint8_t* vsrc, int yStride, int uvStride,
                                     int cropL, int cropT, int width, int height) {
  const int uw = FInHeight, uh = FInWidth;  // the unrotated picture
  // The scratch picture is kept between calls and made again only when the unturned size changes.
  if (!FRotateImg || FRotateImg->Width != uw || FRotateImg->Height != uh) {
    FreeYV12Image(FRotateImg);
    FRotateImg = CreateYV12Image(uw, uh, 0, 0);
  }
  // Into the unrotated picture whole, then each plane turned into place: a crop keeps the middle
  // of the turned picture.
  ConvertPicture(FRotateImg, 0, 0, src, usrc, vsrc, yStride, uvStride, 0, 0, uw, uh);
  // Read once, so that all three planes are turned the same way even if the setting changes
  // meanwhile.
  const int mode = RotateImage;
  TYV12Image at = viewAt(dst, dstX, dstY, dst->Width);
  RotatePlane(FRotateImg->y_plain, uw, uw, uh, at.y_plain, dst->Width, mode, cropL, cropT, width, height);
  // Chroma repeats the luma step with every size and offset halved, which relies on the even width
  // and height the caller passes.
  RotatePlane(FRotateImg->u_plain, uw / 2, uw / 2, uh / 2, at.u_plain, dst->Width / 2, mode, cropL / 2, cropT / 2,
              width / 2, height / 2);
  RotatePlane(FRotateImg->v_plain, uw / 2, uw / 2, uh / 2, at.v_plain, dst->Width / 2, mode, cropL / 2, cropT / 2,
              width / 2, height / 2);
}

void TVideoTransform::ProcessInputPicture(const std::uint8_t* src, const std::uint8_t* usrc, REFERENCE_TIME start,
                                          REFERENCE_TIME stop, const std::uint8_t* vsrc, int yStride, int uvStride,
                                          int bits) {
  // Receive already holds this lock when the call comes through Transform, so it has to be one the
  // same thread can take again.
  TBCAutoLock l(&FReconnectLock);
  if (FTerminated || !src) return;
  // The depth counts only when both chroma planes are given. It is put back to 8 at the end, also
  // after a throw, so the next picture does not inherit it.
  FSourceBits = usrc && vsrc ? bits : 8;
  // The decoder calls in directly: a picture that cannot be made is dropped, not thrown at it.
  try {
    ProcessInputPictureLocked(src, usrc, start, stop, vsrc, yStride, uvStride);
  } catch (...) {
  }
  FSourceBits = 8;
}

void TVideoTransform::TakeDeepPicture(const TDeepPlanes& picture, REFERENCE_TIME start, REFERENCE_TIME stop) {
  // Depths of 8 bits or less and above 16 are dropped without a word to the caller.
  if (picture.Bits <= 8 || picture.Bits > 16) return;
  // V is read with the stride of U, as only one chroma stride is passed on.
  ProcessInputPicture(picture.Data[0], picture.Data[1], start, stop, picture.Data[2], picture.Stride[0],
                      picture.Stride[1], picture.Bits);
}

void TVideoTransform::ProcessInputPictureLocked(const std::uint8_t* src, const std::uint8_t* usrc, REFERENCE_TIME start,
                                                REFERENCE_TIME stop, const std::uint8_t* vsrc, int yStride,
                                                int uvStride) {
  const bool planes = usrc && vsrc;
  // Planes handed in directly can arrive before Transform has seen an output buffer. One is
  // borrowed here just to pick up a format attached to it, so that the first picture is made for
  // the right output, and then goes back unused.
  if (planes && FPlayFrameCount == 0) {
    IMediaSample* b = nullptr;
    if (SUCCEEDED(FOutput->GetDeliveryBuffer(&b, nullptr, nullptr, 0)) && b) {
      ApplySampleMediaType(b);
      b->Release();
    }
  }
  int top = FTopPercent + FTopExtend, bottom = FBottomPercent + FBottomExtend;
  const int left = FLeftPercent + FLeftExtend, right = FRightPercent + FRightExtend;
  const int pos = VideoMarginPos;
  // Shares the whole margin out by position, where 50 keeps the two as they are. A sum of 100 at
  // position 33 gives 33, made even as 32, and leaves 68 for the bottom. Negative values are crops
  // and are not moved.
  if (pos != 50 && top >= 0 && bottom >= 0) {
    const int sum = top + bottom;
    top = (sum * pos / 100) & ~1;  // even, so the chroma rows stay with their luma rows
    bottom = sum - top;
  }
  if (FDoubleSampling == 1) {
    ResizeStage(src, usrc, vsrc, yStride, uvStride, start, stop, top, bottom, left, right);
  } else {
    const int W = FOutWidth, H = FOutHeight;
    // Made for the first picture, and again after a device setup has dropped it because of a new
    // stride.
    if (!FInImage) FInImage = MakeWorkPicture(W, H, W, H);
    // A negative margin crops the source and a positive one moves the picture inward, so a side
    // never does both: left -16 gives cropL 16 and dstX 0, left 16 gives cropL 0 and dstX 16.
    const int cropL = std::max(0, -left), cropR = std::max(0, -right), cropT = std::max(0, -top),
              cropB = std::max(0, -bottom);
    const int dstX = std::max(0, left), dstY = std::max(0, top);
    // The picture area stays inside the work picture whatever the margins say.
    const int width = std::min(FInWidth - cropL - cropR, W - dstX) & ~1;
    const int height = std::min(FInHeight - cropT - cropB, H - dstY) & ~1;
    if (width <= 0 || height <= 0) return;
    const bool noMargins = !top && !bottom && !left && !right;
    // An input narrower than the visible width needs the frame even without margins, as the
    // columns beside it would otherwise not be painted.
    if (!noMargins || FInWidth < FRealWidth) PaintMarginFrame(FInImage, dstX, dstY, width, height, 10);
    if (FUseRotateImage)
      ConvertRotated(FInImage, dstX, dstY, src, usrc, vsrc, yStride, uvStride, cropL, cropT, width, height);
    else ConvertPicture(FInImage, dstX, dstY, src, usrc, vsrc, yStride, uvStride, cropL, cropT, width, height);
    // The callback sees the picture before the gain and the effects. FRealWidth is the visible
    // width and the last argument the stride.
    if (FPreVideoCaptureEvent)
      FPreVideoCaptureEvent(FPreVideoCaptureContext, start, stop, FInImage->y_plain, FInImage->u_plain,
                            FInImage->v_plain, FRealWidth, FInImage->Height, FInImage->Width);
    const int amp = BrightnessAmp;
    // 64 leaves the picture as it is and skips the pass. The gain covers the whole luma plane,
    // margins and padding included.
    if (amp != 64) GainBytes(FInImage->y_plain, std::size_t(FInImage->Width) * FInImage->Height, amp);
    AfterDoubleSampling(FInImage, FRealWidth);
  }
  if (!FInImage) return;
  if (FInPicGrabCallBack) {
    if (!FCaptureImage) FCaptureImage = CreateYV12Image(FInImage->Width, FInImage->Height, 0, 0);
    // Copied after the effects but before MenuDrawProcess, which Transform calls once this method
    // is done.
    CopyYV12Planes(FInImage, FCaptureImage, true, true, true);
    FInPicGrabCallBack(this);
  }
  if (FRefreshTimer) {
    // OnIdleRenderer starts each repaint from this copy, so it must match the work picture in size
    // and hold nothing of what MenuDrawProcess adds.
    if (!FPauseImage || FPauseImage->Width != FInImage->Width || FPauseImage->Height != FInImage->Height) {
      FreeYV12Image(FPauseImage);
      FPauseImage = CreateYV12Image(FInImage->Width, FInImage->Height, 0, 0);
    }
    CopyYV12Planes(FInImage, FPauseImage, true, true, true);
    // Posted, not sent: the main window's answer may need the frame lock this thread holds.
    if (const HWND wnd = VideoCodecMainWindow.load()) PostMessage(wnd, MsgPausePictureTaken, 0, 0);
    // The handler is installed once and then repaints about 30 times a second.
    if (!FRefreshTimer->HasHandler()) FRefreshTimer->Enable([this] { OnIdleRenderer(); }, std::chrono::milliseconds(33));
  }
  if (VideoOptions.VariableFrameRateFlag) ++FPlayFrameCount;
}

std::uint32_t TVideoTransform::OutputCode() const {
  std::uint32_t code = OutputTypeCode(FOutputMediaType);
  // A signed height of 0 or more marks an RGB picture stored from the bottom row up.
  if (IsRGBOutput(FOutputMediaType) && FSignOutHeight >= 0) code |= csBottomUp;
  // Toggled rather than set, so reversing a bottom-up RGB output turns it top-down. A code of 0
  // stays 0, because the caller takes that to mean there is nothing to convert.
  if (code && ScreenReverse) code ^= csBottomUp;
  return code;
}

void TVideoTransform::OutputCSPProcess(std::uint8_t* outp) {
  const bool reverse = ScreenReverse;
  const bool shift = GeFYV12Fix;
  if (FDirect3D) {
    // Indexed by the presenter's pixel format; 0 marks one that is not converted. DirectDrawOutput
    // has the same list behind a leading 0, so its numbers are higher by one and the two tables
    // cannot be swapped.
    static const std::uint32_t codes[] = {csYUY2, csBGRA32, csBGR24, csRGB565, csRGB555,
                                          csYV12, 0,        csI420,  csYVYU,   csUYVY};
    try {
      void* memory = nullptr;
      std::int32_t stride = 0;
      FDirect3D->LockVideoMemory(memory, stride);
      FOutWidth = stride;
      const std::uint32_t code = codes[std::size_t(FDirect3D->FPixelformat) % 10];
      // A surface narrower than the work picture gets no new picture, as its rows would run into
      // each other, but it is still unlocked and shown.
      if (memory && code && stride >= FInImage->Width)
        ConvertFromYV12(FInImage, shift, FInImage->Width, FOutHeight, FInImage->Width, static_cast<Byte*>(memory),
                        stride, code | (reverse ? csBottomUp : 0), 1);
      FDirect3D->UnlockVideoMemory();
      FDirect3D->UpdateScreen();
    } catch (...) {
    }
  } else if (FDirectDraw) {
    try {
      DirectDrawOutput(reverse, shift);
    } catch (...) {
    }
  } else if (FOpenGLHan && FBltRGB24Image) {
    // Here outp is only the scratch memory for the 24-bit picture that the renderer then draws.
    ConvertFromYV12(FInImage, shift, FInImage->Width, FOutHeight, FInImage->Width, outp, FOutWidth,
                    csBGR24 | (reverse ? csBottomUp : 0), 1);
    RECT dst{0, 0, 0, 0};
    FBltRGB24Image(FOpenGLWindow, FRealWidth, FOutHeight, outp, &dst);
  } else if (outp) {
    const std::uint32_t code = OutputCode();
    // The buffer holds the negotiated picture; a work picture wider than its stride is not written.
    if (code && FOutWidth >= FInImage->Width)
      ConvertFromYV12(FInImage, shift, FInImage->Width, FOutHeight, FInImage->Width, outp, FOutWidth, code, 1);
  }
  // Counts repaints and pictures that could not be written as well. Once it has left 0,
  // ProcessInputPictureLocked no longer borrows a buffer for the format.
  ++FPlayFrameCount;
}

void TVideoTransform::DirectDrawOutput(bool reverse, bool shift) {
  static const std::uint32_t codes[] = {0, csYUY2, csBGRA32, csBGR24, csRGB565, csRGB555, csYV12, 0, csI420, csYVYU, csUYVY};
  TDirectDraw& dd = *FDirectDraw;
  const int bits = dd.FBitCount;
  const std::uint32_t code = codes[std::size_t(dd.FPixelFormat) % 11];
  // Fewer than 8 bits would make the division by bits / 8 below a division by zero.
  if (!code || bits < 8 || !dd.FBackSurface) return;
  // The picture is converted straight into the surface; Blt then has nothing to copy.
  DDSURFACEDESC locked;
  if (FAILED(dd.FBackSurface->Lock(nullptr, &locked, DDLOCK_WAIT, 0)) || !locked.lpSurface) return;
  // The pitch is in bytes and the converter wants pixels: 2944 bytes at 32 bits are 736 pixels.
  const int stride = int(locked.lPitch) / (bits / 8);
  if (stride >= FInImage->Width)
    ConvertFromYV12(FInImage, shift, FInImage->Width, FOutHeight, FInImage->Width,
                    static_cast<std::uint8_t*>(locked.lpSurface), stride, code | (reverse ? csBottomUp : 0), 1);
  // Unlocked before the width test returns, so that a surface that is too narrow is not left
  // locked.
  dd.FBackSurface->Unlock(nullptr);
  if (stride < FInImage->Width) return;
  dd.FStride = stride;
  dd.FVideoMemory = locked.lpSurface;
  // The picture goes to the video's destination inside the panel, the rest of the panel painted.
  const auto target = PresentTargetOf(FDirectDrawWindow);
  const QSize client = target ? target->ClientSize() : QSize();
  const RECT total{0, 0, client.width(), client.height()};
  RECT dst = total;
  if (TVideoTransformHost* host = VideoTransformHost()) {
    const RECT d = host->DestinationVideoRect();
    // A right edge of 0 means that no destination is set, and the picture fills the whole client
    // area.
    if (d.right != 0) {
      // Clipped to the panel: in a client area of 800 by 600, a destination of -20, 50, 820, 550
      // becomes 0, 50, 800, 550.
      dst = RECT{std::max(d.left, total.left), std::max(d.top, total.top), std::min(d.right, total.right),
                 std::min(d.bottom, total.bottom)};
      dd.ClearBorder(&dst, &total, false);
    }
  }
  // The size in bytes of the whole surface: 736 pixels by 480 rows at 32 bits are 1413120. The
  // product is formed as size_t, so counting in bits does not overflow an int.
  dd.Blt(&dst, nullptr, int(std::size_t(stride) * FOutHeight * std::size_t(bits) / 8));
  FOutWidth = dd.FStride;
}

void TVideoTransform::GetPreProcessSize(int& width, int& height) {
  // Until the resize stage has made its first picture, the plain input size is the answer.
  if (FDoubleSampling == 1 && FBeforeDSImage) {
    width = FBeforeDSImage->Width;
    height = FBeforeDSImage->Height;
  } else {
    width = FInWidth;
    height = FInHeight;
  }
}

TEffectFrameContext TVideoTransform::EffectContext() {
  // Built afresh for each call from borrowed pointers, so the effects must not keep it beyond the
  // call.
  TEffectFrameContext ctx;
  ctx.binding = FPProcessor.get();
  ctx.xvid = &FXVID_POSTPROC;
  ctx.decoder = FZuvVCodec;
  ctx.realWidth = FRealWidth;
  ctx.host = VideoTransformHost();
  return ctx;
}

void TVideoTransform::BeforeDoubleSampling(PYV12Image image, int aWidth) {
  // FEffects is used without a test here and in AfterDoubleSampling, so it has to exist before the
  // first picture comes in.
  FEffects->BeforeDoubleSampling(image, aWidth, VideoOptions.AfterDSImage, EffectContext());
}

void TVideoTransform::AfterDoubleSampling(PYV12Image image, int aWidth) {
  FEffects->AfterDoubleSampling(image, aWidth, EffectContext());
}

void TVideoTransform::OnIdleRenderer() {
  // The whole repaint under the frame lock: a reconnection may free the work picture meanwhile.
  TBCAutoLock l(&FReconnectLock);
  if (!FInImage || !FPauseImage) return;
  try {
    // Starts again from the saved picture each time; otherwise what MenuDrawProcess drew last time
    // would pile up in the work picture.
    CopyYV12Planes(FPauseImage, FInImage, true, true, true);
    // No sample lies behind a repaint, so -1 stands in for both times.
    MenuDrawProcess(-1, -1);
  } catch (...) {
  }
  if (FOpenGLHan) FOutWidth = FRealWidth;
  else if (FDirectDraw) FOutWidth = FDirectDraw->FStride;
  try {
    // A repaint has no output sample, so this buffer takes its place at four bytes a pixel, the
    // widest output format. Direct3D writes into its own surface and needs none.
    if (!FDirect3D) FIdleBuffer.resize(std::size_t(FInImage->Width) * FInImage->Height * 4);
    OutputCSPProcess(FDirect3D ? nullptr : FIdleBuffer.data());
  } catch (...) {
  }
}

// The transform presents through DirectDraw, Direct3D or OpenGL itself: no renderer logs its frames.
bool TVideoTransform::DrawsItself() const { return FDirect3D || FDirectDraw || FOpenGLHan; }

QImage TVideoTransform::ShownPicture() const {
  if (!FInImage || FInImage->Width <= 0 || FInImage->Height <= 0) return QImage();
  QImage picture(FInImage->Width, FInImage->Height, QImage::Format_RGB32);
  // Converts the full work picture, padding columns included, and leaves ScreenReverse out, so the
  // image is upright even when the output is reversed. QImage counts its rows in bytes, hence the
  // division by 4.
  ConvertFromYV12(FInImage, GeFYV12Fix, FInImage->Width, FInImage->Height, FInImage->Width, picture.bits(),
                  int(picture.bytesPerLine() / 4), csBGRA32, 1);
  return picture;
}

HRESULT TVideoTransform::Pause() {
  const HRESULT hr = TBCTransformFilter::Pause();
  // Done after the base class has paused, and only when the transform draws the pictures itself.
  if (FFrameTap.Active() && DrawsItself()) FFrameTap.NoteSource(GetFilterGraph());
  return hr;
}

HRESULT TVideoTransform::Stop() {
  const HRESULT hr = TBCTransformFilter::Stop();
  // Ended after the base class has stopped, while EndOfStream ends the tap before passing the call
  // on. The Active test keeps the later of the two from ending it twice.
  if (FFrameTap.Active()) FFrameTap.End();
  return hr;
}

HRESULT TVideoTransform::EndOfStream() {
  if (FFrameTap.Active()) FFrameTap.End();
  return TBCTransformFilter::EndOfStream();
}
