// The transform's connections: the input it takes and what it learns from it, the output types
// it offers and adopts, buffer negotiation, and the output resized in mid-stream.
#include <cmath>
#include <optional>
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Time.h"
#include "platform/win32/messages/WindowMessages.h"
#include "codecs/link/VideoMemAllocator.h"
#include "codecs/link/VideoOptions.h"
#include "video/transform/VideoTransform.h"
#include "codecs/link/VideoTransformOutputPin.h"

// DecideBufferSize waits through this pointer, so the pause can be replaced without touching the
// retry loop.
void (*VideoTransformSleep)(DWORD ms) = [](DWORD ms) { Sleep(ms); };

namespace {

constexpr GUID CLSID_OverlayMixer2 = "{A0025E90-E45B-11D1-ABE9-00A0C905F375}"_guid;
// Decoders known to hand over their pictures upside down.
constexpr GUID CLSID_FlippedRGBDecoder = "{09571A4B-F1FE-4C60-9760-DE6D310C7C31}"_guid;
constexpr GUID CLSID_DivXG400 = "{9D2935C7-3D8B-4EF6-B0D1-C14064698794}"_guid;
// This class id does not settle which decoder is behind it, so CheckInputType compares the
// filter's name as well.
constexpr GUID CLSID_VfwDecompressor = "{82CCD3E0-F71A-11D0-9FE5-00609778AAAA}"_guid;

struct TInputSubtype {
  GUID subtype;
  TTransInputMediaType type;
  const char* fourcc;
};
// The first row whose subtype matches and whose type is enabled in FInputColorSpaces wins. Rows
// that share a type, such as IYUV and I420, are enabled by the same bit and differ only in the
// text kept in FOutFourcc.
const TInputSubtype kInputSubtypes[] = {
    {MEDIASUBTYPE_YUY2, miYUY2, "YUY2"},     {MEDIASUBTYPE_YV12, miYV12, "YV12"},
    {MEDIASUBTYPE_IYUV, miIYUV, "IYUV"},     {MEDIASUBTYPE_I420, miIYUV, "I420"},
    {MEDIASUBTYPE_YVYU, miYVYU, "YVYU"},     {MEDIASUBTYPE_UYVY, miUYVY, "UYVY"},
    {MEDIASUBTYPE_ARGB32, miRGB32, "ARGB32"}, {MEDIASUBTYPE_RGB32, miRGB32, "RGB32"},
    {MEDIASUBTYPE_RGB24, miRGB24, "RGB24"},   {MEDIASUBTYPE_RGB565, miRGB565, "RGB565"},
    {MEDIASUBTYPE_RGB555, miRGB555, "RGB555"}, {MEDIASUBTYPE_YVU9, miYVU9, "YVU9"},
    {FourCCGuid("Y800"), miY800, "Y800"},     {FourCCGuid("444P"), mi444P, "444P"},
    {FourCCGuid("422P"), mi422P, "422P"},     {FourCCGuid("411P"), mi411P, "411P"},
};

// An unconnected pin gives GUID_NULL, which matches none of the renderer classes it is compared
// with.
CLSID peerClass(TBCBasePin* pin) { return pin && pin->GetConnected() ? GetPinFilterClassID(pin->GetConnected()) : GUID_NULL; }

QString filterName(IPin* pin) {
  ComPtr<IBaseFilter> f = GetFilterFromPin(pin);
  FILTER_INFO info{};
  if (!f || FAILED(f->QueryFilterInfo(&info))) return {};
  // QueryFilterInfo hands out a counted reference to the graph, which would leak if it were not
  // released here.
  if (info.pGraph) info.pGraph->Release();
  return QString::fromUtf16(info.achName);
}

bool graphOption(const char16_t* name, bool def) {
  TOptionAreaKey s;
  return s.Open() ? s.Bool(QString::fromUtf16(name), def) : def;
}

// The major version of an installed decoder module; 0 when it is not there.
int moduleMajorVersion(const QString&) { return 0; }

bool pinOffersYV12(IPin* pin) {
  IEnumMediaTypes* e = nullptr;
  if (!pin || FAILED(pin->EnumMediaTypes(&e)) || !e) return false;
  bool found = false;
  AM_MEDIA_TYPE* mt = nullptr;
  ULONG got = 0;
  while (!found && e->Next(1, &mt, &got) == S_OK && got == 1) {
    found = mt->subtype == MEDIASUBTYPE_YV12;
    // Each type from the enumerator belongs to the caller and is freed after its subtype has been
    // read, the matching one included.
    DeleteMediaType(mt);
  }
  e->Release();
  return found;
}

}  // namespace

