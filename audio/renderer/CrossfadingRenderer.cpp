/*
 * Renders audio into a DirectSound ring buffer and joins streams by fading instead of cutting.
 * Receive trims and re-times samples, DoRenderSample copies them into the ring at FPos, and
 * StartPlayback begins once FPreBufferSize bytes have been received. When a stream ends, is
 * flushed, stopped or paused, FadeOutAndRenew gives the sounding buffer away and creates a fresh
 * one, so new data does not overwrite what is still heard. FInterfaceLock guards the buffer and
 * its counters, while CrossfadePending and the list of ending buffers are process-wide, so one
 * renderer can fade out what another left playing.
 */
#include "audio/renderer/CrossfadingRenderer.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>
#include "foundation/settings/OptionAreaKey.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Guid.h"
#include "platform/win32/Time.h"

// Set by EndOfStream and cleared by the next StartPlayback, possibly in another renderer object;
// this is how a new stream learns that it follows one that has ended.
std::atomic<bool> CrossfadePending{false};

namespace {

// Buffers of streams that ended: each plays to its last written byte, unless the next stream
// starts first, which fades them out over its crossfade.
class TEndingBuffer final : public TDSFading {
 public:
  // Both ComPtr members take references of their own, so the buffer goes on sounding after the
  // renderer has dropped its pointer.
  TEndingBuffer(IDirectSound* device, IDirectSoundBuffer* buffer) : FDevice(device), FBuffer(buffer) {}
  // A result of true keeps the watch going. Once CrossInto has taken the buffer, the next step
  // finds null and ends it.
  bool Step(std::uint32_t) override {
    std::lock_guard<std::mutex> l(FLock);
    if (!FBuffer) return false;
    IZuvDirectSoundBuffer* z = nullptr;
    // Stays 0 when the buffer does not offer the extra interface, and the buffer is then stopped
    // at the first step.
    DWORD left = 0;
    if (SUCCEEDED(FBuffer->QueryInterface(IZuvDirectSoundBuffer::iid, reinterpret_cast<void**>(&z))) && z) {
      left = z->UnplayedBytes();
      z->Release();
    }
    DWORD status = 0;
    FBuffer->GetStatus(&status);
    // Both conditions are needed: a buffer that was stopped elsewhere may still hold unplayed
    // bytes and would otherwise be watched without end.
    if (left > 0 && (status & DSBSTATUS_PLAYING)) return true;
    FBuffer->Stop();
    FBuffer = nullptr;
    return false;
  }
  // The next stream starts: what is left fades out under it.
  void CrossInto(std::uint32_t fadeLength) {
    // The same lock as in Step, so either the natural end or the crossfade gets the buffer, not
    // both.
    std::lock_guard<std::mutex> l(FLock);
    if (!FBuffer) return;
    FadeOutBuffer(FDevice.Get(), FBuffer.Get(), fadeLength);
    // A length of 0 leaves no fade that could bring the sound to an end, so the buffer is stopped
    // directly.
    if (fadeLength == 0) FBuffer->Stop();
    FBuffer = nullptr;
  }

 private:
  std::mutex FLock;
  ComPtr<IDirectSound> FDevice;
  ComPtr<IDirectSoundBuffer> FBuffer;
};

// Guards the list itself; the state of an entry has its own lock. The list holds weak pointers, so
// it does not keep a finished buffer alive.
std::mutex gEndingLock;
std::vector<std::weak_ptr<TEndingBuffer>> gEnding;

void crossfadeEndingBuffers(std::uint32_t fadeLength) {
  std::vector<std::shared_ptr<TEndingBuffer>> all;
  {
    // The entries are copied out and the lock released before CrossInto runs, so gEndingLock is
    // not held during DirectSound calls or while waiting for an entry's lock. Clearing the list
    // keeps a buffer from being crossed a second time.
    std::lock_guard<std::mutex> l(gEndingLock);
    for (auto& w : gEnding)
      if (auto p = w.lock()) all.push_back(p);
    gEnding.clear();
  }
  for (auto& p : all) p->CrossInto(fadeLength);
}

void playToEnd(IDirectSound* device, IDirectSoundBuffer* buffer) {
  auto ending = std::make_shared<TEndingBuffer>(device, buffer);
  {
    std::lock_guard<std::mutex> l(gEndingLock);
    // Entries whose watch has ended are dropped here, so the list does not grow with the number of
    // streams played.
    gEnding.erase(std::remove_if(gEnding.begin(), gEnding.end(), [](auto& w) { return w.expired(); }), gEnding.end());
    gEnding.push_back(ending);
  }
  // Watched like a fade, every 10 ms, on a thread of its own.
  RunFading(ending);
}

// Seeks on the renderer: a repeat of the last position, or one within 100 ms of the previous
// while running, is not passed on; a running seek stays clear of the end by the fades.
class TMyRendererPosPassThru final : public TBCRendererPosPassThru {
 public:
  TMyRendererPosPassThru(TCrossfadingDirectSoundRenderer* owner, HRESULT* phr, IPin* pin)
      : TBCRendererPosPassThru("My Renderer TBCPosPassThru", owner->GetOwner(), phr, pin), FOwner(owner) {}

