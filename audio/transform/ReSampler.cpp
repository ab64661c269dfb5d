/*
 * Resamples interleaved 16-bit PCM from one rate to another, keeping each channel's state between
 * calls so a stream can be fed block by block. TAudioStreamResampler::Process chooses the path by
 * mode: a polyphase FIR engine, an external libsamplerate build, or a small fixed-point engine
 * that also takes over when the library cannot serve. The polyphase and built-in engines split the
 * block into one buffer per channel, run each through its own state and interleave the results
 * again. All channels must therefore get the same sample counts in every call, or their positions
 * drift apart. Returned counts are frames per channel, not total samples.
 */
#include "audio/transform/ReSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "foundation/baseutils/BaseUtils.h"
#include "platform/win32/Library.h"

namespace {

// Positions have 19 fraction bits. A step of 2 * kOne (1048576) reads every second input sample,
// and a step of kOne / 2 reads each one twice.
constexpr std::int64_t kOne = std::int64_t(1) << 19;  // one sample in the built-in engine's positions

// The parameter is 64-bit so that filter sums and scaled floats are clamped before they are
// narrowed: 32768 becomes 32767 instead of wrapping to -32768.
std::int16_t saturate(std::int64_t v) { return std::int16_t(std::clamp<std::int64_t>(v, -32768, 32767)); }

// libsamplerate's data record, as the post-processing library's src_process takes it.
struct TSrcData {
  // Field order and types are the binary layout shared with the library, so they cannot be
  // rearranged or widened on this side alone.
  const float* data_in;
  float* data_out;
  long input_frames, output_frames;
  long input_frames_used, output_frames_gen;
  int end_of_input;
  double src_ratio;
};
// Either all three pointers are set or all are null, which lets callers test src_new alone.
struct TSrcEntries {
  void* (*src_new)(int converter, int channels, int* error) = nullptr;
  int (*src_process)(void* state, TSrcData* data) = nullptr;
  void* (*src_delete)(void* state) = nullptr;
};
// The lookup runs once, on first use, and its outcome is kept for the life of the process,
// including a failed one.
const TSrcEntries& srcEntries() {
  static const TSrcEntries e = [] {
    TSrcEntries r;
    if (HMODULE h = LoadAppLibrary(QStringLiteral("PProcDLL.dll"))) {
      BindProc(h, r.src_new, "src_new");
      BindProc(h, r.src_process, "src_process");
      BindProc(h, r.src_delete, "src_delete");
      // One missing entry discards the others too: a state that could be created but not processed
      // or deleted is of no use.
      if (!r.src_new || !r.src_process || !r.src_delete) r = TSrcEntries{};
    }
    return r;
  }();
  return e;
}

// Modified Bessel function of order zero by its power series: each term is the last one times
// (x/2)^2 / i^2. For x = 16 that factor is 64 / i^2, so terms grow up to i = 8 and then shrink
// fast, and 49 of them are ample.
double besselI0(double x) {
  double v = 1, lastTerm = 1;
  const double t = x * x / 4;
  for (int i = 1; i < 50; ++i) {
    lastTerm *= t / (double(i) * i);
    v += lastTerm;
  }
  return v;
}

}  // namespace

// ---- the polyphase engine ----

struct TPolyphaseContext {
  // Output rate over input rate; it only sizes the output limit of a call. Exact stepping uses the
  // integer fields below.
  double ratio;
  // Input samples not yet fully used, beginning at the one index counts from. Whoever removes
  // samples from its front must lower index by 1024 for each.
  std::vector<std::int16_t> history;
  std::vector<std::int16_t> bank;  // taps x 1025: 1024 phases and a guard phase
  int taps;
  // The same bank with each phase padded by zero taps to a multiple of 8, for 8-wide products.
  std::vector<std::int16_t> padded;
  int paddedTaps;
  // index is the first tap's position in 1/1024 input samples and may be negative at the start of
  // a stream. frac is the remainder below that, in units of 1/srcIncr, and stays in 0..srcIncr-1,
  // so non-integer rate ratios accumulate no error.
  std::int64_t srcIncr, dstIncr, index, frac;
};

