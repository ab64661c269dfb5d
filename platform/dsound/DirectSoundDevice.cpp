/*
 * Plays ring buffers through a mixer thread that turns them into 10 ms periods for one audio sink
 * per device. A caller fills a ring through Lock and Unlock, which marks frames as fresh; the
 * mixer plays fresh frames, clears their marks and moves the cursor, and a frame without a mark
 * sounds as silence. The device lock guards the ring, marks, cursors and settings, while the sink
 * is written outside it. Buffers share ownership of the device, and the device knows them by raw
 * pointer, so a buffer enters its list on construction and leaves it on destruction.
 */
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#include "platform/dshow/renderers/DSoundRenderer.h"
#include "platform/dsound/DirectSound.h"
#include "platform/dshow/MediaGuids.h"

namespace {

std::mutex gFactoryLock;
TDirectSoundSinkFactory gFactory;

// Returns a copy, so the caller works on a snapshot: a factory set later does not reach a device
// that already exists, and gFactoryLock is not held while a sink opens.
TDirectSoundSinkFactory currentFactory() {
  std::lock_guard<std::mutex> l(gFactoryLock);
  return gFactory;
}

class TDSDevice;

// One streaming buffer: a ring of frames, each marked when written and cleared when played.
class TDSBuffer final : public TComObject<TBCUnknown, IDirectSoundBuffer, IZuvDirectSoundBuffer> {
 public:
  TDSBuffer(std::shared_ptr<TDSDevice> device, const TAudioFormat& fmt, std::vector<std::uint8_t> formatBlock,
            DWORD bytes);
  ~TDSBuffer() override;

  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* written) override;
  HRESULT GetVolume(LONG* volume) override;
  HRESULT GetPan(LONG* pan) override;
  HRESULT GetFrequency(DWORD* frequency) override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2, DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2) override;
  HRESULT Restore() override { return S_OK; }
  DWORD UnplayedBytes() override;
  DWORD MixLatencyMs() override;

  // Under the device lock, from the mixer.
  const TAudioFormat FFormat;
  const std::vector<std::uint8_t> FFormatBlock;
  const DWORD FBytes;
  const DWORD FFrames;
  std::vector<std::uint8_t> FRing;
  std::vector<std::uint8_t> FFresh;  // per frame: written and not played since
  DWORD FFreshCount = 0;
  DWORD FCursor = 0;      // next frame to play
  double FPhase = 0;      // fraction of a frame between FCursor and the next (resampling)
  bool FPlaying = false, FLooping = false;
  LONG FVolume = 0, FPan = 0;
  DWORD FFrequency;
  std::uint64_t FStarted = 0;  // order of the last Play, to choose the sink's format

 private:
  std::shared_ptr<TDSDevice> FDevice;
  std::vector<std::uint8_t> FStage;  // what a Lock hands out until its Unlock
  DWORD FLockOffset = 0, FLockBytes = 0;
};

// A device: its buffers and the thread that mixes the playing ones into one sink.
class TDSDevice : public std::enable_shared_from_this<TDSDevice> {
 public:
  explicit TDSDevice(TDirectSoundSinkFactory factory) : FFactory(std::move(factory)) {}
  ~TDSDevice() { Shutdown(); }

  // The mixer thread starts with the first buffer, so a device without buffers runs none. It
  // captures a plain this, which holds because the destructor joins it.
  void Add(TDSBuffer* b) {
    std::lock_guard<std::mutex> l(FLock);
    FBuffers.push_back(b);
    if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
  }
  // Waits on FLock for a period being mixed, so once this returns the mixer no longer touches b.
  void Remove(TDSBuffer* b) {
    std::lock_guard<std::mutex> l(FLock);
    FBuffers.erase(std::remove(FBuffers.begin(), FBuffers.end(), b), FBuffers.end());
  }
  void Wake() { FWake.notify_all(); }
  std::uint64_t NextStart() { return ++FStartCounter; }
  // Ends the mixer after the sink played what it was given.
  void Shutdown() {
    {
      std::lock_guard<std::mutex> l(FLock);
      FQuit = true;
    }
    FWake.notify_all();
    // The thread must be gone before the sink is drained and closed, because Run writes to the
    // sink without holding FLock.
    if (FThread.joinable()) FThread.join();
    if (FSink) {
      FSink->Drain(2000);
      FSink->Close();
      FSink.reset();
    }
  }
  std::mutex FLock;
  // What the sink holds unheard, and the period being mixed. Under FLock.
  DWORD LatencyMs() const {
    // With 1920 frames still queued at 48000 Hz the result is 10 + 40 = 50 ms. Without a sink
    // nothing is queued and the 10 ms period remains.
    const std::int64_t queued = FSink ? std::max<std::int64_t>(0, FSink->WrittenFrames() - FSink->PlayedFrames()) : 0;
    return DWORD(10 + (FSinkFormat.rate ? queued * 1000 / FSinkFormat.rate : 0));
  }

