// The play thread's fades on an injected tick, and the renderer's settings, fade capping and
// buffer sizes.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include "audio/renderer/CrossfadingRenderer.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "tests/support/EnvGuard.h"

namespace {

// Nothing in these tests advances it, so a fade on this clock stands still and can end only by
// being killed or by yielding.
std::atomic<std::uint32_t> gNow{0};
std::uint32_t fakeNow() { return gNow.load(); }

// A buffer that only keeps its volume.
class TVolumeBuffer final : public TComObject<TBCUnknown, IDirectSoundBuffer> {
 public:
  HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return S_OK; }
  HRESULT GetFormat(WAVEFORMATEX*, DWORD, DWORD*) override { return S_OK; }
  // Returns exactly what was last set, so a fade reading it back sees its own value unless the
  // test changed it in between.
  HRESULT GetVolume(LONG* v) override {
    *v = volume;
    return S_OK;
  }
  HRESULT GetPan(LONG*) override { return S_OK; }
  HRESULT GetFrequency(DWORD*) override { return S_OK; }
  HRESULT GetStatus(DWORD* s) override {
    *s = stopped ? 0 : DSBSTATUS_PLAYING;
    return S_OK;
  }
  HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return E_FAIL; }
  HRESULT Play(DWORD, DWORD, DWORD) override { return S_OK; }
  HRESULT SetCurrentPosition(DWORD) override { return S_OK; }
  HRESULT SetVolume(LONG v) override {
    volume = v;
    return S_OK;
  }
  HRESULT SetPan(LONG) override { return S_OK; }
  HRESULT SetFrequency(DWORD) override { return S_OK; }
  HRESULT Stop() override {
    stopped = true;
    return S_OK;
  }
  HRESULT Unlock(void*, DWORD, void*, DWORD) override { return S_OK; }
  HRESULT Restore() override { return S_OK; }
  // Silent at first, so a fade-in does not take the buffer for one that somebody has already made
  // louder.
  LONG volume = -10000;
  bool stopped = false;
};

TEST(PlayThread, LinearScale) {
  EXPECT_EQ(LinearFromVolume(0), 10000);
  EXPECT_EQ(LinearFromVolume(-10000), 0);
  EXPECT_EQ(VolumeFromLinear(10000), 0);
  EXPECT_EQ(VolumeFromLinear(0), -10000);
  // -2500 becomes 999 on the linear scale, and log10(1000 / 10000) * 2500 brings back exactly
  // -2500.
  EXPECT_EQ(VolumeFromLinear(LinearFromVolume(-2500)), -2500);
}

TEST(PlayThread, FadeInFollowsItsCurveAndYields) {
  auto* raw = new TVolumeBuffer;
  ComPtr<IDirectSoundBuffer> b(raw);
  TDSFadeIn fade(nullptr, b.Get(), 500, 0);
  fade.Begin(1000);
  for (std::uint32_t t : {1000u, 1125u, 1250u, 1375u}) {
    // The exponent 1.25 comes from two scales: the fade sets 2500 * log10 of the linear value,
    // while gain is 10^(volume / 2000), and 2500 / 2000 = 1.25. Half way, at 1250, the volume is
    // -752 and the gain about 0.42.
    ASSERT_TRUE(fade.Step(t));
    const double x = 10000.0 * (t - 1000) / 500;
    // The gain of the volume set: ((x + 1) / 10000)^1.25.
    EXPECT_NEAR(std::pow(10.0, raw->volume / 2000.0), std::pow((x + 1) / 10000, 1.25), 0.003) << t;
  }
  // The remaining time is clamped at 0, so a late last step still gives the full 10000 and not
  // more.
  EXPECT_FALSE(fade.Step(1530)) << "30 ms past its end it sets the target and ends";
  EXPECT_EQ(raw->volume, 0);

  TDSFadeIn yielding(nullptr, b.Get(), 500, 0);
  raw->volume = -10000;
  yielding.Begin(0);
  // After 100 of 500 ms the linear value is 2000, so the fade leaves -1747 behind. The -100 set
  // below is louder than that, which is what makes the next step give up.
  ASSERT_TRUE(yielding.Step(100));
  raw->volume = -100;  // someone else raised it
  EXPECT_FALSE(yielding.Step(200));
  EXPECT_EQ(raw->volume, -100);
  TDSFadeIn killed(nullptr, b.Get(), 500, 0);
  // The kill flag is tested before the clock or the buffer, so it works even on a fade that was
  // never begun.
  killed.Kill();
  EXPECT_FALSE(killed.Step(0));
}