// Writes phases rows of taps coefficients, each row the same kernel shifted by a further 1/phases
// of a sample, so filter must hold phases * taps values. A factor below 1 stretches the kernel,
// which lowers the cutoff to the output's bandwidth when downsampling. Type 0 is a cubic, type 1 a
// sinc under a Blackman-Nuttall window, and any other type a sinc under a Kaiser window with beta
// 16.
void BuildPolyphaseFilter(std::int16_t* filter, int taps, int phases, int type, double scale, double factor) {
  factor = std::min(factor, 1.0);
  const int centre = (taps - 1) / 2;
  std::vector<double> y(static_cast<size_t>(taps));
  for (int p = 0; p < phases; ++p) {
    double norm = 0;
    for (int i = 0; i < taps; ++i) {
      const double u = double(i - centre) - double(p) / phases;
      const double x = std::numbers::pi * u * factor;
      double v = x == 0 ? 1.0 : std::sin(x) / x;
      if (type == 0) {
        const double a = std::fabs(u * factor), d = -0.5;
        // The cubic kernel ends at two samples: its outer piece would grow without bound beyond.
        v = a < 1   ? 1 - 3 * a * a + 2 * a * a * a + d * (a * a * a - a * a)
            : a < 2 ? d * (a * a * a - 5 * a * a + 8 * a - 4)
                    : 0.0;
      } else if (type == 1) {
        const double w = 2 * x / (factor * taps) + std::numbers::pi;
        v *= 0.3635819 - 0.4891775 * std::cos(w) + 0.1365995 * std::cos(2 * w) - 0.0106411 * std::cos(3 * w);
      } else {
        // The factor and pi in x cancel, leaving w = 2u / taps: the distance from the centre as a
        // share of half the filter. The max() below keeps the root real where a shifted phase
        // passes that end.
        const double w = 2 * x / (factor * taps * std::numbers::pi);
        v *= besselI0(16 * std::sqrt(std::max(1 - w * w, 0.0)));
      }
      y[size_t(i)] = v;
      // Dividing by the row's sum gives each phase the same gain. It also makes constant window
      // factors irrelevant, such as the Kaiser window's usual division by I0(beta).
      norm += v;
    }
    double error = 0;
    for (int i = 0; i < taps; ++i) {
      const double ideal = scale * y[size_t(i)] / norm;
      // The rounding error so far is carried into the next tap, so the row still sums to scale. A
      // lone centre tap of 32768 does not fit 16 bits: it is clamped to 32767 and the missing 1
      // lands on the tap after it.
      const double c = std::clamp(std::rint(ideal + error), -32768.0, 32767.0);
      filter[p * taps + i] = std::int16_t(c);
      error += ideal - c;
    }
  }
}

