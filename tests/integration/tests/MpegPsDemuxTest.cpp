// The program-stream demuxer against the ffmpeg tool: each stream's bytes joined equal what
// `ffmpeg -c copy` takes out of the same file, packet times are the PES times ffprobe reads, and
// the format blocks say what ffprobe says.
#include <QFile>
#include <cmath>
#include <memory>
#include "IntegrationSupport.h"
#include "demux/common/EsFormats.h"
#include "demux/mpegps/MpegPsDemuxer.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "platform/vcl/HandleStream.h"

namespace {


struct TDrained {
  QByteArray bytes;
  std::vector<double> times;  // of the packets that carry one
};

TDrained drain(Tdemux_stream* ds) {
  TDrained out;
  while (FillStreamBuffer(ds)) {
    const Tdemux_packet* p = ds->current;
    out.bytes.append(reinterpret_cast<const char*>(p->buffer), p->len);
    if (p->pts != 0) out.times.push_back(p->pts);
  }
  return out;
}

// How many of the times (from the first) are not found, in order, among ffprobe's.
std::size_t missesInOrder(const std::vector<double>& times, const std::vector<double>& frames) {
  std::size_t at = 0, misses = 0;
  for (double t : times) {
    std::size_t i = at;
    while (i < frames.size() && std::fabs(frames[i] - (t - times[0])) > 1e-4) ++i;
    if (i == frames.size()) {
      ++misses;
      continue;
    }
    at = i + 1;
  }
  return misses;
}


// ffprobe's times of a stream, in seconds from its first.
std::vector<double> probeTimes(const TProbeResult& probe, const TProbeStream& s) {
  std::vector<double> t;
  for (const TProbePacket& p : probe.PacketsOf(s.index))
    if (p.pts) t.push_back(double(*p.pts) * double(s.timeBaseNum) / double(s.timeBaseDen));
  for (std::size_t i = t.size(); i-- > 0;) t[i] -= t.front();
  return t;
}

struct TPsCase {
  const char* file;
  std::uint32_t videoFormat;
  std::uint16_t audioTag;
  bool interpolated;  // untimed H.264 packets are given the time one frame after the last
  int lpcmHeader = 0;  // bytes ffmpeg keeps in front of each sound packet (the LPCM header)
};

// The copy of a stream without the header ffmpeg leaves in front of each of its packets.
QByteArray withoutPacketHeaders(const QByteArray& copy, const std::vector<TProbePacket>& packets, int header) {
  if (header == 0) return copy;
  QByteArray out;
  qsizetype at = 0;
  for (const TProbePacket& p : packets) {
    out += copy.mid(at + header, p.size - header);
    at += p.size;
  }
  return out;
}

const TPsCase kCases[] = {
    {"mpeg1.mpg", EsMpeg1Video, 0x50, false},
    {"mpeg2-mp2.mpg", EsMpeg2Video, 0x50, false},
    {"ac3.vob", EsMpeg2Video, 0x2000, false},
    {"lpcm.vob", EsMpeg2Video, 1, false, 3},
    {"h264.mpg", EsH264Video, 0x50, true},
};

void PrintTo(const TPsCase& c, std::ostream* os) { *os << c.file; }

}  // namespace

class MpegPsFiles : public ::testing::TestWithParam<TPsCase> {};

