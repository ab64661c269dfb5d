// The sequence-header and audio frame-header parsers on streams the ffmpeg tool made, against
// what ffprobe says of the same streams.
#include <QFile>
#include "IntegrationSupport.h"
#include "demux/common/AudioWaveFormats.h"
#include "demux/common/VideoSequenceHeaders.h"

namespace {

// The payload of the first unit behind 00 00 01 whose first byte satisfies the test.
template <typename Test>
QByteArray firstUnit(const QByteArray& b, Test test) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData());
  // A match needs a byte behind the type byte, so a unit of one byte at the very end of the data
  // is not found.
  for (qsizetype i = 0; i + 4 < b.size(); ++i) {
    if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1 || !test(p[i + 3])) continue;
    // The unit runs to the next 00 00 01, or to the end of the data for the last one. Before a
    // four-byte start code its leading zero stays at the end of the payload.
    qsizetype end = b.indexOf(QByteArray("\x00\x00\x01", 3), i + 3);
    if (end < 0) end = b.size();
    // The type byte is kept as the first byte, so callers step over it with + 1 and size - 1
    // before parsing.
    return b.mid(i + 3, end - i - 3);
  }
  return {};
}

// ffprobe writes the rate as a fraction: "30000/1001" gives about 29.97. Text without exactly one
// slash gives 0.
double probeRate(const TProbeStream& s) {
  const QStringList r = s.frameRate.split(QLatin1Char('/'));
  return r.size() == 2 ? r[0].toDouble() / r[1].toDouble() : 0;
}
}  // namespace

TEST(StreamHeaders, MpegSequenceHeaderOfAnNtscStream) {
  INTEGRATION_FIXTURE("ntsc.m2v", path, probe);
  const TProbeStream* s = probe->FirstOfType(QStringLiteral("video"));
  ASSERT_TRUE(s);
  const QByteArray seq = firstUnit(FileBytes(path), [](std::uint8_t b) { return b == 0xB3; });
  ASSERT_FALSE(seq.isEmpty());
  TVideoSequenceInfo info{};
  ASSERT_EQ(ParseMpegSequenceHeader(info, reinterpret_cast<const std::uint8_t*>(seq.constData()) + 1,
                                    std::int32_t(seq.size() - 1)),
            0);
  EXPECT_EQ(info.width, s->width);
  EXPECT_EQ(info.height, s->height);
  // fps holds ten thousand times the rate. The tolerance is tight enough to tell 29.97 from 30.
  EXPECT_NEAR(info.fps / 10000, probeRate(*s), 1e-3);
}

TEST(StreamHeaders, H264SequenceParameterSets) {
  struct TCase {
    const char* file;
    std::int32_t codedHeight;  // before cropping
  };
  for (const TCase& c : {TCase{"1080.h264", 1088}, TCase{"cqm.h264", 288}}) {
    SCOPED_TRACE(c.file);
    INTEGRATION_FIXTURE(c.file, path, probe);
    const TProbeStream* s = probe->FirstOfType(QStringLiteral("video"));
    ASSERT_TRUE(s);
    // The low five bits of an H.264 unit's first byte are its type: 0x67 and 0x27 both give 7, a
    // sequence parameter set.
    const QByteArray sps = firstUnit(FileBytes(path), [](std::uint8_t b) { return (b & 0x1F) == 7; });
    ASSERT_GT(sps.size(), 4);
    TVideoSequenceInfo info{};
    ParseH264Sps(info, reinterpret_cast<const std::uint8_t*>(sps.constData()) + 1, std::int32_t(sps.size() - 1));
    EXPECT_EQ(info.width, s->width);
    // The height comes in whole macroblock rows, so it is not compared with ffprobe's: 1080 lines
    // need 68 rows of 16, which is 1088, while 288 is already 18 rows.
    EXPECT_EQ(info.height, c.codedHeight);
    // The VUI counts fields: its rate halved is the picture rate.
    EXPECT_NEAR(info.fps / 10000, probeRate(*s), 1e-3);
  }
}

TEST(StreamHeaders, AudioFramesAnnounceFfprobesFormat) {
  for (const char* file : {"ac3-32000.ac3", "ac3-44100.ac3", "ac3-48000.ac3", "stereo.eac3", "six.dts"}) {
    SCOPED_TRACE(file);
    INTEGRATION_FIXTURE(file, path, probe);
    const TProbeStream* s = probe->FirstOfType(QStringLiteral("audio"));
    ASSERT_TRUE(s);
    const QByteArray b = FileBytes(path);
    Tdemux_audio_header sh{};
    const bool dts = QString::fromLatin1(file).endsWith(QLatin1String(".dts"));
    ASSERT_TRUE(SetAc3DtsWave(&sh, reinterpret_cast<const std::uint8_t*>(b.constData()), std::int32_t(b.size()), dts,
                              {1, 1, 1, 1}));
    ASSERT_TRUE(sh.wf);
    EXPECT_EQ(sh.wf->wFormatTag, dts ? 0x2001 : 0x2000);
    EXPECT_EQ(int(sh.wf->nSamplesPerSec), s->sampleRate);
    EXPECT_EQ(sh.wf->nChannels, s->channels);
    // The wave format counts bytes and ffprobe bits: 448000 bit/s must appear as 56000.
    EXPECT_EQ(std::int64_t(sh.wf->nAvgBytesPerSec) * 8, s->bitRate);
    // The caller owns the wave format and releases it with free, so it has to come from the malloc
    // family.
    std::free(sh.wf);
  }
}