// Makes a context for a single channel, owned by the caller until audio_resample_close. Other
// channel counts and rates that are not positive give null, which the resample functions answer
// with 0 samples.
TPolyphaseContext* audio_resample_init(int channels, int out_rate, int in_rate, int filter_type) {
  if (channels != 1 || out_rate <= 0 || in_rate <= 0) return nullptr;
  auto* c = new TPolyphaseContext;
  c->ratio = double(out_rate) / in_rate;
  const double factor = std::min(double(out_rate) / in_rate, 1.0);
  // Sixteen taps at the output's bandwidth, more when downsampling: 96000 to 48000 has factor 0.5
  // and 32 taps, 48000 to 44100 has 18, padded to 24.
  c->taps = int(std::ceil(16 / factor));
  c->bank.assign(size_t(c->taps) * 1025, 0);
  BuildPolyphaseFilter(c->bank.data(), c->taps, 1024, filter_type, 32768, factor);
  c->bank[size_t(c->taps) * 1024 + size_t((c->taps - 1) / 2) + 1] = 32767;
  c->bank[size_t(c->taps) * 1024 + size_t((c->taps - 1) / 2) + 2] = 1;
  c->paddedTaps = (c->taps + 7) & ~7;
  c->padded.assign(size_t(c->paddedTaps) * 1025, 0);
  for (int p = 0; p < 1025; ++p)
    std::copy_n(c->bank.data() + std::ptrdiff_t(p) * c->taps, c->taps, c->padded.data() + std::ptrdiff_t(p) * c->paddedTaps);
  // One output advances in_rate * 1024 / out_rate index units. For 48000 to 44100 that is 49152000
  // / 44100: a step of 1114 and a remainder of 24600 per output.
  c->srcIncr = out_rate;
  c->dstIncr = std::int64_t(in_rate) * 1024;
  // Starts the filter before the input so that its centre tap falls on sample 0 and the output has
  // no delay. With 18 taps the centre is 8 and index begins at -8192.
  c->index = -std::int64_t((c->taps - 1) / 2) * 1024;
  c->frac = 0;
  return c;
}

namespace {
// Sum of n (a multiple of 8) products of 16-bit values. The taps' magnitudes sum to little more
// than 32768, so 32-bit partial sums hold.
std::int64_t dot16(const std::int16_t* a, const std::int16_t* b, int n) {
#if defined(__SSE2__)
  // Loads are unaligned because the source pointer moves by single samples. Each madd multiplies
  // eight pairs and adds neighbours, leaving four 32-bit sums.
  __m128i acc = _mm_setzero_si128();
  for (int i = 0; i < n; i += 8)
    acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
  // The two shuffles fold four lanes into one: the upper half is added to the lower, then the
  // second lane to the first.
  acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(1, 0, 3, 2)));
  acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(acc);
#else
  std::int32_t acc = 0;
  for (int i = 0; i < n; ++i) acc += std::int32_t(a[i]) * b[i];
  return acc;
#endif
}

// The same sums for two channels over one filter: the filter is loaded once and the two
// horizontal additions share their steps.
void dot16Pair(const std::int16_t* a, const std::int16_t* b, const std::int16_t* f, int n, std::int64_t& va,
               std::int64_t& vb) {
#if defined(__SSE2__)
  __m128i accA = _mm_setzero_si128(), accB = _mm_setzero_si128();
  for (int i = 0; i < n; i += 8) {
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
    accA = _mm_add_epi32(accA, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), k));
    accB = _mm_add_epi32(accB, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), k));
  }
  // [a0+a2, b0+b2, a1+a3, b1+b3], then the two halves added: a and b in the low two lanes.
  __m128i x = _mm_add_epi32(_mm_unpacklo_epi32(accA, accB), _mm_unpackhi_epi32(accA, accB));
  x = _mm_add_epi32(x, _mm_srli_si128(x, 8));
  va = _mm_cvtsi128_si32(x);
  vb = _mm_cvtsi128_si32(_mm_srli_si128(x, 4));
#else
  va = dot16(a, f, n);
  vb = dot16(b, f, n);
#endif
}

// A sample of a source at pos (mirrored before the start) through the filter of a phase.
std::int64_t edgeSum(const std::int16_t* src, std::int64_t pos, const std::int16_t* filter, int taps) {
  std::int64_t val = 0;
  for (int i = 0; i < taps; ++i) val += std::int64_t(src[std::llabs(pos + i)]) * filter[i];
  return val;
}