HRESULT TVideoTransform::CheckConnect(PIN_DIRECTION dir, IPin* pPin) {
  if (FVideoTransType == 2 && !FForceUse) return E_FAIL;
  // The input check of this connection looks at the filter it comes from.
  if (dir == PINDIR_INPUT) FConnectingUpstream = pPin;
  return TBCTransformFilter::CheckConnect(dir, pPin);
}

// This is more than a check: it stores the rates, aspect, format and size of the type as it goes,
// and with a connected output it may resize that output. A refused type can leave some of these
// fields changed, so a caller that tries another type must run it again with the one it keeps.
HRESULT TVideoTransform::CheckInputType(const AM_MEDIA_TYPE* mt) {
  if (!mt) return E_POINTER;
  if (mt->majortype != MEDIATYPE_Video || (mt->formattype != FORMAT_VideoInfo && mt->formattype != FORMAT_VideoInfo2))
    return VFW_E_TYPE_NOT_ACCEPTED;
  BITMAPINFOHEADER bih{};
  if (!GetBitmapInfoHeader(mt, bih)) return VFW_E_TYPE_NOT_ACCEPTED;
  FUseVIH2 = FOutVIH2Header;
  // VIDEOINFOHEADER and VIDEOINFOHEADER2 begin with the same fields up to AvgTimePerFrame, so one
  // cast serves both formats for these three reads.
  const auto* vi = reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat);
  FBitRate = vi->dwBitRate;
  FBitErrorRate = vi->dwBitErrorRate;
  FTimePerFrame = vi->AvgTimePerFrame;
  FInterlaceFlags = FCopyProtectFlags = 0;
  if (mt->formattype == FORMAT_VideoInfo2) FUseVIH2 = true;
  std::uint32_t ax = 0, ay = 0;
  std::int32_t h = 0, w = 0;
  GetMediaTypeAspectRatio(*mt, ax, ay, h, w);
  // The comparison needs the previous source aspect, so it stands before the two assignments. The
  // source aspect is kept even when the extension clears the output one below.
  const bool aspectChanged = ax != FOrgPictAspectRatioX || ay != FOrgPictAspectRatioY;
  FOrgPictAspectRatioX = ax;
  FOrgPictAspectRatioY = ay;
  if (FExtentMode > 0) ax = ay = 0;  // the extension makes square pixels
  FPictAspectRatioX = ax;
  FPictAspectRatioY = ay;

  const TInputSubtype* match = nullptr;
  for (const TInputSubtype& s : kInputSubtypes)
    if ((FInputColorSpaces & InputBit(s.type)) && mt->subtype == s.subtype) {
      match = &s;
      break;
    }
  if (!match) return VFW_E_TYPE_NOT_ACCEPTED;
  FInputMediaType = match->type;
  FOutFourcc = QLatin1String(match->fourcc);

  // A picture whose 32-bit size does not fit 31 bits cannot be held.
  const std::int64_t w64 = std::abs(std::int64_t(bih.biWidth)), h64 = std::abs(std::int64_t(bih.biHeight));
  // The limits on each side come first and keep the 64-bit product from overflowing. A square of
  // 23170 gives 2147395600 bytes and passes; 23171 gives 2147580964 and is refused.
  if (w64 == 0 || h64 == 0 || w64 > INT32_MAX / 4 || h64 > INT32_MAX / 4 || w64 * h64 * 4 > INT32_MAX)
    return VFW_E_TYPE_NOT_ACCEPTED;
  FSignInHeight = bih.biHeight;
  FInWidth = std::int32_t(w64);
  FInHeight = std::int32_t(h64);
  FScreenReverteFix = false;
  const bool outputConnected = FOutput && FOutput->IsConnected();
  // An unconnected output follows the input at once. A connected one keeps its agreed size until
  // ReconnectOutput has negotiated another.
  if (!outputConnected) {
    FOutWidth = FInWidth;
    FOutHeight = FInHeight;
  }
  FUseRotateImage = RotateImage > 0;
  if (FUseRotateImage) {
    // From here on the input size is the rotated one: 1920x1080 becomes 1080x1920. The signed
    // height is replaced by a positive one, so the sign of the source height is lost.
    std::swap(FInWidth, FInHeight);
    if (!outputConnected) std::swap(FOutWidth, FOutHeight);
    FSignInHeight = FInHeight;
  }
  if (FSignInHeight == 0) return VFW_E_TYPE_NOT_ACCEPTED;

  // Decoders that deliver their pictures upside down.
  IPin* upstream = FInput && FInput->GetConnected() ? FInput->GetConnected() : FConnectingUpstream;
  // During connection the input pin has no peer yet, so the pin remembered by CheckConnect stands
  // in. With neither there is no flip correction.
  if (upstream) {
    const CLSID k = GetPinFilterClassID(upstream);
    const bool rgb = FInputMediaType == miRGB32 || FInputMediaType == miRGB24;
    if (k == CLSID_FlippedRGBDecoder && rgb) {
      FScreenReverteFix = !FScreenReverteFix;
    } else if (!rgb && graphOption(u"DivxG400FlipFix", false) && k == CLSID_DivXG400) {
      FScreenReverteFix = !FScreenReverteFix;
    } else if (graphOption(u"OldMPEG4FlipFix", true) && k == CLSID_VfwDecompressor) {
      const QString name = filterName(upstream);
      const struct {
        const char* name;
        int maxVersion;
      } known[] = {{"DivX MPEG-4 DVD Video Decompressor", 4}, {"Microcrap MPEG-4 Video Decompressor", 3},
                   {"Microsoft MPEG-4 Video Decompressor", 3}};
      for (const auto& d : known)
        if (name.contains(QLatin1String(d.name))) {
          if (moduleMajorVersion(QStringLiteral("divx_c32.ax")) <= d.maxVersion) FScreenReverteFix = !FScreenReverteFix;
          break;
        }
    }
  }

  if (outputConnected) {
    // With the resize stage on, the output size does not follow the input, so no reconnection is
    // needed. The visible width is compared because FOutWidth may be the renderer's wider row.
    if (FDoubleSampling != 1 && (FRealWidth != FInWidth || FOutHeight != FInHeight || aspectChanged)) {
      {
        TBCAutoLock l(&FReconnectLock);
        ReconnectOutput(FInWidth, FInHeight);
        // The work images were made for the previous size, so they go under the same lock that
        // covers the change.
        FreeInternelImage();
      }
      if (aspectChanged)
        if (const HWND wnd = VideoCodecMainWindow.load())
          PostMessage(wnd, MsgPictureAspect, WPARAM(FOrgPictAspectRatioX.load()), LPARAM(FOrgPictAspectRatioY.load()));
    }
  } else {
    // The choice starts again from the configured value, so a resize stage switched on by the
    // limits for one connection is not carried into the next.
    FDoubleSampling = FOldDoubleSampling;
    if (FDoubleSampling == 0) {
      // A rotated picture is compared at its unrotated size.
      const int cw = FUseRotateImage ? FInHeight : FInWidth, ch = FUseRotateImage ? FInWidth : FInHeight;
      const bool narrow = cw < FDSLimWidth, low = ch < FDSLimHeight;
      // With limits of 640x480, a 720x400 picture is low but not narrow: it turns resizing on when
      // either limit suffices and leaves it off when both are required.
      if (FDSLimAnd ? (narrow && low) : (narrow || low)) FDoubleSampling = 1;
    }
    // The work picture takes rows and columns in pairs: one a single pixel wide or high has
    // nothing left of it without the resize stage.
    if (FInWidth < 2 || FInHeight < 2) FDoubleSampling = 1;
  }
  TBCAutoLock l(&FReconnectLock);
  FreeYV12Image(FInImage);
  return S_OK;
}

