#pragma once
// Changes the sample rate of interleaved 16-bit PCM, block after block, keeping the filter
// history between blocks. Mode 0: the built-in fixed-point engine; 1 to 3: the polyphase
// windowed-sinc engine (cubic, Blackman-Nuttall, Kaiser); 4 to 8: libsamplerate through the
// post-processing library (the built-in engine when that is missing).
#include <cstdint>
#include <memory>
#include <vector>

struct TPolyphaseContext;

// The polyphase engine's entry points (also the fallbacks of the post-processing library's).
TPolyphaseContext* audio_resample_init(int channels, int out_rate, int in_rate, int filter_type);
int audio_resample(TPolyphaseContext* c, std::int16_t* output, const std::int16_t* input, int nb_samples);
// Two channels of the same rates fed alike (a stereo pair) in one pass; the output frames.
int audio_resample_pair(TPolyphaseContext* a, TPolyphaseContext* b, std::int16_t* outA, std::int16_t* outB,
                        const std::int16_t* inA, const std::int16_t* inB, int nb_samples);
void audio_resample_close(TPolyphaseContext* c);
// One phase row of the polyphase bank: taps coefficients of each of the phases, scaled.
void BuildPolyphaseFilter(std::int16_t* filter, int taps, int phases, int type, double scale, double factor);

class TAudioStreamResampler {
 public:
  TAudioStreamResampler(int orgRate, int newRate, bool highQuality);
  ~TAudioStreamResampler();
  TAudioStreamResampler(const TAudioStreamResampler&) = delete;
  TAudioStreamResampler& operator=(const TAudioStreamResampler&) = delete;

  // samplesin frames of nch channels from input to output (may be the same buffer); the frames
  // written. The caller gives room for samplesin * new / org frames and a margin.
  int Process(int nch, const std::int16_t* input, int samplesin, std::int16_t* output, int mode);

  int FOrgRate, FNewRate;
  int FMode = 0;
  std::int32_t samp_frac;
  bool fHighQuality;
  int filter_width = 1;
  std::vector<std::int32_t> filter_bank;  // 256 phases x filter_width taps

 private:
  struct TChannelState {
    std::int64_t accum = 0;
    int holdover = 0;
    std::int16_t cbuffer[512] = {};
  };
  void MakeDownsampleFilter();
  int Downsample(TChannelState& st, const std::int16_t* in, int count, std::int16_t* out);
  int Upsample(TChannelState& st, const std::int16_t* in, int count, std::int16_t* out);
  int Builtin(int nch, const std::int16_t* input, int samplesin, std::int16_t* output);
  int Polyphase(int nch, const std::int16_t* input, int samplesin, std::int16_t* output, int mode);
  int LibSampleRate(int nch, const std::int16_t* input, int samplesin, std::int16_t* output, int mode);

  std::vector<TChannelState> FChannels;
  std::vector<std::int16_t> FSrcBuf, FDstBuf, FSrcBuf2, FDstBuf2;
  std::vector<float> FFloatIn, FFloatOut;
  std::vector<TPolyphaseContext*> FAVHan;  // one per channel
  void* FLibSampler = nullptr;
  int FLibChannels = 0, FLibConverter = -1;
};
