// Vorbis through libvorbis in its packagings (Ogg pages cut anywhere, in-band header packets,
// headers in the format block, header-less ACM formats) against the ffmpeg tool's decode, and
// the encoder's raw records and Ogg pages read back.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include "codecs/audio/VorbisCodecAudio.h"
#include "codecs/audio/tests/AudioStreams.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

using namespace audio_streams;

namespace {

// The packets of an Ogg stream (one logical stream), by its lacing.
std::vector<QByteArray> oggPackets(const QByteArray& file) {
  std::vector<QByteArray> packets;
  QByteArray current;
  const auto* d = reinterpret_cast<const std::uint8_t*>(file.constData());
  for (qsizetype at = 0; at + 27 <= file.size();) {
    const int segments = d[at + 26];
    qsizetype body = at + 27 + segments;
    for (int s = 0; s < segments; ++s) {
      const int lace = d[at + 27 + s];
      current.append(file.constData() + body, lace);
      body += lace;
      if (lace < 255) packets.push_back(current), current.clear();
    }
    at = body;
  }
  return packets;
}

struct TVorbisMediaType {
  explicit TVorbisMediaType(int tag, int rate = 48000, int channels = 2, int avg = 0, const QByteArray& extra = {}) {
    block.resize(sizeof(WAVEFORMATEX) + size_t(extra.size()));
    WAVEFORMATEX wf{};
    wf.wFormatTag = WORD(tag);
    wf.nChannels = WORD(channels);
    wf.nSamplesPerSec = DWORD(rate);
    wf.nAvgBytesPerSec = DWORD(avg);
    wf.cbSize = WORD(extra.size());
    std::memcpy(block.data(), &wf, sizeof wf);
    std::memcpy(block.data() + sizeof wf, extra.constData(), size_t(extra.size()));
    mt.majortype = MEDIATYPE_Audio;
    mt.formattype = FORMAT_WaveFormatEx;
    mt.pbFormat = block.data();
    mt.cbFormat = ULONG(block.size());
  }
  std::vector<std::uint8_t> block;
  AM_MEDIA_TYPE mt{};
};

std::vector<std::int16_t> decodePackets(TVorbisCodecAudio& w, const std::vector<QByteArray>& packets) {
  std::vector<std::uint8_t> out(1 << 20);
  std::vector<std::int16_t> pcm;
  for (const QByteArray& p : packets) {
    std::int32_t got = 0;
    w.decode(nullptr, reinterpret_cast<const std::uint8_t*>(p.constData()), std::uint32_t(p.size()), out.data(),
             std::uint32_t(out.size()), got);
    const auto* s = reinterpret_cast<const std::int16_t*>(out.data());
    pcm.insert(pcm.end(), s, s + got / 2);
  }
  return pcm;
}

int worstDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, size_t n) {
  int worst = 0;
  for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

class VorbisCodec : public ::testing::Test {
 protected:
  void SetUp() override {
    QByteArray v;
    if (RunTestProgram(QStringLiteral("ffmpeg"), {QStringLiteral("-version")}, &v) != 0) GTEST_SKIP() << "no ffmpeg";
    RegisterAudioLibraryModules();
    TVorbisCodecAudio probe;
    probe.init(QStringLiteral("OggVorbis.dll"), 0x15005, nullptr);
    if (!probe.FHan) GTEST_SKIP() << "libvorbis not installed";
  }
  QByteArray makeOgg(int channels) {
    path = dir.filePath(QStringLiteral("t%1.ogg").arg(channels));
    return makeStream(path, {"-c:a", "libvorbis", "-q:a", "4"}, channels);
  }
  QTemporaryDir dir;
  QString path;
};

TEST_F(VorbisCodec, OggPagesCutAnywhereDecodeAsFfmpegDoes) {
  for (int channels : {2, 6}) {
    SCOPED_TRACE(channels);
    const QByteArray ogg = makeOgg(channels);
    ASSERT_FALSE(ogg.isEmpty());
    TVorbisMediaType type(0x566F, 48000, channels);
    TVorbisCodecAudio w;
    ASSERT_TRUE(w.init(QStringLiteral("OggVorbis.dll"), 0x15005, &type.mt));
    const std::vector<std::int16_t> ours = feed(w, ogg), ref = ffmpegDecode(path);
    EXPECT_TRUE(w.FIsOggS);
    EXPECT_EQ(w.FChannel, channels);
    EXPECT_EQ(w.FSampleRate, 48000);
    // The last page's granule position ends the stream at the second encoded; the ffmpeg tool
    // stops a little short of it. Every one of its samples is there.
    ASSERT_EQ(ours.size(), 48000u * channels);
    ASSERT_LE(ref.size(), ours.size());
    EXPECT_LE(worstDifference(ours, ref, ref.size()), 1) << "channels in WAVE order";
  }
}

TEST_F(VorbisCodec, HeadersInBandOrInTheFormatBlock) {
  const QByteArray ogg = makeOgg(2);
  ASSERT_FALSE(ogg.isEmpty());
  const std::vector<std::int16_t> ref = ffmpegDecode(path);
  std::vector<QByteArray> packets = oggPackets(ogg);
  ASSERT_GT(packets.size(), 4u);

  // Matroska style: the three headers are the first three samples.
  TVorbisMediaType bare(0x566F);
  TVorbisCodecAudio inBand;
  ASSERT_TRUE(inBand.init(QStringLiteral("OggVorbis.dll"), 0x15005, &bare.mt));
  EXPECT_TRUE(decodePackets(inBand, {packets.begin(), packets.begin() + 2}).empty());
  EXPECT_FALSE(inBand.FInitHeader);
  decodePackets(inBand, {packets[2]});
  EXPECT_TRUE(inBand.FInitHeader) << "synthesis opens on the third header";
  const std::vector<std::int16_t> a = decodePackets(inBand, {packets.begin() + 3, packets.end()});

  // The headers laid end to end behind the format.
  TVorbisMediaType withHeaders(0x566F, 48000, 2, 0, packets[0] + packets[1] + packets[2]);
  TVorbisCodecAudio inBlock;
  ASSERT_TRUE(inBlock.init(QStringLiteral("OggVorbis.dll"), 0x15005, &withHeaders.mt));
  EXPECT_TRUE(inBlock.FInitHeader);
  const std::vector<std::int16_t> b = decodePackets(inBlock, {packets.begin() + 3, packets.end()});

  // A caller with little room gets the rest on later calls and at the end.
  TVorbisCodecAudio narrow;
  ASSERT_TRUE(narrow.init(QStringLiteral("OggVorbis.dll"), 0x15005, &withHeaders.mt));
  std::vector<std::int16_t> c;
  std::uint8_t small[1000];
  auto take = [&](std::int32_t got) {
    ASSERT_LE(got, std::int32_t(sizeof small));
    c.insert(c.end(), reinterpret_cast<std::int16_t*>(small), reinterpret_cast<std::int16_t*>(small) + got / 2);
  };
  for (auto p = packets.begin() + 3; p != packets.end(); ++p) {
    std::int32_t got = 0;
    narrow.decode(nullptr, reinterpret_cast<const std::uint8_t*>(p->constData()), std::uint32_t(p->size()), small,
                  sizeof small, got);
    take(got);
  }
  for (std::int32_t got = 1; got > 0;) {
    narrow.drain(small, sizeof small, got);
    take(got);
  }
  EXPECT_EQ(c, b);

  // Bare packets carry no end position: everything ffmpeg gives is there, and a little more.
  for (const auto* got : {&a, &b}) {
    ASSERT_GE(got->size(), ref.size());
    EXPECT_LE(worstDifference(*got, ref, ref.size()), 1);
  }
}

TEST_F(VorbisCodec, AcmFormatsWithoutHeaders) {
  struct Case {
    int tag, rate, channels, avg;
    bool opens;
  } cases[] = {
      {0x6750, 44100, 2, 16000, true},   // quality 0.4
      {0x6750, 48000, 2, 8000, true},    // the first row, quality 0
      {0x674F, 22050, 1, 12000, true},   // mode 1
      {0x6750, 44100, 2, 15000, false},  // no such byte rate
      {0x6750, 32000, 2, 16000, false},  // no such row
      {0x6751, 44100, 2, 16000, false},  // mode 3 needs its header pages
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SCOPED_TRACE(c.avg);
    TVorbisMediaType type(c.tag, c.rate, c.channels, c.avg, QByteArray(8, '\0'));
    TVorbisCodecAudio w;
    EXPECT_EQ(w.init(QStringLiteral("OggVorbis.dll"), 0x15005, &type.mt), c.opens);
    if (c.opens) {
      EXPECT_TRUE(w.FInitHeader);
    }
  }
}

std::vector<std::int16_t> sine(int rate, int channels, int seconds) {
  std::vector<std::int16_t> s(size_t(rate) * size_t(channels) * size_t(seconds));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = std::int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(i / size_t(channels)) / rate));
  return s;
}