  // Absolute seeks alone are filtered; other kinds pass straight through. FLastPos keeps the
  // position as requested, before it is limited, so that a repeated request compares equal.
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override {
    if (current && (currentFlags & AM_SEEKING_PositioningBitsMask) == AM_SEEKING_AbsolutePositioning) {
      if (*current == FLastPos) return S_FALSE;
      FLastPos = *current;
      const bool running = !FOwner->IsStopped();
      // A FLastSeek of 0 means that there was no seek yet. The unsigned subtraction stays right
      // when the tick count wraps.
      if (running && FLastSeek != 0 && GetTickCount() - FLastSeek < 100) return S_FALSE;
      FLastSeek = GetTickCount();
      if (running) {
        LONGLONG duration = 0;
        if (SUCCEEDED(GetDuration(&duration)) && duration > 0) {
          // Milliseconds become 100 ns units. With a longest fade of 500 ms the limit lies 1.5 s
          // before the end, so in a stream of 60 s a seek to 59.5 s goes to 58.5 s. In a stream
          // shorter than that margin the limit is negative and the position becomes 0.
          const LONGLONG limit = duration - LONGLONG(FOwner->LongestFade() + 1000) * 10000;
          *current = std::max<LONGLONG>(0, std::min(*current, limit));
        }
      }
    }
    const HRESULT hr = TBCRendererPosPassThru::SetPositions(current, currentFlags, stop, stopFlags);
    // After a jump the next start time does not continue the previous one; without the reset
    // Receive would take the jump for drift and move the clock by it.
    FOwner->ResetClockTracking();
    return hr;
  }
  // The rate can arrive through the seeking or the position interface, so both setters pass it on
  // to the renderer, which changes the playback frequency.
  HRESULT SetRate(double rate) override {
    const HRESULT hr = TBCRendererPosPassThru::SetRate(rate);
    FOwner->SetRate(rate);
    return hr;
  }
  HRESULT put_Rate(double rate) override {
    const HRESULT hr = TBCRendererPosPassThru::put_Rate(rate);
    FOwner->SetRate(rate);
    return hr;
  }

 private:
  // Not a counted reference: the renderer holds this object through FPosition, and counting back
  // would keep both alive for good.
  TCrossfadingDirectSoundRenderer* FOwner;
  DWORD FLastSeek = 0;
  LONGLONG FLastPos = -1;
};

// The reference taken first keeps the object alive during the query. The release then leaves the
// caller's reference alone, or destroys the object if anything failed. The non-delegating calls
// matter under aggregation, where the ordinary ones go to the outer object.
HRESULT createRenderer(IUnknown* outer, REFIID riid, void** ppv) {
  HRESULT hr = S_OK;
  auto* r = new TCrossfadingDirectSoundRenderer(outer, &hr);
  r->NonDelegatingAddRef();
  if (SUCCEEDED(hr)) hr = r->NonDelegatingQueryInterface(riid, ppv);
  r->NonDelegatingRelease();
  return hr;
}

}  // namespace

