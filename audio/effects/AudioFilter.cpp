/*
 * Runs the player's sound effects on blocks of samples in place, one engine per effect, created on
 * the effect's first use and kept so that its filter state runs on from block to block. Each call
 * hands the current settings to its engine and then processes the block, so a change is heard from
 * the next block on. Most effects keep the block's length; the tempo and pitch shift calls return
 * a new byte count. The simple channel operations and the ten-band time-domain equalizer are
 * worked out here directly. The sample rate has to be set through AllocateBuffer before the tempo
 * or pitch scale effect runs.
 */
#include "audio/effects/AudioFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include "audio/dsp/DspSamples.h"

namespace {
template <class T>
T& made(std::unique_ptr<T>& p) {
  // Enabled is set only at creation; later calls return the engine as it stands. Engines that need
  // more setup than this flag are created by hand in their own methods.
  if (!p) {
    p = std::make_unique<T>();
    p->Enabled = true;
  }
  return *p;
}
}  // namespace

TAudioFilter::TAudioFilter() = default;
TAudioFilter::~TAudioFilter() = default;

// The old stretcher is made again for the new format on its next use.
void TAudioFilter::AllocateBuffer(int frequency, int, int) {
  FSampleRate = frequency;
  // This engine learns rate, width and channels only from Init at its creation, so keeping it
  // would leave it on the old format. The newer speed engine is given the rate with each call.
  FDCTempo.reset();
}

// The enhancers, the compressor and both speed engines keep their state across flushes.
void TAudioFilter::dsp_Flush(bool flushEQ, bool, bool flushLowPass, bool flushHighPass) {
  // An effect not used yet has no engine and nothing to flush. The first three ignore the flags:
  // the pitch scaler, the enhancer, which rebuilds its factors on its next call, and the noise
  // gate, which fades in again from silence.
  if (FDCPitchScale) FDCPitchScale->Flush();
  if (FCrystality) FCrystality->flush();
  if (FDenoise) FDenoise->flush();
  if (flushEQ && FDCEqualizer) FDCEqualizer->Flush();
  if (flushLowPass && FDCLowpass) FDCLowpass->Flush();
  if (flushHighPass && FDCHighpass) FDCHighpass->Flush();
}

void TAudioFilter::dsp_LowPass(void* buffer, int size, int channels, std::uint16_t cutOff, int streamFreq, int bits,
                               bool seperate, bool isFloat) {
  // The engine outlives the call, so setting the cutoff for every block changes the filter without
  // losing its history.
  TDCLowpass& f = made(FDCLowpass);
  f.Seperate = seperate;
  f.SetCutoff(0, cutOff);
  f.Process(buffer, size, streamFreq, bits, channels, isFloat);
}

void TAudioFilter::dsp_HighPass(void* buffer, int size, int channels, std::uint16_t cutOff, int streamFreq, int bits,
                                bool seperate, bool isFloat) {
  TDCHighpass& f = made(FDCHighpass);
  f.Seperate = seperate;
  f.SetCutoff(0, cutOff);
  f.Process(buffer, size, streamFreq, bits, channels, isFloat);
}

void TAudioFilter::dsp_TrebleEnhance(void* buffer, int size, int sampleRate, int bits, int channels, int volume,
                                     bool isFloat) {
  TDCTrebleEnhancer& e = made(FDCTrebleEnhancer);
  // Limited before narrowing to 16 bits: 70000 would otherwise wrap to 4464, and -1 would turn
  // into the highest volume.
  e.SetVolume(0, std::uint16_t(std::clamp(volume, 0, 65535)));
  e.Process(buffer, size, sampleRate, bits, channels, isFloat);
}

void TAudioFilter::dsp_TrueBass(void* buffer, int size, int sampleRate, int bits, int channels, int volume, bool isFloat) {
  TDCTrueBass& e = made(FDCTrueBass);
  e.SetVolume(0, std::uint16_t(std::clamp(volume, 0, 65535)));
  e.Process(buffer, size, sampleRate, bits, channels, isFloat);
}