TEST_F(VorbisCodec, RawEncodingReadBackThroughRegeneratedHeaders) {
  TVorbisCodecAudio enc;
  enc.init(QStringLiteral("OggVorbis.dll"), 0x15005, nullptr);
  int headerLen = -1;
  ASSERT_TRUE(enc.InitEnc(44100, 2, 0, 0.4f, nullptr, headerLen, false, true));
  const std::vector<std::int16_t> in = sine(44100, 2, 1);
  std::vector<std::uint8_t> out(1 << 20);
  bool ispack = false;
  int n = enc.encode(reinterpret_cast<const std::uint8_t*>(in.data()), std::uint32_t(in.size() * 2), out.data(), ispack);
  n += enc.encode(nullptr, 0, out.data() + n, ispack);  // the end of the stream
  ASSERT_GT(n, 0);
  std::vector<QByteArray> packets;
  std::int64_t total = 0;
  for (int at = 0; at < n;) {
    std::int64_t duration;
    std::int32_t length;
    std::memcpy(&duration, out.data() + at, 8);
    std::memcpy(&length, out.data() + at + 8, 4);
    ASSERT_LE(at + 12 + length, n) << "the length field matches the packet that follows";
    packets.emplace_back(reinterpret_cast<const char*>(out.data() + at + 12), length);
    total += duration;
    at += 12 + length;
  }
  EXPECT_NEAR(double(total), 1e7, 1e7 * 0.03) << "durations add up to the second encoded";

  // The ACM format of that quality: headers made again by the encoder, then the bare packets.
  TVorbisMediaType type(0x6750, 44100, 2, 16000, QByteArray(8, '\0'));
  TVorbisCodecAudio dec;
  ASSERT_TRUE(dec.init(QStringLiteral("OggVorbis.dll"), 0x15005, &type.mt));
  const std::vector<std::int16_t> back = decodePackets(dec, packets);
  ASSERT_GE(back.size(), in.size() * 9 / 10);
  double err = 0, sig = 0;
  for (size_t i = 4096; i < in.size() * 9 / 10; ++i) err += std::pow(back[i] - in[i], 2), sig += std::pow(in[i], 2);
  EXPECT_GT(10 * std::log10(sig / err), 20) << "the sine comes back";
}