TEST_P(MpegPsFiles, StreamsAreTheCopiesWithTheirPesTimes) {
  const TPsCase& c = GetParam();
  INTEGRATION_FIXTURE(c.file, path, probe);
  const QString video = FixturePath(QLatin1String(c.file) + QStringLiteral(".v.raw"));
  const QString audio = FixturePath(QLatin1String(c.file) + QStringLiteral(".a.raw"));
  ASSERT_FALSE(video.isEmpty() || audio.isEmpty());
  const TProbeStream* pv = probe->FirstOfType(QStringLiteral("video"));
  const TProbeStream* pa = probe->FirstOfType(QStringLiteral("audio"));
  ASSERT_TRUE(pv && pa);

  TDemuxerPtr d = OpenDemuxer(path, OpenMpegPsDemuxer);
  ASSERT_TRUE(d);
  const Tdemux_video_header* vh = d->v_streams[d->video->id];
  ASSERT_TRUE(vh && vh->bih);
  EXPECT_EQ(vh->format, c.videoFormat);
  EXPECT_EQ(vh->bih->biWidth, pv->width);
  EXPECT_EQ(vh->bih->biHeight, pv->height);
  const QStringList rate = pv->frameRate.split(QLatin1Char('/'));
  EXPECT_NEAR(vh->fps, rate[0].toDouble() / rate[1].toDouble(), 0.01);
  ASSERT_GE(d->audio->id, 0);
  const Tdemux_audio_header* ah = d->a_streams[d->audio->id];
  ASSERT_TRUE(ah && ah->wf);
  EXPECT_EQ(ah->wf->wFormatTag, c.audioTag);
  EXPECT_EQ(int(ah->wf->nSamplesPerSec), pa->sampleRate);
  EXPECT_EQ(ah->wf->nChannels, pa->channels);
  if (c.audioTag == 0x2000) EXPECT_EQ(std::int64_t(ah->wf->nAvgBytesPerSec) * 8, pa->bitRate);

  // Video first, then sound, each from the start.
  const TDrained v = drain(d->video);
  EXPECT_TRUE(v.bytes == FileBytes(video)) << v.bytes.size() << " bytes of video";
  // ffprobe cuts the streams into frames: the PES times are some of the frames' times.
  ASSERT_FALSE(v.times.empty());
  const std::size_t videoMisses = missesInOrder(v.times, probeTimes(*probe, *pv));
  if (c.interpolated)
    EXPECT_LT(videoMisses, v.times.size() / 2);
  else
    EXPECT_EQ(videoMisses, 0u);

  SeekDemuxer(d.get(), SeekAbsolute, 0, 0);
  d->video->id = Tdemux_stream::StreamIdNone;
  const TDrained a = drain(d->audio);
  EXPECT_TRUE(a.bytes == withoutPacketHeaders(FileBytes(audio), probe->PacketsOf(pa->index), c.lpcmHeader))
      << a.bytes.size() << " bytes of sound";
  ASSERT_FALSE(a.times.empty());
  EXPECT_EQ(missesInOrder(a.times, probeTimes(*probe, *pa)), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, MpegPsFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TPsCase>& info) { return TestCaseName(info.param.file); });

TEST(MpegPsDemux, RawVideoIsReadWholeAndRawH264IsRefused) {
  INTEGRATION_FIXTURE("raw.m2v", path, probe);
  TDemuxerPtr d = OpenDemuxer(path, OpenMpegPsDemuxer);
  ASSERT_TRUE(d);
  const Tdemux_video_header* vh = d->v_streams[0];
  ASSERT_TRUE(vh && vh->bih);
  EXPECT_EQ(vh->format, EsMpeg2Video);
  EXPECT_EQ(vh->bih->biWidth, 720);
  EXPECT_EQ(vh->bih->biHeight, 576);
  EXPECT_TRUE(drain(d->video).bytes == FileBytes(path));

  const QString h264 = FixturePath(QStringLiteral("h264.mpg.v.raw"));
  ASSERT_FALSE(h264.isEmpty());
  EXPECT_FALSE(OpenDemuxer(h264, OpenMpegPsDemuxer));
}

// Streams whose pack or sequence headers lie far apart are read as what they are: the video of
// the header ffprobe reads, its bytes ffmpeg's copy of the stream.
TEST(MpegPsDemux, StreamsOfFewHeadersAreReadAsWhatTheyAre) {
  for (const char* file : {"mpeg2-422.mpg", "mpeg2-422.m2v", "intra-only.mpg", "mpeg1.vob", "one-gop.m2v"}) {
    SCOPED_TRACE(file);
    INTEGRATION_FIXTURE(file, path, probe);
    const TProbeStream* pv = probe->FirstOfType(QStringLiteral("video"));
    ASSERT_TRUE(pv);
    const QString copy = path.endsWith(QLatin1String(".m2v")) ? path : FixturePath(QLatin1String(file) + QStringLiteral(".v.raw"));
    ASSERT_FALSE(copy.isEmpty());
    TDemuxerPtr d = OpenDemuxer(path, OpenMpegPsDemuxer);
    ASSERT_TRUE(d);
    const Tdemux_video_header* vh = d->v_streams[d->video->id];
    ASSERT_TRUE(vh && vh->bih);
    EXPECT_EQ(vh->format, pv->codecName == QLatin1String("mpeg1video") ? EsMpeg1Video : EsMpeg2Video) << pv->codecName.toStdString();
    EXPECT_EQ(vh->bih->biWidth, pv->width);
    EXPECT_EQ(vh->bih->biHeight, pv->height);
    const TDrained v = drain(d->video);
    EXPECT_TRUE(v.bytes == FileBytes(copy)) << v.bytes.size() << " bytes of video";
  }
}

TEST(MpegPsDemux, AspectAndRateOfTheSequenceHeader) {
  INTEGRATION_FIXTURE("ac3.vob", path, probe);
  TDemuxerPtr d = OpenDemuxer(path, OpenMpegPsDemuxer);
  ASSERT_TRUE(d);
  const Tdemux_video_header* vh = d->v_streams[d->video->id];
  ASSERT_TRUE(vh);
  EXPECT_EQ(vh->aspect_x, 16);
  EXPECT_EQ(vh->aspect_y, 9);
  EXPECT_NEAR(vh->fps, 29.97, 1e-9);
  EXPECT_EQ(vh->seq_info.aspect_code, 3);
}
