/*
 * Runs the audio renderer against a WAV file, a PulseAudio server and null sinks that the tests
 * control. Most tests connect a planned source to the renderer in a two-filter graph, pause, run
 * and wait for completion, then check what reached the sink and what the reference clock said. Two
 * tests call the renderer directly, without a graph, for its type checks and its clock's advises,
 * and the last creates the registered filters by class id. Sink factories passed to the
 * constructor let a test record the samples or move the time itself.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <thread>
#include "platform/audio/NullAudioSink.h"
#include "platform/audio/tests/PulseTestServer.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/renderers/DSoundRenderer.h"
#include "platform/dshow/renderers/RendererFilters.h"
#include "platform/dshow/renderers/tests/RendererTestGraph.h"
#include "tests/support/EnvGuard.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChunkFrames = kRate / 10;  // 100 ms per sample
// The length of kChunkFrames in 100 ns units: 4410 frames at 44100 Hz are 100 ms, or 1000000.
constexpr REFERENCE_TIME kChunk = 1000000;

// A tag other than float gets the PCM subtype, so the AC-3 case differs from an accepted type by
// its tag alone. Bytes per sample are bits / 8 rounded down: 12 bits count as one byte.
TBCMediaType waveType(WORD tag, WORD channels, WORD bits, DWORD rate = kRate) {
  TBCMediaType mt(MEDIATYPE_Audio);
  mt.SetSubtype(tag == WAVE_FORMAT_IEEE_FLOAT ? &MEDIASUBTYPE_IEEE_FLOAT : &MEDIASUBTYPE_PCM);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  WAVEFORMATEX wf{tag, channels, rate, rate * channels * (bits / 8u), WORD(channels * (bits / 8u)), bits, 0};
  mt.SetFormat(reinterpret_cast<const BYTE*>(&wf), sizeof(wf));
  mt.SetSampleSize(wf.nBlockAlign);
  return mt;
}

// The subtype stays PCM whatever sub is, so only SubFormat tells the renderer what the samples
// are. The 22 is the size of the extension after the WAVEFORMATEX, and valid may be less than
// bits, as with 24 bits in a 32-bit container.
TBCMediaType extensibleType(WORD channels, WORD bits, WORD valid, const GUID& sub) {
  TBCMediaType mt(MEDIATYPE_Audio);
  mt.SetSubtype(&MEDIASUBTYPE_PCM);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  WAVEFORMATEXTENSIBLE x{};
  x.Format = {WAVE_FORMAT_EXTENSIBLE, channels, kRate, kRate * channels * (bits / 8u), WORD(channels * (bits / 8u)),
              bits, 22};
  x.Samples.wValidBitsPerSample = valid;
  x.dwChannelMask = 0x3F;
  x.SubFormat = sub;
  mt.SetFormat(reinterpret_cast<const BYTE*>(&x), sizeof(x));
  return mt;
}

// A 1 kHz tone, 16-bit stereo, in 100 ms samples.
rtest::SourcePlan tonePlan(int chunks, double amplitude = 10000) {
  rtest::SourcePlan plan;
  plan.type = waveType(WAVE_FORMAT_PCM, 2, 16);
  plan.bufferSize = kChunkFrames * 4;
  plan.count = chunks;
  plan.duration = kChunk;
  plan.fill = [amplitude](int i, BYTE* data, LONG) {
    auto* s = reinterpret_cast<int16_t*>(data);
    for (int f = 0; f < kChunkFrames; ++f) {
      // Time runs on from the stream's start, not the sample's, so the tone has no jump between
      // samples. The 0.1 phase moves it off exact zeros, which would otherwise fall on every 441st
      // frame and blur the count of sign changes.
      const double t = double(i * kChunkFrames + f) / kRate;
      s[2 * f] = s[2 * f + 1] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * 1000 * t + 0.1)));
    }
    // Bytes filled: 4410 frames of two 16-bit channels are 17640.
    return LONG(kChunkFrames * 4);
  };
  return plan;
}

// The pointer returned holds a reference, so a test that releases the renderer itself must drop
// this one first.
ComPtr<IReferenceClock> clockOf(TDSoundRenderer* r) {
  ComPtr<IReferenceClock> c;
  r->NonDelegatingQueryInterface(IReferenceClock::iid, reinterpret_cast<void**>(c.ReleaseAndGetAddressOf()));
  return c;
}

REFERENCE_TIME timeOf(IReferenceClock* c) {
  REFERENCE_TIME t = 0;
  c->GetTime(&t);
  return t;
}

// Reads a plain 44-byte header, with the channels at byte 22 and the rate at byte 24, and takes
// the rest as 16-bit samples. A file that is absent or too short gives an empty vector and leaves
// channels and rate as the caller set them.
std::vector<int16_t> wavSamples(const QString& path, int* channels, int* rate) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = f.readAll();
  if (b.size() < 44) return {};
  *channels = qFromLittleEndian<quint16>(b.constData() + 22);
  *rate = int(qFromLittleEndian<quint32>(b.constData() + 24));
  std::vector<int16_t> s(size_t(b.size() - 44) / 2);
  std::memcpy(s.data(), b.constData() + 44, s.size() * 2);
  return s;
}

}  // namespace

TEST(DSoundRenderer, AcceptsPcmFloatAndExtensibleOnly) {
  struct Case {
    const char* what;
    TBCMediaType type;
    bool accepted;
  } cases[] = {
      {"pcm 8", waveType(WAVE_FORMAT_PCM, 1, 8), true},
      {"pcm 16", waveType(WAVE_FORMAT_PCM, 2, 16), true},
      {"pcm 24", waveType(WAVE_FORMAT_PCM, 2, 24), true},
      {"pcm 32", waveType(WAVE_FORMAT_PCM, 6, 32), true},
      {"float 32", waveType(WAVE_FORMAT_IEEE_FLOAT, 2, 32), true},
      {"float 64", waveType(WAVE_FORMAT_IEEE_FLOAT, 2, 64), false},
      {"pcm 12", waveType(WAVE_FORMAT_PCM, 2, 12), false},
      {"ac-3 tag", waveType(WAVE_FORMAT_DOLBY_AC3_SPDIF, 2, 16), false},
      {"no channels", waveType(WAVE_FORMAT_PCM, 0, 16), false},
      {"nine channels", waveType(WAVE_FORMAT_PCM, 9, 16), false},
      {"extensible 24 in 32", extensibleType(6, 32, 24, KSDATAFORMAT_SUBTYPE_PCM), true},
      {"extensible float", extensibleType(2, 32, 32, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT), true},
      {"extensible other", extensibleType(2, 16, 16, MEDIASUBTYPE_DOLBY_AC3), false},
  };
  auto* r = dstest::Make(new TDSoundRenderer(nullptr, nullptr, nullptr));
  for (auto& c : cases) EXPECT_EQ(r->CheckMediaType(&c.type) == S_OK, c.accepted) << c.what;

  TBCMediaType badAlign = waveType(WAVE_FORMAT_PCM, 2, 16);
  // Two 16-bit channels need a block of 4 bytes, so 3 contradicts the other fields.
  reinterpret_cast<WAVEFORMATEX*>(badAlign.Format())->nBlockAlign = 3;
  EXPECT_NE(r->CheckMediaType(&badAlign), S_OK);
  TBCMediaType truncated = extensibleType(2, 16, 16, KSDATAFORMAT_SUBTYPE_PCM);
  truncated.cbFormat = 30;  // cut in the middle of the extension
  EXPECT_NE(r->CheckMediaType(&truncated), S_OK);
  // Back to the full size of the block, 18 bytes of WAVEFORMATEX and 22 of extension, so length
  // and memory agree again.
  truncated.cbFormat = 40;
  TBCMediaType video(MEDIATYPE_Video);
  EXPECT_NE(r->CheckMediaType(&video), S_OK);
  EXPECT_EQ(r->CheckMediaType(nullptr), E_POINTER);
  r->NonDelegatingRelease();
}

TEST(DSoundRenderer, ToneThroughWavSinkIsRecordedWholeBeforeCompletion) {
  QTemporaryDir dir;
  const QString path = dir.filePath("tone.wav");
  // Set before the renderer exists, so the choice of sink is in place whenever it is read.
  EnvGuard sink("ZUV_AUDIO_SINK", "wav");
  EnvGuard file("ZUV_AUDIO_WAV_FILE", path.toUtf8());
  EnvGuard paced("ZUV_AUDIO_WAV_PACED", "1");
  auto* r = new TDSoundRenderer(nullptr);
  REFERENCE_TIME start = 0, end = 0;
  {
    // The graph lives only in this block; the file is read after it has gone.
    rtest::TwoFilterGraph g(tonePlan(5), r);
    ASSERT_TRUE(g.connected);
    EXPECT_EQ(r->SinkName(), "wav");
    ComPtr<IReferenceClock> clock = clockOf(r);
    g.UseClock(clock.Get());
    g.Pause();
    start = timeOf(clock.Get());
    g.Run(start);
    ASSERT_TRUE(g.WaitForComplete());
    end = timeOf(clock.Get());
    EXPECT_EQ(g.Graph()->Count(EC_COMPLETE), 1);
  }
  // Paced by the sink: completion cannot come before the tone has played (less one buffer).
  EXPECT_GE(end - start, 5 * kChunk - 2000000);
  // The tone lasts 5000000 units, half a second. The run must take at least 300 ms, and up to 3 s
  // more than the tone is allowed for a slow machine.
  EXPECT_LT(end - start, 5 * kChunk + 30000000);
  int channels = 0, rate = 0;
  const std::vector<int16_t> s = wavSamples(path, &channels, &rate);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, kRate);
  ASSERT_EQ(s.size(), size_t(5 * kChunkFrames * 2));
  int crossings = 0;
  // Steps over the left channel alone and counts changes of sign between neighbouring frames. 500
  // cycles cross zero twice each, which gives 1000; the tolerance covers the two ends.
  for (size_t i = 2; i < s.size(); i += 2) crossings += (s[i - 2] < 0) != (s[i] < 0);
  EXPECT_NEAR(crossings, 1000, 2);  // 1 kHz for half a second

  QByteArray probed;
  // Runs only where ffprobe can be started and succeeds. It must see the same length from the
  // header: 5 * 4410 = 22050 frames.
  if (RunTestProgram("ffprobe", {"-v", "error", "-show_entries", "stream=duration_ts", "-of", "default=nw=1", path},
                     &probed) == 0) {
    EXPECT_TRUE(probed.contains("duration_ts=22050"));
  }
}

TEST(DSoundRenderer, PlaysThroughPulseAudioToTheEnd) {
  PulseTestServer server;
  if (!server.Ready()) GTEST_SKIP() << "no PulseAudio server to start";
  EnvGuard address("PULSE_SERVER", server.Address());
  EnvGuard sink("ZUV_AUDIO_SINK", "pulse");
  auto* r = new TDSoundRenderer(nullptr);
  rtest::TwoFilterGraph g(tonePlan(3), r);
  ASSERT_TRUE(g.connected);
  EXPECT_EQ(r->SinkName(), "pulse");
  ComPtr<IReferenceClock> clock = clockOf(r);
  g.UseClock(clock.Get());
  g.Pause();
  const REFERENCE_TIME start = timeOf(clock.Get());
  g.Run(start);
  ASSERT_TRUE(g.WaitForComplete());
  // 300 ms of tone less the 200 ms allowed for buffering, so at least 100 ms must have passed.
  EXPECT_GE(timeOf(clock.Get()) - start, 3 * kChunk - 2000000);
}

// The clock follows what the sink has played, exactly, on a clock the test moves.
TEST(DSoundRenderer, ClockFollowsThePlayedPosition) {
  // Nanoseconds, while the reference clock counts in 100 ns units: 5 s is 5000000000 here and
  // 50000000 there. It is atomic because the renderer's threads read it while the test moves it.
  std::atomic<int64_t> now{5'000'000'000};
  auto nowFn = [&] { return now.load(); };
  TNullAudioSink* sink = nullptr;
  // The sink and the renderer get the same time function, so played position and clock move only
  // when the test adds to now. The raw pointer is taken before ownership passes on and is good
  // only while the renderer keeps the sink.
  auto* r = new TDSoundRenderer(nullptr, nullptr, [&](const TAudioFormat& fmt) {
    auto s = std::make_unique<TNullAudioSink>(nowFn);
    s->Open(fmt, nullptr);
    sink = s.get();
    return std::unique_ptr<TAudioSink>(std::move(s));
  }, nowFn);
  rtest::TwoFilterGraph g(tonePlan(20), r);
  ASSERT_TRUE(g.connected);
  ComPtr<IReferenceClock> clock = clockOf(r);
  g.UseClock(clock.Get());
  g.Pause();
  const REFERENCE_TIME start = timeOf(clock.Get());
  EXPECT_EQ(start, 50'000'000);
  g.Run(start);
  // Two samples fill the sink's 200 ms; the third waits for room.
  for (int i = 0; i < 2000 && sink->WrittenFrames() < 2 * kChunkFrames; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // No time has passed yet, so nothing has played and the sink stays full at 8820 frames.
  ASSERT_EQ(sink->WrittenFrames(), 2 * kChunkFrames);
  EXPECT_EQ(timeOf(clock.Get()), start);
  // 50 ms in nanoseconds, which the clock must show as 500000 units.
  now += 50'000'000;
  EXPECT_EQ(timeOf(clock.Get()), start + 500000);
  now += 30'000'000;
  EXPECT_EQ(timeOf(clock.Get()), start + 800000);
  REFERENCE_TIME streamTime = 0;
  ASSERT_EQ(r->StreamTime(streamTime), S_OK);  // not held up by the writer waiting for room
  EXPECT_EQ(streamTime, 800000);

  // Paused, the position holds and the clock goes on with the system time.
  g.Pause();
  now += 100'000'000;
  // The 80 ms played before the pause are 80 * 44100 / 1000 = 3528 frames, and the 100 ms since
  // add none. The clock does count them: 800000 + 1000000 = 1800000.
  EXPECT_EQ(sink->PlayedFrames(), 80 * kRate / 1000);
  EXPECT_EQ(timeOf(clock.Get()), start + 1800000);
  EXPECT_EQ(g.Graph()->Count(EC_COMPLETE), 0);

  // Resumed with the start moved by the pause, the time goes on from there; nothing written
  // before the pause is lost or doubled, and completion waits for the last frame to play.
  const REFERENCE_TIME resumed = start + 1000000;
  g.Run(resumed);
  EXPECT_EQ(timeOf(clock.Get()), resumed + 800000);
  const int64_t total = 20 * kChunkFrames;
  for (int i = 0; i < 20000 && g.Graph()->Count(EC_COMPLETE) == 0; ++i) {
    // The writer gets room only when time moves, so each pass adds 5 ms until all frames are
    // written and played. The 1.92 s left need at least 384 passes; the limit of 20000 only stops
    // a test that hangs.
    if (sink->WrittenFrames() < total || sink->PlayedFrames() < total) now += 5'000'000;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(g.WaitForComplete());
  EXPECT_EQ(sink->WrittenFrames(), total);
  EXPECT_EQ(sink->PlayedFrames(), total);
  EXPECT_GE(timeOf(clock.Get()), resumed + 20 * kChunk);
  g.Stop();
}

TEST(DSoundRenderer, WithoutAClockPlaysUnpacedWithVolumeAndBalance) {
  // Declared before the graph, so it outlives the sink that writes to it through a bare pointer.
  std::vector<int16_t> heard;
  struct Recorder : TNullAudioSink {
    std::vector<int16_t>* out;
    void OnQueued(const uint8_t* d, size_t n) override {
      auto* s = reinterpret_cast<const int16_t*>(d);
      // n counts frames, so two 16-bit channels make n * 2 values.
      out->insert(out->end(), s, s + n * 2);
    }
  };
  auto* r = new TDSoundRenderer(nullptr, nullptr, [&](const TAudioFormat& fmt) {
    auto s = std::make_unique<Recorder>();
    s->out = &heard;
    s->Open(fmt, nullptr);
    return std::unique_ptr<TAudioSink>(std::move(s));
  });
  // Volume runs from -10000 to 0 and balance from -10000 to 10000, in hundredths of a decibel; one
  // step outside is refused.
  EXPECT_EQ(r->put_Volume(1), E_INVALIDARG);
  EXPECT_EQ(r->put_Volume(-10001), E_INVALIDARG);
  EXPECT_EQ(r->put_Balance(10001), E_INVALIDARG);
  EXPECT_EQ(r->put_Volume(-2000), S_OK);   // -20 dB: a tenth
  EXPECT_EQ(r->put_Balance(-10000), S_OK);  // right side silent
  LONG v = 0, b = 0;
  r->get_Volume(&v);
  r->get_Balance(&b);
  EXPECT_EQ(v, -2000);
  EXPECT_EQ(b, -10000);
  {
    // 30 s of tone: only an unpaced run finishes in the test's time.
    rtest::TwoFilterGraph g(tonePlan(300), r);
    ASSERT_TRUE(g.connected);
    g.Pause();
    // No UseClock before this, so there is nothing to pace the samples by.
    g.Run(0);
    ASSERT_TRUE(g.WaitForComplete());
  }
  ASSERT_EQ(heard.size(), size_t(300 * kChunkFrames * 2));
  int16_t peakL = 0, peakR = 0;
  for (size_t i = 0; i < heard.size(); i += 2) {
    peakL = std::max<int16_t>(peakL, heard[i]);
    // The right side is measured by magnitude, so even a negative sample left over would show.
    peakR = std::max<int16_t>(peakR, std::abs(heard[i + 1]));
  }
  // The amplitude of 10000 at -20 dB becomes 1000; the tolerance allows for rounding.
  EXPECT_NEAR(peakL, 1000, 2);
  EXPECT_EQ(peakR, 0);
}

TEST(DSoundRenderer, AudioBeforeTheSegmentStartIsCut) {
  std::vector<int16_t> heard;
  struct Recorder : TNullAudioSink {
    std::vector<int16_t>* out;
    void OnQueued(const uint8_t* d, size_t n) override {
      auto* s = reinterpret_cast<const int16_t*>(d);
      out->insert(out->end(), s, s + n * 2);
    }
  };
  auto* r = new TDSoundRenderer(nullptr, nullptr, [&](const TAudioFormat& fmt) {
    auto s = std::make_unique<Recorder>();
    s->out = &heard;
    s->Open(fmt, nullptr);
    return std::unique_ptr<TAudioSink>(std::move(s));
  });
  rtest::SourcePlan plan = tonePlan(3);
  // The samples start at -150, -50 and 50 ms. The first ends at -50 ms and is dropped, the second
  // loses its first 2205 frames, and the third is heard whole.
  plan.offset = -1500000;  // the first sample wholly before 0, the second half before it
  auto fill = plan.fill;
  plan.fill = [fill](int i, BYTE* data, LONG size) {
    LONG n = fill(i, data, size);
    auto* s = reinterpret_cast<int16_t*>(data);
    // Overwrites the left channel only. f / 10 stays below 441, so the thousands always name the
    // sample.
    for (int f = 0; f < kChunkFrames; ++f) s[2 * f] = int16_t(i * 1000 + f / 10);  // sample and frame, readable
    return n;
  };
  {
    rtest::TwoFilterGraph g(std::move(plan), r);
    ASSERT_TRUE(g.connected);
    g.Pause();
    g.Run(0);
    ASSERT_TRUE(g.WaitForComplete());
  }
  ASSERT_EQ(heard.size(), size_t((kChunkFrames / 2 + kChunkFrames) * 2));
  // The first frame kept is number 2205 of sample 1: 1000 + 2205 / 10 = 1220.
  EXPECT_EQ(heard[0], int16_t(1000 + kChunkFrames / 2 / 10));  // the second sample from its middle
  // After the 2205 frames kept from the second sample comes the first frame of the third, with no
  // gap.
  EXPECT_EQ(heard[size_t(kChunkFrames / 2) * 2], int16_t(2000));
}

TEST(DSoundRenderer, ReferenceClockAdvisesOnItsTime) {
  auto* r = dstest::Make(new TDSoundRenderer(nullptr, nullptr, nullptr));
  ComPtr<IReferenceClock> clock = clockOf(r);
  ASSERT_TRUE(clock);
  TBCAMEvent ev(true);
  DWORD_PTR cookie = 0;
  REFERENCE_TIME now = timeOf(clock.Get());
  // The base time and the delay are added, so the event is due 10 ms after now.
  ASSERT_EQ(clock->AdviseTime(now, 100000, ev.Handle(), &cookie), S_OK);
  EXPECT_TRUE(ev.Wait(5000));
  EXPECT_GE(timeOf(clock.Get()), now + 100000);
  // This event resets itself after each wait, so the second wait below needs a second tick.
  TBCAMEvent tick(false);
  ASSERT_EQ(clock->AdvisePeriodic(timeOf(clock.Get()) + 10000, 10000, tick.Handle(), &cookie), S_OK);
  EXPECT_TRUE(tick.Wait(5000));
  EXPECT_TRUE(tick.Wait(5000));
  EXPECT_EQ(clock->Unadvise(cookie), S_OK);
  // The advise is already gone, so the same cookie now finds nothing.
  EXPECT_EQ(clock->Unadvise(cookie), S_FALSE);
  EXPECT_EQ(clock->AdviseTime(0, 0, ev.Handle(), &cookie), E_INVALIDARG);
  ComPtr<IAMFilterMiscFlags> flags;
  ASSERT_EQ(r->NonDelegatingQueryInterface(IAMFilterMiscFlags::iid, reinterpret_cast<void**>(flags.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(flags->GetMiscFlags(), AM_FILTER_MISC_FLAGS_IS_RENDERER);
  // Both interfaces are released before the test gives up its own reference to the renderer.
  clock = nullptr;
  flags = nullptr;
  r->NonDelegatingRelease();
}

TEST(RendererFilters, RegisteredClassesCreateWithTheirIds) {
  RegisterRendererFilters();
  RegisterRendererFilters();  // a second call changes nothing
  std::vector<GUID> seen;
  for (const TRendererFilterInfo& info : RendererFilterInfos()) {
    ComPtr<IBaseFilter> f;
    ASSERT_EQ(CoCreateInstance(*info.clsid, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                               reinterpret_cast<void**>(f.ReleaseAndGetAddressOf())),
              S_OK);
    CLSID id{};
    f->GetClassID(&id);
    // The created filter has to report the id it was asked for by, which matters where one class
    // serves several ids.
    EXPECT_EQ(id, *info.clsid);
    EXPECT_FALSE(info.types.empty());
    seen.push_back(*info.clsid);
  }
  // The list may hold more classes, but these six have to be among them.
  for (const GUID* g : {&CLSID_DSoundRender, &CLSID_VideoRenderer, &CLSID_VideoRendererDefault,
                        &CLSID_VideoMixingRenderer, &CLSID_VideoMixingRenderer9, &CLSID_EnhancedVideoRenderer})
    EXPECT_NE(std::find(seen.begin(), seen.end(), *g), seen.end());
}
