// The MP4 parser run by the splitter, checked against ffprobe's view of the same file.
#include <gtest/gtest.h>
#include <QFile>
#include "SplitterRig.h"
#include "demux/mp4/MovDemuxer.h"
#include "demux/splitter/SplitterFormats.h"
#include "platform/dshow/MediaGuids.h"

namespace {
// A fixture that cannot be opened gives an empty array, the same as an empty file, so the test
// checks sizes first: it stops if the MP4 is empty or the video extradata has 8 bytes or fewer.
QByteArray Fixture(const char* name) {
  QFile f(QStringLiteral(ZUV_SOURCE_DIR "/demux/splitter/tests/fixtures/") + QLatin1String(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ProbePacket {
  int stream, size;
  bool key;
};

// A row such as "0,1234,K__" becomes stream 0, 1234 bytes, key frame. The empty piece split()
// leaves after a final newline has one field and is skipped, as is a row without a stream.
std::vector<ProbePacket> ProbePackets() {
  std::vector<ProbePacket> out;
  for (const QByteArray& line : Fixture("h264-aac.packets.csv").split('\n')) {
    const QList<QByteArray> f = line.split(',');
    if (f.size() < 3 || f[0].isEmpty()) continue;
    out.push_back({f[0].toInt(), f[1].toInt(), f[2].startsWith('K')});
  }
  return out;
}

// The hex dump after "extradata=" of stream index.
QByteArray ProbeExtradata(int index) {
  // Dump lines are recognised by the colon at column 8, after the offset digits; the 40 columns
  // from 10 hold the hex groups, and the text behind them is cut off. Until the first index= line
  // current is -1, which matches no real stream.
  QByteArray bytes;
  int current = -1;
  for (const QByteArray& line : Fixture("h264-aac.streams.txt").split('\n')) {
    if (line.startsWith("index=")) current = line.mid(6).toInt();
    if (current != index || line.size() < 10 || line[8] != ':') continue;
    bytes += QByteArray::fromHex(line.mid(10, 40).replace(' ', ""));
  }
  return bytes;
}

std::int32_t openMov(Tdemuxer* d) { return OpenMovDemuxer(d) ? 1 : 0; }
}  // namespace

TEST(MovThroughSplitter, DeliversWhatFfprobeLists) {
  ASSERT_TRUE(RegisterSplitterOpenRoutine(CLSID_SplitterMOV, openMov));
  SplitterRig rig(CLSID_SplitterMOV);
  const QByteArray mp4 = Fixture("h264-aac.mp4");
  ASSERT_FALSE(mp4.isEmpty());
  rig.reader = new TTestReader(mp4);
  rig.readerRef = static_cast<IBaseFilter*>(rig.reader);
  ASSERT_EQ(rig.reader->GetPin(0)->Connect(rig.splitter->FInput.get(), nullptr), S_OK);
  ASSERT_EQ(rig.splitter->GetPinCount(), 3);
  ASSERT_TRUE(rig.ConnectSinks());

  const TBCMediaType& video = rig.Sink(0)->CurrentMediaType();
  EXPECT_EQ(video.subtype, FourCCGuid("AVC1"));
  ASSERT_EQ(video.formattype, FORMAT_MPEG2Video);
  const auto* vi = reinterpret_cast<const MPEG2VIDEOINFO*>(video.pbFormat);
  const QByteArray avcc = ProbeExtradata(0);
  ASSERT_GT(avcc.size(), 8);
  // In an avcC record byte 1 is the profile and byte 3 the level; uchar keeps values above 127
  // from turning negative before the widening to DWORD.
  EXPECT_EQ(vi->dwProfile, DWORD(uchar(avcc[1])));
  EXPECT_EQ(vi->dwLevel, DWORD(uchar(avcc[3])));
  EXPECT_EQ(vi->hdr.bmiHeader.biWidth, 96);
  EXPECT_EQ(vi->hdr.bmiHeader.biHeight, 64);
  // One frame at 25 fps: 40 ms in units of 100 ns.
  EXPECT_EQ(vi->hdr.AvgTimePerFrame, 400000);

  const TBCMediaType& audio = rig.Sink(1)->CurrentMediaType();
  EXPECT_EQ(audio.subtype, FourCCGuid(DWORD(0xFF)));
  ASSERT_EQ(audio.formattype, FORMAT_WaveFormatEx);
  const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(audio.pbFormat);
  const QByteArray asc = ProbeExtradata(1);
  EXPECT_EQ(wf->nSamplesPerSec, 44100u);
  // Must hold before the next comparison, which reads cbSize bytes behind the 18-byte
  // WAVEFORMATEX.
  ASSERT_EQ(wf->cbSize, asc.size());
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(audio.pbFormat) + 18, wf->cbSize), asc);

  // A thumbnail copy of the parser lands on a key frame and is freed with the filter.
  ASSERT_TRUE(rig.splitter->ThumbnailTime(5000000));
  // Its length is looked up among the key frames after playback, so the packet has to stay valid
  // while the splitter streams.
  Tdemux_packet* thumb = rig.splitter->ThumbnailPacket();
  ASSERT_NE(thumb, nullptr);
  EXPECT_NE(thumb->flags, 0) << thumb->pts << " " << thumb->len;

  ASSERT_TRUE(rig.Pause());
  ASSERT_TRUE(rig.WaitForEnd(0));
  ASSERT_TRUE(rig.WaitForEnd(1));
  const std::vector<ProbePacket> probe = ProbePackets();
  for (int s = 0; s < 2; ++s) {
    std::vector<ProbePacket> expected;
    for (const ProbePacket& p : probe)
      if (p.stream == s) expected.push_back(p);
    TTestSinkPin* sink = rig.Sink(s);
    std::lock_guard<std::mutex> g(sink->m);
    // The seek to 0 at the first pause lets the parser start audio where the first video
    // picture is shown, so a few leading audio packets may be left out; the rest must match.
    ASSERT_LE(sink->samples.size(), expected.size()) << "stream " << s;
    // Shift between the two lists: with 50 expected and 47 received it is 3, and sample 0 is
    // compared with expected packet 3. Video must have no shift, audio may miss up to four.
    const std::size_t skipped = expected.size() - std::min(expected.size(), sink->samples.size());
    if (s == 0) {
      ASSERT_EQ(skipped, 0u);
    } else {
      EXPECT_LE(skipped, 4u);
    }
    if (s == 0) {
      bool keySize = false;
      for (const ProbePacket& e : expected) keySize |= e.key && e.size == thumb->len;
      EXPECT_TRUE(keySize);
    }
    for (std::size_t i = 0; i < sink->samples.size(); ++i) {
      const ProbePacket& e = expected[i + skipped];
      EXPECT_EQ(sink->samples[i].data.size(), e.size) << "stream " << s << " packet " << i;
      if (s == 0) EXPECT_EQ(sink->samples[i].sync, e.key) << "packet " << i;
    }
  }
}
