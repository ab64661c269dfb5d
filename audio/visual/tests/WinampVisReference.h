/*
 * Computes the expected waveform and spectrum rows in a Python process, independently of the C++
 * code they are compared with. Reference() writes the block offsets to a text file, passes its
 * path and the format as arguments, and turns the JSON the script prints into one TRows per
 * offset. Signed() and SignedHex() bring a module's rows to the same signed integers, so both
 * sides compare directly.
 */
#pragma once
// numpy's reading of the rows a visualisation module gets from blocks of raw samples: the 8-bit
// scale, 1152 frames into 576 waveform bands, 576 frames through a 1024-point FFT (|X| / 20).
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <array>
#include <vector>

namespace visref {

struct TRows {
  std::array<std::vector<int>, 2> wave, spec;
};

// Samples are narrowed first, mixed next and clipped last. 16-bit samples divide by 256 towards
// zero, so −300 gives −1, not −2. A one-row module gets the average of all channels, repeated in
// both rows. Each waveform value averages two frames; the FFT takes the first 512 samples,
// zero-padded to 1024. The 1152 silent frames appended keep a block full as long as its offset is
// at most the frame count.
inline const char* const kScript = R"PY(
import sys, json
import numpy as np
path, bits, ch, isfloat, mch = sys.argv[1:6]
bits, ch, isfloat, mch = int(bits), int(ch), int(isfloat), int(mch)
offsets = [int(x) for x in open(sys.argv[6]).read().split()]
raw = open(path, 'rb').read()
def halfaway(x):
    return np.sign(x) * np.floor(np.abs(x) + 0.5)
if bits == 8:
    s = np.frombuffer(raw, np.uint8).astype(np.int64) - 128
elif bits == 16:
    s = np.fix(np.frombuffer(raw, '<i2').astype(np.float64) / 256)
elif bits == 24:
    b = np.frombuffer(raw, np.uint8).reshape(-1, 3).astype(np.int64)
    v = b[:, 0] | (b[:, 1] << 8) | (b[:, 2] << 16)
    v = np.where(v >= 1 << 23, v - (1 << 24), v)
    s = np.fix(v / 32768.0)
elif isfloat:
    s = halfaway(np.frombuffer(raw, '<f4').astype(np.float64) * 256.0)
else:
    s = np.fix(np.frombuffer(raw, '<i4').astype(np.float64) / 8388352)
frames = len(s) // ch
s = s[:frames * ch].reshape(frames, ch)
s = np.vstack([s, np.zeros((1152, ch))])
out = []
for off in offsets:
    block = s[off:off + 1152]
    if mch == 1:
        series = [np.fix(block.sum(axis=1) / ch)]
    else:
        series = [block[:, 0], block[:, 1] if ch >= 2 else block[:, 0]]
    wave, spec = [], []
    for x in series:
        wave.append([int(t) for t in np.clip(np.fix(x.reshape(576, 2).sum(axis=1) / 2), -128, 127)])
        buf = np.zeros(1024)
        buf[:512] = np.clip(x[:512], -128, 127)
        mag = np.abs(np.fft.fft(buf))[:512]
        spec.append([int(t) for t in np.clip(halfaway(mag / 20), -128, 127)])
    if len(series) == 1:
        wave.append(wave[0]); spec.append(spec[0])
    out.append({'wave': wave, 'spec': spec})
print(json.dumps(out))
)PY";

// Rows for the blocks that start at each frame offset of the raw file (past its end: silence).
inline std::vector<TRows> Reference(const QString& rawFile, int bits, int channels, bool isFloat, int moduleChannels,
                                    const std::vector<int>& offsets) {
  const QString list = rawFile + QStringLiteral(".offsets");
  {
    // The inner scope closes the file, which flushes it, before Python starts reading.
    QFile f(list);
    f.open(QIODevice::WriteOnly);
    for (int o : offsets) f.write(QByteArray::number(o) + '\n');
  }
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kScript), rawFile, QString::number(bits),
                                               QString::number(channels), QString::number(isFloat), QString::number(moduleChannels), list});
  // Output that is missing or is not JSON ends as an empty array, so the caller gets no rows
  // rather than an error.
  p.waitForFinished(120000);
  std::vector<TRows> rows;
  for (const QJsonValue& entry : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
    TRows r;
    for (int k = 0; k < 2; ++k) {
      for (const QJsonValue& v : entry[QStringLiteral("wave")][k].toArray()) r.wave[k].push_back(v.toInt());
      for (const QJsonValue& v : entry[QStringLiteral("spec")][k].toArray()) r.spec[k].push_back(v.toInt());
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

// A row as signed values, from a module's bytes or a logged hexadecimal row.
inline std::vector<int> Signed(const unsigned char* row, int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[std::size_t(i)] = static_cast<signed char>(row[i]);
  return v;
}
inline std::vector<int> SignedHex(const QByteArray& hex, int n) {
  const QByteArray bytes = QByteArray::fromHex(hex);
  // The length is cut to the bytes decoded, so a truncated row compares unequal instead of being
  // read past its end.
  return Signed(reinterpret_cast<const unsigned char*>(bytes.constData()), std::min(n, int(bytes.size())));
}

}  // namespace visref