 private:
  void Run();
  bool EnsureSink(const TAudioFormat& fmt);
  size_t MixPeriod(std::vector<std::uint8_t>& out);

  TDirectSoundSinkFactory FFactory;
  std::vector<TDSBuffer*> FBuffers;
  std::condition_variable FWake;
  std::thread FThread;
  bool FQuit = false;
  std::atomic<std::uint64_t> FStartCounter{0};
  std::unique_ptr<TAudioSink> FSink;
  TAudioFormat FSinkFormat;
  std::vector<float> FMix;
};

// ---- sample access ----

float readSample(const std::uint8_t* p, const TAudioFormat& f) {
  // Integers are scaled by their full range: in 16 bits, 16384 becomes 0.5 and -32768 becomes -1.
  // 8-bit samples are unsigned with silence at 128, so 192 also becomes 0.5.
  switch (f.bits) {
    case 8: return float(int(p[0]) - 128) / 128.0f;
    case 16: {
      std::int16_t v;
      std::memcpy(&v, p, 2);
      return float(v) / 32768.0f;
    }
    case 24: {
      // The three bytes go to the top of the word and are shifted back down, which copies the sign
      // bit into the upper byte: FF FF FF becomes -1 rather than 16777215.
      const std::int32_t v = std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24) >> 8;
      return float(v) / 8388608.0f;
    }
    default: {
      if (f.isFloat) {
        float v;
        std::memcpy(&v, p, 4);
        return v == v ? v : 0.0f;
      }
      std::int32_t v;
      std::memcpy(&v, p, 4);
      return float(double(v) / 2147483648.0);
    }
  }
}

void writeSample(std::uint8_t* p, const TAudioFormat& f, float v) {
  // Buffers are summed without a limit, so the mix can pass full scale; clamping makes it saturate
  // rather than wrap. Two samples of 0.8 add up to 1.6 and come out as 1.0.
  v = std::clamp(v == v ? v : 0.0f, -1.0f, 1.0f);
  switch (f.bits) {
    case 8: p[0] = std::uint8_t(std::clamp(std::lrint(v * 128.0f) + 128, 0L, 255L)); break;
    case 16: {
      const auto s = std::int16_t(std::clamp(std::lrint(v * 32768.0f), -32768L, 32767L));
      std::memcpy(p, &s, 2);
      break;
    }
    case 24: {
      const auto s = std::int32_t(std::clamp(std::lrint(v * 8388608.0f), -8388608L, 8388607L));
      p[0] = std::uint8_t(s), p[1] = std::uint8_t(s >> 8), p[2] = std::uint8_t(s >> 16);
      break;
    }
    default:
      if (f.isFloat) {
        std::memcpy(p, &v, 4);
      } else {
        const auto s = std::int32_t(std::clamp(std::llrint(double(v) * 2147483648.0), -2147483647LL, 2147483647LL));
        std::memcpy(p, &s, 4);
      }
  }
}

bool sameFormat(const TAudioFormat& a, const TAudioFormat& b) {
  return a.rate == b.rate && a.channels == b.channels && a.bits == b.bits && a.isFloat == b.isFloat &&
         a.bitstream == b.bitstream;
}

// ---- the mixer ----

bool TDSDevice::EnsureSink(const TAudioFormat& fmt) {
  if (FSink && sameFormat(FSinkFormat, fmt)) return true;
  // A change of format plays out the old sink before a new one opens. If opening fails, FSink
  // stays null, MixPeriod returns 0 without moving a cursor, and a later round of Run tries again.
  if (FSink) {
    FSink->Drain(1000);
    FSink->Close();
    FSink.reset();
  }
  FSink = FFactory ? FFactory(fmt) : OpenAudioSink(fmt);
  FSinkFormat = fmt;
  return FSink != nullptr;
}

