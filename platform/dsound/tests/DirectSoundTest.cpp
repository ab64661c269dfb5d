// The DirectSound stand-in through a recording sink: one buffer at unity plays bit-exact,
// volume and pan follow DirectSound's laws, an underrun is silence, two buffers mix.
#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include "platform/audio/NullAudioSink.h"
#include "platform/dsound/DirectSound.h"

namespace {

// Records what the device wrote, in order.
class TRecordingSink final : public TNullAudioSink {
 public:
  // The vector belongs to the caller and has to outlive the sink, which appends to it through the
  // bare pointer.
  explicit TRecordingSink(std::vector<std::int16_t>* out) : FOut(out) {}

 protected:
  // frames counts whole frames, so the number of 16-bit samples is frames times the channel count:
  // 480 stereo frames append 960 values, left and right alternating.
  void OnQueued(const uint8_t* data, size_t frames) override {
    const auto* s = reinterpret_cast<const std::int16_t*>(data);
    FOut->insert(FOut->end(), s, s + frames * Format().channels);
  }

 private:
  std::vector<std::int16_t>* FOut;
};

// A device whose output lands in played. Members are destroyed in reverse order, so ds is released
// before the vector the sink writes to.
struct TDevice {
  std::vector<std::int16_t> played;
  ComPtr<IDirectSound> ds;
  TDevice() {
    SetDirectSoundSinkFactory([this](const TAudioFormat& fmt) -> std::unique_ptr<TAudioSink> {
      auto sink = std::make_unique<TRecordingSink>(&played);
      QString error;
      sink->Open(fmt, &error);
      return sink;
    });
    IDirectSound* d = nullptr;
    DirectSoundCreate(nullptr, &d, nullptr);
    ds.Attach(d);
    // The factory captured this, so it is installed only around the one DirectSoundCreate call and
    // taken out again here.
    SetDirectSoundSinkFactory(nullptr);
  }
  // bytes is a size in bytes, not frames. With the defaults a frame is 2 channels of 2 bytes, so
  // 48000 * 4 bytes hold one second.
  ComPtr<IDirectSoundBuffer> Buffer(DWORD bytes, int rate = 48000, int channels = 2) {
    WAVEFORMATEX wf{};
    wf.wFormatTag = 1;
    wf.nChannels = WORD(channels);
    wf.nSamplesPerSec = DWORD(rate);
    wf.wBitsPerSample = 16;
    wf.nBlockAlign = WORD(channels * 2);
    wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN, bytes, 0, &wf, GUID_NULL};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), S_OK);
    ComPtr<IDirectSoundBuffer> p;
    p.Attach(b);
    return p;
  }
};

// Copies data in at byte offset at. When the range crosses the buffer's end, the second region
// continues n1 bytes into data; otherwise p2 is null. A failed ASSERT leaves only this helper, and
// the calling test goes on.
void write(IDirectSoundBuffer* b, DWORD at, const std::vector<std::int16_t>& data) {
  void *p1, *p2;
  DWORD n1, n2;
  ASSERT_EQ(b->Lock(at, DWORD(data.size() * 2), &p1, &n1, &p2, &n2, 0), S_OK);
  std::memcpy(p1, data.data(), n1);
  if (p2) std::memcpy(p2, reinterpret_cast<const char*>(data.data()) + n1, n2);
  b->Unlock(p1, n1, p2, n2);
}

// Polls at least 400 times 10 ms, about four seconds, then returns without failing; the size
// checks in the tests catch sound that never came.
void waitPlayed(IDirectSoundBuffer* b) {
  ComPtr<IZuvDirectSoundBuffer> z = QueryAs<IZuvDirectSoundBuffer>(b);
  for (int i = 0; i < 400 && z->UnplayedBytes() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Values climb by 37 from -15000 and wrap before 15000, so neighbours differ and a shifted,
// swapped or scaled sample breaks an exact comparison.
std::vector<std::int16_t> ramp(size_t frames, int channels) {
  std::vector<std::int16_t> v(frames * size_t(channels));
  for (size_t i = 0; i < v.size(); ++i) v[i] = std::int16_t((i * 37) % 30000 - 15000);
  return v;
}

TEST(DirectSound, OneBufferAtUnityPlaysBitExactThenSilence) {
  TDevice dev;
  auto b = dev.Buffer(48000 * 4);  // one second
  const auto data = ramp(12000, 2);  // 250 ms
  write(b.Get(), 0, data);
  b->Play(0, 0, DSBPLAY_LOOPING);
  waitPlayed(b.Get());
  // Lets the device run on into the unwritten part, so the silence check has samples to look at.
  // At about 350 ms of a one-second loop, the written data has not come round again.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  b->Stop();
  dev.ds = nullptr;
  b = nullptr;  // the device ends and its sink plays out
  ASSERT_GE(dev.played.size(), data.size());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), dev.played.begin()));
  EXPECT_TRUE(std::all_of(dev.played.begin() + std::ptrdiff_t(data.size()), dev.played.end(), [](std::int16_t s) { return s == 0; }))
      << "what was never written plays as silence";
}