// N channels of one rate in step (one, or a stereo pair): the context's positions serve all.
template <int N>
int polyphaseResample(TPolyphaseContext* c, std::int16_t* const (&dst)[N], const std::int16_t* const (&src)[N],
                      int* consumed, int srcSize, int dstSize) {
  // The wide branch below knows only one source or exactly two, so a larger N would leave channels
  // uncomputed.
  static_assert(N == 1 || N == 2);
  std::int64_t index = c->index, frac = c->frac;
  const std::int64_t step = c->dstIncr / c->srcIncr, stepFrac = c->dstIncr % c->srcIncr;
  int n = 0;
  for (; n < dstSize; ++n) {
    const std::int64_t pos = index >> 10;  // floor, also before the start
    // Outputs whose taps reach past the samples there are (also mirrored ones at the start)
    // wait for the next block, so the block sizes never change the result.
    if (pos + c->taps > srcSize || -pos >= srcSize) break;
    std::int64_t val[N];
    // The fast path reads paddedTaps samples, so it needs that many in the buffer even though the
    // last ones meet zero taps.
    if (pos >= 0 && pos + c->paddedTaps <= srcSize) {
      const std::int16_t* filter = c->padded.data() + std::ptrdiff_t(c->paddedTaps) * (index & 1023);
      if constexpr (N == 1) val[0] = dot16(src[0] + pos, filter, c->paddedTaps);
      else dot16Pair(src[0] + pos, src[1] + pos, filter, c->paddedTaps, val[0], val[1]);
    } else {
      // Used before the start and where the real taps fit but the padding does not. The unpadded
      // row gives the same sum, since the padding adds nothing.
      const std::int16_t* filter = c->bank.data() + std::ptrdiff_t(c->taps) * (index & 1023);
      for (int k = 0; k < N; ++k) val[k] = edgeSum(src[k], pos, filter, c->taps);
    }
    // Each row sums to 32768, so the shift by 15 restores unity gain, and adding 16384 first
    // rounds to nearest.
    for (int k = 0; k < N; ++k) dst[k][n] = saturate((val[k] + 16384) >> 15);
    frac += stepFrac;
    index += step;
    // A single carry is enough, as frac and stepFrac are both below srcIncr.
    if (frac >= c->srcIncr) {
      frac -= c->srcIncr;
      ++index;
    }
  }
  *consumed = int(std::max<std::int64_t>(index, 0) / 1024);
  // The phase within the next input sample is kept: dropping it would shift every block.
  if (index >= 0) index &= 1023;
  c->index = index;
  c->frac = frac;
  return n;
}
}  // namespace

// Appends the block to the history, filters as far as the taps reach, then drops what was passed.
// The first calls return fewer samples than the ratio suggests, because the last outputs wait for
// later input. output needs room for nb_samples * ratio + 16 samples.
int audio_resample(TPolyphaseContext* c, std::int16_t* output, const std::int16_t* input, int nb_samples) {
  if (!c || nb_samples <= 0) return 0;
  // The history stays at the buffer's start; the block goes behind it.
  std::vector<std::int16_t>& buf = c->history;
  const size_t kept = buf.size();
  buf.resize(kept + size_t(nb_samples));
  std::memcpy(buf.data() + kept, input, size_t(nb_samples) * 2);
  const int lenout = int(nb_samples * c->ratio) + 16;
  int consumed = 0;
  std::int16_t* const dst[1] = {output};
  const std::int16_t* const src[1] = {buf.data()};
  const int count = polyphaseResample<1>(c, dst, src, &consumed, int(buf.size()), lenout);
  consumed = std::min(consumed, int(buf.size()));
  buf.erase(buf.begin(), buf.begin() + consumed);
  return count;
}

