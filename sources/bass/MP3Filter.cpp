/*
 * Provides a source filter that decodes audio through BASS, either from a file or address given to
 * Load or from an upstream pin that offers IAsyncReader. Both ways end in the same kind of output
 * pin, which owns the decoder and, in the upstream case, the stream it reads from. The input pin
 * creates that output pin when a connection completes, so the filter's pin count and numbering
 * change once a stream exists. The class id given at creation decides which upstream media types
 * are accepted.
 */
#include "sources/bass/MP3Filter.h"
#include "demux/ogg/OggDemuxer.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/MediaGuids.h"
#include "foundation/streams/ASyncReaderStream.h"
#include "sources/bass/MODFilter.h"

namespace {
constexpr int kBlock = 2048;
constexpr GUID kOggStream = "{D2855FA9-61A7-4DB0-B979-71F297C17A04}"_guid;
constexpr GUID kTtaStream = "{31415454-0000-0010-8000-00AA00389B71}"_guid;
}  // namespace

// ---- output pin ----

TMP3SourceStream::TMP3SourceStream(const char* ObjectName, HRESULT& hr, TMP3Source* Filter, const QString& Name,
                                   const QString& Filename)
    : TBassPcmStream(ObjectName, hr, Filter, Name, 10, kBlock, false) {
  if (FAILED(hr)) return;
  HRESULT opened = E_FAIL;
  fDecoder = std::make_unique<TMP3Decoder>(Filename, opened);
  hr = opened;
  finishCreate(hr);
}

TMP3SourceStream::TMP3SourceStream(const char* ObjectName, HRESULT& hr, TMP3Source* Filter, IAsyncReader* Stream)
    : TBassPcmStream(ObjectName, hr, Filter, QString(), 10, kBlock, false) {
  if (FAILED(hr)) return;
  FStream = std::make_unique<TASyncReaderStream>(Stream);
  // Ogg files with video are the splitter's.
  if (OggHasVideo(FStream.get())) {
    hr = E_FAIL;
    return;
  }
  // The video check has read from the stream, so it is rewound for the decoder to start at the
  // first byte.
  FStream->Seek(0, soBeginning);
  HRESULT opened = E_FAIL;
  fDecoder = std::make_unique<TMP3Decoder>(FStream.get(), opened);
  hr = opened;
  finishCreate(hr);
}

// Shared end of both constructors. Any result but S_OK becomes E_FAIL, and the stream is started
// only with an opened decoder.
void TMP3SourceStream::finishCreate(HRESULT& hr) {
  if (hr != S_OK) {
    hr = E_FAIL;
    return;
  }
  // The decoder gives its length in bytes, while startStream takes a time.
  startStream(BytesToTime(fDecoder->Duration()));
}

TMP3SourceStream::~TMP3SourceStream() {
  // The decoder goes first, because its library channel reads from FStream through callbacks until
  // it is freed.
  fDecoder.reset();
  FStream.reset();
}

void TMP3SourceStream::reposition(std::int64_t start) {
  // Turns 100 ns units into a byte offset. One second of 16-bit stereo at 44100 Hz is 10000000 * 2
  // * 2 * 44100 / 10000000 = 176400. The 64-bit start stands first, so the whole product is
  // computed in 64 bits, and dividing last keeps fractions of a second.
  fDecoder->SetPosition(start * fDecoder->BytesPerSample() * fDecoder->Channels() * fDecoder->Frequency() / 10000000);
}

// ---- input pin ----

TMP3SourceInput::TMP3SourceInput(TMP3Source* Filter, TBCCritSec* Lock, HRESULT* phr)
    : TBCBasePin("MP3In", Filter, Lock, phr, QStringLiteral("MP3In"), PINDIR_INPUT), FOwner(Filter) {}

HRESULT TMP3SourceInput::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  const GUID& id = FOwner->ClassId();
  const GUID* wanted = id == CLSID_MP3SourceMP3 ? &MEDIASUBTYPE_MPEG1Audio
                       : id == CLSID_MP3SourceOGG ? &kOggStream
                       : id == CLSID_MP3SourceTTA ? &kTtaStream
                                                  : nullptr;
  // Three class ids insist on a stream of their own subtype. The other registered ids accept any
  // type here, even a null one, and leave the decision to the decoder's attempt to open the data.
  if (!wanted) return S_OK;
  return pmt && pmt->majortype == MEDIATYPE_Stream && pmt->subtype == *wanted ? S_OK : E_FAIL;
}

HRESULT TMP3SourceInput::CheckConnect(IPin* pPin) {
  const HRESULT hr = TBCBasePin::CheckConnect(pPin);
  if (FAILED(hr)) return hr;
  // Only tests that the other pin can be read at random; the reference is dropped on return, and
  // CompleteConnect fetches the one that is kept.
  ComPtr<IAsyncReader> reader;
  return pPin->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(reader.ReleaseAndGetAddressOf()));
}

HRESULT TMP3SourceInput::BreakConnect() {
  const HRESULT hr = TBCBasePin::BreakConnect();
  FpAsyncReader.Reset();
  return hr;
}

