// The audio transform as a filter: the input types it takes and the speaker positions it
// reads, the output types it offers, its pieces and their times, the effect stages' gating
// and the parametric equaliser.
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <cstring>
#include <random>
#include "audio/transform/tests/TransformHarness.h"

using namespace transform_test;

namespace {

// The options are globals shared by the tests. Declared first in a test, this object is destroyed
// last, after the chains, and its destructor puts the defaults back even when a failed ASSERT
// returns early.
struct TDefaults {
  // Every effect off but what a case turns on.
  TDefaults() {
    // The reset has to come first: the lines below it override some of the values it sets.
    InitializeOptionVariables();
    Audio3DEffect = false;
    AudioUseAutoGain_2 = false;
    IgnoreAudioFilter = false;
    AFOutputBits = AFOutputMode = AFResampleRate = 0;
    AudioSyncDelay = 0;
  }
  ~TDefaults() { InitializeOptionVariables(); }
};

TEST(AudioTransform, InputTypesAndSpeakerPositions) {
  TDefaults d;
  HRESULT hr = S_OK;
  // The filter is reference counted: keep holds the reference that keeps it alive, and t is a
  // plain borrowed pointer for reaching the members.
  ComPtr<IBaseFilter> keep(static_cast<IBaseFilter*>(new TAudioTransform(nullptr, &hr, false)));
  auto* t = static_cast<TAudioTransform*>(keep.Get());
  TBCMediaType six = PcmType(48000, 6, 16);
  EXPECT_EQ(t->CheckInputType(&six), VFW_E_INVALIDMEDIATYPE) << "six channels need the extensible format";
  // 0x60F sets bits 0 to 3 plus 9 and 10, the side pair. The positions read back number that pair
  // 7 and 8, so they are not the raw bit numbers.
  TBCMediaType sixX = PcmType(48000, 6, 16, 0x60F);
  EXPECT_EQ(t->CheckInputType(&sixX), S_OK);
  EXPECT_EQ(std::vector<int>(t->FSpeakerMask, t->FSpeakerMask + 6), (std::vector<int>{0, 1, 2, 3, 7, 8}));
  TBCMediaType twelve = PcmType(48000, 2, 12);
  EXPECT_EQ(t->CheckInputType(&twelve), E_FAIL);
  EXPECT_EQ(t->CheckInputType(nullptr), E_POINTER);
}

// One row of the offer table: the first line holds the option values and the input format, the
// rest what the offered type must contain. mask and isFloat are compared for the extensible tag
// 0xFFFE alone.
struct TOffer {
  int bits, mode, channelsIn, bitsIn;
  int channels, width, tag;
  std::uint32_t mask;
  bool isFloat;
};

TEST(AudioTransform, OfferedOutputTypes) {
  TDefaults d;
  class TKind final : public TAudioChainHost {
    int UseAudioCodecKind() override { return kind; }

   public:
    int kind = 1;
  } host;
  SetAudioChainHost(&host);
  // Bits 0 keeps the input's 16-bit width, 1 gives 16 bits and 4 gives 32-bit float. Mode 17 has
  // mask 0x37, which is 0x3F without the LFE bit 0x08, hence five channels.
  const TOffer offers[] = {
      {1, 2, 6, 24, 2, 16, 1, 0, false},       {1, 14, 6, 24, 6, 16, 0xFFFE, 0x3F, false},
      {4, 14, 6, 24, 6, 32, 0xFFFE, 0x3F, true}, {0, 17, 2, 16, 5, 16, 0xFFFE, 0x37, false},
      {0, 18, 2, 16, 6, 16, 0xFFFE, 0x3F, false}, {0, 19, 2, 16, 2, 16, 1, 0, false},
      {0, 20, 2, 16, 2, 16, 1, 0, false},
  };
  for (const TOffer& o : offers) {
    SCOPED_TRACE(o.mode);
    AFOutputBits = o.bits;
    AFOutputMode = o.mode;
    // Inputs of more than two channels need a speaker mask, since CheckInputType refuses six
    // channels in the plain format.
    TChain chain(PcmType(48000, o.channelsIn, o.bitsIn, o.channelsIn > 2 ? 0x3F : 0), {}, false);
    ASSERT_EQ(chain.Connect(), S_OK);
    TBCMediaType out;
    ASSERT_EQ(chain.transform->GetMediaType(0, &out), S_OK);
    EXPECT_EQ(chain.transform->GetMediaType(1, &out), VFW_S_NO_MORE_ITEMS);
    WAVEFORMATEXTENSIBLE x{};
    // A plain format block is shorter than WAVEFORMATEXTENSIBLE, so the copy stops at cbFormat and
    // the zeroed rest of x stays zero.
    std::memcpy(&x, out.pbFormat, std::min<size_t>(out.cbFormat, sizeof x));
    EXPECT_EQ(x.Format.nChannels, o.channels);
    EXPECT_EQ(x.Format.wBitsPerSample, o.width);
    EXPECT_EQ(x.Format.wFormatTag, o.tag);
    if (o.tag == 1) {
      EXPECT_EQ(x.Format.cbSize, 0);
    }
    if (o.tag == 0xFFFE) {
      EXPECT_EQ(x.dwChannelMask, o.mask);
      EXPECT_EQ(x.SubFormat, o.isFloat ? KSDATAFORMAT_SUBTYPE_IEEE_FLOAT : KSDATAFORMAT_SUBTYPE_PCM);
    }
  }
  // Without the codec kind that asks for it, the output is the input whatever the settings.
  host.kind = 0;
  // The same settings gave 16-bit stereo in the first row above; here the six-channel 24-bit input
  // type must come back unchanged.
  AFOutputBits = 1;
  AFOutputMode = 2;
  TChain chain(PcmType(48000, 6, 24, 0x3F), {}, false);
  ASSERT_EQ(chain.Connect(), S_OK);
  TBCMediaType out;
  chain.transform->GetMediaType(0, &out);
  EXPECT_TRUE(MediaTypesEqual(out, PcmType(48000, 6, 24, 0x3F)));
  TChain inplace(PcmType(48000, 2, 16), {}, true);
  EXPECT_EQ(inplace.transform->GetMediaType(0, &out), E_UNEXPECTED);
  SetAudioChainHost(nullptr);
}

// Builds one block holding a 16-bit sawtooth between -10000 and 9999. bytes must be even, as two
// are written at each step. The stop time assumes 48 kHz 16-bit stereo, 192000 bytes a second:
// 10000 bytes last 520833 units of 100 ns.
std::vector<TBlock> oneBlock(size_t bytes, REFERENCE_TIME start) {
  TBlock b;
  b.data.resize(bytes);
  for (size_t i = 0; i < bytes; i += 2) {
    // The subtraction wraps in size_t, and the cast to 16 bits brings the sign back: i = 0 gives
    // -10000.
    const std::int16_t v = std::int16_t((i * 13) % 20000 - 10000);
    std::memcpy(b.data.data() + i, &v, 2);
  }
  b.start = start;
  b.stop = start + REFERENCE_TIME(bytes) * 10000000 / (48000 * 4);
  return {b};
}

TEST(AudioTransform, CopyModePiecesAndTheirTimes) {
  TDefaults d;
  IgnoreAudioFilter = true;
  TChain chain(PcmType(48000, 2, 16), oneBlock(10000, 1000000), false);
  AudioSyncDelay = 500;  // a new transform starts it at 0
  ASSERT_EQ(chain.Connect(), S_OK);
  ASSERT_TRUE(chain.Play());
  // The recorder's list is guarded by its mutex, which stays locked until the test ends because r
  // refers into the list.
  std::lock_guard<std::mutex> g(chain.recorder->m);
  const auto& r = chain.recorder->received;
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].data.size(), 4096u);
  EXPECT_EQ(r[1].data.size(), 4096u);
  EXPECT_EQ(r[2].data.size(), 1808u);
  // 500 ms are 5000000 units of 100 ns, added to the block's own start of 1000000.
  EXPECT_EQ(r[0].start, 1000000 + 5000000) << "AudioSyncDelay 500 ms";
  for (size_t i = 0; i + 1 < r.size(); ++i) EXPECT_EQ(r[i].stop, r[i + 1].start) << "pieces join up";
  // 4096 bytes at 192000 bytes a second last 213333 units, the fraction dropped.
  EXPECT_EQ(r[0].stop - r[0].start, 4096LL * 10000000 / (48000 * 4));
  EXPECT_TRUE(r[0].typed) << "the output type travels with the first piece";
}

