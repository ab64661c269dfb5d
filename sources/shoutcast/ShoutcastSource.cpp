/*
 * Presents a radio stream as a source filter with one MP3 output pin. Load creates the pin and its
 * receiver and connects at once, so that rate, frequency and channels are known when the pin is
 * asked for its media type. During playback FillBuffer takes blocks from the receiver's queue,
 * refills the queue when it runs low and stamps each sample with its block's times. The filter's
 * queries for title, bit rate and buffering read from the same pin and receiver.
 */
#include "sources/shoutcast/ShoutcastSource.h"
#include <chrono>
#include <cstring>
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/factory/SourceReaders.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

namespace {
// Must agree with the wFormatTag that GetMediaType writes, as both describe the same format.
constexpr GUID kLayer3 = FourCCGuid(0x55);

}  // namespace

// ---- output pin ----

TBCShoutcastStream::TBCShoutcastStream(const char* ObjectName, HRESULT* phr, TBCShoutcastSource* Filter, const QString& Name)
    : TBCSourceStream(ObjectName, phr, Filter, Name) {}

// Terminate joins the receiving thread, so nothing still runs in the receiver when it is
// destroyed.
TBCShoutcastStream::~TBCShoutcastStream() {
  if (FSHThread) FSHThread->Terminate();
  FSHThread.reset();
}

HRESULT TBCShoutcastStream::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (pmt && pmt->majortype == MEDIATYPE_Audio && pmt->subtype == kLayer3 && pmt->formattype == FORMAT_WaveFormatEx)
    return S_OK;
  return E_INVALIDARG;
}

HRESULT TBCShoutcastStream::GetMediaType(TBCMediaType* pmt) {
  if (!pmt || !FSHThread) return E_FAIL;
  pmt->InitMediaType();
  pmt->SetType(&MEDIATYPE_Audio);
  pmt->SetSubtype(&kLayer3);
  pmt->SetFormatType(&FORMAT_WaveFormatEx);
  WAVEFORMATEX wf{};
  wf.wFormatTag = 0x55;
  wf.nChannels = WORD(FSHThread->m_channels);
  wf.nSamplesPerSec = DWORD(FSHThread->m_freq);
  // Bytes a second from bits a second: 128000 becomes 16000.
  wf.nAvgBytesPerSec = FSHThread->m_bitrate / 8;
  wf.nBlockAlign = 1;
  pmt->SetFormat(reinterpret_cast<const BYTE*>(&wf), sizeof wf);
  return S_OK;
}

HRESULT TBCShoutcastStream::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  if (!pAlloc || !pProps) return E_POINTER;
  pProps->cBuffers = 2;
  pProps->cbBuffer = TShoutcastThread::BlockSize;
  pProps->cbAlign = 1;
  pProps->cbPrefix = 0;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = pAlloc->SetProperties(pProps, &actual);
  if (FAILED(hr)) return hr;
  // An allocator may succeed and still grant less than was asked. With smaller buffers FillBuffer
  // would cut the end off a full block.
  return actual.cbBuffer < TShoutcastThread::BlockSize ? E_FAIL : hr;
}

int TBCShoutcastStream::BufferingProgress() {
  if (!fBuffering) return 100;
  if (!FSHThread || QueuedFrameCount() == 0) return 0;
  // With 3 s queued this gives 30000000 * 100 / 120000000 = 25. The cap is needed because the
  // queue can grow past the refill span.
  return int(std::min<std::int64_t>(100, BufferedDuration() * 100 / RefillSpan));
}

QString TBCShoutcastStream::Title() const {
  std::lock_guard g(FTitleLock);
  return FTitle;
}

