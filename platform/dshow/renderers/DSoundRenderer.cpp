#include "platform/dshow/renderers/DSoundRenderer.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

namespace {

constexpr REFERENCE_TIME kUnits = 10000000;  // per second
// A sample whose start differs from where the audio before it ended by more than this starts a
// new time anchor (a gap or a jump in the stream).
constexpr REFERENCE_TIME kAnchorTolerance = 200000;
constexpr int kWriteSliceMs = 20;
constexpr int kDrainPollMs = 5;

bool sameFormat(const TAudioFormat& a, const TAudioFormat& b) {
  return a.rate == b.rate && a.channels == b.channels && a.bits == b.bits && a.isFloat == b.isFloat &&
         a.bitstream == b.bitstream;
}

// Hundredths of a decibel to a linear gain; -10000 is silence.
float gainOf(LONG centibels) {
  if (centibels <= -10000) return 0.0f;
  return float(std::pow(10.0, double(centibels) / 2000.0));
}

}  // namespace

TDSoundRenderer::TDSoundRenderer(IUnknown* outer) : TDSoundRenderer(outer, nullptr, nullptr) {}

TDSoundRenderer::TDSoundRenderer(IUnknown* outer, HRESULT* phr, TSinkFactory factory,
                                 TAudioRendererClock::TNowFunction now)
    : TBCBaseRenderer(CLSID_DSoundRender, "DirectSound Renderer", outer, phr), FFactory(std::move(factory)) {
  FRefClock = new TAudioRendererClock(GetOwner(), [this](REFERENCE_TIME* t) { return AudioTime(t); }, std::move(now));
}

TDSoundRenderer::~TDSoundRenderer() {
  CancelDrain();
  // The clock's thread asks us for the time: it goes before anything it reads.
  delete FRefClock;
  FRefClock = nullptr;
  std::lock_guard<std::mutex> l(FSinkLock);
  FSink.reset();
}

HRESULT TDSoundRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IReferenceClock::iid) return GetInterface(static_cast<IReferenceClock*>(FRefClock), ppv);
  if (riid == IBasicAudio::iid || riid == IDispatch::iid) return GetInterface(static_cast<IBasicAudio*>(this), ppv);
  if (riid == IAMFilterMiscFlags::iid) return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
  return TBCBaseRenderer::NonDelegatingQueryInterface(riid, ppv);
}

bool TDSoundRenderer::FormatFromMediaType(const AM_MEDIA_TYPE* pmt, TAudioFormat* fmt) {
  if (!pmt || pmt->majortype != MEDIATYPE_Audio || pmt->formattype != FORMAT_WaveFormatEx) return false;
  if (pmt->subtype != MEDIASUBTYPE_PCM && pmt->subtype != MEDIASUBTYPE_IEEE_FLOAT &&
      pmt->subtype != MEDIASUBTYPE_DOLBY_AC3_SPDIF)
    return false;
  // A plain WAVEFORMAT (16 bytes, no cbSize) is accepted too.
  if (!pmt->pbFormat || pmt->cbFormat < 16) return false;
  WAVEFORMATEX wf{};
  std::memcpy(&wf, pmt->pbFormat, std::min<size_t>(pmt->cbFormat, sizeof(wf)));
  if (pmt->cbFormat < sizeof(WAVEFORMATEX)) wf.cbSize = 0;
  TAudioFormat f;
  f.rate = wf.nSamplesPerSec;
  f.channels = wf.nChannels;
  f.bits = wf.wBitsPerSample;
  switch (wf.wFormatTag) {
    case WAVE_FORMAT_PCM:
      break;
    case WAVE_FORMAT_IEEE_FLOAT:
      f.isFloat = true;
      break;
    case WAVE_FORMAT_DOLBY_AC3_SPDIF:
      // A digital bitstream has no sound device here; only the WAVE sink records it.
      if (qEnvironmentVariable("ZUV_AUDIO_SINK").trimmed().toLower() != QLatin1String("wav")) return false;
      if (f.channels != 2 || f.bits != 16) return false;
      f.bitstream = true;
      break;
    case WAVE_FORMAT_EXTENSIBLE: {
      if (pmt->cbFormat < sizeof(WAVEFORMATEXTENSIBLE) || wf.cbSize < 22) return false;
      WAVEFORMATEXTENSIBLE ext;
      std::memcpy(&ext, pmt->pbFormat, sizeof(ext));
      if (ext.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT) f.isFloat = true;
      else if (ext.SubFormat != KSDATAFORMAT_SUBTYPE_PCM) return false;
      break;
    }
    default:
      return false;
  }
  if (!f.IsValid() || wf.nBlockAlign != f.BytesPerFrame()) return false;
  if (fmt) *fmt = f;
  return true;
}