TEST(AudioTransform, StagesAndTheirGating) {
  TDefaults d;
  const std::vector<TBlock> in = oneBlock(4000, 0);
  // Each call builds a new chain, so no filter history passes from one run to the next, and the
  // options count as they stand at the call. The pieces are joined so that copy and in-place mode
  // can be compared alike. EXPECT is used because ASSERT needs a function returning void.
  auto run = [&](bool inplace) {
    TChain chain(PcmType(48000, 2, 16), in, inplace);
    EXPECT_EQ(chain.Connect(), S_OK);
    EXPECT_TRUE(chain.Play());
    std::vector<std::uint8_t> all;
    std::lock_guard<std::mutex> g(chain.recorder->m);
    for (auto& r : chain.recorder->received) all.insert(all.end(), r.data.begin(), r.data.end());
    return all;
  };
  EXPECT_EQ(run(false), in[0].data) << "no stage on: the bytes as they came";
  // AudioAmp counts in thousandths, so 2000 doubles each sample. The input lies within 10000
  // either way, so the doubled values fit in 16 bits without clipping.
  AudioAmp = 2000;
  for (bool inplace : {false, true}) {
    const std::vector<std::uint8_t> out = run(inplace);
    ASSERT_EQ(out.size(), in[0].data.size());
    for (size_t i = 0; i < out.size(); i += 2) {
      std::int16_t a, b;
      std::memcpy(&a, in[0].data.data() + i, 2);
      std::memcpy(&b, out.data() + i, 2);
      ASSERT_EQ(b, std::clamp(a * 2, -32768, 32767));
    }
  }
  IgnoreAudioFilter = true;
  // AudioAmp is still 2000 here, so unchanged bytes show that the switch overrides a stage that is
  // turned on.
  EXPECT_EQ(run(false), in[0].data) << "IgnoreAudioFilter holds every stage back";
}