TCrossfadingDirectSoundRenderer::TCrossfadingDirectSoundRenderer(IUnknown* outer, HRESULT* phr)
    : TBCBaseRenderer(CLSID_CrossfadingDirectSoundRenderer, "DirectSound Renderer", outer, phr) {
  {
    TOptionAreaKey key;
    if (key.Open()) {
      GUID g;
      // Text that is no GUID, or a missing entry, leaves FGuid as it was.
      if (GuidFromString(key.String(QStringLiteral("Device"), QString()), g)) FGuid = g;
      FFadingSeek = std::max(0, key.Integer(QStringLiteral("FadingSeek"), 500));
      FFadingCross = std::max(0, key.Integer(QStringLiteral("FadingCross"), 1000));
    }
  }
  // The crossfade is held to two thirds of the seek fade: with the defaults 500 and 1000 it
  // becomes 500 * 2 / 3 = 333 ms. A seek fade of 0 switches the crossfade off as well.
  FFadingCross = std::min(FFadingCross, FFadingSeek * 2 / 3);
  FCurrentFadingSeek = FFadingSeek;
  FCurrentFadingCross = FFadingCross;
  FPlayThread = TDSPlayThread::Start(FGuid);
  // Leaves before the clock exists, which is why the destructor tests FRefClock.
  if (!FPlayThread->Device()) {
    if (phr) *phr = E_FAIL;
    return;
  }
  FPlayThread->Device()->SetCooperativeLevel(HWND(), DSSCL_PRIORITY);
  HRESULT hr = S_OK;
  FRefClock = new TBCSystemClock("TBCSystemClock", nullptr, &hr);
  FRefClock->NonDelegatingAddRef();
}

// The buffer is released before the play thread is told to end. FLastFade tells that thread for
// how many milliseconds sound handed over earlier may still be running.
TCrossfadingDirectSoundRenderer::~TCrossfadingDirectSoundRenderer() {
  FBuffer = nullptr;
  if (FRefClock) FRefClock->NonDelegatingRelease();
  if (FPlayThread) FPlayThread->PostDestroy(FLastFade);
}

HRESULT TCrossfadingDirectSoundRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IReferenceClock::iid) return GetInterface(static_cast<IReferenceClock*>(this), ppv);
  // IBasicAudio derives from IDispatch, so one pointer answers both.
  if (riid == IBasicAudio::iid || riid == IDispatch::iid) return GetInterface(static_cast<IBasicAudio*>(this), ppv);
  if (riid == IAMFilterMiscFlags::iid) return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
  return TBCBaseRenderer::NonDelegatingQueryInterface(riid, ppv);
}

// Created at the first request and kept for later ones. If its constructor fails, no reference has
// been taken yet, so a plain delete is right.
HRESULT TCrossfadingDirectSoundRenderer::GetMediaPositionInterface(REFIID riid, void** ppv) {
  TBCAutoLock l(&FInterfaceLock);
  if (!FPosition) {
    HRESULT hr = S_OK;
    auto* pos = new (std::nothrow) TMyRendererPosPassThru(this, &hr, FInputPin);
    if (!pos) return E_OUTOFMEMORY;
    if (FAILED(hr)) {
      delete pos;
      return E_NOINTERFACE;
    }
    FPosition = pos;
    FPosition->NonDelegatingAddRef();
  }
  return FPosition->NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TCrossfadingDirectSoundRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  // The size check is what lets CreateBuffer read a WAVEFORMATEX from the block.
  if (pmt->majortype != MEDIATYPE_Audio || pmt->formattype != FORMAT_WaveFormatEx || !pmt->pbFormat ||
      pmt->cbFormat < sizeof(WAVEFORMATEX))
    return E_INVALIDARG;
  for (DWORD tag : {0x0001u, 0x0003u, 0x0092u, 0x0240u, 0x0241u, 0x0009u})
    if (pmt->subtype == FourCCGuid(tag)) return S_OK;
  return E_INVALIDARG;
}

// The buffer is created at once, so a format the device refuses is reported to the caller that
// sets it and not during playback.
HRESULT TCrossfadingDirectSoundRenderer::SetMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  TBCAutoLock l(&FInterfaceLock);
  FMediaType = *pmt;
  FHaveType = true;
  return CreateBuffer();
}