HRESULT TMP3SourceInput::CompleteConnect(IPin* pReceivePin) {
  HRESULT hr = TBCBasePin::CompleteConnect(pReceivePin);
  if (FAILED(hr)) return hr;
  if (FAILED(pReceivePin->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(FpAsyncReader.ReleaseAndGetAddressOf()))) ||
      !FpAsyncReader)
    return E_NOINTERFACE;
  hr = S_OK;
  // Opening the decoder is part of connecting: data that BASS cannot open, or an Ogg file with
  // video, makes the connection fail.
  auto* pin = new TMP3SourceStream("MP3 Source Stream", hr, FOwner, FpAsyncReader.Get());
  if (hr != S_OK) {
    // A pin that failed to open must not stay behind as an output of the filter.
    delete pin;
    return E_FAIL;
  }
  return S_OK;
}

// ---- filter ----

TMP3Source::TMP3Source(const QString& Name, REFCLSID clsid, HRESULT* hr)
    : TBCSource(Name.toUtf8().constData(), nullptr, clsid, hr), FClassId(clsid) {
  // The input pin shares the filter's state lock and exists for the filter's whole life, whether
  // or not Load is used.
  FInput = std::make_unique<TMP3SourceInput>(this, &FStateLock, hr);
}

// The input pin holds a plain pointer to this filter, so it is destroyed while the filter's
// members still exist.
TMP3Source::~TMP3Source() { FInput.reset(); }

HRESULT TMP3Source::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IZuvGetTitle::iid) return GetInterface(static_cast<IZuvGetTitle*>(this), ppv);
  if (riid == IZuvGetAudioInfo::iid) return GetInterface(static_cast<IZuvGetAudioInfo*>(this), ppv);
  if (riid == IAMNetworkStatus::iid) return GetInterface(static_cast<IAMNetworkStatus*>(this), ppv);
  if (riid == IFileSourceFilter::iid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  if (riid == IAMFilterMiscFlags::iid) {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  return TBCSource::NonDelegatingQueryInterface(riid, ppv);
}

// Without a stream there is just the input pin; with one there are two.
int TMP3Source::GetPinCount() { return FStreams.empty() ? 1 : 2; }

TBCBasePin* TMP3Source::GetPin(int n) {
  if (!FStreams.empty()) {
    // The output pin takes number 0 as soon as it exists, which moves the input pin from 0 to 1.
    // Pin numbers must not be remembered across a connection or a Load.
    if (n == 0) return FStreams.front();
    if (n == 1) return FInput.get();
    return nullptr;
  }
  return n == 0 ? FInput.get() : nullptr;
}

HRESULT TMP3Source::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
  if (!pszFileName) return E_POINTER;
  const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(pszFileName));
  HRESULT hr = S_OK;
  FPin = new TMP3SourceStream("MP3 Source Stream", hr, this, QStringLiteral("Output"), name);
  // The name is stored only after success, so GetCurFile keeps failing when a first Load fails.
  if (FAILED(hr)) return hr;
  FFileName = name;
  return S_OK;
}

HRESULT TMP3Source::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE*) {
  if (!ppszFileName) return E_POINTER;
  *ppszFileName = nullptr;
  if (FFileName.isEmpty()) return E_FAIL;
  *ppszFileName = CoTaskMemAllocString(FFileName);
  return *ppszFileName ? S_OK : E_OUTOFMEMORY;
}

// Answers from the pin in FPin, which Load sets; without a pin or decoder the title is empty.
QString TMP3Source::GetTitle() { return FPin && FPin->Decoder() ? FPin->Decoder()->Title() : QString(); }

void TMP3Source::GetInfo(std::int32_t& Bitrate, std::int32_t& NumCh) {
  Bitrate = NumCh = 0;
  if (!FPin || !FPin->Decoder()) return;
  bool ok = false;
  const QString text = FPin->Decoder()->Bitrate().trimmed();
  qsizetype digits = 0;
  while (digits < text.size() && text[digits].isDigit()) ++digits;
  // Takes just the leading digits of the station's text: "128 kbps" gives 128. Text with no
  // leading digit, or a number too large for an int, fails to convert and gives 0.
  Bitrate = text.left(digits).toInt(&ok);
  if (!ok) Bitrate = 0;
  NumCh = FPin->Decoder()->Channels();
}

HRESULT TMP3Source::get_BufferingProgress(LONG* p) {
  if (!p) return E_POINTER;
  *p = 100;
  return S_OK;
}

namespace {
HRESULT create(const TBuiltInFilterArgs& args, IBaseFilter** filter) {
  HRESULT hr = S_OK;
  // The requested class id is passed on, because one filter class serves all the formats and the
  // input pin checks types by that id.
  auto* source = new TMP3Source(args.name, args.clsid, &hr);
  if (FAILED(hr)) {
    delete source;
    return hr;
  }
  return HandOutBuiltInFilter(source, filter);
}
}  // namespace

// Registers the same creation function under each format's class id, then the module source, so
// this one call covers both kinds of filter.
void RegisterBassSources() {
  for (const GUID* id : {&CLSID_MP3SourceMP3, &CLSID_MP3SourceOGG, &CLSID_MP3SourceAAC, &CLSID_MP3SourceTTA,
                         &CLSID_MP3SourceFLAC, &CLSID_MP3SourceMPC, &CLSID_MP3SourceAPE, &CLSID_MP3SourceALAC,
                         &CLSID_MP3SourceWV, &CLSID_MP3SourceOFR, &CLSID_MP3SourceSPX})
    RegisterBuiltInFilter(*id, &create);
  RegisterModSource();
}
