#pragma once
// The effect chain's toolbox: one engine per effect made on first use, the stereo tools, and
// the time-domain ten-band equaliser. The transform decides what runs and in which order.
#include <cstdint>
#include <memory>
#include <vector>
#include "audio/dsp/DspComponents.h"
#include "audio/dsp/DspCompressor.h"
#include "audio/dsp/DspEqualizer.h"
#include "audio/dsp/DspFilters.h"
#include "audio/dsp/DspPitchScale.h"
#include "audio/dsp/DspTempo.h"
#include "audio/effects/AudioCrystality.h"
#include "audio/effects/AutoGainControl.h"
#include "audio/effects/FilterHelpers.h"
#include "audio/effects/PitchTempoCtrl.h"

class TAudioFilter {
 public:
  TAudioFilter();
  ~TAudioFilter();
  TAudioFilter(const TAudioFilter&) = delete;
  TAudioFilter& operator=(const TAudioFilter&) = delete;

  void AllocateBuffer(int frequency, int channels, int bits);
  void dsp_Flush(bool flushEQ, bool flushEcho, bool flushLowPass, bool flushHighPass);

  void dsp_Amplify(void* buffer, int size, std::uint32_t volume, int bits, int channels, bool isFloat);
  // Channel c (< 6) gets volume[mask[c]]; a mask outside 0..5 keeps unity.
  void dsp_Amplify2(void* buffer, int size, const std::int32_t volume[6], const std::int32_t mask[], int bits,
                    int channels, bool isFloat);
  void dsp_3D(void* buffer, int size, int channels, int bits, std::uint16_t volume, bool isFloat);
  void dsp_Mono(void* buffer, int size, int channels, int bits, bool isFloat);
  void dsp_PhaseInvert(void* buffer, int size, int channels, int bits, bool invert, bool isFloat);
  // Cut-offs in ten-thousandths of the Nyquist frequency; volumes as the enhancers take them
  // (400: the filtered branch added at full level).
  void dsp_LowPass(void* buffer, int size, int channels, std::uint16_t cutOff, int streamFreq, int bits, bool seperate,
                   bool isFloat);
  void dsp_HighPass(void* buffer, int size, int channels, std::uint16_t cutOff, int streamFreq, int bits, bool seperate,
                    bool isFloat);
  void dsp_TrebleEnhance(void* buffer, int size, int sampleRate, int bits, int channels, int volume, bool isFloat);
  void dsp_TrueBass(void* buffer, int size, int sampleRate, int bits, int channels, int volume, bool isFloat);
  void dsp_Compress(void* buffer, int size, int sampleRate, int bits, int channels, bool isFloat, float attackTime,
                    float decayTime, float thresholdDB, float ratio, float gainDB);
  // Speed (thousandths) without pitch: the old stretcher or the newer controller, which works in
  // 16 bits (other widths are converted around it). Both change the length: the new size, never
  // above capacity.
  int dsp_Tempo(bool useOld, void* buffer, int size, int capacity, int bits, int channels, int tempo, bool isFloat);
  // What the older speed engine still owes the output at the end of the stream (frames).
  std::int64_t TempoOwedFrames() const { return FDCTempo ? FDCTempo->OwedFrames() : 0; }
  // The 16-bit level and colour stages; numsamples in frames.
  void dsp_AutoGain(std::int16_t* samples, int numsamples, int bps, int nch, int stepping, int level, int method, bool useHQ,
                    bool boost);
  // The current automatic gain in percent (100 before any).
  bool HasAutoGain() const { return FAutoGain != nullptr; }
  int AutoGainLevel() const { return FAutoGain ? FAutoGain->GetVolumeLevel() : 100; }
  void dsp_Crystality(int nch, std::int16_t* samples, int numsamples, int filter_level, int bext_level, int echo_level,
                      int stereo_level, int feedback_level, int harmonics_level);
  void dsp_DeNoise(int nch, std::int16_t* samples, int numsamples, int cfgthreshold);
  // Pitch (thousandths) without a change of length, by the phase vocoder at the stored rate.
  void dsp_PitchScale(void* buffer, int size, int tempo, int bits, int channels, bool isFloat);
  // Speed and pitch together, by picking frames: the new size, never above capacity.
  int dsp_PitchShift(void* buffer, int size, int capacity, int pitch, int bits, int channels, bool isFloat);
  // The FFT equalizer: when *updateCoef is set it is cleared and the ten band volumes (0.01
  // decades, clamped to -128..127) are written into the bins of their bands.
  void dsp_Equalizer(void* buffer, int size, int channels, int bits, const float bands[10], bool* updateCoef,
                     bool seperate, bool isFloat);

  // 16-bit stereo tools (other layouts are left alone); alen in bytes, numsamples in frames.
  void VoicePassFilter(std::uint8_t* samples, int srate, int alen, int nch, int bps);
  void DeleteSound(bool isLeft, std::uint8_t* samples, int alen, int nch, int bps);
  void CopySound(bool isLeft, std::uint8_t* samples, int alen, int nch, int bps);
  void ChangeLR(std::uint8_t* samples, int alen, int nch, int bps);
  void RemoveVoice(std::uint8_t* samples, int numsamples, int nch, int bps);

  // The time-domain equaliser: bands 0..200 (100 flat) in FTimeEq_FEQDB; FTimeEq_FCal set
  // when they changed. numsamples in frames.
  void TimeEQ_CalEQParam();
  void TimeEQ_Process(void* buf, int numsamples, int frequency, int nch, int bps);

  int FSampleRate = 0;
  double FTimeEq_wq[10][10][2] = {};
  double FTimeEq_g[10][10] = {};
  double FTimeEq_a[10][2] = {};
  double FTimeEq_b[10][2] = {};
  double FTimeEq_F[10] = {80, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
  int FTimeEq_FHighDB = 1200;
  int FTimeEq_FLowDB = -1200;
  int FTimeEq_FEQDB[10] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
  bool FTimeEq_FCal = true;
  int FTimeEq_FSamplesPerSec = 44100;
  int FTimeEq_FKK = 10;

 private:
  std::unique_ptr<TDCAmplify> FDCAmplify;
  std::unique_ptr<TDCDownMix> FDCDownMix;
  std::unique_ptr<TDCSound3D> FDCSound3D;
  std::unique_ptr<TDCPhaseInvert> FDCPhaseInvert;
  std::unique_ptr<TDCLowpass> FDCLowpass;
  std::unique_ptr<TDCHighpass> FDCHighpass;
  std::unique_ptr<TDCTrebleEnhancer> FDCTrebleEnhancer;
  std::unique_ptr<TDCTrueBass> FDCTrueBass;
  std::unique_ptr<TDCEqualizer> FDCEqualizer;
  std::unique_ptr<TDCCompressor> FDCCompressor;
  std::unique_ptr<TDCTempo> FDCTempo;
  std::unique_ptr<TDCPitchShift> FDCPitchShift;
  std::unique_ptr<TPitchSpeedCtrl> FPitchSpeedCtrl;
  std::unique_ptr<TDCPitchScale> FDCPitchScale;
  std::unique_ptr<TAutoGainControl> FAutoGain;
  std::unique_ptr<TAudioCrystality> FCrystality;
  std::unique_ptr<TAudioDenoise> FDenoise;
  std::vector<std::int16_t> FTempo16;  // the block in 16 bits around the newer controller
  std::unique_ptr<TBiquad> _vpfTempBuffer;
  int FTimeEq_FCalRate = 0;  // the rate the coefficients were computed for
};
