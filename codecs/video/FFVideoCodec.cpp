/*
 * Implements the filter side of the video decoder: pins, options, type negotiation, buffer sizing,
 * connections and the preview picture. An offered input type goes through CheckInputType to
 * SelectDecoder, which sets FDecoder and the picture fields. GetMediaType builds its output offers
 * from those fields, and CheckOutputType records the accepted one in FOutputMediaType, FoutDx and
 * FoutDy. DecideBufferSize and CompleteConnect then look at the decoder and at the class of the
 * downstream filter to choose buffer counts, queueing and hardware decoding.
 */
#include "codecs/video/FFVideoCodec.h"
#include "codecs/table/CodecTable.h"
#include "codecs/video/FFThumbnail.h"
#include "demux/sniffer/MoreMediaTypeInterfaces.h"
#include "demux/common/Demuxer.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include "codecs/postprocess/PostProcessor.h"
#include "codecs/video/FFVideoCodecPins.h"
#include "codecs/video/LibMP2Codec.h"
#include "codecs/dvd/SubpicInputPin.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/MediaType.h"
#include "codecs/dxva2/LibAVCodecDXVA.h"
#include "codecs/video/VideoCodecSettings.h"
#include "foundation/settings/OptionAreaKey.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Time.h"
#include "codecs/link/VideoMemAllocator.h"
#include "codecs/link/VideoTransformOutputPin.h"

void (*VideoCodecSleep)(DWORD ms) = [](DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };

namespace {

// GetMediaType offers these in list order, so YUY2 is proposed before the RGB forms.
const std::vector<TTransOutputMediaType> kDefaultColorSpaces{moYUY2, moRGB32, moRGB32BF, moARGB32, moARGB32BF};

constexpr GUID CLSID_OverlayMixer2 = "{A0025E90-E45B-11D1-ABE9-00A0C905F375}"_guid;

// GUID_NULL stands for no connection; it equals none of the renderer classes it is compared with,
// so the caller falls into its general case.
CLSID downstreamClass(TBCBasePin* out) {
  return out && out->GetConnected() ? GetPinFilterClassID(out->GetConnected()) : GUID_NULL;
}

}  // namespace

TFFVideoCodec::TFFVideoCodec(const QString& objectName, bool allCodec, IUnknown* outer)
    : TBCTransformFilter(objectName.toUtf8().constData(), outer, CLSID_ZuvVideoCodec), FAllCodec(allCodec) {
  CreatePins();
  // Everything starts on, then single entries go off. ReadSettings overwrites the entries its
  // tables name; the others keep the values set here, and with allCodec so do the per-format
  // switches, which are then not read.
  for (bool& s : FOptionCodecs) s = true;
  FOptionCodecs[0] = false;
  FOptionCodecs[80] = true;
  FOptionCodecs[57] = false;
  ReadSettings();
  // The filter holds one reference of its own until the destructor. The input pin hands this same
  // allocator to upstream.
  FMyAllocator = new TVideoMemAllocator(nullptr, nullptr);
  FMyAllocator->NonDelegatingAddRef();
  FCandidates = DefaultVideoCodecCandidates();
}

void TFFVideoCodec::CreatePins() {
  // FInput stands for all three pins, so a repeated call leaves the existing pins and their
  // connections alone.
  if (FInput) return;
  HRESULT hr = S_OK;
  FInput = new TFFVideoCodecInputPin(this, &hr);
  FOutput = new TVideoTransformOutputPin("Output", this, &hr, QStringLiteral("Output"), FAboutToFlash, FIsQueue);
  FSubpicInputPin = std::make_unique<TBCSubpicInputPin>(this, &hr);
}

TBCBasePin* TFFVideoCodec::GetPin(int n) {
  if (n == 2) return SubpicInputPin();
  return TBCTransformFilter::GetPin(n);
}

TBCSubpicInputPin* TFFVideoCodec::SubpicInputPin() {
  if (!FSubpicInputPin) TBCTransformFilter::GetPin(0);
  return FSubpicInputPin.get();
}