HRESULT TCrossfadingDirectSoundRenderer::CreateBuffer() {
  // Cuts the sound off without a fade; FadeOutAndRenew therefore clears FBuffer before it calls
  // this.
  if (FBuffer) {
    FBuffer->Stop();
    FBuffer = nullptr;
  }
  if (!FHaveType || !FPlayThread || !FPlayThread->Device()) return E_FAIL;
  WAVEFORMATEX wf{};
  std::memcpy(&wf, FMediaType.pbFormat, std::min<size_t>(FMediaType.cbFormat, sizeof wf));
  const DWORD align = std::max<DWORD>(1, wf.nBlockAlign);
  const DWORD longest = DWORD(LongestFade());
  // Room for the longest fade plus about a second, with 1024 standing in for the 1000 ms of a
  // second. For 44100 Hz, stereo, 16 bits and a longest fade of 500: 176400 * 1524 / 1024 = 262532
  // bytes. The product is formed in 64 bits so that high rates do not overflow it.
  FBufferSize = DWORD(std::uint64_t(wf.nSamplesPerSec) * wf.nChannels * (wf.wBitsPerSample / 8) * (longest + 1024) / 1024);
  // The ring has to hold whole blocks, or the channels would change places at the wrap.
  FBufferSize -= FBufferSize % align;
  // The amount that must arrive before playback starts. With a crossfade of 333 ms at 176400 bytes
  // per second it is 57364 bytes, about a third of a second.
  FPreBufferSize = DWORD(std::uint64_t(wf.nAvgBytesPerSec) * DWORD(FCurrentFadingCross) / 1024);
  FPreBufferSize -= FPreBufferSize % align;
  // Fewer than 8 bits per sample make the integer division above give 0; one block is the least
  // that is asked for.
  if (FBufferSize < align) FBufferSize = align;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  // The fades need volume control, SetRate needs frequency and put_Balance needs pan; without its
  // flag the matching call fails. Global focus keeps the sound audible while another window is
  // active.
  desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
  desc.dwBufferBytes = FBufferSize;
  // Points at the full format block and not at wf, which was cut to the plain header and lacks an
  // extensible format's tail.
  desc.lpwfxFormat = reinterpret_cast<const WAVEFORMATEX*>(FMediaType.pbFormat);
  IDirectSoundBuffer* b = nullptr;
  const HRESULT hr = FPlayThread->Device()->CreateSoundBuffer(&desc, &b, nullptr);
  if (SUCCEEDED(hr) && b) {
    // Attach takes over the reference that came with the new buffer; an ordinary assignment would
    // add one and leak it.
    FBuffer.Attach(b);
    FBuffer->SetVolume(FVolume);
    FBuffer->SetPan(FBalance);
    DWORD written = 0;
    FFormat = WAVEFORMATEXTENSIBLE{};
    FBuffer->GetFormat(reinterpret_cast<WAVEFORMATEX*>(&FFormat), sizeof FFormat, &written);
  }
  return hr;
}

// Callers hold FInterfaceLock. The buffer is silenced first and played last, with the frequency
// and the fades set in between, so nothing is heard at a wrong level or speed.
void TCrossfadingDirectSoundRenderer::StartPlayback() {
  if (!FBuffer) return;
  FBuffer->SetVolume(-10000);
  FBuffer->SetFrequency(DWORD(std::lrint(FFormat.Format.nSamplesPerSec * FRate)));
  // The crossfade length applies to this renderer's first start after another stream ended; a
  // later start, such as after a seek, uses the seek fade. It is worked out before both flags are
  // cleared below.
  const bool cross = FFirstRun && CrossfadePending;
  // The stream before fades out under this one.
  if (CrossfadePending) crossfadeEndingBuffers(std::uint32_t(FCurrentFadingCross));
  // The fade's first volume stands before the buffer plays: the device mixes its first periods
  // at once, and at -10000 they would be silent.
  FadeInBuffer(FPlayThread->Device(), FBuffer.Get(), std::uint32_t(cross ? FCurrentFadingCross : FCurrentFadingSeek),
               *FPlayThread, FVolume);
  FPlayThread->PostPlay(FBuffer.Get());
  FFirstRun = false;
  CrossfadePending = false;
}

