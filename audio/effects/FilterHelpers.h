#pragma once
// Filter building blocks of the surround, headphone and crossover stages: the cookbook biquad,
// a windowed-sinc FIR designer with its seven windows, and dot products over plain and ring
// buffers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// A sample rounded to the nearest and clipped to 16 bits.
inline std::int16_t clip16(double v) { return std::int16_t(std::lrint(std::clamp(v, -32768.0, 32767.0))); }

struct TBiquad {
  double c[5];          // b0/a0, b1/a0, b2/a0, a1/a0, a2/a0
  double x1, x2, y1, y2;
};

// Kinds: 0 low-pass, 1 high-pass, 2 band-pass (0 dB peak), 3 notch, 4 peaking, 5 low shelf,
// 6 high shelf; bandwidth in octaves. Null for an unknown kind.
std::unique_ptr<TBiquad> BiquadCreate(int kind, float dbGain, float freq, float srate, float bandwidth);
float BiquadProcess(TBiquad& f, float x);

// n coefficients (a high-pass of even length gets one more); w[0] the cut-off, 1.0 = half the
// sample rate. kind 0 low-pass, 1 high-pass; window 0..6 (boxcar, triangular, Hamming,
// Hanning, Blackman, flat-top, Kaiser with beta opt). Empty for n 0 or an unknown window.
std::vector<float> design_fir(unsigned& n, const float* w, int kind, int window, float opt);
void window_boxcar(int n, float* w);
void window_triang(int n, float* w);
void window_hamming(int n, float* w);
void window_hanning(int n, float* w);
void window_blackman(int n, float* w);
void window_flattop(int n, float* w);
void window_kaiser(int n, float* w, float beta);
double bessel_i0(double x);

float dot_float(const float* a, const float* b, int n);
float dot_smallint(const std::int16_t* a, const float* b, int n);
// The n ring entries before pos, oldest first, against the coefficients.
float fir_ring_float(const float* buf, int pos, int buflen, int n, const float* coefs);
std::int16_t fir_ring_smallint(const std::int16_t* buf, int pos, int buflen, int n, const float* coefs);