// Does the work of two audio_resample calls in one pass. That is possible only while both contexts
// stand at the same position with the same rates and history length; otherwise each channel is run
// alone and the first one's count is returned.
int audio_resample_pair(TPolyphaseContext* a, TPolyphaseContext* b, std::int16_t* outA, std::int16_t* outB,
                        const std::int16_t* inA, const std::int16_t* inB, int nb_samples) {
  if (!a || !b || nb_samples <= 0) return 0;
  if (a->index != b->index || a->frac != b->frac || a->history.size() != b->history.size() || a->taps != b->taps ||
      a->srcIncr != b->srcIncr || a->dstIncr != b->dstIncr) {
    const int n = audio_resample(a, outA, inA, nb_samples);
    audio_resample(b, outB, inB, nb_samples);
    return n;
  }
  const size_t kept = a->history.size();
  for (auto [c, in] : {std::pair{a, inA}, std::pair{b, inB}}) {
    c->history.resize(kept + size_t(nb_samples));
    std::memcpy(c->history.data() + kept, in, size_t(nb_samples) * 2);
  }
  int consumed = 0;
  std::int16_t* const dst[2] = {outA, outB};
  const std::int16_t* const src[2] = {a->history.data(), b->history.data()};
  const int count = polyphaseResample<2>(a, dst, src, &consumed, int(a->history.size()), int(nb_samples * a->ratio) + 16);
  // Only the first context was stepped, so the second takes over its position. Without this the
  // next call would find them unequal and its samples would be filtered at an old position.
  b->index = a->index;
  b->frac = a->frac;
  consumed = std::min(consumed, int(a->history.size()));
  for (TPolyphaseContext* c : {a, b}) c->history.erase(c->history.begin(), c->history.begin() + consumed);
  return count;
}

void audio_resample_close(TPolyphaseContext* c) { delete c; }

// ---- the stream resampler ----

TAudioStreamResampler::TAudioStreamResampler(int orgRate, int newRate, bool highQuality)
    : FOrgRate(orgRate > 0 ? orgRate : 1), FNewRate(newRate > 0 ? newRate : 1) {
  // Input samples per output sample in units of kOne, rounded to nearest: 96000 to 48000 gives
  // 1048576, and 24000 to 48000 gives 262144.
  samp_frac = std::int32_t((std::int64_t(FOrgRate) * kOne + FNewRate / 2) / FNewRate);
  // The filter is for downsampling only; at other ratios the flag is dropped whatever the caller
  // asked.
  fHighQuality = highQuality && samp_frac > kOne;
  if (fHighQuality) {
    // Twice the ratio rounded up, so the kernel spans that many input samples on both sides of its
    // centre: 4 taps for 2:1, and also for 1.5:1.
    filter_width = int(2 * ((samp_frac + kOne - 1) / kOne));
    MakeDownsampleFilter();
  }
}

TAudioStreamResampler::~TAudioStreamResampler() {
  if (FLibSampler && srcEntries().src_delete) srcEntries().src_delete(FLibSampler);
  for (TPolyphaseContext* c : FAVHan) audio_resample_close(c);
}

// Builds a triangular low-pass kernel as 256 phases of filter_width taps, in 14-bit fixed point.
// Both halves come from one loop, by symmetry around position 128 * w.
void TAudioStreamResampler::MakeDownsampleFilter() {
  const int w = filter_width;
  filter_bank.assign(size_t(256) * size_t(w), 0);
  // Maps a kernel position, in 1/256 samples, to its table cell: the low eight bits pick the phase
  // and the rest the tap, in reverse order. With w = 4, position 512 (the peak) is tap 1 of phase
  // 0, and 513 is tap 1 of phase 1.
  auto permute = [w](int a) { return (w - a / 256 - 1) + (a & 255) * w; };
  const double peak = double(std::int64_t(1) << 33) / samp_frac;
  for (int i = 0; i < 128 * w; ++i) {
    // Distance from the centre as a share of the triangle's half width, which equals the rate
    // ratio in input samples. For 2:1 the peak is 8192 and d would reach 1 at i = 512, two samples
    // out.
    const double d = double(i) * 2048 / samp_frac;
    const std::int32_t v = d < 1 ? std::int32_t(std::nearbyint(peak * (1 - d))) : 0;
    filter_bank[size_t(permute(128 * w + i))] = v;
    filter_bank[size_t(permute(128 * w - i))] = v;
  }
  for (int p = 0; p < 256; ++p) {
    std::int32_t s = 0;
    for (int t = 0; t < w; ++t) s += filter_bank[size_t(p * w + t)];
    // Spreads the rounding loss evenly so that each phase sums to about 16384, the gain Downsample
    // divides out. The integer division leaves an error smaller than w.
    const std::int32_t add = (16384 - s) / w;
    for (int t = 0; t < w; ++t) filter_bank[size_t(p * w + t)] += add;
  }
}