TEST(PlayThread, FadeOutStopsTheBuffer) {
  auto* raw = new TVolumeBuffer;
  ComPtr<IDirectSoundBuffer> b(raw);
  // This has to precede the fade, whose constructor reads the volume it will start from.
  raw->volume = 0;
  TDSFadeOut fade(nullptr, b.Get(), 333);
  fade.Begin(0);
  // 233 of 333 ms remain, so the linear value is 6996 and the volume -388.
  ASSERT_TRUE(fade.Step(100));
  EXPECT_LT(raw->volume, 0);
  EXPECT_FALSE(fade.Step(333));
  EXPECT_EQ(raw->volume, -10000);
  EXPECT_TRUE(raw->stopped);
}

TEST(PlayThread, ZeroLengthFadeAndKill) {
  auto thread = TDSPlayThread::Start(GUID_NULL);
  ASSERT_TRUE(thread->Device());
  auto* raw = new TVolumeBuffer;
  ComPtr<IDirectSoundBuffer> b(raw);
  FadeInBuffer(thread->Device(), b.Get(), 0, *thread, -300);
  EXPECT_EQ(raw->volume, -300) << "no fade: the volume at once";
  // On the frozen clock the 1000 ms fade cannot run out by itself, so the count of 1 is certain
  // and only the kill can bring it to 0.
  SetFadeClock(&fakeNow);
  raw->volume = -10000;
  FadeInBuffer(thread->Device(), b.Get(), 1000, *thread, 0);
  EXPECT_EQ(thread->FadeInCount(), 1u);
  thread->KillFadeIns();
  // Polls for a second at least, far longer than the 10 ms between two steps.
  for (int i = 0; i < 200 && thread->FadeInCount() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(thread->FadeInCount(), 0u) << "a killed fade ends at its next step";
  // A null clock puts the steady one back, for the tests that follow.
  SetFadeClock(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  thread->PostDestroy(1000);
  // Only the test's reference goes; the running thread still holds its own and finishes the wait.
  thread.reset();
  // Returns once the play thread itself has been joined, so the time measured covers its whole
  // delay.
  WaitForFades();
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(990)) << "the device outlives the fade";
}

class RendererSettings : public ::testing::Test {
 protected:
  // The directory is declared before the guard and so exists when its path is taken. The store is
  // created in the body, when the variable already points there.
  RendererSettings() : FEnv("ZUV_CONFIG_HOME", FDir.path().toLocal8Bit()) { CreateSettingsStore(); }
  // Call it before making a renderer or a form: the tests expect both to have the values as soon
  // as they are constructed.
  void Set(int seek, int cross) {
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open(true));
    key.WriteInteger(QStringLiteral("FadingSeek"), seek);
    key.WriteInteger(QStringLiteral("FadingCross"), cross);
  }
  QTemporaryDir FDir;
  EnvGuard FEnv;
};

