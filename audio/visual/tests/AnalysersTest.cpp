#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <random>
#include "audio/visual/AlphaBlend.h"
#include "audio/visual/Spectrum.h"
#include "audio/visual/Waveform.h"
#include "foundation/graphics/FastDIB.h"

namespace {
// numpy's reading of a block: the same conversions, FFT and scaling, as rows of integers.
const char* const kReference = R"PY(
import sys, json
import numpy as np
path, kind, bits, ch, isfloat, mix, points, miny, maxy = sys.argv[1:10]
bits, ch, isfloat, mix, points, miny, maxy = int(bits), int(ch), int(isfloat), int(mix), int(points), int(miny), int(maxy)
raw = open(path, 'rb').read()
if bits == 8:
    s = (np.frombuffer(raw, np.uint8).astype(np.int64) - 128) * 256
elif bits == 16:
    s = np.frombuffer(raw, '<i2').astype(np.int64)
elif bits == 24:
    b = np.frombuffer(raw, np.uint8).reshape(-1, 3).astype(np.int64)
    v = b[:, 0] | (b[:, 1] << 8) | (b[:, 2] << 16)
    v = np.where(v >= 1 << 23, v - (1 << 24), v)
    s = np.fix(v / 256).astype(np.int64)
elif isfloat:
    f = np.frombuffer(raw, '<f4').astype(np.float64)
    s = np.round(f * 32767).astype(np.int64) if kind == 'spectrum' else f
else:
    s = np.fix(np.frombuffer(raw, '<i4').astype(np.float64) / 65536).astype(np.int64)
frames = len(s) // ch
s = s[:frames * ch].reshape(frames, ch)[:, :min(ch, 10)]
c = s.shape[1]
rows = []
if kind == 'spectrum':
    h = min(frames // 2, points // 2)
    series = [np.fix(s.sum(axis=1) / c)] if mix else [s[:, k] for k in range(c)]
    factor = {2: 11.0, 4: 10.0, 8: 9.0, 16: 8.0, 32: 7.0, 64: 6.0, 128: 5.0, 256: 4.0, 512: 3.2, 1024: 2.4, 2048: 1.5, 4096: 1.2, 8192: 1.0}[points]
    for x in series:
        buf = np.zeros(points)
        buf[:h] = x[:h]
        pre = buf.copy()
        pre[1:] = buf[1:] - 0.9 * buf[:-1]
        mag = np.round(np.abs(np.fft.fft(pre))[:points // 2])
        v = np.maximum(0, mag * factor - 50000)
        v = (maxy - miny) * v / 700000
        v = np.sqrt((maxy - miny) * v)
        rows.append([int(t) for t in np.round(miny + v)])
else:
    if isfloat:
        u = np.clip(np.round(s * 32768.0 + 32768.0), 0, 65535).astype(np.int64)
    else:
        u = np.clip(s + 32768, 0, 65535)
    n = min(frames, points)
    series = [np.clip(np.fix(u.sum(axis=1) / c), 0, 65535).astype(np.int64)] if mix else [u[:, k] for k in range(c)]
    for x in series:
        rows.append([int(t) for t in (x[:n] * (maxy - miny) // 65536 + miny)])
print(json.dumps(rows))
)PY";

std::vector<std::vector<int>> reference(const QString& file, const char* kind, int bits, int channels, bool isFloat, bool mix,
                                        int points, int minY, int maxY) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"), QString::fromLatin1(kReference), file, QLatin1String(kind), QString::number(bits), QString::number(channels),
           QString::number(isFloat), QString::number(mix), QString::number(points), QString::number(minY), QString::number(maxY)});
  p.waitForFinished(60000);
  std::vector<std::vector<int>> rows;
  for (const QJsonValue& r : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
    rows.emplace_back();
    for (const QJsonValue& v : r.toArray()) rows.back().push_back(v.toInt());
  }
  return rows;
}

// Two tones a channel, each channel its own pair, as little-endian samples of the width.
QByteArray tones(int frames, int channels, int bits, bool isFloat) {
  QByteArray out;
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      const double x = 0.4 * std::sin(2 * M_PI * (300.0 + 150 * c) * f / 44100) + 0.3 * std::sin(2 * M_PI * (4000.0 + 700 * c) * f / 44100);
      if (isFloat) {
        const float v = float(x);
        out.append(reinterpret_cast<const char*>(&v), 4);
        continue;
      }
      const std::int64_t full = (std::int64_t(1) << (bits - 1)) - 1;
      std::int64_t v = std::llround(x * double(full));
      if (bits == 8) v += 128;
      for (int b = 0; b < bits / 8; ++b) out += char((v >> (8 * b)) & 0xFF);
    }
  return out;
}

struct TCaught {
  std::vector<std::vector<int>> rows;
  int numSamples = -1, channels = -1;
  TDCVisualNotifyEvent Event() {
    return [this](void*, PVisualBuffer data, int, int, int n, int c) {
      numSamples = n;
      channels = c;
      rows.assign(std::size_t(c), {});
      for (int r = 0; r < c; ++r) rows[std::size_t(r)].assign((*data)[r], (*data)[r] + VisualPoints);
    };
  }
};
}  // namespace

TEST(Analysers, SpectrumAndWaveformAgainstNumpy) {
  QTemporaryDir dir;
  const struct {
    int bits, channels;
    bool isFloat;
  } formats[] = {{8, 2, false}, {16, 2, false}, {24, 2, false}, {32, 2, false}, {32, 2, true}, {16, 12, false}};
  for (const auto& f : formats)
    for (bool mix : {true, false}) {
      SCOPED_TRACE(::testing::Message() << f.bits << " bits " << f.channels << " ch float " << f.isFloat << " mix " << mix);
      const QByteArray block = tones(2048, f.channels, f.bits, f.isFloat);
      const QString file = dir.filePath(QStringLiteral("block.raw"));
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(block);
      out.close();

      TDCSpectrum spectrum;
      spectrum.MixChannels = mix;
      spectrum.SetFFTSize(fts2048);
      TCaught bins;
      spectrum.OnSpectrumData = bins.Event();
      spectrum.Process(block.constData(), int(block.size()), f.bits, f.channels, f.isFloat);
      const auto wantBins = reference(file, "spectrum", f.bits, f.channels, f.isFloat, mix, 2048, 0, 100);
      ASSERT_EQ(bins.channels, mix ? 1 : std::min(f.channels, 10));
      EXPECT_EQ(bins.numSamples, 1024);
      ASSERT_EQ(wantBins.size(), bins.rows.size());
      int worst = 0, peak = 0;
      for (std::size_t r = 0; r < wantBins.size(); ++r)
        for (std::size_t k = 0; k < wantBins[r].size(); ++k) {
          worst = std::max(worst, std::abs(bins.rows[r][k] - wantBins[r][k]));
          peak = std::max(peak, bins.rows[r][k]);
        }
      EXPECT_LE(worst, 1);
      EXPECT_GT(peak, 20);  // the tones stand out

      TDCWaveform waveform;
      waveform.MixChannels = mix;
      waveform.MinY = -200;
      waveform.MaxY = 200;
      TCaught trace;
      waveform.OnWaveformData = trace.Event();
      waveform.Process(block.constData(), int(block.size()), f.bits, f.channels, f.isFloat);
      const auto wantTrace = reference(file, "waveform", f.bits, f.channels, f.isFloat, mix, 512, -200, 200);
      EXPECT_EQ(trace.numSamples, 512);
      ASSERT_EQ(wantTrace.size(), trace.rows.size());
      for (std::size_t r = 0; r < wantTrace.size(); ++r)
        EXPECT_TRUE(std::equal(wantTrace[r].begin(), wantTrace[r].end(), trace.rows[r].begin())) << "row " << r;
    }
}

TEST(Analysers, EdgeValues) {
  // 8-bit silence: MinY everywhere; 4096 bytes of 16-bit stereo feed 512 of 1024 points.
  TDCSpectrum spectrum;
  spectrum.MinY = 7;
  TCaught caught;
  spectrum.OnSpectrumData = caught.Event();
  const QByteArray silence(4096, char(128));
  spectrum.Process(silence.constData(), int(silence.size()), 8, 2, false);
  EXPECT_EQ(caught.numSamples, 512);
  for (int k = 0; k < 512; ++k) EXPECT_EQ(caught.rows[0][std::size_t(k)], 7);
  const QByteArray quiet(4096, '\0');
  spectrum.Process(quiet.constData(), int(quiet.size()), 16, 2, false);
  EXPECT_EQ(caught.numSamples, 512);
  spectrum.SetSampleSkip(0);
  EXPECT_EQ(spectrum.SampleSkip(), 1);
  // Nothing for widths it does not know, or nothing at all.
  caught.numSamples = -1;
  spectrum.Process(quiet.constData(), int(quiet.size()), 12, 2, false);
  spectrum.Process(nullptr, 100, 16, 2, false);
  spectrum.Process(quiet.constData(), 0, 16, 2, false);
  EXPECT_EQ(caught.numSamples, -1);

  TDCWaveform waveform;
  waveform.MinY = -200;
  waveform.MaxY = 200;
  TCaught trace;
  waveform.OnWaveformData = trace.Event();
  const std::int16_t samples[4] = {0, 0, -32768, -32768};
  waveform.Process(samples, sizeof samples, 16, 2, false);
  EXPECT_EQ(trace.numSamples, 2);
  EXPECT_EQ(trace.rows[0][0], 0);
  EXPECT_EQ(trace.rows[0][1], -200);
  waveform.SetNumSamples(100000);
  EXPECT_EQ(waveform.NumSamples(), VisualPoints);
}

TEST(Analysers, BlendMatchesItsByteFormulaForEveryAlpha) {
  std::mt19937 rng(5);
  const int w = 17, h = 3;  // an odd count: the wide variant's last pixel alone
  std::vector<std::uint32_t> a(w * h), b(w * h), plain(w * h), wide(w * h);
  for (auto& p : a) p = rng();
  for (auto& p : b) p = rng();
  for (int alpha = 1; alpha <= 32; ++alpha) {
    BlendPixelsPlain(a.data(), b.data(), plain.data(), alpha, h, w);
    BlendPixelsWide(a.data(), b.data(), wide.data(), alpha, h, w);
    for (int i = 0; i < w * h; ++i)
      for (int byte = 0; byte < 4; ++byte) {
        const std::uint32_t x = (a[std::size_t(i)] >> (8 * byte)) & 0xFF, y = (b[std::size_t(i)] >> (8 * byte)) & 0xFF;
        const std::uint32_t want = (x * std::uint32_t(32 - alpha) + y * std::uint32_t(alpha)) / 32;
        ASSERT_EQ((plain[std::size_t(i)] >> (8 * byte)) & 0xFF, want) << alpha << ' ' << i << ' ' << byte;
        ASSERT_EQ((wide[std::size_t(i)] >> (8 * byte)) & 0xFF, want) << alpha << ' ' << i << ' ' << byte;
      }
  }
  TFastDIB one, two, out, small;
  one.SetSize(4, 2);
  two.SetSize(4, 2);
  out.SetSize(4, 2);
  small.SetSize(2, 2);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) {
      one.SetPixel(x, y, 0xFFFFFFFF);
      two.SetPixel(x, y, 0x00000000);
      out.SetPixel(x, y, 0x12345678);
    }
  BlendFastDIB(one, two, small, 2);  // sizes differ: nothing happens
  BlendFastDIB(one, two, out, 2);
  EXPECT_EQ(out.GetPixel(3, 1), 0xEFEFEFEFu);  // 255 × 30 / 32 = 239
}