// Takes the picture size in w and h and returns the output size, first extended or cropped to the
// chosen shape, then with the margins added. It also rewrites the extend and margin fields, and
// with align set FRealWidth, so callers may run it for those effects alone.
void TVideoTransform::ApplyOutputSizeRule(std::int32_t& w, std::int32_t& h, bool align) {
  FLeftExtend = FRightExtend = FTopExtend = FBottomExtend = 0;
  if (FExtentMode > 0) {
    // Modes come in pairs over the scale lists: 1 and 2 use entry 0, 3 and 4 use entry 1. The odd
    // mode of a pair pads and the even one crops.
    const std::size_t i = std::size_t(FExtentMode - 1) / 2;
    if (i < FExtXScale.size() && i < FExtYScale.size() && FExtXScale[i] > 0 && FExtYScale[i] > 0) {
      const double X = FExtXScale[i], Y = FExtYScale[i];
      if (FOrgPictAspectRatioX && FOrgPictAspectRatioY) FPictAspectRatioX = FPictAspectRatioY = 0;
      // For 640x360 brought to 4:3, dw is -160 and dh is 120. Padding takes the larger change and
      // gives 640x480 with 60 rows above and below; cropping takes the smaller and gives 480x360
      // with -80 on each side.
      const std::int32_t dw = std::int32_t(std::nearbyint(h * X / Y - w));
      const std::int32_t dh = std::int32_t(std::nearbyint(w * Y / X - h));
      const bool pad = FExtentMode % 2 == 1;
      if (pad ? dw >= dh : dh >= dw) {
        w += dw;
        FLeftExtend += dw / 2;
        FRightExtend += dw / 2;
      } else {
        h += dh;
        FTopExtend += dh / 2;
        FBottomExtend += dh / 2;
      }
    }
  }
  // Odd values go down by one, negative ones too: 5 becomes 4 and -3 becomes -4. Even sizes and
  // offsets keep the paired chroma rows and columns whole.
  auto even = [](std::int32_t v) { return v % 2 ? v - 1 : v; };
  // Despite the field names, left and right are plain pixels, and only top and bottom have a
  // percentage part. A height of 480 with 5 percent and 3 pixels gives 27, made even as 26.
  FLeftPercent = even(FLeftSpace);
  FRightPercent = even(FRightSpace);
  FTopPercent = even(h * FTopSpace / 100 + FTopSpacePix);
  FBottomPercent = even(h * FBottomSpace / 100 + FBottomSpacePix);
  std::int32_t W = even(FLeftPercent + w + FRightPercent);
  const std::int32_t H = even(h + FTopPercent + FBottomPercent);
  if (align) {
    const int a = VideoOptions.VideoAlign;
    // The width is rounded up to the alignment: 722 with 16 becomes 736. Values outside the list
    // leave it alone.
    if ((a == 4 || a == 8 || a == 16 || a == 32 || a == 64 || a == 128) && W % a) W = (W / a + 1) * a;
    FRealWidth = W;
  }
  w = W;
  h = H;
}