// Callers hold FInterfaceLock. A buffer that is not playing is kept as it is, so a Stop after
// EndOfStream finds the fresh, silent buffer and does nothing.
void TCrossfadingDirectSoundRenderer::FadeOutAndRenew(TRenew why) {
  if (!FBuffer) return;
  DWORD status = 0;
  FBuffer->GetStatus(&status);
  if (!(status & DSBSTATUS_PLAYING)) return;
  // A fade-in still running would go on raising the volume against the fade-out.
  FPlayThread->KillFadeIns();
  if (why == TRenew::EndOfStream) {
    // Nothing to cross into yet: the stream plays to its last sample, and the next one to
    // start fades it out.
    IZuvDirectSoundBuffer* z = nullptr;
    DWORD left = 0;
    if (SUCCEEDED(FBuffer->QueryInterface(IZuvDirectSoundBuffer::iid, reinterpret_cast<void**>(&z))) && z) {
      left = z->UnplayedBytes();
      z->Release();
    }
    const DWORD rate = std::max<DWORD>(1, FFormat.Format.nAvgBytesPerSec);
    // The remaining bytes as milliseconds, plus 100 to spare: 88200 bytes at 176400 per second
    // give 500 + 100 = 600.
    FLastFade = int(std::uint64_t(left) * 1000 / rate) + 100;
    playToEnd(FPlayThread->Device(), FBuffer.Get());
  } else if (IsEndOfStream()) {
    FLastFade = FCurrentFadingCross;
  } else {
    FLastFade = why == TRenew::Flush ? FCurrentFadingCross : FCurrentFadingSeek;
    FadeOutBuffer(FPlayThread->Device(), FBuffer.Get(), std::uint32_t(FLastFade));
    if (FLastFade == 0) FBuffer->Stop();
  }
  // The fade or the watch holds the old buffer from here on. The new one starts empty, so the
  // write position and the pre-buffer count start again with it.
  FBuffer = nullptr;
  FPos = 0;
  FCurrentBufferSize = 0;
  CreateBuffer();
  // Stop and pause discard sound that was queued but not yet heard, so a seek is posted for the
  // graph; a flush or the end of a stream posts none.
  if ((why == TRenew::Stop || why == TRenew::Pause) && GetFilterGraph()) FPlayThread->PostSeek(GetFilterGraph());
}

HRESULT TCrossfadingDirectSoundRenderer::Receive(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  REFERENCE_TIME start = 0, stop = 0;
  // Both times must be there; a sample with a start alone counts as untimed.
  const bool timed = sample->GetTime(&start, &stop) == S_OK;
  const DWORD avg = std::max<DWORD>(1, FFormat.Format.nAvgBytesPerSec);
  const DWORD align = std::max<WORD>(1, FFormat.Format.nBlockAlign);
  if (timed) {
    // The whole sample lies before the start of the stream and is dropped, with success so that
    // the source keeps sending.
    if (stop <= 0) return S_OK;
    if (start < 0) {
      // Cuts off the part before time 0. A start of -100000, which is 10 ms, at 176400 bytes per
      // second removes 1764 bytes, rounded down to whole blocks on the next line.
      DWORD cut = DWORD(std::uint64_t(-start) * avg / 10000000);
      cut -= cut % align;
      const LONG length = sample->GetActualDataLength();
      if (LONG(cut) < length) {
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        // The two ranges overlap, so memcpy would not do.
        std::memmove(p, p + cut, size_t(length - LONG(cut)));
        sample->SetActualDataLength(length - LONG(cut));
        start = 0;
        sample->SetTime(&start, &stop);
      }
    }
  }
  bool preBuffer;
  {
    // Held for the bookkeeping alone. The base class's Receive may wait for a sample's time, and
    // Stop or a flush needs this lock meanwhile.
    TBCAutoLock l(&FInterfaceLock);
    if (sample->IsDiscontinuity() != S_OK && timed) {
      const REFERENCE_TIME duration = REFERENCE_TIME(sample->GetActualDataLength()) * 10000000 / avg;
      if (FFirstTrans) {
        // Moves the clock back by the start of the first sample, but only if that is below 200 ms
        // (2000000 units of 100 ns).
        if (start < 2000000) FRefClock->SetTimeDelta(-start);
        FFirstTrans = false;
        FLastSyncTime = 0;
      } else {
        // FLastSyncTime is where this sample should start. A gap or overlap of more than 10 units,
        // one microsecond, is passed to the clock as a correction.
        if (FLastSyncTime != 0 && start != 0 && std::llabs(FLastSyncTime - start) > 10)
          FRefClock->SetTimeDelta(start - FLastSyncTime);
        // Taken from the byte count and not from the stop time: 17640 bytes at 176400 per second
        // add 1000000 units, 100 ms.
        FLastSyncTime = start + duration;
      }
    }
    preBuffer = FCurrentBufferSize < FPreBufferSize;
    if (preBuffer) {
      // Without times the base class does not wait for the clock, so the ring fills as fast as
      // data arrives.
      sample->SetTime(nullptr, nullptr);
      FCurrentBufferSize += DWORD(sample->GetActualDataLength());
    }
  }
  if (!preBuffer && timed) {
    // Samples are scheduled early by the longest fade, for example 500 ms or 5000000 units, so
    // that the ring stays filled ahead of the playing position.
    const REFERENCE_TIME early = REFERENCE_TIME(LongestFade()) * 10000;
    REFERENCE_TIME s = start - early, e = stop - early;
    sample->SetTime(&s, &e);
  }
  const HRESULT hr = TBCBaseRenderer::Receive(sample);
  TBCAutoLock l(&FInterfaceLock);
  // The lock was free during the call above, so the buffer, its status and the state are looked at
  // afresh. While paused the data stays in the ring and playback does not start.
  if (FCurrentBufferSize >= FPreBufferSize) {
    if (!FBuffer) CreateBuffer();
    DWORD status = 0;
    if (FBuffer) FBuffer->GetStatus(&status);
    if (FBuffer && !(status & DSBSTATUS_PLAYING) && FState == State_Running) StartPlayback();
  }
  return hr;
}