void TAudioFilter::dsp_Compress(void* buffer, int size, int sampleRate, int bits, int channels, bool isFloat,
                                float attackTime, float decayTime, float thresholdDB, float ratio, float gainDB) {
  TDCCompressor& c = made(FDCCompressor);
  c.AttackTime = attackTime;
  c.DecayTime = decayTime;
  c.ThresholdDB = thresholdDB;
  c.Ratio = ratio;
  c.GainDB = gainDB;
  c.Process(buffer, size, sampleRate, bits, channels, isFloat);
}

int TAudioFilter::dsp_Tempo(bool useOld, void* buffer, int size, int capacity, int bits, int channels, int tempo,
                            bool isFloat) {
  // Returning the size unchanged tells the caller that the block was left alone.
  if (tempo <= 0 || channels <= 0) return size;
  if (useOld) {
    if (!FDCTempo) {
      FDCTempo = std::make_unique<TDCTempo>();
      FDCTempo->Enabled = true;
      // Runs once per engine; a new format reaches it only after AllocateBuffer has dropped the
      // old one.
      FDCTempo->Init(FSampleRate, bits, channels);
    }
    FDCTempo->Tempo = tempo;
    return FDCTempo->Process(buffer, size, capacity, bits, channels, isFloat);
  }
  if (!FPitchSpeedCtrl) FPitchSpeedCtrl = std::make_unique<TPitchSpeedCtrl>();
  const int width = bits / 8;
  // Fewer than 8 bits would give a width of 0 and a division by zero just below.
  if (width <= 0 || channels > 10) return size;
  // Counts single samples over all channels, not frames: 6144 bytes of 24-bit stereo are 2048
  // samples.
  const int samples = size / width;
  // The controller's output in 16 bits, then back to the block's format within its capacity.
  const int room = std::max(samples, capacity / width);
  FTempo16.resize(std::size_t(room));
  auto* p = static_cast<std::uint8_t*>(buffer);
  for (int i = 0; i < samples; ++i) FTempo16[std::size_t(i)] = Sample16(p + std::ptrdiff_t(i) * width, bits, isFloat);
  // Reads and writes the same buffer. The tempo is in thousandths, so 1000 passes a factor of 1.0.
  // The result counts single samples, which is why it is multiplied by the width alone at the end.
  const int produced = FPitchSpeedCtrl->snd_stretch_scale(FTempo16.data(), FTempo16.data(), room, 1.0, tempo / 1000.0,
                                                          FSampleRate, channels, samples);
  for (int i = 0; i < produced; ++i) StoreSample16(p + std::ptrdiff_t(i) * width, bits, isFloat, FTempo16[std::size_t(i)]);
  return produced * width;
}

void TAudioFilter::dsp_AutoGain(std::int16_t* samples, int numsamples, int bps, int nch, int stepping, int level, int method,
                                bool useHQ, bool boost) {
  if (!FAutoGain) {
    FAutoGain = std::make_unique<TAutoGainControl>();
    // The processor features are handed over once, at creation; the settings below are renewed for
    // each block.
    FAutoGain->Init(CPUFeatures().HasMMX, CPUFeatures().Has3DNow);
  }
  FAutoGain->_UseHQ = useHQ;
  FAutoGain->_boost = boost;
  FAutoGain->SetStepping(stepping);
  FAutoGain->_level = level;
  FAutoGain->_fmethod = method;
  FAutoGain->Process(samples, numsamples, bps, nch);
}

void TAudioFilter::dsp_Crystality(int nch, std::int16_t* samples, int numsamples, int filter_level, int bext_level,
                                  int echo_level, int stereo_level, int feedback_level, int harmonics_level) {
  if (!FCrystality) FCrystality = std::make_unique<TAudioCrystality>();
  FCrystality->process(nch, samples, numsamples, filter_level, bext_level, echo_level, stereo_level, feedback_level,
                       harmonics_level);
}

void TAudioFilter::dsp_DeNoise(int nch, std::int16_t* samples, int numsamples, int cfgthreshold) {
  if (!FDenoise) FDenoise = std::make_unique<TAudioDenoise>();
  FDenoise->process(nch, samples, numsamples, cfgthreshold);
}