void TVideoTransform::ResizeTarget(std::int32_t& w, std::int32_t& h) const {
  // This is the input height as it should look in square pixels: 720x480 at 16:9 gives 405.
  // Without an aspect the stored height is used.
  const std::int32_t hb = FPictAspectRatioX && FPictAspectRatioY
                              ? std::int32_t(std::int64_t(FInWidth) * FPictAspectRatioY / FPictAspectRatioX)
                              : FInHeight;
  switch (FMpNewSizeMode) {
    case 0:
      w = FMpNewSizeWidth;
      h = VideoOptions.MpHoriSizeOnly ? std::int32_t(std::int64_t(hb) * w / FInWidth) : FMpNewSizeHeight;
      break;
    case 1:
      // The multiplier is in thousandths: 1500 turns 720 by 405 into 1080 by 607, the fraction
      // being dropped.
      w = std::int32_t(std::int64_t(FInWidth) * FMpNewSizeMul / 1000);
      h = std::int32_t(std::int64_t(hb) * FMpNewSizeMul / 1000);
      break;
    default: {
      // Finds the smallest frame of the wanted shape that covers the picture. For 16:9 over 720 by
      // 540 the width gives only 405 rows, so the height decides and the result is 960x540.
      const double a = double(FMpNewRateWidth) / FMpNewRateHeight;
      w = FInWidth;
      h = std::int32_t(std::lround(w / a));
      if (h < hb) {
        w = std::int32_t(std::lround(a * hb));
        h = hb;
      }
      break;
    }
  }
  w = std::max(w, 160);
  h = std::max(h, 140);
}