HRESULT TFFVideoCodec::FindPin(LPCWSTR Id, IPin** ppPin) {
  if (!ppPin) return E_POINTER;
  if (WCharsToString(Id) == QLatin1String("SubPicture")) {
    *ppPin = SubpicInputPin();
    (*ppPin)->AddRef();
    return S_OK;
  }
  return TBCTransformFilter::FindPin(Id, ppPin);
}

void TFFVideoCodec::ReadSettings() {
  // Without an option area (a first run) every switch takes its default: left all on, the
  // dedicated libraries the defaults leave off would decode.
  TOptionAreaKey s;
  // When nothing is stored FColorSpaceList stays empty after construction, and GetMediaType fills
  // in the default list itself.
  const bool open = s.Open();
  FIsQueue = s.Bool(QStringLiteral("UseOutputQueue"), false);
  FOutVIH2Header = s.Bool(QStringLiteral("OutVIH2Header"), false);
  FGeFYV12Fix = s.Bool(QStringLiteral("GeFYV12Fix"), false);
  // The range matches the four entries of kMpeg2DeinterlaceNames; a stored 7 becomes 3.
  Mpeg2DeinterlaceMode = std::clamp(s.Integer(QStringLiteral("lm2Deinterlace"), 0), 0, 3);
  // MPEG-1/2 goes to the multi-threaded library unless the user picks the single-threaded one,
  // as the codec page shows it when nothing is stored.
  static const struct {
    int index;
    const char16_t* key;
    bool def;
  } dedicated[] = {{61, u"CodecXVIDDLL", false},         {62, u"CodecMPEG1DLL", false},
                   {63, u"CodecTheoraDLL", false},       {64, u"CodecWMVXDLL", true},
                   {65, u"CodecVP6DLL", false},          {66, u"CodecExtendRealVideo", true},
                   {67, u"CodecExtendH264Intel", false}, {68, u"CodecExtendMPEGIntel", false},
                   {69, u"CodecExtendWMVXIntel", false}};
  for (const auto& d : dedicated) FOptionCodecs[d.index] = s.Bool(QString::fromUtf16(d.key), d.def);
  // With FAllCodec the switches need no reading: CodecIdOfFourCC lets that flag past them, and
  // direct tests such as FOptionCodecs[5] find the true set in the constructor.
  if (!FAllCodec) {
    for (const TVideoCodecSwitch& sw : VideoCodecSwitches()) FOptionCodecs[sw.index] = s.Bool(QString::fromUtf16(sw.key), sw.def);
  }
  // Without any RGB entry the defaults come behind, so an RGB renderer can connect.
  if (open) FColorSpaceList = ReadOutputColorSpaces(s, false, kDefaultColorSpaces);
}

TFFVideoCodec::~TFFVideoCodec() {
  if (FThumbnail) FThumbnail->NonDelegatingRelease();
  FCodecId = 0;
  FreeYV12Image(FImage);
  FDecoder.reset();
  if (FMyAllocator) FMyAllocator->NonDelegatingRelease();
  // Decoders that SelectDecoder replaced are parked in this list rather than destroyed at once.
  FFreeObject.clear();
  FSubpicInputPin.reset();
  // A transform that outlives the decoder must not ask it for anything.
  if (FZuvTrans) FZuvTrans->PictureSourceGone();
}

// Hands out the decoder's own table, so the result must not be used once FDecoder is replaced. On
// false the caller's struct is untouched.
bool TFFVideoCodec::DecodedQuants(TDecodedQuants& quants) {
  // H.264's (28) table is not one the deblocking reads.
  if (!FDecoder || !FDecoder->Fquants || FCodecId == 28) return false;
  quants.table = FDecoder->Fquants;
  quants.dx = int(FDecoder->FquantsDx);
  quants.dy = int(FDecoder->FquantsDy);
  quants.stride = FDecoder->FquantsStride;
  quants.type = FDecoder->FquantType;
  return true;
}