HRESULT TDSoundRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  return FormatFromMediaType(pmt, nullptr) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TDSoundRenderer::SetMediaType(const AM_MEDIA_TYPE* pmt) {
  TAudioFormat fmt;
  if (!FormatFromMediaType(pmt, &fmt)) return VFW_E_TYPE_NOT_ACCEPTED;
  {
    std::lock_guard<std::mutex> l(FSinkLock);
    if (FSink && sameFormat(fmt, FFormat)) return S_OK;
  }
  {
    // Frames of the old format must not reach the new sink.
    std::lock_guard<std::mutex> p(FPendingLock);
    FPending.clear();
  }
  // A change of format while playing lets the old sink play out what it holds first.
  if (FRunning && FSink) FSink->Drain(1000);
  std::lock_guard<std::mutex> l(FSinkLock);
  FSink.reset();
  FAnchors.clear();
  FSink = FFactory ? FFactory(fmt) : OpenAudioSink(fmt);
  if (!FSink) return E_FAIL;
  FSink->SetWriteCancel(&FInterrupt);
  FFormat = fmt;
  FSink->SetGains(CurrentGains());
  return S_OK;
}

HRESULT TDSoundRenderer::BreakConnect() {
  HRESULT hr = TBCBaseRenderer::BreakConnect();
  std::lock_guard<std::mutex> l(FSinkLock);
  FSink.reset();
  FAnchors.clear();
  return hr;
}

QString TDSoundRenderer::SinkName() {
  std::lock_guard<std::mutex> l(FSinkLock);
  return FSink ? FSink->Name() : QString();
}

bool TDSoundRenderer::AudioTime(REFERENCE_TIME* t) {
  std::lock_guard<std::mutex> l(FSinkLock);
  if (!FRunning || !FSink || FAnchors.empty()) return false;
  const int64_t played = FSink->PlayedFrames();
  // Nothing left to hear (not started, ran dry, or the end): the clock runs on by itself.
  if (played >= FSink->WrittenFrames()) return false;
  size_t i = FAnchors.size();
  while (i > 0 && FAnchors[i - 1].frame > played) --i;
  if (i == 0) return false;
  FAnchors.erase(FAnchors.begin(), FAnchors.begin() + std::ptrdiff_t(i - 1));
  const Anchor& a = FAnchors.front();
  *t = FRunStart + a.stream + (played - a.frame) * kUnits / FFormat.rate;
  return true;
}

HRESULT TDSoundRenderer::DoRenderSample(IMediaSample* pMediaSample) {
  BYTE* data = nullptr;
  if (FAILED(pMediaSample->GetPointer(&data)) || !data) return S_OK;
  const LONG length = pMediaSample->GetActualDataLength();
  if (length <= 0 || pMediaSample->IsPreroll() == S_OK) return S_OK;
  TAudioFormat fmt;
  {
    std::lock_guard<std::mutex> l(FSinkLock);
    if (!FSink) return E_FAIL;
    fmt = FFormat;
  }
  const uint32_t bpf = fmt.BytesPerFrame();
  size_t frames = size_t(length) / bpf;
  size_t skip = 0;
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = SUCCEEDED(pMediaSample->GetTime(&start, &stop));
  if (timed && start < 0) {
    // Audio before the start of the segment is not played.
    skip = size_t(std::min<REFERENCE_TIME>(REFERENCE_TIME(frames), -start * fmt.rate / kUnits));
    frames -= skip;
    start = 0;
  }
  if (frames == 0) return S_OK;
  if (timed) {
    size_t pendingFrames;
    {
      std::lock_guard<std::mutex> p(FPendingLock);
      pendingFrames = FPending.size() / bpf;
    }
    std::lock_guard<std::mutex> l(FSinkLock);
    const int64_t at = FSink->WrittenFrames() + int64_t(pendingFrames);
    bool anchor = FAnchors.empty();
    if (!anchor) {
      const Anchor& last = FAnchors.back();
      const REFERENCE_TIME expected = last.stream + (at - last.frame) * kUnits / fmt.rate;
      anchor = std::llabs(start - expected) > kAnchorTolerance;
    }
    if (anchor) FAnchors.push_back({at, start});
  }
  QueueFrames(data + skip * bpf, frames);
  return S_OK;
}

size_t TDSoundRenderer::WriteToSink(const uint8_t* data, size_t frames) {
  const uint32_t bpf = FFormat.BytesPerFrame();
  while (frames > 0 && !FInterrupt) {
    const size_t n = FSink->Write(data, frames, kWriteSliceMs);
    data += n * bpf;
    frames -= n;
  }
  return frames;
}

bool TDSoundRenderer::WritePending() {
  if (FPending.empty()) return true;
  if (!FSink) {
    FPending.clear();
    return true;
  }
  const uint32_t bpf = FFormat.BytesPerFrame();
  const size_t frames = FPending.size() / bpf;
  const size_t left = WriteToSink(FPending.data(), frames);
  FPending.erase(FPending.begin(), FPending.begin() + std::ptrdiff_t((frames - left) * bpf));
  return left == 0;
}

void TDSoundRenderer::QueueFrames(const uint8_t* data, size_t frames) {
  std::lock_guard<std::mutex> p(FPendingLock);
  FPending.insert(FPending.end(), data, data + frames * FFormat.BytesPerFrame());
}