void TAudioFilter::dsp_PitchScale(void* buffer, int size, int tempo, int bits, int channels, bool isFloat) {
  if (!FDCPitchScale) {
    FDCPitchScale = std::make_unique<TDCPitchScale>();
    FDCPitchScale->SetQuality(0, 16);
    FDCPitchScale->Enabled = true;
  }
  // The pitch is renewed with each block, while the quality is set only when the engine is made.
  FDCPitchScale->SetPitch(0, tempo);
  FDCPitchScale->Process(buffer, size, FSampleRate, bits, channels, isFloat);
}

int TAudioFilter::dsp_PitchShift(void* buffer, int size, int capacity, int pitch, int bits, int channels, bool isFloat) {
  TDCPitchShift& s = made(FDCPitchShift);
  // The field is unsigned: a negative pitch would become a huge one, so it is held at 0.
  s.Pitch = std::uint32_t(std::max(pitch, 0));
  return s.Process(buffer, size, capacity, bits, channels, isFloat);
}

void TAudioFilter::dsp_Equalizer(void* buffer, int size, int channels, int bits, const float bands[10], bool* updateCoef,
                                 bool, bool isFloat) {
  // A new equalizer takes the bands as they are: the flag may have been taken by the chain of
  // the stream before.
  const bool fresh = !FDCEqualizer;
  if (fresh) {
    FDCEqualizer = std::make_unique<TDCEqualizer>();
    FDCEqualizer->SetEnabled(true);
  }
  // Changed bands have no effect until the caller raises the flag. It is cleared once taken, so
  // the bins are not rewritten for every block.
  if (fresh || (updateCoef && *updateCoef)) {
    if (updateCoef) *updateCoef = false;
    // Band i covers bins E[i] .. E[i+1] - 1 of 1024. The 16 kHz band starts at bin 372 (16 kHz
    // at 44.1 kHz): from 559 on, as once listed, no bin carries a gain at all.
    static constexpr int kEdges[11] = {0, 3, 9, 16, 29, 48, 100, 141, 280, 372, 1024};
    for (int i = 0; i < 10; ++i) {
      // Rounded to a whole step and held to the signed 8-bit range: 3.6 gives 4, 200 gives 127.
      const auto amp = std::int8_t(std::clamp<long>(std::lrint(bands[i]), -128, 127));
      // Neighbouring bands share an edge, so each of the 1024 bins gets exactly one gain. The bins
      // are fixed, so the bands move with the sample rate: bin 372 lies near 17.4 kHz at 48 kHz.
      for (int bin = kEdges[i]; bin < kEdges[i + 1]; ++bin) FDCEqualizer->SetBand(0, bin, amp);
    }
  }
  FDCEqualizer->Process(buffer, size, bits, channels, isFloat);
}

void TAudioFilter::dsp_Amplify(void* buffer, int size, std::uint32_t volume, int bits, int channels, bool isFloat) {
  TDCAmplify& a = made(FDCAmplify);
  // The engine is shared with dsp_Amplify2, which leaves this on; without the reset, one volume
  // would not apply to the whole block.
  a.Seperate = false;
  a.SetVolume(0, std::int32_t(volume));
  a.Process(buffer, size, bits, channels, isFloat);
}

void TAudioFilter::dsp_Amplify2(void* buffer, int size, const std::int32_t volume[6], const std::int32_t mask[],
                                int bits, int channels, bool isFloat) {
  TDCAmplify& a = made(FDCAmplify);
  a.Seperate = true;
  // Resets all ten first, so a channel not set below does not keep the volume of an earlier call,
  // including the one dsp_Amplify puts into entry 0.
  for (int c = 0; c < 10; ++c) a.SetVolume(c, 10000);
  // The mask says which of the six volumes a channel takes: with a mask starting 1, 0 the first
  // channel gets volume[1] and the second volume[0]. An entry outside 0 to 5 selects 10000. The
  // mask needs one entry per channel, up to six.
  for (int c = 0; c < 6 && c < channels; ++c)
    a.SetVolume(c, mask[c] >= 0 && mask[c] <= 5 ? volume[mask[c]] : 10000);
  a.Process(buffer, size, bits, channels, isFloat);
}