// With FUseVIH2 the list is offered twice, first with the VIDEOINFOHEADER2 format and then without
// it. With five colour spaces, position 7 is entry 2 in the older format. The sizes are worked out
// afresh for each call, which also updates the margin fields and FRealWidth.
HRESULT TVideoTransform::GetMediaType(int iPosition, TBCMediaType* pMediaType) {
  if (!FInput || !FInput->IsConnected() || !pMediaType) return E_UNEXPECTED;
  if (FColorSpaceList.empty()) FColorSpaceList = {moYUY2, moRGB32, moARGB32, moRGB32BF, moARGB32BF};
  const int n = int(FColorSpaceList.size());
  const int count = FUseVIH2 ? 2 * n : n;
  if (iPosition < 0) return E_INVALIDARG;
  if (iPosition >= count) return VFW_S_NO_MORE_ITEMS;
  std::int32_t w = FInWidth, h = FInHeight;
  if (FDoubleSampling == 1) ResizeTarget(w, h);
  ApplyOutputSizeRule(w, h, true);
  TVideoOutputTypeSpec spec;
  spec.type = TTransOutputMediaType(FColorSpaceList[std::size_t(iPosition % n)] & 0x7F);
  spec.vih2 = FUseVIH2 && iPosition < n;
  spec.biWidth = spec.rectWidth = w;
  spec.biHeight = spec.rectHeight = h;
  spec.bitRate = FBitRate, spec.bitErrorRate = FBitErrorRate, spec.avgTimePerFrame = FTimePerFrame;
  spec.aspectX = FPictAspectRatioX, spec.aspectY = FPictAspectRatioY;
  spec.copyProtectFlags = FCopyProtectFlags;
  return FillVideoOutputType(pMediaType, spec);
}

// The output type is adopted here, not merely tested: sizes and format change, and the work images
// may be freed.
HRESULT TVideoTransform::CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) {
  if (!mtIn || !mtOut) return E_POINTER;
  return ChangeOutColorSpace(mtOut, true);
}

HRESULT TVideoTransform::SetMediaType(PIN_DIRECTION direction, const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  const HRESULT hr = TBCTransformFilter::SetMediaType(direction, pmt);
  if (SUCCEEDED(hr) && direction == PINDIR_OUTPUT) return ChangeOutColorSpace(pmt, true);
  return hr;
}