HRESULT TCrossfadingDirectSoundRenderer::DoRenderSample(IMediaSample* sample) {
  TBCAutoLock l(&FInterfaceLock);
  AM_MEDIA_TYPE* type = nullptr;
  // A type attached to the sample is a format change in mid-stream. It is copied before
  // DeleteMediaType frees it, and the new buffer starts empty.
  if (sample->GetMediaType(&type) == S_OK && type) {
    const bool ok = CheckMediaType(type) == S_OK;
    if (ok) {
      FMediaType = *type;
      FHaveType = true;
    }
    DeleteMediaType(type);
    if (!ok || FAILED(CreateBuffer())) return E_FAIL;
    FCurrentBufferSize = 0;
    FPos = 0;
  }
  // Without a buffer the data is dropped but success is returned, so the stream runs on in
  // silence.
  if (!FBuffer) return S_OK;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  DWORD length = DWORD(sample->GetActualDataLength());
  while (length > 0 && data) {
    // A sample larger than the ring goes in ring-sized pieces.
    const DWORD n = std::min(length, FBufferSize);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD b1 = 0, b2 = 0;
    // The lock comes back in two parts when the range passes the end of the ring: in 262532 bytes,
    // 1000 bytes from position 262000 become 532 at the end and 468 at the start, and FPos moves
    // to 468.
    HRESULT hr = FBuffer->Lock(FPos, n, &p1, &b1, &p2, &b2, 0);
    // The device may take a buffer's memory away; it is restored and the lock tried once more. If
    // that fails too, the rest of the sample is dropped.
    if (hr == DSERR_BUFFERLOST) {
      FBuffer->Restore();
      hr = FBuffer->Lock(FPos, n, &p1, &b1, &p2, &b2, 0);
    }
    if (FAILED(hr)) return S_OK;
    std::memcpy(p1, data, b1);
    if (p2 && b2) std::memcpy(p2, data + b1, b2);
    FBuffer->Unlock(p1, b1, p2, b2);
    FPos = (FPos + n) % FBufferSize;
    data += n;
    length -= n;
  }
  return S_OK;
}

HRESULT TCrossfadingDirectSoundRenderer::EndOfStream() {
  {
    TBCAutoLock l(&FInterfaceLock);
    // A stream shorter than the pre-buffer has not started yet: it plays now.
    DWORD status = 0;
    if (FBuffer) FBuffer->GetStatus(&status);
    if (FBuffer && FCurrentBufferSize > 0 && !(status & DSBSTATUS_PLAYING) && FState == State_Running) StartPlayback();
    FadeOutAndRenew(TRenew::EndOfStream);
  }
  // Has to follow the block above: StartPlayback clears the flag, so a short stream started there
  // would wipe out a value set earlier.
  CrossfadePending = true;
  return TBCBaseRenderer::EndOfStream();
}

HRESULT TCrossfadingDirectSoundRenderer::BeginFlush() {
  // The base class goes first and without the lock, so that a Receive waiting inside it can be let
  // go before the buffer is exchanged.
  const HRESULT hr = TBCBaseRenderer::BeginFlush();
  TBCAutoLock l(&FInterfaceLock);
  FadeOutAndRenew(TRenew::Flush);
  return hr;
}