void TAudioFilter::dsp_3D(void* buffer, int size, int channels, int bits, std::uint16_t volume, bool isFloat) {
  TDCSound3D& s = made(FDCSound3D);
  s.Volume = volume;
  s.Process(buffer, size, bits, channels, isFloat);
}

void TAudioFilter::dsp_Mono(void* buffer, int size, int channels, int bits, bool isFloat) {
  made(FDCDownMix).Process(buffer, size, bits, channels, isFloat);
}

void TAudioFilter::dsp_PhaseInvert(void* buffer, int size, int channels, int bits, bool invert, bool isFloat) {
  TDCPhaseInvert& p = made(FDCPhaseInvert);
  p.SetInvert(0, invert);
  p.Process(buffer, size, bits, channels, isFloat);
}

void TAudioFilter::VoicePassFilter(std::uint8_t* samples, int srate, int alen, int nch, int bps) {
  if (bps != 16 || nch < 1 || nch > 2 || srate <= 0) return;
  // Made on the first call and kept, so the filter's memory carries on across block borders.
  if (!_vpfTempBuffer) _vpfTempBuffer = BiquadCreate(2, 0, 1000, float(srate), 0.5f);
  auto* s = reinterpret_cast<std::int16_t*>(samples);
  const int frames = alen / (2 * nch);
  for (int f = 0; f < frames; ++f) {
    std::int16_t* frame = s + std::ptrdiff_t(f) * nch;
    // Added as int, since two loud samples such as 30000 + 30000 do not fit 16 bits. Mixing first
    // means one filter state serves both channels.
    if (nch == 2) frame[0] = std::int16_t((int(frame[0]) + int(frame[1])) / 2);
    frame[0] = clip16(BiquadProcess(*_vpfTempBuffer, float(frame[0])));
    if (nch == 2) frame[1] = frame[0];
  }
}

void TAudioFilter::DeleteSound(bool isLeft, std::uint8_t* samples, int alen, int nch, int bps) {
  if (nch != 2) return;
  if (bps == 16) {
    auto* s = reinterpret_cast<std::int16_t*>(samples);
    // The length is in bytes and a 16-bit stereo frame takes four, so an incomplete frame at the
    // end is left alone.
    for (int f = 0; f < alen / 4; ++f) s[f * 2 + (isLeft ? 0 : 1)] = 0;
  } else if (bps == 8) {
    for (int f = 0; f < alen / 2; ++f) samples[f * 2 + (isLeft ? 0 : 1)] = 0;
  }
}

void TAudioFilter::CopySound(bool isLeft, std::uint8_t* samples, int alen, int nch, int bps) {
  if (nch != 2) return;
  if (bps == 16) {
    auto* s = reinterpret_cast<std::int16_t*>(samples);
    // The flag names the channel that is overwritten: with isLeft the right sample is copied over
    // the left.
    for (int f = 0; f < alen / 4; ++f) isLeft ? s[f * 2] = s[f * 2 + 1] : s[f * 2 + 1] = s[f * 2];
  } else if (bps == 8) {
    for (int f = 0; f < alen / 2; ++f) isLeft ? samples[f * 2] = samples[f * 2 + 1] : samples[f * 2 + 1] = samples[f * 2];
  }
}

void TAudioFilter::ChangeLR(std::uint8_t* samples, int alen, int nch, int bps) {
  if (nch != 2) return;
  if (bps == 16) {
    auto* s = reinterpret_cast<std::int16_t*>(samples);
    for (int f = 0; f < alen / 4; ++f) std::swap(s[f * 2], s[f * 2 + 1]);
  } else if (bps == 8) {
    for (int f = 0; f < alen / 2; ++f) std::swap(samples[f * 2], samples[f * 2 + 1]);
  }
}

void TAudioFilter::RemoveVoice(std::uint8_t* samples, int numsamples, int nch, int bps) {
  if (nch != 2 || bps != 16) return;
  auto* s = reinterpret_cast<std::int16_t*>(samples);
  for (int f = 0; f < numsamples; ++f) {
    // Both are read before either is stored, as each output needs both inputs. What is equal in
    // the two channels cancels: 1000 and 1000 give 0, while 1000 and 400 give -600 and 600. The
    // difference can reach 65535, hence the clamp. The count here is in frames, not bytes.
    const int l = s[f * 2], r = s[f * 2 + 1];
    s[f * 2] = std::int16_t(std::clamp(r - l, -32768, 32767));
    s[f * 2 + 1] = std::int16_t(std::clamp(l - r, -32768, 32767));
  }
}