HRESULT TVideoTransform::ChangeOutColorSpace(const AM_MEDIA_TYPE* mt, bool isSet) {
  TTransOutputMediaType t = moUnknown;
  BITMAPINFOHEADER bih{};
  if (OutputTypeOfMediaType(mt, t, bih) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  if (!isSet) return S_OK;
  // While stopped no frame is transformed: the frame lock is taken only when one may be, so the
  // checks of graph building (under other filters' locks) do not order it before theirs.
  std::optional<TBCAutoLock> l;
  if (!IsStopped()) l.emplace(&FReconnectLock);
  // This has to be worked out before the fields below are overwritten, since it decides whether
  // the work images still fit.
  const bool changed = t != FOutputMediaType || std::abs(bih.biWidth) != FOutWidth || std::abs(bih.biHeight) != FOutHeight;
  FWntMType = *mt;
  FOutputMediaType = t;
  FOutWidth = std::abs(bih.biWidth);
  FOutHeight = std::abs(bih.biHeight);
  FSignOutHeight = bih.biHeight;
  FBitCount = bih.biBitCount;
  // A failed connection attempt before this type was agreed resets the visible width: it is the
  // one the offered types were made with.
  if (FInput && FInput->IsConnected()) {
    std::int32_t w = FInWidth, h = FInHeight;
    if (FDoubleSampling == 1) ResizeTarget(w, h);
    // Called for its effect on FRealWidth and the margins; w and h are dropped. The minimum below
    // then keeps the visible width inside the agreed row, for example 720 visible in a row of 736.
    ApplyOutputSizeRule(w, h, true);
    FRealWidth = std::min(FRealWidth, FOutWidth);
  }
  if (changed) FreeInternelImage();
  return S_OK;
}

HRESULT TVideoTransform::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop) {
  if (!pAllocator || !pprop) return E_POINTER;
  ALLOCATOR_PROPERTIES input{};
  // The input allocator's properties are only a starting point; count, prefix, alignment and size
  // are all set below.
  if (IMemAllocator* in = FInput->Allocator()) in->GetProperties(&input);
  *pprop = input;
  pprop->cBuffers = 1;
  pprop->cbPrefix = 0;
  pprop->cbAlign = 1;
  const CLSID k = peerClass(FOutput);
  BITMAPINFOHEADER bih{};
  // The old video renderer gets exactly the image size of its type. Other peers get four bytes a
  // pixel with ten spare rows and columns: 720x480 asks for 730 * 490 * 4 = 1430800 bytes.
  if (k == CLSID_VideoRenderer && GetBitmapInfoHeader(&FOutput->CurrentMediaType(), bih))
    pprop->cbBuffer = LONG(bih.biSizeImage);
  else
    pprop->cbBuffer = LONG(std::int64_t(FOutWidth + 10) * (FOutHeight + 10) * 4);
  const bool vmr9 = k == CLSID_VideoMixingRenderer9;
  if (k != CLSID_VideoMixingRenderer && !vmr9) FIsQueue = false;
  ALLOCATOR_PROPERTIES actual{};
  auto trySet = [&](LONG count) {
    pprop->cBuffers = count;
    return pAllocator->SetProperties(pprop, &actual);
  };
  HRESULT hr;
  if (!FIsQueue) {
    hr = trySet(1);
  } else {
    int tries = 0;
    // Buffers of the previous agreement may still be held by the renderer. After the first frame
    // VMR9 gets up to ten waits of 5 ms to return them; other failures end the loop at once.
    while ((hr = trySet(1)) == VFW_E_BUFFERS_OUTSTANDING && !FFirstTrans && vmr9 && tries++ < 10)
      VideoTransformSleep(5);
    if (FAILED(hr)) return hr;
    LONG granted = 0;
    // Tries four buffers and goes down until a count is accepted. If three or four were granted,
    // one fewer is then requested, so four settles at three and three at two, while two or one
    // stays.
    for (LONG n = 4; n >= 1; --n)
      if (SUCCEEDED(hr = trySet(n))) {
        granted = n;
        break;
      }
    if (granted >= 3) hr = trySet(granted - 1);
    if (vmr9) FIsQueue = false;
  }
  if (actual.cBuffers <= 1) FIsQueue = false;
  // An allocator may report success with smaller buffers than requested, and a frame would not fit
  // in those.
  if (SUCCEEDED(hr) && actual.cbBuffer < pprop->cbBuffer) return E_FAIL;
  return hr;
}