TEST(DirectSound, VolumeAndPanLaws) {
  EXPECT_FLOAT_EQ(DirectSoundGain(0), 1.0f);
  // Volume is in hundredths of a decibel: -600 is -6 dB, 10^(-6/20) = 0.501. The bottom value,
  // -10000, has to give exactly zero.
  EXPECT_NEAR(DirectSoundGain(-600), 0.501f, 0.001f);
  EXPECT_EQ(DirectSoundGain(-10000), 0.0f);
  float l, r;
  // A positive pan leaves the right channel alone and lowers the left: 2000 is 20 dB, a factor of
  // 0.1.
  DirectSoundPanGains(2000, &l, &r);
  EXPECT_NEAR(l, 0.1f, 1e-6);
  EXPECT_EQ(r, 1.0f);
  TDevice dev;
  auto b = dev.Buffer(48000 * 4);
  std::vector<std::int16_t> data(9600 * 2, 10000);
  write(b.Get(), 0, data);
  b->SetVolume(-600);
  b->SetPan(-2000);
  b->Play(0, 0, DSBPLAY_LOOPING);
  waitPlayed(b.Get());
  b->Stop();
  dev.ds = nullptr;
  b = nullptr;
  ASSERT_GE(dev.played.size(), data.size());
  // 10000 * 0.501 gives 5012, and a further 0.1 for the pan gives 501; the tolerance of 2 leaves
  // room for rounding.
  EXPECT_NEAR(dev.played[0], 5012, 2);      // left: the volume only
  EXPECT_NEAR(dev.played[1], 501, 2);       // right: and the pan
}

TEST(DirectSound, TwoBuffersMixAndAStallIsSilence) {
  TDevice dev;
  auto a = dev.Buffer(48000 * 4), c = dev.Buffer(48000 * 4);
  std::vector<std::int16_t> one(4800 * 2, 1000), two(4800 * 2, 2000);
  write(a.Get(), 0, one);
  write(c.Get(), 0, two);
  a->Play(0, 0, DSBPLAY_LOOPING);
  c->Play(0, 0, DSBPLAY_LOOPING);
  waitPlayed(a.Get());
  waitPlayed(c.Get());
  a->Stop();
  c->Stop();
  dev.ds = nullptr;
  a = c = nullptr;
  // Frames where both play hold the sum; how many depends on how far apart the two starts came
  // (a busy machine can let the mixer run several periods between them).
  const auto sums = std::count(dev.played.begin(), dev.played.end(), std::int16_t(3000));
  EXPECT_GT(sums, 0);
  // Only silence, either buffer alone or their sum may appear; a scaled or clipped mix would give
  // some other value.
  EXPECT_EQ(std::count_if(dev.played.begin(), dev.played.end(), [](std::int16_t s) { return s != 0 && s != 1000 && s != 2000 && s != 3000; }),
            0);
}

TEST(DirectSound, BadRequests) {
  TDevice dev;
  // A zeroed description has neither a size nor a format.
  DSBUFFERDESC desc{};
  IDirectSoundBuffer* b = nullptr;
  EXPECT_EQ(dev.ds->CreateSoundBuffer(&desc, &b, nullptr), DSERR_INVALIDPARAM);
  auto buffer = dev.Buffer(4800);
  EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetPan(-10001), DSERR_INVALIDPARAM);
  void *p1, *p2;
  DWORD n1, n2;
  // Offset 4800 is the first byte past a 4800-byte buffer, so even a short lock there is refused.
  EXPECT_EQ(buffer->Lock(4800, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  // 4000 + 1600 runs 800 bytes past the end: 800 bytes lie before it and 800 continue at the
  // buffer's start.
  ASSERT_EQ(buffer->Lock(4000, 1600, &p1, &n1, &p2, &n2, 0), S_OK);
  EXPECT_EQ(n1, 800u);
  EXPECT_EQ(n2, 800u) << "a lock across the end comes in two regions";
  buffer->Unlock(p1, n1, p2, n2);
}

}  // namespace