// One period (10 ms at the sink's rate) of the playing buffers into out; the frames made, 0
// when nothing plays. Under FLock.
size_t TDSDevice::MixPeriod(std::vector<std::uint8_t>& out) {
  std::vector<TDSBuffer*> playing;
  for (TDSBuffer* b : FBuffers)
    if (b->FPlaying) playing.push_back(b);
  if (playing.empty()) return 0;
  // The sink takes the format of the buffer started last.
  TDSBuffer* newest = *std::max_element(playing.begin(), playing.end(),
                                        [](TDSBuffer* a, TDSBuffer* b) { return a->FStarted < b->FStarted; });
  if (!EnsureSink(newest->FFormat)) return 0;
  const TAudioFormat& sf = FSinkFormat;
  const size_t frames = std::max<size_t>(1, sf.rate / 100);
  const size_t frameBytes = sf.BytesPerFrame();
  out.assign(frames * frameBytes, 0);
  if (sf.bits == 8) std::fill(out.begin(), out.end(), std::uint8_t(128));
  // At the ring's end the cursor returns to 0 in either case; without looping the buffer also
  // stops, so a later Play starts from the beginning.
  auto advance = [](TDSBuffer* b) {
    if (++b->FCursor < b->FFrames) return;
    b->FCursor = 0;
    if (!b->FLooping) b->FPlaying = false;
  };
  // One buffer at unity, its own rate and the sink's format: its bytes as they are.
  if (playing.size() == 1 && newest->FVolume == 0 && newest->FPan == 0 && newest->FFrequency == sf.rate &&
      newest->FPhase == 0) {
    TDSBuffer* b = newest;
    for (size_t i = 0; i < frames && b->FPlaying; ++i) {
      // A frame without a mark leaves the silence already in out, but the cursor still moves on.
      // Copying bytes avoids the trip through float, so samples reach the sink unchanged.
      if (b->FFresh[b->FCursor]) {
        std::memcpy(out.data() + i * frameBytes, b->FRing.data() + size_t(b->FCursor) * frameBytes, frameBytes);
        b->FFresh[b->FCursor] = 0;
        --b->FFreshCount;
      }
      advance(b);
    }
    return frames;
  }
  FMix.assign(frames * sf.channels, 0.0f);
  for (TDSBuffer* b : playing) {
    float left, right;
    DirectSoundPanGains(b->FPan, &left, &right);
    const float gain = DirectSoundGain(b->FVolume);
    const TAudioFormat& bf = b->FFormat;
    const size_t bFrameBytes = bf.BytesPerFrame();
    const int channels = std::min<int>(bf.channels, sf.channels);
    // Buffer frames consumed per sink frame: 44100 Hz into a 48000 Hz sink is 0.91875, and 96000
    // Hz is 2.
    const double step = double(b->FFrequency) / double(sf.rate);
    auto sampleAt = [&](DWORD frame, int c) {
      return b->FFresh[frame] ? readSample(b->FRing.data() + size_t(frame) * bFrameBytes + size_t(c) * (bf.bits / 8), bf)
                              : 0.0f;
    };
    for (size_t i = 0; i < frames && b->FPlaying; ++i) {
      const DWORD next = b->FCursor + 1 < b->FFrames ? b->FCursor + 1 : 0;
      for (int c = 0; c < channels; ++c) {
        // Linear interpolation between the frame at the cursor and the next.
        const float v = float(sampleAt(b->FCursor, c) * (1.0 - b->FPhase) + sampleAt(next, c) * b->FPhase);
        const float side = c == 0 ? left : c == 1 ? right : 1.0f;
        FMix[i * sf.channels + size_t(c)] += v * gain * side;
      }
      b->FPhase += step;
      // A frame loses its mark when the cursor leaves it, not when it is read, since with a step
      // below 1 several sink frames can interpolate from the same one. With a step of 2 the loop
      // passes two frames at once.
      while (b->FPhase >= 1.0 && b->FPlaying) {
        b->FPhase -= 1.0;
        if (b->FFresh[b->FCursor]) b->FFresh[b->FCursor] = 0, --b->FFreshCount;
        advance(b);
      }
    }
  }
  for (size_t i = 0; i < frames * sf.channels; ++i) writeSample(out.data() + i * (sf.bits / 8), sf, FMix[i]);
  return frames;
}