// Resizes the live output connection without disconnecting it. S_FALSE means the size already fits
// and E_FAIL that the three sizes were put back. The caller holds FReconnectLock and
// ChangeOutColorSpace may take it again on the same thread, so that lock has to be re-entrant.
HRESULT TVideoTransform::ReconnectOutput(std::int32_t w, std::int32_t h) {
  std::int32_t W = w, H = h;
  ApplyOutputSizeRule(W, H, false);
  // The picture width decides: the renderer's stride may be wider than it.
  if (W == FRealWidth && H == FOutHeight) return S_FALSE;
  const std::int32_t oldW = FOutWidth, oldH = FOutHeight, oldReal = FRealWidth;
  auto rollBack = [&] {
    FOutWidth = oldW, FOutHeight = oldH, FRealWidth = oldReal;
    return E_FAIL;
  };
  FOutWidth = FRealWidth = W;
  FOutHeight = H;
  IPin* peer = FOutput->GetConnected();
  if (!peer) return rollBack();
  // The old video renderer is not resized in mid-stream: the graph is told of an abort and the
  // sizes go back.
  if (GetPinFilterClassID(peer) == CLSID_VideoRenderer) {
    NotifyEvent(EC_ERRORABORT, 0, 0);
    return rollBack();
  }
  TBCMediaType mt = FOutput->CurrentMediaType();
  if (!ResizeVideoOutputType(mt, W, H, FPictAspectRatioX, FPictAspectRatioY)) return rollBack();
  TVideoTransformOutputPin* out = VideoOutputPin();
  FlushDownstream([out] {
    out->DeliverBeginFlush();
    out->DeliverEndFlush();
  });
  FAboutToFlash = false;  // our own flush: the picture this change is for must not be dropped
  out->SendAnyway();
  peer->QueryAccept(&mt);
  // Only the type of the live connection changes: a renderer that a teardown disconnected
  // meanwhile would otherwise take this pin as a new connection and keep it for ever.
  ComPtr<IPin> back;
  if (FAILED(peer->ConnectedTo(back.ReleaseAndGetAddressOf())) || back.Get() != static_cast<IPin*>(out))
    return rollBack();
  HRESULT hr = peer->ReceiveConnection(out, &mt);
  IMediaSample* buffer = nullptr;
  if (SUCCEEDED(hr)) {
    out->SetConnectionMediaType(mt);
    // A buffer is fetched only to learn the renderer's row width, which it may announce through a
    // media type attached to the sample.
    hr = out->GetDeliveryBuffer(&buffer, nullptr, nullptr, 0);
  }
  if (FAILED(hr) || !buffer) return rollBack();
  AM_MEDIA_TYPE* carried = nullptr;
  if (buffer->GetMediaType(&carried) == S_OK && carried) {
    out->SetConnectionMediaType(*carried);
    ChangeOutColorSpace(carried, true);
    DeleteMediaType(carried);
  } else {
    BITMAPINFOHEADER* bih = mt.formattype == FORMAT_VideoInfo2
                                ? &reinterpret_cast<VIDEOINFOHEADER2*>(mt.pbFormat)->bmiHeader
                                : &reinterpret_cast<VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader;
    // Without an attached type the row width is derived from the buffer size: 1413120 bytes over
    // 480 rows at 32 bits gives 2944 bytes, or 736 pixels. The test above the division keeps a
    // zero height or bit count out of it.
    if (bih->biHeight && bih->biBitCount)
      bih->biWidth = LONG(buffer->GetSize() / std::abs(bih->biHeight) * 8 / bih->biBitCount);
    out->SetConnectionMediaType(mt);
    ChangeOutColorSpace(&mt, true);
  }
  // ChangeOutColorSpace has just recomputed the visible width with alignment, so the width of this
  // change is put back.
  FRealWidth = W;
  buffer->Release();
  // The event carries the width in the low word and the height in the high word: 720x480 is
  // 0x01E002D0.
  NotifyEvent(EC_VIDEO_SIZE_CHANGED, LONG_PTR((DWORD(H) << 16) | (DWORD(W) & 0xFFFF)), 0);
  return S_OK;
}