TEST(AudioTransform, ParametricEqualizerBand) {
  TDefaults d;
  UseEqulizer = true;
  EqulizerMode = 2;
  for (float& b : EqualizerBandsDB) b = 0;
  EqualizerBandsDB[4] = 6.0f;  // 1 kHz
  EQParamsChanged = true;
  TBlock b;
  const int frames = 48000;
  b.data.resize(size_t(frames) * 4);
  for (int i = 0; i < frames; ++i) {
    // At 48 kHz a 1 kHz sine has 48 samples per period and one falls on each crest, so the largest
    // sample is the true amplitude. At 4000, a doubling stays far below clipping.
    const std::int16_t v = std::int16_t(4000 * std::sin(2 * std::numbers::pi * 1000 * i / 48000));
    std::memcpy(b.data.data() + i * 4, &v, 2);
    std::memcpy(b.data.data() + i * 4 + 2, &v, 2);
  }
  b.stop = 10000000;
  TChain chain(PcmType(48000, 2, 16), {b}, true);
  ASSERT_EQ(chain.Connect(), S_OK);
  ASSERT_TRUE(chain.Play());
  std::lock_guard<std::mutex> g(chain.recorder->m);
  ASSERT_EQ(chain.recorder->received.size(), 1u);
  const auto& out = chain.recorder->received[0].data;
  double peak = 0;
  // Measuring the second half alone leaves out the filter's settling at the start. The offset i *
  // 4 reads the left channel.
  for (int i = frames / 2; i < frames; ++i) {
    std::int16_t v;
    std::memcpy(&v, out.data() + i * 4, 2);
    peak = std::max(peak, std::fabs(double(v)));
  }
  // 6 dB is a factor of 10^(6/20) = 1.995, within the 0.02 allowed around 2.
  EXPECT_NEAR(peak / 4000, 2.0, 0.02) << "+6 dB at the band's centre";
}

}  // namespace