// Delivers one queued block per call. S_FALSE ends the stream, so it is returned for a stopped
// receiver, a used-up queue after a lost connection and a refill that takes too long.
HRESULT TBCShoutcastStream::FillBuffer(IMediaSample* pSample) {
  BYTE* data = nullptr;
  if (FAILED(pSample->GetPointer(&data)) || !data || !FSHThread || FSHThread->Terminated()) return S_FALSE;
  TShoutcastThread& receiver = *FSHThread;
  // A lost connection ends the stream once what arrived has been played.
  if (receiver.Ended() && receiver.QueuedFrameCount() == 0) return S_FALSE;
  // At 0.4 s or less the reserve counts as used up and a refill starts. Once the receiver has
  // ended no more can arrive, so the rest is played without waiting.
  if (!(receiver.QueuedFrameCount() > 0 && receiver.BufferedDuration() > ReserveSpan) && !receiver.Ended()) {
    fBuffering = true;
    // 497 waits of 50 ms put the limit at 24.85 s for the whole refill.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RefillWaits * 50);
    while (receiver.BufferedDuration() <= RefillSpan && !receiver.Ended()) {
      if (receiver.Terminated() || CheckRequest(nullptr) || std::chrono::steady_clock::now() >= deadline) return S_FALSE;
      // The short wait lets the loop notice a pending thread command, such as a stop, within about
      // 50 ms.
      receiver.WaitForBuffered(RefillSpan, 50);
    }
    // Playback was interrupted: the flush clears what downstream still holds, and the new segment
    // has to come after it.
    pSample->SetDiscontinuity(TRUE);
    DeliverBeginFlush();
    DeliverEndFlush();
    DeliverNewSegment(0, -1, 1.0);
  }
  fBuffering = false;
  // The first sample carries the media type itself, after the connected pin has been asked about
  // it.
  if (FFirstTrans) {
    pSample->SetDiscontinuity(TRUE);
    FFirstTrans = false;
    if (IPin* connected = GetConnected()) connected->QueryAccept(&FMT);
    pSample->SetMediaType(&FMT);
  }
  const std::unique_ptr<TMP3Frame> frame = receiver.PopFrame();
  if (!frame) return S_FALSE;
  const int n = std::min<int>(frame->FLen(), int(pSample->GetSize()));
  std::memcpy(data, frame->FData.data(), std::size_t(n));
  pSample->SetActualDataLength(n);
  pSample->SetMediaTime(nullptr, nullptr);
  REFERENCE_TIME start = frame->FStart, stop = frame->FEnd;
  pSample->SetTime(&start, &stop);
  pSample->SetSyncPoint(TRUE);
  // The title travels with its block and is published on delivery. The receiver's own title runs
  // ahead of playback by the length of the queue.
  std::lock_guard g(FTitleLock);
  FTitle = frame->FTitle;
  return S_OK;
}

// ---- filter ----

TBCShoutcastSource::TBCShoutcastSource(HRESULT* hr) : TBCSource("Shoutcast Source", nullptr, NewRandomGuid(), hr) {}

TBCShoutcastSource::~TBCShoutcastSource() { FOutPin = nullptr; }

HRESULT TBCShoutcastSource::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IZuvGetTitle::iid) return GetInterface(static_cast<IZuvGetTitle*>(this), ppv);
  if (riid == IZuvGetAudioInfo::iid) return GetInterface(static_cast<IZuvGetAudioInfo*>(this), ppv);
  if (riid == IAMNetworkStatus::iid) return GetInterface(static_cast<IAMNetworkStatus*>(this), ppv);
  if (riid == IFileSourceFilter::iid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  return TBCSource::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TBCShoutcastSource::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
  if (!pszFileName) return E_POINTER;
  FFileName = QString::fromUtf16(reinterpret_cast<const char16_t*>(pszFileName));
  if (FFileName.toUpper().contains(QLatin1String(".NSV"))) return E_FAIL;
  // The pin stays in place after a failed connection too, so another attempt needs a new filter.
  if (FOutPin) return E_FAIL;  // one stream a filter
  HRESULT hr = S_OK;
  FOutPin = new TBCShoutcastStream("Shoutcast Stream", &hr, this, QStringLiteral("ShoucastPin"));
  FOutPin->FSHThread = std::make_unique<TShoutcastThread>();
  try {
    return FOutPin->FSHThread->Connect(FFileName) ? S_OK : E_FAIL;
  } catch (...) {
    // Keeps exceptions from crossing the COM interface.
    return E_FAIL;
  }
}

HRESULT TBCShoutcastSource::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE*) {
  if (!ppszFileName) return E_POINTER;
  *ppszFileName = CoTaskMemAllocString(FFileName);
  return *ppszFileName ? S_OK : E_OUTOFMEMORY;
}

QString TBCShoutcastSource::GetTitle() { return FOutPin ? FOutPin->Title() : QString(); }

void TBCShoutcastSource::GetInfo(std::int32_t& Bitrate, std::int32_t& NumCh) {
  Bitrate = NumCh = 0;
  if (!FOutPin || !FOutPin->FSHThread) return;
  Bitrate = std::int32_t(FOutPin->FSHThread->m_bitrate / 1000);
  NumCh = FOutPin->FSHThread->m_channels;
}

HRESULT TBCShoutcastSource::get_BufferingProgress(LONG* p) {
  if (!p) return E_POINTER;
  if (!FOutPin) {
    *p = 0;
    return E_UNEXPECTED;
  }
  *p = FOutPin->BufferingProgress();
  return S_OK;
}

namespace {
HRESULT create(const TSourceReaderArgs&, IBaseFilter** filter) {
  if (!filter) return E_POINTER;
  HRESULT hr = S_OK;
  auto* source = new TBCShoutcastSource(&hr);
  if (FAILED(hr)) {
    // Nobody holds a reference yet, so a filter whose constructor failed is deleted directly.
    delete source;
    return hr;
  }
  return HandOutBuiltInFilter(source, filter);
}
}  // namespace

void RegisterShoutcastSource() { RegisterSourceReader(TSourceReaderKind::Shoutcast, &create); }