HRESULT TDSoundRenderer::Receive(IMediaSample* pMediaSample) {
  HRESULT hr = TBCBaseRenderer::Receive(pMediaSample);
  // The sample was queued under the filter lock; waiting for the device happens without it, so
  // state changes and position queries are never held up by a full device. A pause or a flush
  // interrupts the wait and keeps (or drops) the rest.
  std::lock_guard<std::mutex> p(FPendingLock);
  WritePending();
  return hr;
}

HRESULT TDSoundRenderer::NotifyEndOfStream() {
  if (FDrainPending.exchange(true)) return S_OK;
  FDrainCancel = false;
  if (FDrain.joinable()) FDrain.join();
  // Completion is signalled once the device has played everything written.
  FDrain = std::thread([this] {
    for (;;) {
      if (FDrainCancel) return;
      bool done = false;
      if (FRunning) {
        bool written;
        {
          std::lock_guard<std::mutex> p(FPendingLock);
          written = WritePending();
        }
        // The sink stays while the stream runs (it changes only when stopped or with a new type).
        if (written) done = !FSink || FSink->Drain(kDrainPollMs);
      }
      if (done) {
        TBCAutoLock rl(&FRendererLock);
        if (!FDrainCancel) TBCBaseRenderer::NotifyEndOfStream();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kDrainPollMs));
    }
  });
  return S_OK;
}

void TDSoundRenderer::CancelDrain() {
  FDrainCancel = true;
  if (FDrain.joinable()) FDrain.join();
  FDrainPending = false;
}

void TDSoundRenderer::ResetPlayback() {
  {
    std::lock_guard<std::mutex> p(FPendingLock);
    FPending.clear();
  }
  std::lock_guard<std::mutex> l(FSinkLock);
  if (FSink) FSink->Flush();
  FAnchors.clear();
}

void TDSoundRenderer::InterruptWrites() {
  FInterrupt = true;
  // The sink stays until the stop or flush that interrupts is through: its writer wakes now,
  // not when its wait for room would have ended.
  std::lock_guard<std::mutex> l(FSinkLock);
  if (FSink) FSink->WakeWriter();
}

HRESULT TDSoundRenderer::BeginFlush() {
  InterruptWrites();
  CancelDrain();
  HRESULT hr = TBCBaseRenderer::BeginFlush();
  ResetPlayback();
  return hr;
}

HRESULT TDSoundRenderer::EndFlush() {
  HRESULT hr = TBCBaseRenderer::EndFlush();
  FInterrupt = FState != State_Running;
  return hr;
}

HRESULT TDSoundRenderer::Stop() {
  InterruptWrites();
  TBCAutoLock l(&FInterfaceLock);
  // Under the filter lock, as in a flush: an end of stream arriving now (it takes that lock
  // too) can neither start a drain behind this one nor touch the drain thread while it goes.
  CancelDrain();
  FRunning = false;
  HRESULT hr = TBCBaseRenderer::Stop();
  ResetPlayback();
  return hr;
}

HRESULT TDSoundRenderer::Pause() {
  InterruptWrites();
  TBCAutoLock l(&FInterfaceLock);
  FRunning = false;
  HRESULT hr = TBCBaseRenderer::Pause();
  std::lock_guard<std::mutex> s(FSinkLock);
  if (FSink) FSink->Pause();
  return hr;
}

HRESULT TDSoundRenderer::Run(REFERENCE_TIME StartTime) {
  TBCAutoLock l(&FInterfaceLock);
  // From stopped this passes through Pause first.
  HRESULT hr = TBCBaseRenderer::Run(StartTime);
  if (FAILED(hr)) return hr;
  {
    std::lock_guard<std::mutex> s(FSinkLock);
    FRunStart = StartTime;
    if (FSink) {
      // Without a graph clock nothing waits for real time.
      FSink->SetPaced(FClock != nullptr);
      FSink->Resume();
    }
  }
  FInterrupt = false;
  FRunning = true;
  return hr;
}

TAudioGains TDSoundRenderer::CurrentGains() const {
  // Balance attenuates the other side only.
  const LONG balance = FBalance;
  return {gainOf(FVolume), balance > 0 ? gainOf(-balance) : 1.0f, balance < 0 ? gainOf(balance) : 1.0f};
}

void TDSoundRenderer::ApplyGains() {
  std::lock_guard<std::mutex> l(FSinkLock);
  if (FSink) FSink->SetGains(CurrentGains());
}

HRESULT TDSoundRenderer::put_Volume(LONG lVolume) {
  if (lVolume < -10000 || lVolume > 0) return E_INVALIDARG;
  FVolume = lVolume;
  ApplyGains();
  return S_OK;
}

HRESULT TDSoundRenderer::get_Volume(LONG* plVolume) {
  if (!plVolume) return E_POINTER;
  *plVolume = FVolume;
  return S_OK;
}

HRESULT TDSoundRenderer::put_Balance(LONG lBalance) {
  if (lBalance < -10000 || lBalance > 10000) return E_INVALIDARG;
  FBalance = lBalance;
  ApplyGains();
  return S_OK;
}

HRESULT TDSoundRenderer::get_Balance(LONG* plBalance) {
  if (!plBalance) return E_POINTER;
  *plBalance = FBalance;
  return S_OK;
}