// Feeds the input through a 512-sample window in cbuffer. accum is the next output's position
// relative to the window's start, and holdover counts the samples kept from before; both carry
// over to the next call.
int TAudioStreamResampler::Downsample(TChannelState& st, const std::int16_t* in, int count, std::int16_t* out) {
  int produced = 0, remaining = count;
  const int w = filter_width;
  while (remaining > 0) {
    // Input needed for as many outputs as there are samples left, which is an upper bound when
    // downsampling. At 2:1 with w = 4, 2 held samples and 100 left it is 198 + 4 - 2 = 200, so k
    // is limited to the 100 available.
    const std::int64_t need = (std::int64_t(samp_frac) * (remaining - 1) + st.accum) / kOne + w - st.holdover;
    const int k = int(std::min<std::int64_t>({need, 512 - st.holdover, remaining}));
    if (k <= 0) break;
    std::memcpy(st.cbuffer + st.holdover, in, size_t(k) * 2);
    in += k;
    // The outputs whose taps all lie in the buffered samples (none when the first does not).
    const std::int64_t room = std::int64_t(st.holdover + k - w) * kOne + (kOne - 1) - st.accum;
    // In that case 102 samples are buffered, room is just under 99 * kOne, and n is 49 + 1 = 50.
    // The last output starts at sample 98 and uses 98 to 101.
    std::int64_t n = room < 0 ? 0 : room / samp_frac + 1;
    n = std::min<std::int64_t>(n, remaining);
    for (std::int64_t j = 0; j < n; ++j) {
      const std::int64_t index = st.accum / kOne;
      if (fHighQuality) {
        // The top eight of the 19 fraction bits choose the phase, hence the division by 2048.
        const int phase = int((st.accum / 2048) & 255);
        const std::int32_t* kernel = filter_bank.data() + phase * w;
        std::int64_t sum = 0;
        for (int t = 0; t < w; ++t) sum += std::int64_t(kernel[t]) * st.cbuffer[index + t];
        out[produced++] = sum < -(std::int64_t(1) << 29) ? -32768
                          : sum >= (std::int64_t(1) << 29) ? 32767
                                                           : std::int16_t((sum + 8192) / 16384);
      } else {
        out[produced++] = st.cbuffer[index];
      }
      st.accum += samp_frac;
    }
    remaining -= k;
    const int buffered = st.holdover + k;
    // Makes the position relative to the end of the window. A negative value means the next output
    // begins on samples already buffered; a positive one means it skips that far into the coming
    // input.
    st.accum -= std::int64_t(buffered) * kOne;
    // Keep the samples from the one the next output starts on (rounded down) to the last.
    if (st.accum < 0) {
      // Rounded up so that a partly passed sample stays: 1.5 samples back keeps 2 and leaves accum
      // at half a sample.
      const int keep = int(std::min<std::int64_t>((-st.accum + kOne - 1) / kOne, buffered));
      std::memmove(st.cbuffer, st.cbuffer + buffered - keep, size_t(keep) * 2);
      st.holdover = keep;
      st.accum += std::int64_t(keep) * kOne;
    } else {
      st.holdover = 0;
    }
  }
  return produced;
}

// Repeats the sample at or before each output position, without interpolation. No samples need to
// be held between blocks; accum alone carries the position over.
int TAudioStreamResampler::Upsample(TChannelState& st, const std::int16_t* in, int count, std::int16_t* out) {
  int produced = 0, remaining = count;
  while (remaining > 0) {
    const int k = std::min(512 - st.holdover, remaining);
    std::memcpy(st.cbuffer + st.holdover, in, size_t(k) * 2);
    in += k;
    remaining -= k;
    const int buffered = st.holdover + k;
    while (st.accum / kOne < buffered) {
      out[produced++] = st.cbuffer[st.accum / kOne];
      st.accum += samp_frac;
    }
    st.accum -= std::int64_t(buffered) * kOne;
    st.holdover = 0;
  }
  return produced;
}