void TDSDevice::Run() {
  std::vector<std::uint8_t> period;
  for (;;) {
    size_t frames = 0;
    {
      std::unique_lock<std::mutex> l(FLock);
      if (FQuit) return;
      // The play cursors move at the device's pace: the sink is kept about 40 ms ahead.
      if (FSink && FSink->WrittenFrames() - FSink->PlayedFrames() > std::int64_t(FSinkFormat.rate) * 40 / 1000) {
        FWake.wait_for(l, std::chrono::milliseconds(5));
        continue;
      }
      frames = MixPeriod(period);
      if (frames == 0) {
        // Waiting releases FLock so that buffer calls get in. Play ends the wait early, and the
        // timeout also serves to retry a sink that failed to open.
        FWake.wait_for(l, std::chrono::milliseconds(10));
        continue;
      }
    }
    // The sink paces the mixer: it waits for room.
    const std::uint8_t* p = period.data();
    while (frames > 0) {
      // FLock is not held here, so Unlock, Play or SetVolume don't stall behind a full sink. While
      // this thread runs, nothing else replaces FSink or FSinkFormat, which is why both can be
      // used unlocked. Write may take fewer frames than offered, so p moves by what it took.
      const size_t done = FSink->Write(p, frames, 100);
      p += done * FSinkFormat.BytesPerFrame();
      frames -= done;
      std::lock_guard<std::mutex> l(FLock);
      if (FQuit) return;
    }
  }
}

// ---- the buffer ----

TDSBuffer::TDSBuffer(std::shared_ptr<TDSDevice> device, const TAudioFormat& fmt, std::vector<std::uint8_t> formatBlock,
                     DWORD bytes)
    : FFormat(fmt),
      FFormatBlock(std::move(formatBlock)),
      FBytes(bytes),
      FFrames(bytes / fmt.BytesPerFrame()),
      FRing(bytes, fmt.bits == 8 ? 128 : 0),
      FFresh(FFrames, 0),
      FFrequency(fmt.rate),
      FDevice(std::move(device)) {
  // Comes last, because the mixer thread may use the buffer as soon as it is listed; the members
  // above must be complete by then.
  FDevice->Add(this);
}

TDSBuffer::~TDSBuffer() { FDevice->Remove(this); }

HRESULT TDSBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
  std::lock_guard<std::mutex> l(FDevice->FLock);
  // FCursor counts frames already mixed, so it runs ahead of what is heard by the sink's backlog.
  const DWORD play = FCursor * FFormat.BytesPerFrame();
  if (playCursor) *playCursor = play;
  // 10 ms past the play cursor, wrapped at the ring's end. At 48000 Hz with 4-byte frames that is
  // 1920 bytes, so in a ring of 19200 bytes a play cursor at 18240 gives 960.
  if (writeCursor) *writeCursor = (play + FFormat.rate / 100 * FFormat.BytesPerFrame()) % FBytes;
  return S_OK;
}

HRESULT TDSBuffer::GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* written) {
  const DWORD n = std::min<DWORD>(sizeAllocated, DWORD(FFormatBlock.size()));
  if (format) std::memcpy(format, FFormatBlock.data(), n);
  if (written) *written = format ? n : DWORD(FFormatBlock.size());
  return S_OK;
}

HRESULT TDSBuffer::GetVolume(LONG* volume) {
  if (!volume) return E_POINTER;
  std::lock_guard<std::mutex> l(FDevice->FLock);
  *volume = FVolume;
  return S_OK;
}

HRESULT TDSBuffer::GetPan(LONG* pan) {
  if (!pan) return E_POINTER;
  std::lock_guard<std::mutex> l(FDevice->FLock);
  *pan = FPan;
  return S_OK;
}

HRESULT TDSBuffer::GetFrequency(DWORD* frequency) {
  if (!frequency) return E_POINTER;
  std::lock_guard<std::mutex> l(FDevice->FLock);
  *frequency = FFrequency;
  return S_OK;
}

HRESULT TDSBuffer::GetStatus(DWORD* status) {
  if (!status) return E_POINTER;
  std::lock_guard<std::mutex> l(FDevice->FLock);
  *status = FPlaying ? (DSBSTATUS_PLAYING | (FLooping ? DSBSTATUS_LOOPING : 0)) : 0;
  return S_OK;
}

// The caller writes into a staging area; Unlock copies it into the ring under the device lock.
HRESULT TDSBuffer::Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2, DWORD) {
  if (!ptr1 || !bytes1 || offset >= FBytes || bytes == 0 || bytes > FBytes) return DSERR_INVALIDPARAM;
  // The stage is not loaded from the ring: after resize it can hold bytes from an earlier Lock.
  // Unlock commits the whole locked length, so the caller must fill both parts.
  FStage.resize(bytes);
  FLockOffset = offset;
  FLockBytes = bytes;
  // In a ring of 1000 bytes, 300 bytes from offset 800 split into 200 at the end and 100 at the
  // start. Both parts lie back to back in the stage.
  const DWORD first = std::min(bytes, FBytes - offset);
  *ptr1 = FStage.data();
  *bytes1 = first;
  if (ptr2) *ptr2 = first < bytes ? FStage.data() + first : nullptr;
  if (bytes2) *bytes2 = bytes - first;
  return S_OK;
}