HRESULT TFFVideoCodec::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // Each interface is a separate base with its own IUnknown part, so the cast has to name the base
  // whose pointer is returned.
  if (riid == IZuvVideoCodec::iid) return GetInterface(static_cast<IZuvVideoCodec*>(this), ppv);
  if (riid == IDecodedPictureSource::iid) return GetInterface(static_cast<IDecodedPictureSource*>(this), ppv);
  if (riid == IVideoDelever::iid) return GetInterface(static_cast<IVideoDelever*>(this), ppv);
  // Stream selection answers only for the MPEG-2 wrapper's deinterlacing modes.
  if (riid == IAMStreamSelect::iid) {
    if (dynamic_cast<TLibMP2Codec*>(FDecoder.get())) return GetInterface(static_cast<IAMStreamSelect*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  return TBCTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

namespace {
// The position is the value of Mpeg2DeinterlaceMode, and the number of entries has to agree with
// the 4 that Count reports.
const char16_t* const kMpeg2DeinterlaceNames[] = {u"Auto Detect", u"Weave", u"Blended", u"Bob"};
}

// Zero streams for other codecs makes Info and Enable refuse every index, so both rely on this one
// test.
HRESULT TFFVideoCodec::Count(DWORD* pcStreams) {
  if (!pcStreams) return E_POINTER;
  *pcStreams = FIsMPEGx ? 4 : 0;
  return S_OK;
}

HRESULT TFFVideoCodec::Info(LONG lIndex, AM_MEDIA_TYPE** ppmt, DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup,
                            WCHAR** ppszName, IUnknown** ppObject, IUnknown** ppUnk) {
  DWORD count = 0;
  Count(&count);
  if (lIndex < 0 || DWORD(lIndex) >= count) return E_INVALIDARG;
  // The caller gets an allocated copy of the current output type and has to free it, as with the
  // name below.
  if (ppmt) *ppmt = CreateMediaType(&FOutput->CurrentMediaType());
  if (pdwFlags) *pdwFlags = lIndex == Mpeg2DeinterlaceMode.load() ? AMSTREAMSELECTINFO_EXCLUSIVE : 0;
  if (plcid) *plcid = 0;
  if (pdwGroup) *pdwGroup = 0;
  if (ppObject) *ppObject = nullptr;
  if (ppUnk) *ppUnk = nullptr;
  if (ppszName) {
    *ppszName = CoTaskMemAllocString(QString::fromUtf16(kMpeg2DeinterlaceNames[lIndex]));
    if (!*ppszName) return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT TFFVideoCodec::Enable(LONG lIndex, DWORD dwFlags) {
  DWORD count = 0;
  Count(&count);
  if (lIndex < 0 || DWORD(lIndex) >= count) return E_INVALIDARG;
  // Without the enable flag the call succeeds and changes nothing, because one mode stays in force
  // until another is chosen.
  if (dwFlags & AMSTREAMSELECTENABLE_ENABLE) Mpeg2DeinterlaceMode = lIndex;
  return S_OK;
}

QString TFFVideoCodec::GetCodecInfo() const {
  if (!FDecoder) return FVidFourCC;
  return QStringLiteral("(") + FVidFourCC + QLatin1Char('-') + FDecoder->FDLLName + QLatin1Char(')');
}

TVideoTransformOutputPin* TFFVideoCodec::VideoOutputPin() { return static_cast<TVideoTransformOutputPin*>(FOutput); }

const AM_MEDIA_TYPE* TFFVideoCodec::GetInputMediaType() { return &InputPin()->CurrentMediaType(); }

double TFFVideoCodec::GetFPSRate() {
  const std::uint32_t now = GetTickCount();
  const std::uint32_t elapsed = now - FPlayClockTick;
  // The rate is measured anew at most once a second; calls in between return the last value. 50
  // pictures in 2000 ms give 50 * 1000 / 2000 = 25. The unsigned difference stays right when the
  // tick count wraps. Callers share one measuring window.
  if (elapsed >= 1000) {
    FFPSRate = double(FPlayFrameCount - FPrivFrameCount) * 1000.0 / elapsed;
    FPrivFrameCount = FPlayFrameCount;
    FPlayClockTick = now;
  }
  return FFPSRate;
}

HRESULT TFFVideoCodec::CheckInputType(const AM_MEDIA_TYPE* mtIn) {
  if (!mtIn) return E_POINTER;
  const bool pair = mtIn->majortype == MEDIATYPE_Video ||
                    ((mtIn->majortype == MEDIATYPE_DVD_ENCRYPTED_PACK || mtIn->majortype == MEDIATYPE_MPEG2_PACK ||
                      mtIn->majortype == MEDIATYPE_MPEG2_PES) &&
                     mtIn->subtype == MEDIASUBTYPE_MPEG2_VIDEO);
  const bool format = mtIn->formattype == FORMAT_VideoInfo || mtIn->formattype == FORMAT_VideoInfo2 ||
                      mtIn->formattype == FORMAT_MPEGVideo || mtIn->formattype == FORMAT_MPEG2Video;
  if (!pair || !format) return VFW_E_TYPE_NOT_ACCEPTED;
  // This is more than a query: acceptance creates the decoder and keeps it, and overwrites the
  // size, rate and aspect fields.
  return SelectDecoder(mtIn);
}

// The input type is only tested for null, since the decoder delivers any listed output form.
// Because apply is true, an accepted output type is recorded here already, before the connection
// is complete.
HRESULT TFFVideoCodec::CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) {
  if (!mtIn || !mtOut) return E_POINTER;
  return CheckOutputType(mtOut, true);
}

HRESULT TFFVideoCodec::SetMediaType(PIN_DIRECTION direction, const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  HRESULT hr = TBCTransformFilter::SetMediaType(direction, pmt);
  // Checks of other offers may have recorded their values in the meantime, so the type finally set
  // is applied once more.
  if (SUCCEEDED(hr) && direction == PINDIR_OUTPUT) hr = CheckOutputType(pmt, true);
  return hr;
}

HRESULT TFFVideoCodec::CheckOutputType(const AM_MEDIA_TYPE* mt, bool apply) {
  TTransOutputMediaType t = moUnknown;
  BITMAPINFOHEADER bih{};
  if (OutputTypeOfMediaType(mt, t, bih) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  if (apply) {
    FOutputMediaType = t;
    // The sign is kept apart because it tells the row order, while the size fields are positive: a
    // biHeight of -480 gives FSignOutHeight -480 and FoutDy 480.
    FSignOutHeight = bih.biHeight;
    FoutDx = std::abs(bih.biWidth);
    FoutDy = std::abs(bih.biHeight);
    FreeYV12Image(FImage);
  }
  return S_OK;
}

HRESULT TFFVideoCodec::GetMediaType(int iPosition, TBCMediaType* pMediaType) {
  if (!InputPin()->IsConnected() || !pMediaType) return E_UNEXPECTED;
  if (FColorSpaceList.empty()) FColorSpaceList = kDefaultColorSpaces;
  const int count = int(FColorSpaceList.size());
  // With FUseVIH2 the list is walked twice, first with the larger header and then with the plain
  // one. For five colour spaces positions 0 to 4 are VIDEOINFOHEADER2, 5 to 9 VIDEOINFOHEADER, and
  // 10 ends the list; position 7 is entry 7 % 5 = 2.
  const int n = FUseVIH2 ? count * 2 : count;
  if (iPosition < 0) return E_INVALIDARG;
  if (iPosition >= n) return VFW_S_NO_MORE_ITEMS;
  TVideoOutputTypeSpec spec;
  spec.type = FColorSpaceList[size_t(iPosition % count)];
  spec.vih2 = FUseVIH2 && iPosition < count;
  // The bitmap width is the row width agreed with downstream and may exceed the picture; the
  // rectangle carries the picture's own width FAVIdx.
  spec.biWidth = FoutDx, spec.biHeight = FoutDy;
  spec.rectWidth = FAVIdx, spec.rectHeight = FoutDy;
  spec.bitRate = FBitRate, spec.bitErrorRate = FBitErrorRate, spec.avgTimePerFrame = FTimePerFrame;
  spec.aspectX = FPictAspectRatioX, spec.aspectY = FPictAspectRatioY;
  return FillVideoOutputType(pMediaType, spec);
}

HRESULT TFFVideoCodec::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop) {
  if (!pAllocator || !pprop) return E_POINTER;
  if (!InputPin()->IsConnected()) return E_UNEXPECTED;
  auto* dxva = FIsDXVA2Mode ? dynamic_cast<TLibAVCodecDXVA*>(FDecoder.get()) : nullptr;
  // Hardware decoding needs a buffer for each picture entry of the decoder; otherwise one is asked
  // for.
  LONG buffers = dxva ? dxva->GetPicEntryNumber() : 1;
  const CLSID k = downstreamClass(FOutput);
  if (FZuvTrans) {
    // A paired transform takes the pictures directly, so the sample does not have to hold one.
    pprop->cbBuffer = 1024;
  } else {
    BITMAPINFOHEADER bih{};
    // The plain video renderer gets exactly the image size. Others get 20 spare pixels in each
    // direction at 4 bytes a pixel: 720 x 576 gives 740 * 596 * 4 = 1764160 bytes.
    if (k == CLSID_VideoRenderer && GetBitmapInfoHeader(&FOutput->CurrentMediaType(), bih))
      pprop->cbBuffer = LONG(bih.biSizeImage);
    else
      pprop->cbBuffer = (FoutDx + 20) * (FoutDy + 20) * 4;
  }
  pprop->cbPrefix = 0;
  pprop->cbAlign = 1;
  const bool vmr9 = k == CLSID_VideoMixingRenderer9;
  const bool queueTarget = k == CLSID_OverlayMixer || k == CLSID_VideoMixingRenderer || vmr9;
  // The output queue is kept only for the overlay mixer and the two mixing renderers; any other
  // target, or none, turns it off.
  if (FIsQueue && !queueTarget) FIsQueue = false;
  ALLOCATOR_PROPERTIES actual{};
  HRESULT hr;
  auto trySet = [&](LONG count) {
    pprop->cBuffers = count;
    return pAllocator->SetProperties(pprop, &actual);
  };
  if (!FIsQueue) {
    hr = trySet(buffers);
  } else if (vmr9) {
    int tries = 0;
    // Buffers still held downstream block a new size. Once FFirstTrans is false this waits for
    // them in steps of 10 ms, at most ten times per buffer, so about 100 ms for one buffer.
    while ((hr = trySet(buffers)) == VFW_E_BUFFERS_OUTSTANDING && !FFirstTrans && tries++ < buffers * 10)
      VideoCodecSleep(10);
    if (FAILED(hr)) return hr;
    LONG granted = 0;
    // Finds the largest count the renderer grants, from 4 down. If that is above 2 it settles for
    // one less, so 4 becomes 3 while 2 stays 2.
    for (LONG n = 4; n >= 1; --n)
      if (SUCCEEDED(hr = trySet(n))) {
        granted = n;
        break;
      }
    if (granted > 2) hr = trySet(granted - 1);
    FIsQueue = false;
  } else {
    if (k == CLSID_OverlayMixer) buffers = 4;
    hr = trySet(buffers);
    // The same count is asked for twice before it is lowered: for the overlay mixer the tries run
    // 4, 4, 3, 2, 1 and stop at the first success.
    if (FAILED(hr)) hr = trySet(buffers);
    for (LONG n = buffers - 1; FAILED(hr) && n >= 1; --n) hr = trySet(n);
  }
  // Queueing needs a second buffer to work with, so the granted count, not the requested one,
  // decides.
  if (actual.cBuffers <= 1) FIsQueue = false;
  // A smaller grant counts as failure, because a picture written into such a buffer would run past
  // its end.
  if (SUCCEEDED(hr) && actual.cbBuffer < pprop->cbBuffer) return E_FAIL;
  return hr;
}

HRESULT TFFVideoCodec::CompleteConnect(PIN_DIRECTION direction, IPin* pReceivePin) {
  HRESULT hr = TBCTransformFilter::CompleteConnect(direction, pReceivePin);
  if (direction == PINDIR_OUTPUT && pReceivePin) {
    const CLSID k = GetPinFilterClassID(pReceivePin);
    FIsOverlayMixer = k == CLSID_OverlayMixer || k == CLSID_OverlayMixer2;
    // Hardware decoding, when the graph chose it and the enhanced renderer offers an accelerator.
    auto* dxva = dynamic_cast<TLibAVCodecDXVA*>(FDecoder.get());
    if (SUCCEEDED(hr) && dxva && VideoDXVA2Mode.load() == 1 && k == CLSID_EnhancedVideoRenderer &&
        dxva->CheckDXVAMode(pReceivePin, true)) {
      // DecideBufferSize reads this flag for its buffer count, so it goes up before
      // EngageAllocator and comes down again if that fails. VideoDXVA2Mode moves from 1 to 2 only
      // on success.
      FIsDXVA2Mode = true;
      if (SUCCEEDED(dxva->EngageAllocator(FOutput))) {
        VideoDXVA2Mode = 2;
        FVidFourCC += QStringLiteral("-DXVA");
      } else {
        FIsDXVA2Mode = false;
        dxva->DXVA2Cleanup();
      }
    }
  }
  return hr;
}

HRESULT TFFVideoCodec::BreakConnect(PIN_DIRECTION dir) {
  if (dir == PINDIR_INPUT)
    if (auto* dxva = dynamic_cast<TLibAVCodecDXVA*>(FDecoder.get())) dxva->DXVA2Cleanup();
  if (dir == PINDIR_OUTPUT) FIsDXVA2Mode = false;
  const HRESULT hr = TBCTransformFilter::BreakConnect(dir);
  // Forgets the row width and height the last renderer asked for, so the next connection is
  // offered the picture's own size: a width of 736 for a 720 picture returns to 720.
  FoutDx = std::abs(FAVIdx);
  FoutDy = std::abs(FAVIdy);
  return hr;
}

HRESULT CreateFFVideoCodec(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* f = new TFFVideoCodec(QStringLiteral("Zuv Video Codec"), false);
  // This reference keeps the filter alive during the query. After the release the caller holds the
  // only one, or, if the query failed, the filter is destroyed.
  f->NonDelegatingAddRef();
  const HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
  f->NonDelegatingRelease();
  return hr;
}

TFastDIB* TFFVideoCodec::GetPosThumbnail(std::int64_t llTime) {
  if (!FDecoder || FCodecId == 0 || !FInput || !FInput->IsConnected()) return nullptr;
  PIN_INFO info{};
  if (FAILED(FInput->GetConnected()->QueryPinInfo(&info)) || !info.pFilter) return nullptr;
  ComPtr<IBaseFilter> upstream;
  // QueryPinInfo returned the filter with a reference; Attach takes it over, so each return below
  // releases it.
  upstream.Attach(info.pFilter);
  ComPtr<IZuvGetDemxer> demuxer;
  if (FAILED(upstream->QueryInterface(IZuvGetDemxer::iid, reinterpret_cast<void**>(demuxer.ReleaseAndGetAddressOf()))) || !demuxer)
    return nullptr;
  if (!FThumbnail) {
    // The preview decoder gets the codec id without the dedicated bit and is kept for later
    // requests.
    FThumbnail = new TFFThumbnail(FCodecId & ~kVideoDedicatedBit, FAVIdx, FAVIdy, FFourceCC, Fleadbytes.get(), Fleadbytescnt, &FmtIn,
                                  VideoCodecMainWindow.load());
    FThumbnail->NonDelegatingAddRef();
  }
  TFastDIB* r = FThumbnail->GetPrevThumbnail(llTime);
  // A picture already at hand ends the request before the splitter is touched.
  if (r || !FThumbnail->ClearThumbnail()) return r;
  IThumbnailPacketSource* splitter = demuxer->GetSplitter();
  if (!splitter || !splitter->ThumbnailTime(llTime)) return nullptr;
  // At most 20 packets are read, which bounds the time a request takes when no picture comes out.
  for (int i = 0; i < 20 && !r; ++i) {
    const Tdemux_packet* packet = splitter->ThumbnailPacket();
    if (!packet) break;
    // The playing sample's times belong to the streaming thread and to another position.
    FThumbnail->Decode(packet->buffer, std::uint32_t(packet->len), FTimePerFrame, kNoTime, kNoTime);
    r = FThumbnail->GetThumbnail();
  }
  // A decoder that holds pictures back gives the first one up at the end.
  if (!r) {
    FThumbnail->Drain();
    r = FThumbnail->GetThumbnail();
  }
  FThumbnail->RepeatSample();
  // Ends what ThumbnailTime began. The loop leaves by break, so this is reached with or without a
  // picture.
  splitter->ThumbnailDone();
  return r;
}