int TAudioStreamResampler::Builtin(int nch, const std::int16_t* input, int samplesin, std::int16_t* output) {
  while (FChannels.size() < size_t(nch)) {
    // A kernel starts half its width before the first sample, on silence.
    FChannels.emplace_back();
    FChannels.back().holdover = fHighQuality ? filter_width / 2 : 0;
  }
  FSrcBuf.resize(size_t(samplesin));
  // The expected output plus a margin for the carried-over fraction, since the engines get no size
  // limit for the output.
  const size_t room = size_t(std::int64_t(samplesin) * FNewRate / FOrgRate) + 1024;
  FDstBuf.resize(room);
  int produced = 0;
  for (int c = 0; c < nch; ++c) {
    // A channel is copied out completely before its results are written back to its own slots, so
    // output may be the same buffer as input, even when the data grows.
    for (int i = 0; i < samplesin; ++i) FSrcBuf[size_t(i)] = input[std::ptrdiff_t(i) * nch + c];
    produced = samp_frac < kOne ? Upsample(FChannels[size_t(c)], FSrcBuf.data(), samplesin, FDstBuf.data())
                                : Downsample(FChannels[size_t(c)], FSrcBuf.data(), samplesin, FDstBuf.data());
    for (int i = 0; i < produced; ++i) output[std::ptrdiff_t(i) * nch + c] = FDstBuf[size_t(i)];
  }
  return produced;
}

int TAudioStreamResampler::Polyphase(int nch, const std::int16_t* input, int samplesin, std::int16_t* output,
                                     int mode) {
  if (FAVHan.size() < size_t(nch)) FAVHan.resize(size_t(nch), nullptr);
  FSrcBuf.resize(size_t(samplesin));
  FDstBuf.resize(size_t(std::int64_t(samplesin) * FNewRate / FOrgRate) + 1024);
  // Contexts are created on first use and kept, because their history joins one block to the next.
  // Mode 1, 2 or 3 becomes filter type 0, 1 or 2.
  for (int c = 0; c < nch; ++c)
    if (!FAVHan[size_t(c)]) FAVHan[size_t(c)] = audio_resample_init(1, FNewRate, FOrgRate, mode - 1);
  if (nch == 2) {
    // Stereo in one pass: both channels share the positions and the filter loads.
    FSrcBuf2.resize(size_t(samplesin));
    FDstBuf2.resize(FDstBuf.size());
    for (int i = 0; i < samplesin; ++i) {
      FSrcBuf[size_t(i)] = input[std::ptrdiff_t(i) * 2];
      FSrcBuf2[size_t(i)] = input[std::ptrdiff_t(i) * 2 + 1];
    }
    const int produced =
        audio_resample_pair(FAVHan[0], FAVHan[1], FDstBuf.data(), FDstBuf2.data(), FSrcBuf.data(), FSrcBuf2.data(), samplesin);
    for (int i = 0; i < produced; ++i) {
      output[std::ptrdiff_t(i) * 2] = FDstBuf[size_t(i)];
      output[std::ptrdiff_t(i) * 2 + 1] = FDstBuf2[size_t(i)];
    }
    return produced;
  }
  int produced = 0;
  for (int c = 0; c < nch; ++c) {
    for (int i = 0; i < samplesin; ++i) FSrcBuf[size_t(i)] = input[std::ptrdiff_t(i) * nch + c];
    produced = audio_resample(FAVHan[size_t(c)], FDstBuf.data(), FSrcBuf.data(), samplesin);
    for (int i = 0; i < produced; ++i) output[std::ptrdiff_t(i) * nch + c] = FDstBuf[size_t(i)];
  }
  return produced;
}