// Layout modes in copy mode: 18 (active matrix) keeps the rears silent for equal channels, 17
// makes five channels, 19 and 20 fold to two ears.
TEST(AudioTransform, LayoutModesRunTheirStages) {
  TDefaults d;
  class TKind final : public TAudioChainHost {
    int UseAudioCodecKind() override { return 1; }
  } host;
  SetAudioChainHost(&host);
  IgnoreAudioFilter = true;
  for (int mode : {17, 18, 19, 20}) {
    SCOPED_TRACE(mode);
    AFOutputMode = mode;
    TBlock b;
    b.data.resize(48000 * 4);
    auto* s = reinterpret_cast<std::int16_t*>(b.data.data());
    // Left and right get the same sample, so nothing differs between them for the matrix to steer
    // to the rear.
    for (int f = 0; f < 48000; ++f) s[2 * f] = s[2 * f + 1] = std::int16_t(8000 * std::sin(f * 0.03));
    b.start = 0;
    b.stop = 10000000;
    std::vector<TBlock> blocks;
    blocks.push_back(b);
    TChain chain(PcmType(48000, 2, 16), std::move(blocks), false);
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_TRUE(chain.Play());
    std::vector<std::int16_t> out;
    for (const TReceived& r : chain.recorder->received) {
      const auto* p = reinterpret_cast<const std::int16_t*>(r.data.data());
      out.insert(out.end(), p, p + r.data.size() / 2);
    }
    const int channels = mode == 17 ? 5 : mode == 18 ? 6 : 2;
    // The frame count must survive the layout change exactly: 48000 frames in, 48000 out, with
    // just the channels per frame differing.
    ASSERT_EQ(out.size(), std::size_t(48000) * std::size_t(channels));
    double energy = 0;
    for (std::int16_t v : out) energy += std::abs(v);
    EXPECT_GT(energy, 0);
    if (mode == 18) {
      // In an interleaved 5.1 frame, offsets 4 and 5 are the two rear channels.
      for (std::size_t f = 0; f < 48000; ++f) ASSERT_TRUE(out[f * 6 + 4] == 0 && out[f * 6 + 5] == 0) << f;
    }
  }
  SetAudioChainHost(nullptr);
}

