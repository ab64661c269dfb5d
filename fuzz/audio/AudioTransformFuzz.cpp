// Fuzzer-chosen input formats, settings and block sizes through the audio transform in both
// modes: every conversion and stage stays inside its buffers.
#include <cstddef>
#include <cstdint>
#include "audio/transform/tests/TransformHarness.h"
#include "audio/transform/AudioTransform.h"
#include "foundation/options/OptionVariables.h"

using namespace transform_test;

namespace {
// Twelve header bytes set the process-wide audio options and the input format, and the bytes after
// them become timed blocks that a TChain plays in the chosen mode. The options outlive a run, so
// each run assigns its full set again before building the chain. This host, installed once,
// answers 1 for the codec kind.
class TKindOne final : public TAudioChainHost {
  int UseAudioCodecKind() override { return 1; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Runs once, ahead of the assignments below, so the defaults don't replace the fuzzer's choices.
  // The host is static because its address stays registered after this lambda returns.
  static const bool init = [] {
    InitializeOptionVariables();
    static TKindOne host;
    SetAudioChainHost(&host);
    return true;
  }();
  (void)init;
  if (size < 12) return 0;
  static const int kRates[] = {8000, 11025, 22050, 44100, 48000, 96000};
  static const int kBits[] = {8, 16, 24, 32};
  const int rate = kRates[data[0] % 6], bits = kBits[data[1] % 4], channels = 1 + data[2] % 8;
  // Byte 1 = 3 gives 32-bit integer samples, 7 gives 32-bit float.
  const bool isFloat = bits == 32 && (data[1] & 4);
  AFOutputBits = data[3] % 6;         // 5 is past the table
  AFOutputMode = data[4] % 23;        // 21, 22 too
  AFResampleRate = data[5] % 10;      // 9 too
  AFResampleMode = data[6] % 9;
  const std::uint8_t flags = data[7];
  IgnoreAudioFilter = flags & 1;
  Audio3DEffect = flags & 2;
  AudioUseAutoGain_2 = flags & 4;
  AudioSwapRL = flags & 8;
  AudioMergeRL = flags & 16;
  UseEqulizer = flags & 32;
  EqulizerMode = data[8] % 3;  // 0: the FFT equalizer
  AudioAmp = 500 + data[6] * 10;
  // The filters, enhancers and the compressor, with settings anywhere in their ranges.
  const std::uint8_t more = data[9];
  AudioUseBandPass = more & 1;
  AudioLowPassCutoff = data[10] * 60;
  AudioHighPassCutoff = data[11] * 3;
  AudioUseTrueBass = more & 2;
  AudioTrueBass = data[10] * 7;
  AudioUseTrebleEnhance = more & 4;
  AudioTrebleEnhance = data[11] * 7;
  AudioUseDynCompress = more & 8;
  AudioDynRatio2 = (more & 16) ? 0 : data[10];
  AudioDynThreshold2 = -data[11] * 20;
  AudioDynAttack2 = (more & 32) ? 0 : 50;
  // The index wraps, so band 9 reads byte 0. A byte of 200 gives 72, or 288 with the wider range.
  for (int i = 0; i < 10; ++i) EqualizerBands12[i] = float(int(data[(i + 3) % 12]) - 128) * ((more & 64) ? 4 : 1);
  // The level stages and the speed and pitch engines.
  AudioXtalUse = data[10] & 1;
  AudioXtalfilter_level = data[11] % 5;
  AudioXtalbext_level = data[10] % 101;
  AudioUseDeNoise = data[10] & 2;
  AudioDeNoiseVal = data[11] % 40;
  AudioAutoGainType = data[9] % 3;
  AudioAGUseHQMix = data[10] & 4;
  AudioAGSmooth = 1 + data[11] % 12;
  // Stays within 101 to 4000: byte 10 = 200 gives 101 + 7400 % 3900 = 3601.
  AudioPitch = (more & 128) ? 101 + (data[10] * 37) % 3900 : 1000;
  FAudioUsePitch = data[11] & 1;
  AudioUseDSPTempo = data[11] & 2;
  AudioUseOldTempo = data[11] & 4;
  EQCoefsChanged = true;
  const bool inplace = flags & 128;
  // The rest: blocks, each sized by its first byte.
  std::vector<TBlock> blocks;
  const int frame = channels * bits / 8;
  REFERENCE_TIME t = 0;
  for (size_t at = 12; at < size && blocks.size() < 16;) {
    // The size byte is also the block's first sample byte. With 4-byte frames, a value of 9 takes
    // 40 bytes.
    const size_t n = std::min<size_t>(size - at, size_t(1 + data[at]) * size_t(frame));
    TBlock b;
    b.data.assign(data + at, data + at + n);
    // Just a block cut short by the end of input can hold a partial frame; that tail is dropped,
    // and if nothing remains the loop ends.
    b.data.resize(n - n % size_t(frame));
    if (b.data.empty()) break;
    b.start = t;
    // Multiplying before dividing keeps the precision: 40 bytes of 44100 Hz 16-bit stereo last
    // 2267 units of 100 ns. The next block starts at this stop time.
    b.stop = t += REFERENCE_TIME(b.data.size()) * 10000000 / (rate * frame);
    blocks.push_back(std::move(b));
    at += n;
  }
  const std::uint32_t mask = channels > 2 ? 0x63F : 0;
  TChain chain(PcmType(rate, channels, bits, mask, isFloat), std::move(blocks), inplace);
  if (SUCCEEDED(chain.Connect())) chain.Play();
  return 0;
}