HRESULT TDSBuffer::Unlock(void* ptr1, DWORD, void*, DWORD) {
  // Refuses a pointer that is not the start of the stage, and also a second Unlock, since
  // FLockBytes is 0 after the first.
  if (ptr1 != FStage.data() || FLockBytes == 0) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> l(FDevice->FLock);
  const DWORD frameBytes = FFormat.BytesPerFrame();
  const DWORD first = std::min(FLockBytes, FBytes - FLockOffset);
  std::memcpy(FRing.data() + FLockOffset, FStage.data(), first);
  if (first < FLockBytes) std::memcpy(FRing.data(), FStage.data() + first, FLockBytes - first);
  // Whole frames written count as fresh.
  for (DWORD b = FLockOffset - FLockOffset % frameBytes; b < FLockOffset + FLockBytes; b += frameBytes) {
    // The modulo carries a wrapped write on to frame 0. Counting a frame only when its mark was
    // clear keeps FFreshCount right when it is overwritten before it played.
    const DWORD frame = (b / frameBytes) % FFrames;
    if (!FFresh[frame]) FFresh[frame] = 1, ++FFreshCount;
  }
  FLockBytes = 0;
  return S_OK;
}

HRESULT TDSBuffer::Play(DWORD, DWORD, DWORD flags) {
  {
    std::lock_guard<std::mutex> l(FDevice->FLock);
    // A Play on a buffer already playing updates looping but keeps its place in the start order,
    // so it does not switch the sink's format.
    if (!FPlaying) FStarted = FDevice->NextStart();
    FPlaying = true;
    FLooping = flags & DSBPLAY_LOOPING;
  }
  FDevice->Wake();
  return S_OK;
}

HRESULT TDSBuffer::SetCurrentPosition(DWORD position) {
  std::lock_guard<std::mutex> l(FDevice->FLock);
  // Rounds down to a whole frame and wraps: with 4-byte frames, position 10 becomes frame 2. The
  // marks stay as they are, so frames jumped over still count as unplayed.
  FCursor = (position / FFormat.BytesPerFrame()) % FFrames;
  FPhase = 0;
  return S_OK;
}

HRESULT TDSBuffer::SetVolume(LONG volume) {
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> l(FDevice->FLock);
  FVolume = volume;
  return S_OK;
}

HRESULT TDSBuffer::SetPan(LONG pan) {
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> l(FDevice->FLock);
  FPan = pan;
  return S_OK;
}

HRESULT TDSBuffer::SetFrequency(DWORD frequency) {
  if (frequency != 0 && (frequency < 100 || frequency > 200000)) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> l(FDevice->FLock);
  FFrequency = frequency ? frequency : FFormat.rate;
  return S_OK;
}

HRESULT TDSBuffer::Stop() {
  std::lock_guard<std::mutex> l(FDevice->FLock);
  FPlaying = false;
  return S_OK;
}

DWORD TDSBuffer::UnplayedBytes() {
  std::lock_guard<std::mutex> l(FDevice->FLock);
  return FFreshCount * FFormat.BytesPerFrame();
}

DWORD TDSBuffer::MixLatencyMs() {
  std::lock_guard<std::mutex> l(FDevice->FLock);
  return FDevice->LatencyMs();
}

// ---- the device object ----