// Every stage at once, on silence and on full-scale noise, in each width and in blocks of 1, 7
// and 1024 frames and of random sizes: silence stays within 2 LSB, floats stay finite.
TEST(AudioTransform, EveryStageAtOnce) {
  TDefaults d;
  AudioAmp = 1000;
  AudioUseBandPass = AudioUseTrueBass = AudioUseTrebleEnhance = AudioUseDynCompress = true;
  AudioUseAutoGain_2 = AudioXtalUse = AudioUseDeNoise = UseEqulizer = true;
  AudioTrueBass = AudioTrebleEnhance = 300;
  AudioLowPassCutoff = 5000;
  AudioHighPassCutoff = 50;
  EqulizerMode = 0;
  for (int i = 0; i < 10; ++i) EqualizerBands12[i] = float(i * 10 - 40);
  for (int pitch : {1000, 1300}) {
    AudioPitch = pitch;
    for (auto [bits, isFloat] : {std::pair{16, false}, std::pair{24, false}, std::pair{32, false}, std::pair{32, true}}) {
      SCOPED_TRACE(std::to_string(bits) + (isFloat ? " float" : "") + " pitch " + std::to_string(pitch));
      HRESULT hr = S_OK;
      // A new filter starts with a reference count of zero; the AddRef below takes the one
      // reference, and the Release at the end of the loop body destroys the filter.
      auto* t = new TAudioTransform(nullptr, &hr, false);
      t->NonDelegatingAddRef();
      // No chain is connected here, so the output type is set by hand and InitOutputFormat run
      // before the first ProcessAudio.
      t->FOutputMT = PcmType(48000, 2, bits, 0, isFloat);
      t->InitOutputFormat(0);
      std::mt19937 random(9);
      const int width = bits / 8, frame = 2 * width;
      // Silence has to go first: both passes use the same transform, and the history left by noise
      // would otherwise sound on into the silent blocks.
      for (bool silent : {true, false}) {
        for (int blockFrames : {1, 7, 1024, -1}) {
          for (int n = 0; n < 40; ++n) {
            // A block size of -1 stands for a random length from 1 to 2000 frames. The generator's
            // fixed seed makes each run repeat the same sizes and noise.
            const int frames = blockFrames > 0 ? blockFrames : 1 + int(random() % 2000);
            // ProcessAudio writes its result over the input and may return more bytes than it was
            // given, so the buffer has room for four times the input. FProcessCapacity tells it
            // that size.
            std::vector<std::uint8_t> block(std::size_t(frames) * frame * 4, 0);
            if (!silent) {
              for (int i = 0; i < frames * 2; ++i) {
                std::uint8_t* p = block.data() + std::ptrdiff_t(i) * width;
                if (isFloat) {
                  // Steps of 0.001 from -1 to 1, the full scale for floats; random bytes do the
                  // same for the integer widths.
                  const float v = float(int(random() % 2001) - 1000) / 1000.0f;
                  std::memcpy(p, &v, 4);
                } else {
                  for (int b = 0; b < width; ++b) p[b] = std::uint8_t(random());
                }
              }
            }
            t->FProcessCapacity = int(block.size());
            const int size = t->ProcessAudio(1, isFloat, 48000, bits, 2, block.data(), frames * frame, 0, 0, 0);
            ASSERT_GE(size, 0);
            ASSERT_LE(size, int(block.size()));
            for (int i = 0; i < size / width; ++i) {
              const std::uint8_t* p = block.data() + std::ptrdiff_t(i) * width;
              if (isFloat) {
                float v;
                std::memcpy(&v, p, 4);
                ASSERT_TRUE(std::isfinite(v));
                if (silent) {
                  ASSERT_LE(std::abs(v), 2.0f / 32768);
                }
              } else if (silent) {
                std::int64_t v = 0;
                std::memcpy(&v, p, std::size_t(width));
                // Shifting up and back extends the sign of a narrow sample: the 24-bit 0xFFFFFE
                // becomes -2, not 16777214.
                v = (v << (64 - bits)) >> (64 - bits);
                // Two steps of a 16-bit sample, scaled to the width: 2 at 16 bits, 512 at 24 and
                // 131072 at 32. It is the same fraction of full scale as the float limit.
                ASSERT_LE(std::llabs(v), 2LL << (bits - 16)) << i;
              }
            }
          }
        }
      }
      t->NonDelegatingRelease();
    }
  }
}

namespace {
// The stages whose output does not depend on where blocks begin: filters, enhancers, the FFT
// equalizer, the compressor, the noise gate and the pitch scaler.
void blockFreeStages() {
  AudioUseBandPass = AudioUseTrueBass = AudioUseTrebleEnhance = AudioUseDynCompress = AudioUseDeNoise = UseEqulizer = true;
  // These two are left out because their results may shift with where a block begins, and copy
  // mode cuts its input into smaller pieces than in-place mode.
  AudioUseAutoGain_2 = AudioXtalUse = false;
  AudioTrueBass = AudioTrebleEnhance = 300;
  AudioLowPassCutoff = 5000;
  AudioHighPassCutoff = 50;
  EqulizerMode = 0;
  for (int i = 0; i < 10; ++i) EqualizerBands12[i] = float(i * 10 - 40);
}
}  // namespace