TEST_F(RendererSettings, FadeCappingAndBufferSizes) {
  Set(500, 1000);
  HRESULT hr = S_OK;
  auto* r = new TCrossfadingDirectSoundRenderer(nullptr, &hr);
  // Holds the renderer for the whole test; the raw pointer remains for the getters that no
  // interface offers.
  ComPtr<IBaseFilter> keep(static_cast<IBaseFilter*>(r));
  ASSERT_EQ(hr, S_OK);
  // 500 * 2 / 3 is 333 in whole milliseconds, less than the 1000 stored.
  EXPECT_EQ(r->CurrentFadingCross(), 333) << "two thirds of the seek fade at most";
  AM_MEDIA_TYPE mt{};
  WAVEFORMATEX wf{1, 2, 44100, 176400, 4, 16, 0};
  mt.majortype = MEDIATYPE_Audio;
  mt.subtype = MEDIASUBTYPE_PCM;
  mt.formattype = FORMAT_WaveFormatEx;
  mt.pbFormat = reinterpret_cast<BYTE*>(&wf);
  mt.cbFormat = sizeof wf;
  EXPECT_EQ(r->CheckMediaType(&mt), S_OK);
  ASSERT_EQ(r->SetMediaType(&mt), S_OK);
  // Both sizes are whole 4-byte frames: 262532 bytes are 65633 frames, about 1488 ms at 44100 Hz,
  // and 57364 bytes are 14341 frames, about 325 ms.
  EXPECT_EQ(r->BufferSize(), 262532u);
  EXPECT_EQ(r->PreBufferSize(), 57364u);
  // Only the major type differs from the accepted format, so the refusal can have no other cause.
  AM_MEDIA_TYPE video = mt;
  video.majortype = MEDIATYPE_Video;
  EXPECT_EQ(r->CheckMediaType(&video), E_INVALIDARG);
  // 1 is outside the volume range, so a getter that wrote nothing would be noticed; the 7 below
  // does the same for the count.
  LONG v = 1;
  EXPECT_EQ(QueryAs<IBasicAudio>(keep.Get())->put_Volume(-20000), S_OK);
  QueryAs<IBasicAudio>(keep.Get())->get_Volume(&v);
  EXPECT_EQ(v, -10000) << "clamped";
  UINT count = 7;
  QueryAs<IBasicAudio>(keep.Get())->GetTypeInfoCount(&count);
  EXPECT_EQ(count, 0u);
  // IDispatch reserves this parameter, which must be IID_NULL; another interface id has to be
  // refused.
  EXPECT_EQ(QueryAs<IBasicAudio>(keep.Get())->Invoke(0, IID_IUnknown, 0, 0, nullptr, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
}

TEST_F(RendererSettings, LongSeekFadeKeepsTheCrossfade) {
  Set(3000, 1000);
  HRESULT hr = S_OK;
  auto* r = new TCrossfadingDirectSoundRenderer(nullptr, &hr);
  ComPtr<IBaseFilter> keep(static_cast<IBaseFilter*>(r));
  // Two thirds of 3000 is 2000, above the stored 1000, so the cap does not bite.
  EXPECT_EQ(r->CurrentFadingCross(), 1000);
  EXPECT_EQ(r->CurrentFadingSeek(), 3000);
}

}  // namespace

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include "audio/renderer/SoundRenderConfigForm.h"

namespace {

// Qt allows one application object per process and keeps referring to argc and argv, hence the
// statics. Later calls return the same object.
QApplication& app() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QApplication a(argc, argv);
  return a;
}

TEST_F(RendererSettings, ConfigFormReadsAndWritesTheSettings) {
  app();
  Set(700, 300);
  TSoundRenderConfigForm form;
  // The default output and one more device are needed, since the test goes on to select index 1.
  ASSERT_GE(form.FDeviceList.size(), 2u);
  EXPECT_EQ(form.FDeviceList[0].Guid, GUID_NULL) << "the default output first";
  EXPECT_EQ(form.SpinEdit1->value(), 700);
  EXPECT_EQ(form.SpinEdit2->value(), 300);
  // Set stores no device, so the form falls back to the default output.
  EXPECT_EQ(form.TntComboBox1->currentIndex(), 0);
  form.TntComboBox1->setCurrentIndex(1);
  form.SpinEdit1->setValue(900);
  // Called directly, this stores the values without closing the dialog.
  form.TntButton1Click();
  TOptionAreaKey key;
  ASSERT_TRUE(key.Open());
  EXPECT_EQ(key.String(QStringLiteral("Device"), QString()), GuidToString(form.FDeviceList[1].Guid));
  EXPECT_EQ(key.Integer(QStringLiteral("FadingSeek"), 0), 900);
  TSoundRenderConfigForm again;
  EXPECT_EQ(again.TntComboBox1->currentIndex(), 1) << "the stored device is selected";
}

}  // namespace