// Runs all channels through one libsamplerate state on float data. Returns -1 if no state could be
// made, which sends the caller to the built-in engine.
int TAudioStreamResampler::LibSampleRate(int nch, const std::int16_t* input, int samplesin, std::int16_t* output,
                                         int mode) {
  // The entries are called without a check here, so they must have been found before this is
  // reached.
  const TSrcEntries& e = srcEntries();
  // A state is tied to its channel count and converter, so a change of either replaces it and the
  // stream's filter history starts afresh.
  if (!FLibSampler || FLibChannels != nch || FLibConverter != mode - 4) {
    if (FLibSampler) e.src_delete(FLibSampler);
    int error = 0;
    FLibSampler = e.src_new(mode - 4, nch, &error);
    FLibChannels = nch, FLibConverter = mode - 4;
    if (!FLibSampler) return -1;
  }
  const size_t in = size_t(samplesin) * size_t(nch);
  FFloatIn.resize(in);
  const long outFrames = long(std::int64_t(FNewRate) * samplesin / FOrgRate) + 1;
  FFloatOut.resize(size_t(outFrames) * size_t(nch) + 1024);
  for (size_t i = 0; i < in; ++i) FFloatIn[i] = float(input[i]) / 32768.0f;
  // end_of_input stays 0: the block is part of a running stream, and the library holds back what
  // it still needs.
  TSrcData d{FFloatIn.data(), FFloatOut.data(), samplesin, outFrames, 0, 0, 0, double(FNewRate) / FOrgRate};
  long total = 0;
  while (d.input_frames > 0 && d.output_frames > 0) {
    if (e.src_process(FLibSampler, &d) != 0) break;
    // A call that used nothing and made nothing would repeat for ever.
    if (d.input_frames_used == 0 && d.output_frames_gen == 0) break;
    // The library may take or make only part of a block, so both pointers move on by what it
    // reports. Counts are in frames, hence the factor nch.
    total += d.output_frames_gen;
    d.data_in += d.input_frames_used * nch;
    d.input_frames -= d.input_frames_used;
    d.data_out += d.output_frames_gen * nch;
    d.output_frames -= d.output_frames_gen;
  }
  // Full scale 1.0 becomes 32768 and filter overshoot can go beyond it, so values are saturated
  // after rounding.
  for (long i = 0; i < total * nch; ++i) output[i] = saturate(std::lrint(double(FFloatOut[size_t(i)]) * 32768));
  return int(total);
}

// output must have room for the resampled block, which is larger than the input when the rate goes
// up. An empty block or no channels returns samplesin and touches no state.
int TAudioStreamResampler::Process(int nch, const std::int16_t* input, int samplesin, std::int16_t* output, int mode) {
  FMode = mode;
  if (samplesin <= 0 || nch <= 0) return samplesin;
  // At equal rates no engine runs, so no delay or rounding is added. The regions may overlap,
  // hence memmove.
  if (samp_frac == kOne) {
    if (output != input) std::memmove(output, input, size_t(samplesin) * size_t(nch) * 2);
    return samplesin;
  }
  if (mode >= 1 && mode <= 3) return Polyphase(nch, input, samplesin, output, mode);
  // libsamplerate takes ratios from 1/256 to 256.
  const double ratio = double(FNewRate) / FOrgRate;
  // Modes 4 to 8 pass converters 0 to 4 to the library. If it is absent, the ratio is out of range
  // or the state fails, the call falls through to the built-in engine, as it does for any other
  // mode.
  if (mode >= 4 && mode <= 8 && srcEntries().src_new && ratio >= 1.0 / 256 && ratio <= 256) {
    const int n = LibSampleRate(nch, input, samplesin, output, mode);
    if (n >= 0) return n;
  }
  return Builtin(nch, input, samplesin, output);
}