// Copy mode works in 4096-byte pieces, in-place mode on whole samples: the same sound comes out.
TEST(AudioTransform, CopyAndInPlaceAgree) {
  TDefaults d;
  class TKind final : public TAudioChainHost {
    int UseAudioCodecKind() override { return 1; }
  } host;
  SetAudioChainHost(&host);
  blockFreeStages();
  std::vector<std::int16_t> result[2];
  for (bool inplace : {false, true}) {
    // Seeding inside the loop gives both modes identical input; result[0] collects copy mode and
    // result[1] in-place mode.
    std::mt19937 random(4);
    std::vector<TBlock> blocks;
    REFERENCE_TIME t = 0;
    for (int n = 0; n < 6; ++n) {
      TBlock b;
      // 9000 frames are 36000 bytes, eight pieces of 4096 and one of 3232, so copy mode also has
      // to handle a short last piece.
      b.data.resize(std::size_t(9000) * 4);
      for (std::size_t i = 0; i < b.data.size(); i += 2) {
        const std::int16_t v = std::int16_t(int(random() % 30000) - 15000);
        std::memcpy(b.data.data() + i, &v, 2);
      }
      b.start = t;
      // 9000 frames last exactly 1875000 units, so each block starts where the one before stopped,
      // with no rounding gap.
      b.stop = t += 9000 * 10000000LL / 48000;
      blocks.push_back(std::move(b));
    }
    TChain chain(PcmType(48000, 2, 16), std::move(blocks), inplace);
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_TRUE(chain.Play());
    for (const TReceived& r : chain.recorder->received) {
      const auto* p = reinterpret_cast<const std::int16_t*>(r.data.data());
      result[inplace].insert(result[inplace].end(), p, p + r.data.size() / 2);
    }
  }
  ASSERT_EQ(result[0].size(), result[1].size());
  int worst = 0;
  for (std::size_t i = 0; i < result[0].size(); ++i) worst = std::max(worst, std::abs(result[0][i] - result[1][i]));
  // A difference of one step is allowed for rounding to 16 bits.
  EXPECT_LE(worst, 1);
  SetAudioChainHost(nullptr);
}

// Channels past the tenth have no state in the filters and the equalizer: they pass unchanged.
TEST(AudioTransform, ChannelsPastTheTenthPass) {
  TDefaults d;
  blockFreeStages();
  AudioUseDynCompress = AudioUseDeNoise = false;  // these treat every channel alike
  HRESULT hr = S_OK;
  auto* t = new TAudioTransform(nullptr, &hr, false);
  t->NonDelegatingAddRef();
  t->FOutputMT = PcmType(48000, 12, 16);
  t->InitOutputFormat(0);
  std::vector<std::int16_t> block(std::size_t(12) * 2000);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = std::int16_t((i * 7919) % 20000 - 10000);
  const std::vector<std::int16_t> before = block;
  t->ProcessAudio(1, false, 48000, 16, 12, reinterpret_cast<std::uint8_t*>(block.data()), int(block.size() * 2), 0, 0, 0);
  // Offsets 10 and 11 in a frame are the eleventh and twelfth channels; they must match the copy
  // taken before processing bit for bit.
  for (std::size_t f = 0; f < 2000; ++f) {
    ASSERT_EQ(block[f * 12 + 10], before[f * 12 + 10]) << f;
    ASSERT_EQ(block[f * 12 + 11], before[f * 12 + 11]) << f;
  }
  // The first channel must have changed; otherwise the checks above would also hold with no stage
  // running.
  EXPECT_NE(block[100 * 12], before[100 * 12]);
  t->NonDelegatingRelease();
}