class TDirectSound final : public TComObject<TBCUnknown, IDirectSound> {
 public:
  explicit TDirectSound(TDirectSoundSinkFactory factory) : FDevice(std::make_shared<TDSDevice>(std::move(factory))) {}
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown* outer) override {
    if (!desc || !buffer || !desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    const WAVEFORMATEX& wf = *desc->lpwfxFormat;
    // cbSize is ignored for tag 1. For other tags that many bytes are copied from behind the
    // header, so the caller's block must really contain them.
    const size_t blockSize = sizeof(WAVEFORMATEX) + (wf.wFormatTag == 1 ? 0 : wf.cbSize);
    std::vector<std::uint8_t> block(blockSize);
    std::memcpy(block.data(), &wf, blockSize);
    AM_MEDIA_TYPE mt{};
    mt.majortype = MEDIATYPE_Audio;
    mt.formattype = FORMAT_WaveFormatEx;
    mt.subtype = FourCCGuid(DWORD(wf.wFormatTag == 0xFFFE ? 1 : wf.wFormatTag));
    mt.pbFormat = block.data();
    mt.cbFormat = ULONG(block.size());
    TAudioFormat fmt;
    if (!TDSoundRenderer::FormatFromMediaType(&mt, &fmt)) return DSERR_BADFORMAT;
    const DWORD frameBytes = fmt.BytesPerFrame();
    if (desc->dwBufferBytes < frameBytes || desc->dwBufferBytes > (64u << 20)) return DSERR_INVALIDPARAM;
    // A partial frame at the end is cut off, so the ring wraps on a frame boundary: 1001 bytes
    // with 4-byte frames become 1000. The check above leaves at least one frame, so FFrames is
    // never 0 as a divisor.
    const DWORD bytes = desc->dwBufferBytes - desc->dwBufferBytes % frameBytes;
    return CreateComObject<TDSBuffer>(IDirectSoundBuffer::iid, reinterpret_cast<void**>(buffer), FDevice, fmt,
                                      std::move(block), bytes);
  }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return S_OK; }

 private:
  std::shared_ptr<TDSDevice> FDevice;
};

}  // namespace

float DirectSoundGain(LONG volume) {
  // The bottom of the range is true silence rather than a tiny gain. Above it, 2000 units are a
  // factor of ten: -2000 gives 0.1 and -600 about 0.5.
  if (volume <= DSBVOLUME_MIN) return 0.0f;
  return float(std::pow(10.0, double(std::min<LONG>(volume, 0)) / 2000.0));
}

void DirectSoundPanGains(LONG pan, float* left, float* right) {
  // With pan 2000 the left gain is 0.1 and the right stays 1; at 10000 the left side is silent.
  pan = std::clamp<LONG>(pan, DSBPAN_LEFT, DSBPAN_RIGHT);
  *left = pan > 0 ? DirectSoundGain(-pan) : 1.0f;
  *right = pan < 0 ? DirectSoundGain(pan) : 1.0f;
}

void SetDirectSoundSinkFactory(TDirectSoundSinkFactory factory) {
  std::lock_guard<std::mutex> l(gFactoryLock);
  gFactory = std::move(factory);
}

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** ds, IUnknown* outer) {
  if (!ds) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  TDirectSoundSinkFactory factory = currentFactory();
  // A named output opens that sink kind; the default output lets the sink chooser decide.
  if (device && *device != GUID_NULL) {
    QString name;
    DirectSoundEnumerate([&](const GUID* g, const QString&, const QString& module) {
      if (g && *g == *device) name = module;
      return name.isEmpty();
    });
    if (name.isEmpty()) return DSERR_NODRIVER;
    // An installed factory takes precedence over the named output, though the device id must still
    // be a known one. Without a factory the named kind is tried first, and OpenAudioSink steps in
    // if it can't be opened.
    if (!factory)
      factory = [name](const TAudioFormat& fmt) -> std::unique_ptr<TAudioSink> {
        auto sink = CreateAudioSink(name);
        QString error;
        if (sink && sink->Open(fmt, &error)) return sink;
        return OpenAudioSink(fmt);
      };
  }
  return CreateComObject<TDirectSound>(IDirectSound::iid, reinterpret_cast<void**>(ds), factory);
}

HRESULT DirectSoundEnumerate(const TDSEnumCallback& callback) {
  if (!callback) return DSERR_INVALIDPARAM;
  if (!callback(nullptr, QStringLiteral("Primary Sound Driver"), QString())) return S_OK;
  // Name-based ids, the same in every run.
  static const struct {
    GUID guid;
    const char* name;
    const char* description;
  } kOutputs[] = {{"{5F0F1C6A-1B41-4F58-9F4B-2C7E2E5F6A01}"_guid, "pulse", "PulseAudio"},
                  {"{5F0F1C6A-1B41-4F58-9F4B-2C7E2E5F6A02}"_guid, "alsa", "ALSA"},
                  {"{5F0F1C6A-1B41-4F58-9F4B-2C7E2E5F6A03}"_guid, "null", "No sound"}};
  for (const auto& o : kOutputs)
    if (!callback(&o.guid, QString::fromLatin1(o.description), QString::fromLatin1(o.name))) break;
  return S_OK;
}