void TAudioFilter::TimeEQ_CalEQParam() {
  for (int c = 0; c < 10; ++c)
    for (int j = 0; j < 10; ++j) {
      // A setting of 0 gives the low limit and 200 the high one, in hundredths of a decibel. With
      // limits of -1200 and 1200, a setting of 100 gives 0 and one of 200 gives 1200, which is 12
      // dB.
      const int v = FTimeEq_FLowDB + FTimeEq_FEQDB[j] * (FTimeEq_FHighDB - FTimeEq_FLowDB) / 200;
      // One is taken off because the band's output is added to the signal that already passes
      // through: 0 dB gives a gain of 0 and leaves the sample as it is, 12 dB gives about 2.98.
      FTimeEq_g[c][j] = std::pow(10.0, v / 2000.0) - 1;
    }
  // Drops bands from the top while their centre lies above the rate divided by 2.2, about 10023 Hz
  // at a rate of 22050. This relies on ascending centre frequencies; at least one band stays.
  FTimeEq_FKK = 10;
  while (FTimeEq_FKK > 1 && FTimeEq_FSamplesPerSec / 2.2 < FTimeEq_F[FTimeEq_FKK - 1]) --FTimeEq_FKK;
  for (int j = 0; j < FTimeEq_FKK; ++j) {
    const double theta = 2 * std::numbers::pi * FTimeEq_F[j] / FTimeEq_FSamplesPerSec;
    const double t = std::tan(theta * 1.2247449 / 2);
    const double beta = (1 - t) / (1 + t);
    FTimeEq_a[j][0] = (1 + beta) * std::cos(theta);
    FTimeEq_a[j][1] = -beta;
    FTimeEq_b[j][0] = (1 - beta) / 2;
    // Multiplies the state of two samples ago. On a constant input both states are equal and only
    // -0.005 of them is left, so the band hardly touches the lowest end.
    FTimeEq_b[j][1] = -1.005;
  }
  // Remembers the rate these coefficients belong to; TimeEQ_Process compares it to notice a
  // change.
  FTimeEq_FCalRate = FTimeEq_FSamplesPerSec;
}

void TAudioFilter::TimeEQ_Process(void* buf, int numsamples, int frequency, int nch, int bps) {
  FTimeEq_FSamplesPerSec = frequency;
  // The coefficients follow a new rate too, not only new band settings.
  if (FTimeEq_FCal || FTimeEq_FCalRate != frequency) {
    TimeEQ_CalEQParam();
    FTimeEq_FCal = false;
  }
  if (bps != 16 || nch <= 0) return;
  auto* s = static_cast<std::int16_t*>(buf);
  // Channels beyond the tenth have no state: they pass unchanged.
  for (int c = std::min(nch, 10) - 1; c >= 0; --c)
    for (int n = 0; n < numsamples; ++n) {
      std::int16_t& sample = s[std::ptrdiff_t(n) * nch + c];
      double x = sample;
      for (int j = 0; j < FTimeEq_FKK; ++j) {
        double& w1 = FTimeEq_wq[c][j][0];
        double& w2 = FTimeEq_wq[c][j][1];
        // Keeps the state within about ten times the 16-bit range, so a resonating band cannot
        // grow without limit.
        const double m = std::clamp(x * FTimeEq_b[j][0] + w1 * FTimeEq_a[j][0] + w2 * FTimeEq_a[j][1], -327680.0, 327670.0);
        // The bands work in series: x already holds this band's change when the next band reads
        // it.
        x += (m + w2 * FTimeEq_b[j][1]) * FTimeEq_g[c][j];
        // The shift comes after the output, which still needs the older state, and w2 has to take
        // w1 before w1 is replaced.
        w2 = w1;
        w1 = m;
      }
      // Clipped only once, after the last band, so a boost in one band can be taken back by a cut
      // in another.
      sample = clip16(x);
    }
}