TEST_F(VorbisCodec, OggEncodingIsSeenByFfprobe) {
  TVorbisCodecAudio enc;
  enc.init(QStringLiteral("OggVorbis.dll"), 0x15005, nullptr);
  std::vector<std::uint8_t> out(1 << 20);
  int headerLen = 0;
  ASSERT_TRUE(enc.InitEnc(48000, 2, 128, 0, out.data(), headerLen, true, false));
  ASSERT_GT(headerLen, 0);
  const std::vector<std::int16_t> in = sine(48000, 2, 1);
  bool ispack = true;
  int n = headerLen;
  n += enc.encode(reinterpret_cast<const std::uint8_t*>(in.data()), std::uint32_t(in.size() * 2), out.data() + n, ispack);
  EXPECT_FALSE(ispack);
  n += enc.encode(nullptr, 0, out.data() + n, ispack);
  const QString file = dir.filePath(QStringLiteral("enc.ogg"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(out.data()), n);
  f.close();
  QByteArray probe;
  RunTestProgram(QStringLiteral("ffprobe"),
                 {"-v", "error", "-show_entries", "stream=codec_name,channels,sample_rate", "-of", "csv=p=0", file},
                 &probe);
  EXPECT_EQ(probe.trimmed(), QByteArray("vorbis,48000,2"));
  const std::vector<std::int16_t> decoded = ffmpegDecode(file);
  EXPECT_NEAR(double(decoded.size()), double(in.size()), 2048.0);
}

}  // namespace