// Writing begins at the front of the ring and the pre-buffer has to fill again before sound
// starts.
HRESULT TCrossfadingDirectSoundRenderer::StartStreaming() {
  const HRESULT hr = TBCBaseRenderer::StartStreaming();
  ResetClockTracking();
  FPos = 0;
  FCurrentBufferSize = 0;
  return hr;
}

// A FLastSyncTime of 0 means that no next start is expected, so the coming timed sample sets the
// clock up anew.
void TCrossfadingDirectSoundRenderer::ResetClockTracking() {
  FLastSyncTime = 0;
  FFirstTrans = true;
}

HRESULT TCrossfadingDirectSoundRenderer::Stop() {
  // As in BeginFlush, the base class acts before the lock is taken and the buffer fades out.
  const HRESULT hr = TBCBaseRenderer::Stop();
  TBCAutoLock l(&FInterfaceLock);
  FadeOutAndRenew(TRenew::Stop);
  return hr;
}

HRESULT TCrossfadingDirectSoundRenderer::Pause() {
  const HRESULT hr = TBCBaseRenderer::Pause();
  TBCAutoLock l(&FInterfaceLock);
  FadeOutAndRenew(TRenew::Pause);
  return hr;
}

void TCrossfadingDirectSoundRenderer::SetRate(double rate) {
  TBCAutoLock l(&FInterfaceLock);
  FRate = float(rate);
  if (FBuffer) FBuffer->SetFrequency(DWORD(std::lrint(FFormat.Format.nSamplesPerSec * rate)));
}

HRESULT TCrossfadingDirectSoundRenderer::GetTypeInfoCount(UINT* p) {
  if (!p) return E_POINTER;
  *p = 0;  // no type library
  return S_OK;
}

HRESULT TCrossfadingDirectSoundRenderer::Invoke(DISPID, REFIID riid, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                                 UINT*) {
  // The interface argument of Invoke is reserved and must be GUID_NULL; any other value gets its
  // own error.
  return riid == GUID_NULL ? E_NOTIMPL : DISP_E_UNKNOWNINTERFACE;
}

HRESULT TCrossfadingDirectSoundRenderer::put_Volume(LONG volume) {
  // A fade-in still running would overwrite the volume set below with its next step.
  FPlayThread->KillFadeIns();
  TBCAutoLock l(&FInterfaceLock);
  // Hundredths of a decibel, from 0 for full volume down to -10000 for silence; values outside are
  // limited, not refused. The member is kept so that CreateBuffer and the next fade-in reach the
  // same level.
  FVolume = std::clamp<LONG>(volume, -10000, 0);
  if (FBuffer) FBuffer->SetVolume(FVolume);
  return S_OK;
}

HRESULT TCrossfadingDirectSoundRenderer::get_Volume(LONG* volume) {
  if (!volume) return E_POINTER;
  *volume = FVolume;
  return S_OK;
}

HRESULT TCrossfadingDirectSoundRenderer::put_Balance(LONG balance) {
  TBCAutoLock l(&FInterfaceLock);
  // -10000 is fully left, 10000 fully right and 0 the centre; CreateBuffer applies the stored
  // value to a new buffer.
  FBalance = std::clamp<LONG>(balance, -10000, 10000);
  if (FBuffer) FBuffer->SetPan(FBalance);
  return S_OK;
}

HRESULT TCrossfadingDirectSoundRenderer::get_Balance(LONG* balance) {
  if (!balance) return E_POINTER;
  *balance = FBalance;
  return S_OK;
}

// May be called repeatedly and from several threads; the registration runs once.
void RegisterCrossfadingRenderer() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterClassFactory(CLSID_CrossfadingDirectSoundRenderer, &createRenderer);
    // The graph builder's own candidate: no object unless the renderer came up.
    RegisterBuiltInFilter(CLSID_CrossfadingDirectSoundRenderer, [](const TBuiltInFilterArgs&, IBaseFilter** filter) {
      HRESULT hr = S_OK;
      auto* r = new TCrossfadingDirectSoundRenderer(nullptr, &hr);
      // The same reference pattern as in createRenderer: if the constructor failed, the release
      // destroys the object and the error goes back to the graph builder.
      r->NonDelegatingAddRef();
      if (SUCCEEDED(hr)) hr = r->NonDelegatingQueryInterface(IBaseFilter::iid, reinterpret_cast<void**>(filter));
      r->NonDelegatingRelease();
      return hr;
    });
  });
}