#include "audio/transform/tests/TransformHarness.h"
#include "platform/audio/NullAudioSink.h"

namespace {

// What each device plays, by the order the devices opened their sinks.
struct TRecordings {
  // Guards the list and the samples in every recording.
  std::mutex m;
  // Each recording is shared with its sink, so the samples can still be read after the sink is
  // gone.
  std::vector<std::shared_ptr<std::vector<std::int16_t>>> sinks;
};

class TRecordingSink final : public TNullAudioSink {
 public:
  TRecordingSink(TRecordings& r, std::shared_ptr<std::vector<std::int16_t>> out) : FR(r), FOut(std::move(out)) {}

 protected:
  void OnQueued(const uint8_t* data, size_t frames) override {
    // The data is read as 16-bit samples, the format the test's source delivers.
    const auto* s = reinterpret_cast<const std::int16_t*>(data);
    std::lock_guard<std::mutex> l(FR.m);
    FOut->insert(FOut->end(), s, s + frames * Format().channels);
  }

 private:
  TRecordings& FR;
  std::shared_ptr<std::vector<std::int16_t>> FOut;
};

std::vector<transform_test::TBlock> noise(int ms, unsigned seed) {
  std::vector<transform_test::TBlock> blocks;
  unsigned x = seed;
  for (int at = 0; at < ms; at += 50) {
    transform_test::TBlock b;
    // 50 ms at 48000 Hz are 2400 frames of 4 bytes, which makes the 4800 samples filled below.
    b.data.resize(2400 * 4);
    auto* s = reinterpret_cast<std::int16_t*>(b.data.data());
    // Values run from -8000 to 7999. The unsigned arithmetic wraps by design, and a given seed
    // always yields the same noise.
    for (int i = 0; i < 4800; ++i) s[i] = std::int16_t(((x = x * 1103515245 + 12345) >> 16) % 16000 - 8000);
    // Times are in units of 100 ns: 10000 to the millisecond, 500000 to a block.
    b.start = REFERENCE_TIME(at) * 10000;
    b.stop = b.start + 500000;
    blocks.push_back(std::move(b));
  }
  return blocks;
}

// source → the renderer, with the renderer as the clock; true once it completed.
bool playThrough(const std::vector<transform_test::TBlock>& blocks) {
  RegisterDirectShowPlatform();
  ComPtr<IGraphBuilder> graph;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                   reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf()));
  ComPtr<IBaseFilter> source(static_cast<IBaseFilter*>(new transform_test::TPcmSource(transform_test::PcmType(48000, 2, 16), blocks)));
  HRESULT hr = S_OK;
  ComPtr<IBaseFilter> renderer(static_cast<IBaseFilter*>(new TCrossfadingDirectSoundRenderer(nullptr, &hr)));
  graph->AddFilter(source.Get(), u"source");
  graph->AddFilter(renderer.Get(), u"renderer");
  if (FAILED(graph->ConnectDirect(FilterPins(source.Get(), PINDIR_OUTPUT)[0].Get(),
                                  FilterPins(renderer.Get(), PINDIR_INPUT)[0].Get(), nullptr)))
    return false;
  auto control = QueryAs<IMediaControl>(graph.Get());
  auto events = QueryAs<IMediaEvent>(graph.Get());
  control->Run();
  bool done = false;
  // Each empty wait takes up to 10 ms, so a graph that never completes is given up after about ten
  // seconds.
  for (int i = 0; i < 1000 && !done; ++i) {
    LONG code;
    LONG_PTR p1, p2;
    if (events->GetEvent(&code, &p1, &p2, 10) == S_OK) {
      events->FreeEventParams(code, p1, p2);
      done = code == EC_COMPLETE;
    }
  }
  control->Stop();
  return done;
}

