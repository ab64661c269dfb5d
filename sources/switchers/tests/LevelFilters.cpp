/*
 * Provides a source whose streams carry recognisable constant levels and a renderer that turns
 * samples back into those levels, so a test can tell which stream was heard and when. A seek on
 * one stream goes to the source, which restarts all its streams at the same position. The renderer
 * stores its findings under a lock, for the test to copy out.
 */
#include "LevelFilters.h"

#include "platform/com/ComApi.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

namespace {
constexpr REFERENCE_TIME kSampleLength = 1'000'000;  // 100 ms a sample
constexpr REFERENCE_TIME kStreamLength = 12'000'000;
constexpr GUID CLSID_LevelSource = "{3B1E6F2C-8A4D-4C9E-B5A1-2F7D6E8C9A01}"_guid;
constexpr GUID CLSID_LevelRenderer = "{3B1E6F2C-8A4D-4C9E-B5A1-2F7D6E8C9A02}"_guid;
}  // namespace

TLevelStream::TLevelStream(TLevelSource* source, int number, int rate, int channels)
    : TBCSeekingStream("level", nullptr, source, QStringLiteral("Audio %1").arg(number)),
      FNumber(number), FRate(rate), FChannels(channels) {
  // At 100 ms a sample, a full run from the start is 12 samples.
  FDurationPos = FStopPos = kStreamLength;
}

HRESULT TLevelStream::GetMediaType(TBCMediaType* pmt) {
  WAVEFORMATEX w{};
  w.wFormatTag = WAVE_FORMAT_PCM;
  w.nChannels = WORD(FChannels);
  w.nSamplesPerSec = DWORD(FRate);
  w.wBitsPerSample = 16;
  w.nBlockAlign = WORD(2 * FChannels);
  // For 44100 Hz stereo, a frame is 4 bytes and a second 176400.
  w.nAvgBytesPerSec = w.nSamplesPerSec * w.nBlockAlign;
  *pmt = TBCMediaType();
  pmt->SetType(&MEDIATYPE_Audio);
  pmt->SetSubtype(&MEDIASUBTYPE_PCM);
  pmt->SetFormatType(&FORMAT_WaveFormatEx);
  pmt->SetFormat(reinterpret_cast<const BYTE*>(&w), sizeof w);
  return S_OK;
}

HRESULT TLevelStream::DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* p) {
  // Each buffer holds exactly one sample of 100 ms: 44100 / 10 frames × 2 bytes × 2 channels =
  // 17640 bytes.
  ALLOCATOR_PROPERTIES want{4, LONG(FRate / 10 * 2 * FChannels), 1, 0}, got{};
  (void)p;
  return a->SetProperties(&want, &got);
}

HRESULT TLevelStream::OnThreadStartPlay() { return DeliverNewSegment(FStartPos, FStopPos, 1.0); }

HRESULT TLevelStream::ChangeStart() {
  // Passes the new start to the source rather than restarting this stream alone, so the sibling
  // streams move with it.
  static_cast<TLevelSource*>(FSourceFilter)->Restart(FStartPos);
  return S_OK;
}

void TLevelStream::Restart(REFERENCE_TIME start) {
  FStartPos = start;
  if (!ThreadExists()) {
    FPosition = start;
    return;
  }
  // The order matters: the flush frees a thread stuck in a downstream call, Stop can then end it,
  // and the flush closes only when no old sample can follow. The position is changed while no
  // thread reads it, and Pause starts the thread again.
  DeliverBeginFlush();
  Stop();
  DeliverEndFlush();
  FPosition = start;
  Pause();
}

HRESULT TLevelStream::FillBuffer(IMediaSample* s) {
  // Returning S_FALSE ends the stream.
  if (FPosition >= FStopPos) return S_FALSE;
  BYTE* p = nullptr;
  s->GetPointer(&p);
  const int frames = FRate / 10;
  auto* v = reinterpret_cast<std::int16_t*>(p);
  for (int i = 0; i < frames * FChannels; ++i) v[i] = std::int16_t(1000 * FNumber);
  s->SetActualDataLength(frames * FChannels * 2);
  // Times count from the last seek. After a seek to 5'000'000 the first sample is stamped 0 to
  // 1'000'000, and 7 samples remain.
  REFERENCE_TIME start = FPosition - FStartPos, stop = start + kSampleLength;
  s->SetTime(&start, &stop);
  FPosition += kSampleLength;
  return S_OK;
}

TLevelSource::TLevelSource(int streams, int first, int rate, int channels) : TBCSource("levels", nullptr, CLSID_LevelSource) {
  // The pointer is not kept here because the stream's base constructor adds it to the source,
  // whose FStreams the Restart below goes through.
  for (int k = first; k < first + streams; ++k) new TLevelStream(this, k, rate, channels);
}

HRESULT TLevelSource::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IFileSourceFilter::iid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  return TBCSource::NonDelegatingQueryInterface(riid, ppv);
}

void TLevelSource::Restart(REFERENCE_TIME start) {
  for (TBCSourceStream* s : FStreams) static_cast<TLevelStream*>(s)->Restart(start);
}

HRESULT TLevelSource::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) {
  *ppszFileName = CoTaskMemAllocString(QStringLiteral("/media/movie.mkv"));
  if (pmt) *pmt = AM_MEDIA_TYPE{};
  return S_OK;
}

TLevelRenderer::TLevelRenderer() : TBCBaseRenderer(CLSID_LevelRenderer, "level renderer", nullptr, nullptr) {}

HRESULT TLevelRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  return pmt->majortype == MEDIATYPE_Audio && pmt->subtype == MEDIASUBTYPE_PCM ? S_OK : E_FAIL;
}

HRESULT TLevelRenderer::DoRenderSample(IMediaSample* s) {
  BYTE* p = nullptr;
  s->GetPointer(&p);
  REFERENCE_TIME a = -1, b = -1;
  s->GetTime(&a, &b);
  {
    // Samples arrive on a streaming thread while the test reads the list from its own.
    std::lock_guard g(FLock);
    // Dividing by 1000 recovers the stream number: a value of 2000 is stream 2. A sample too short
    // for one value is recorded as level 0, and a start of -1 means that no time was written.
    FRendered.push_back({s->GetActualDataLength() >= 2 ? *reinterpret_cast<std::int16_t*>(p) / 1000 : 0, a});
  }
  return S_OK;
}

std::vector<TRendered> TLevelRenderer::Rendered() {
  std::lock_guard g(FLock);
  // Returns a copy made under the lock, so the caller can walk it while rendering goes on.
  return FRendered;
}