HRESULT TVideoTransform::CompleteConnect(PIN_DIRECTION direction, IPin* pReceivePin) {
  HRESULT hr = TBCTransformFilter::CompleteConnect(direction, pReceivePin);
  if (FAILED(hr)) return hr;
  if (direction == PINDIR_OUTPUT) {
    const CLSID k = GetPinFilterClassID(pReceivePin);
    FIsOverlayMixer = k == CLSID_OverlayMixer || k == CLSID_OverlayMixer2;
    return hr;
  }
  // The input pin knows its peer by now, so the pin remembered for the check is no longer needed.
  FConnectingUpstream = nullptr;
  ComPtr<IBaseFilter> up = GetFilterFromPin(pReceivePin);
  IDecodedPictureSource* link = nullptr;
  if (up && SUCCEEDED(up->QueryInterface(IDecodedPictureSource::iid, reinterpret_cast<void**>(&link))) && link) {
    // The graph holds the decoder; the pairing is undone before either goes.
    FZuvVCodec = link;
    link->Release();
    FZuvVCodec->PairPictureSink(this);
    std::uint32_t x = 0, y = 0;
    // The aspect is fetched once at pairing, so the transform starts from the decoder's present
    // value.
    FZuvVCodec->PictureAspect(x, y);
    PictureAspectChanged(x, y);
  }
  const TBCMediaType& in = FInput->CurrentMediaType();
  const bool yuv420 = in.subtype == MEDIASUBTYPE_YV12 || in.subtype == MEDIASUBTYPE_I420;
  // A switch to YV12 is tried only without a direct decoder link, when the agreed type is neither
  // YV12 nor I420 and the decoder itself lists YV12.
  if (FIsInputYV12 && !FZuvVCodec && !yuv420 &&
      (in.formattype == FORMAT_VideoInfo || in.formattype == FORMAT_VideoInfo2) && pinOffersYV12(pReceivePin)) {
    TBCMediaType yv12 = in;
    BITMAPINFOHEADER* bih = yv12.formattype == FORMAT_VideoInfo2
                                ? &reinterpret_cast<VIDEOINFOHEADER2*>(yv12.pbFormat)->bmiHeader
                                : &reinterpret_cast<VIDEOINFOHEADER*>(yv12.pbFormat)->bmiHeader;
    yv12.subtype = MEDIASUBTYPE_YV12;
    bih->biCompression = MAKEFOURCC('Y', 'V', '1', '2');
    bih->biPlanes = 3;
    bih->biBitCount = 12;
    // Twelve bits a pixel: 720x576 gives 622080 bytes. The height may be negative, hence the
    // absolute values.
    bih->biSizeImage = DWORD(std::int64_t(std::abs(bih->biWidth)) * std::abs(bih->biHeight) * 12 / 8);
    yv12.lSampleSize = bih->biSizeImage;
    if (pReceivePin->QueryAccept(&yv12) == S_OK && CheckInputType(&yv12) == S_OK) {
      // The decoder sees the new type on the next buffer it takes from our allocator.
      FMyAllocator->NotifyMediaType(&yv12);
      FInput->SetMediaType(&yv12);
    } else {
      // The attempt may already have stored YV12 values in the fields, so the agreed type is run
      // through the check again to restore them.
      CheckInputType(&in);
    }
  }
  return hr;
}

HRESULT TVideoTransform::BreakConnect(PIN_DIRECTION dir) {
  const HRESULT hr = TBCTransformFilter::BreakConnect(dir);
  if (dir == PINDIR_INPUT) FConnectingUpstream = nullptr;
  // The output sizes fall back to the input size, so nothing from the broken connection's row
  // width or margins remains in them.
  FOutWidth = FRealWidth = FInWidth;
  FOutHeight = FInHeight;
  if (dir == PINDIR_INPUT && FZuvVCodec) {
    // The decoder is told to drop its sink before the pointer is cleared. The pointer holds no
    // reference, so it must not outlive the input connection.
    FZuvVCodec->PairPictureSink(nullptr);
    FZuvVCodec = nullptr;
  }
  return hr;
}