double rms(const std::vector<std::int16_t>& s, size_t from, size_t n) {
  double sum = 0;
  // A range past the end is cut short, and one starting beyond it becomes empty and yields 0; the
  // test comes first because the unsigned subtraction would wrap.
  n = std::min(n, s.size() > from ? s.size() - from : 0);
  for (size_t i = from; i < from + n; ++i) sum += double(s[i]) * s[i];
  return n ? std::sqrt(sum / double(n)) : 0;
}

TEST_F(RendererSettings, TwoStreamsCrossfade) {
  Set(500, 1000);  // crossfade 333 ms
  TRecordings rec;
  SetDirectSoundSinkFactory([&rec](const TAudioFormat& fmt) -> std::unique_ptr<TAudioSink> {
    auto out = std::make_shared<std::vector<std::int16_t>>();
    {
      std::lock_guard<std::mutex> l(rec.m);
      // The factory runs once for each sink opened, so index 0 is the first stream's device and
      // index 1 the second's.
      rec.sinks.push_back(out);
    }
    auto sink = std::make_unique<TRecordingSink>(rec, out);
    QString error;
    sink->Open(fmt, &error);
    return sink;
  });
  // The flag is global and an earlier run may have left it set; the first stream would then fade
  // in as a crossfade instead of over the seek fade.
  CrossfadePending = false;
  ASSERT_TRUE(playThrough(noise(1500, 1)));
  ASSERT_TRUE(CrossfadePending);
  ASSERT_TRUE(playThrough(noise(1500, 2)));
  // Fade and play threads may outlast the graph. Waiting for them lets the first stream's tail
  // finish before the recordings are judged.
  WaitForFades();
  // The factory refers to the local recordings, so it must be gone before they are.
  SetDirectSoundSinkFactory(nullptr);
  std::lock_guard<std::mutex> l(rec.m);
  ASSERT_EQ(rec.sinks.size(), 2u);
  const auto& first = *rec.sinks[0];
  const auto& second = *rec.sinks[1];
  // 48 frames of two channels.
  const size_t ms = 96;  // samples per millisecond, stereo
  // Taken from 700 to 1000 ms, after the 500 ms fade-in and well before the stream's end at 1500
  // ms, as the full level for the ratios below.
  const double level = rms(first, 700 * ms, 300 * ms);
  // Stops here on near silence, against which the ratios would prove nothing.
  ASSERT_GT(level, 1000);
  // The first stream fades in over the seek fade from its first sample, not a mixing period
  // later: sound within its first 40 ms, half way (in the fade's volume curve) after 250 ms.
  EXPECT_GT(rms(first, 20 * ms, 20 * ms), 0.003 * level);
  // 0.5^1.25 is about 0.42, so the ratio may lie between 0.36 and 0.48.
  EXPECT_NEAR(rms(first, 240 * ms, 20 * ms) / level, std::pow(0.5, 1.25), 0.06);
  // The second stream fades in over the crossfade: near full after 333 ms, not after 500.
  EXPECT_LT(rms(second, 0, 30 * ms), 0.2 * level);
  // The limit separates the two lengths: at 400 ms a 500 ms fade would be at 0.8^1.25, about 0.76
  // of the level, while one of 333 ms is already full.
  EXPECT_GT(rms(second, 350 * ms, 100 * ms), 0.8 * level);
  // The first one's tail fades out under it and stops: it does not play its whole remainder.
  EXPECT_LT(first.size(), 1500 * ms + 200 * ms);
  // The subtraction cannot wrap: the level check above has already shown that more than 700 ms
  // were recorded.
  EXPECT_LT(rms(first, first.size() - 20 * ms, 20 * ms), 0.3 * level);
}

}  // namespace
