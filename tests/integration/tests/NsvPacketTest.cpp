// NSV files built from ffmpeg's MPEG-4 video and MP3 frames (ffmpeg has no NSV muxer), through
// the whole graph and against ffprobe's nsv demuxer; titles, sync offsets, PCM sound, seeks.
#include "IntegrationSupport.h"
#include "demux/common/CaptionPosts.h"
#include "demux/nsv/NsvDemuxer.h"
#include "platform/win32/messages/WindowMessages.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PackedBytes.h"
#include <QTemporaryDir>

namespace {

// The opener returns a number and 1 alone counts as success, so the result is compared and not
// just converted to bool.
bool openNsv(Tdemuxer* d) { return OpenNsvDemuxer(d) == 1; }


// The defaults give 25 frames a second, so frame n is due at n x 0.04 s, with sync frames at 0,
// 10, 20 and so on. The tests derive their expected times from this.
struct TNsvSpec {
  QByteArray metadata = "Title='Test NSV'";  // empty: no file header
  const char* video = "MP4V";
  const char* audio = "MP3 ";
  int syncEvery = 10;
  // In milliseconds, signed, and written into frame 0 only; later sync frames carry 0.
  std::int16_t firstSyncOffset = 0;
  std::uint8_t rateByte = 25;
  int auxAt = 3;  // the frame with an auxiliary chunk
};

// Auxiliary chunks are left out of these lists, so comparing a delivered sample with them also
// shows that the chunk was stripped. Empty payloads are skipped too.
struct TNsvBuilt {
  QByteArray file;
  std::vector<QByteArray> video, audio;  // the payloads as stored
};

// Lays out one NSV frame per index, holding a picture and a sound payload. When one list is
// shorter, its remaining frames get a zero length for that part, so neither stream is cut off.
TNsvBuilt buildNsv(const TNsvSpec& s, const std::vector<QByteArray>& video, const std::vector<QByteArray>& audio) {
  TNsvBuilt out;
  if (!s.metadata.isEmpty()) {
    // 28 is the fixed part: the four-byte mark and six 32-bit words. The words left at zero give
    // no duration and no table of contents, so a reader has to find both in the frames.
    out.file = "NSVf" + Le32(28 + std::uint32_t(s.metadata.size())) + Le32(0) + Le32(0) + Le32(std::uint32_t(s.metadata.size())) +
               Le32(0) + Le32(0) + s.metadata;
  }
  const std::size_t frames = std::max(video.size(), audio.size());
  for (std::size_t i = 0; i < frames; ++i) {
    const QByteArray v = i < video.size() ? video[i] : QByteArray();
    const QByteArray a = i < audio.size() ? audio[i] : QByteArray();
    // Two bytes of length, four of type and five of data: 11 bytes, which count towards the video
    // length below.
    const QByteArray aux = int(i) == s.auxAt ? Le16(5) + QByteArray("TEST") + QByteArray("hello") : QByteArray();
    const std::uint32_t vl = std::uint32_t(v.size() + aux.size());
    QByteArray header(3, '\0');
    // A 24-bit little-endian field: the low 4 bits count auxiliary chunks, the upper 20 hold the
    // video length. A length of 0x1234 with one chunk gives the bytes 41 23 01.
    header[0] = char((aux.isEmpty() ? 0 : 1) | (vl & 15) << 4);
    header[1] = char(vl >> 4);
    header[2] = char(vl >> 12);
    header += Le16(std::uint32_t(a.size()));
    if (int(i) % s.syncEvery == 0) {
      const std::int16_t offset = i == 0 ? s.firstSyncOffset : 0;
      // A sync frame repeats codecs, picture size and rate, so reading can start at it. An offset
      // of -40 goes through uint16 as 0xFFD8 and is stored as D8 FF.
      out.file += QByteArray("NSVs") + QByteArray(s.video, 4) + QByteArray(s.audio, 4) + Le16(96) + Le16(64) +
                  char(s.rateByte) + Le16(std::uint16_t(offset)) + header;
    } else {
      // Frames between sync frames have just this two-byte mark before the lengths.
      out.file += QByteArray("\xEF\xBE", 2) + header;
    }
    // The order is fixed: the auxiliary chunk opens the video part, and sound follows it.
    out.file += aux + v + a;
    if (!v.isEmpty()) out.video.push_back(v);
    if (!a.isEmpty()) out.audio.push_back(a);
  }
  return out;
}

// Cuts the raw stream at ffprobe's packet bounds. A failed probe gives an empty list, which the
// size checks in NSV_MATERIAL turn into a test failure.
std::vector<QByteArray> framesOf(const char* fixture) {
  const QString path = FixturePath(QLatin1String(fixture));
  const std::optional<TProbeResult> probe = ProbeFile(path);
  if (!probe) return {};
  return CutIntoPackets(FileBytes(path), probe->packets);
}

QString write(const QTemporaryDir& dir, const QByteArray& bytes) { return WriteFile(dir, QStringLiteral("clip.nsv"), bytes); }

// Global because a window procedure is a plain function without a place for test state; a test
// clears it before use.
std::vector<QString> gTitles;
LRESULT collect(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Taken ahead of the message check and held in a local, so it lives until the handler returns,
  // past the reading of wParam.
  TMessagePayload payload = TakeMessagePayload();
  if (msg != WM_POSTSTREAMTITLE) return DefWindowProc(hwnd, msg, wParam, lParam);
  gTitles.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(wParam)));
  return 0;
}

// A macro because GTEST_SKIP and ASSERT return from the enclosing function, which must be the test
// itself. It declares two locals under the given names; the exact 25 pictures let tests rely on
// frame 10 being there.
#define NSV_MATERIAL(video, audio)                                                                 \
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg and ffprobe tools are not installed"; \
  const std::vector<QByteArray> video = framesOf("clip.m4v"), audio = framesOf("clip.mp3");        \
  ASSERT_EQ(video.size(), 25u);                                                                    \
  ASSERT_FALSE(audio.empty())

}  // namespace

TEST(NsvPackets, EveryFrameAsFfprobeReadsIt) {
  NSV_MATERIAL(video, audio);
  QTemporaryDir dir;
  const TNsvBuilt built = buildNsv({}, video, audio);
  const QString path = write(dir, built.file);
  const std::optional<TProbeResult> probe = ProbeFile(path);
  ASSERT_TRUE(probe);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Open(path, &error, CLSID_SplitterNSV)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink() && g.AudioSink());
  const TProbeStream* vs = probe->FirstOfType(QStringLiteral("video"));
  const TProbeStream* as = probe->FirstOfType(QStringLiteral("audio"));
  ASSERT_TRUE(vs && as);
  const std::vector<TProbePacket> vp = probe->PacketsOf(vs->index), ap = probe->PacketsOf(as->index);
  const std::vector<TRecordedSample> v = g.VideoSink()->Samples(), a = g.AudioSink()->Samples();
  ASSERT_EQ(v.size(), vp.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    EXPECT_EQ(v[i].bytes, built.video[i]) << "frame " << i;
    EXPECT_EQ(v[i].size, vp[i].size) << "frame " << i;
    // Times are compared without a shift, to within one 100 ns unit for rounding.
    EXPECT_LE(std::llabs(AbsoluteTime(v[i]) - ProbeTicksToHns(vp[i].pts.value_or(0), *vs)), 1) << "frame " << i;
  }
  ASSERT_EQ(a.size(), ap.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].bytes, built.audio[i]) << "sound " << i;
  EXPECT_EQ(g.VideoSink()->EndsOfStream(), 1);
  EXPECT_EQ(g.AudioSink()->EndsOfStream(), 1);
}

// The file header's metadata goes to the main window as the title; a sync offset moves a sync
// frame's time; the index serves seeks to key frames.
TEST(NsvStreams, TitleSyncOffsetAndSeeks) {
  NSV_MATERIAL(video, audio);
  QTemporaryDir dir;
  TNsvSpec spec;
  spec.firstSyncOffset = -40;
  const QString path = write(dir, buildNsv(spec, video, audio).file);
  gTitles.clear();
  HWND window = CreateMessageWindow(collect);
  ASSERT_TRUE(window);
  {
    TDemuxerPtr d = OpenDemuxer(path, openNsv, window);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->seekable);
    ASSERT_TRUE(d->v_streams[0] && d->a_streams[0]);
    EXPECT_EQ(d->v_streams[0]->bih->biCompression, 0x5634504Du);  // "MP4V"
    EXPECT_EQ(d->a_streams[0]->wf->wFormatTag, 85);
    EXPECT_EQ(d->a_streams[0]->wf->nSamplesPerSec, 44100u);
    ASSERT_TRUE(FillStreamBuffer(d->video));
    EXPECT_DOUBLE_EQ(d->video->current->pts, -0.04);
    ASSERT_TRUE(FillStreamBuffer(d->video));
    // Frame 1 is back at 1 x 0.04, so the offset moves its own sync frame and is not carried on.
    EXPECT_DOUBLE_EQ(d->video->current->pts, 0.04);
    double length = 0;
    ASSERT_EQ(d->demux_control(d.get(), DemuxCtrlTimeLength, &length), 1);
    // The length is the last frame's start time, without its duration: 25 frames would give 24 x
    // 0.04 = 0.96 s.
    EXPECT_DOUBLE_EQ(length, double(std::max(video.size(), audio.size()) - 1) * 0.04);
    // Key frames are the sync frames, every tenth: a seek to 0.5 s lands on frame 10.
    FreeStreamPackets(d->video);
    // The call returns the time it reached, not the one asked for.
    EXPECT_DOUBLE_EQ(d->demux_seek(d.get(), SeekAbsolute, 1, 0.5), 0.4);
    ASSERT_TRUE(FillStreamBuffer(d->video));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d->video->current->buffer), d->video->current->len), video[10]);
    EXPECT_DOUBLE_EQ(d->video->current->pts, 0.4);
    FreeStreamPackets(d->video);
    // The start of the file is frame 0's shifted time, so the index holds times with the sync
    // offset applied.
    EXPECT_DOUBLE_EQ(d->demux_seek(d.get(), SeekAbsolute, 1, 0.0), -0.04);
  }
  MSG msg;
  while (PeekMessage(&msg, window, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  // Destroying the window discards messages still queued for it, so the loop above has to run
  // first.
  DestroyWindow(window);
  ASSERT_FALSE(gTitles.empty());
  EXPECT_EQ(gTitles.front(), QStringLiteral("Title='Test NSV'"));
}

// Without a file header the first frame is kept (the second mark only confirms the first); PCM
// sound carries its own format; "NONE" video gives only the sound pin.
TEST(NsvStreams, HeaderlessPcmAndNoPicture) {
  NSV_MATERIAL(video, audio);
  QTemporaryDir dir;
  TNsvSpec spec;
  spec.metadata.clear();
  TDemuxerPtr d = OpenDemuxer(write(dir, buildNsv(spec, video, audio).file), openNsv);
  ASSERT_TRUE(d);
  std::size_t frames = 0;
  while (FillStreamBuffer(d->video)) ++frames;
  EXPECT_EQ(frames, video.size());

  // Metadata stays empty from above. Frame 3 still gets its auxiliary chunk, so its video part is
  // 11 bytes long even without a picture.
  spec.video = "NONE";
  spec.audio = "PCM ";
  spec.syncEvery = 2;
  std::vector<QByteArray> pcm;
  // Each payload opens with its format: 0x10 is 16 bits, 02 two channels, 44 AC little-endian
  // 0xAC44 = 44100 Hz. The 400 bytes after it are 100 sample frames of 4 bytes.
  for (int i = 0; i < 5; ++i) pcm.push_back(QByteArray("\x10\x02\x44\xAC", 4) + QByteArray(400, char(i)));
  d = OpenDemuxer(write(dir, buildNsv(spec, {}, pcm).file), openNsv);
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->v_streams[0]);
  const WAVEFORMATEX* wf = d->a_streams[0]->wf;
  EXPECT_EQ(wf->wFormatTag, 1);
  EXPECT_EQ(wf->nChannels, 2);
  EXPECT_EQ(wf->nSamplesPerSec, 44100u);
  EXPECT_EQ(wf->nBlockAlign, 4);
  std::vector<QByteArray> got;
  while (FillStreamBuffer(d->audio)) got.emplace_back(reinterpret_cast<const char*>(d->audio->current->buffer), d->audio->current->len);
  ASSERT_EQ(got.size(), 5u);
  // 400 bytes and not 404: the format prefix is not delivered as sound.
  EXPECT_EQ(got[3], QByteArray(400, char(3)));
}

// A byte below 0x80 is the rate itself, as with 25. Above that, the low two bits choose among 30,
// 30000/1001, 25 and 24000/1001, and the bits over them scale it: 0xC1 and 0x85 both end in 01,
// yet the second gives half the rate.
TEST(NsvStreams, FrameRateBytes) {
  EXPECT_DOUBLE_EQ(NsvFrameRate(0xC0), 30.0);
  EXPECT_DOUBLE_EQ(NsvFrameRate(0xC1), 30000.0 / 1001);
  EXPECT_DOUBLE_EQ(NsvFrameRate(0xC2), 25.0);
  EXPECT_DOUBLE_EQ(NsvFrameRate(0xC3), 24000.0 / 1001);
  EXPECT_DOUBLE_EQ(NsvFrameRate(25), 25.0);
  EXPECT_DOUBLE_EQ(NsvFrameRate(0x85), 15000.0 / 1001);  // 1 / 2 x 30 x 1000 / 1001
}

// Over HTTP the stream is read as it arrives: every frame, no index and no seeking.
TEST(NsvStreams, PlaysFromALoopbackHttpServer) {
  NSV_MATERIAL(video, audio);
  const TNsvBuilt built = buildNsv({}, video, audio);
  // Declared before the graph, so it is destroyed after it and can serve for as long as the graph
  // reads.
  TLoopbackHttpServer server;
  server.Serve("/clip.nsv", built.file);
  TPlaybackGraph g;
  QString error;
  ASSERT_TRUE(g.Load(server.Url("/clip.nsv"), &error, CLSID_SplitterNSV)) << error.toStdString();
  ASSERT_EQ(g.RunToEnd(), S_OK);
  ASSERT_TRUE(g.VideoSink() && g.AudioSink());
  const std::vector<TRecordedSample> v = g.VideoSink()->Samples();
  ASSERT_EQ(v.size(), built.video.size());
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].bytes, built.video[i]) << "frame " << i;
  // Sound is compared by count alone here; its bytes are checked in the test that plays from disk.
  EXPECT_EQ(g.AudioSink()->Samples().size(), built.audio.size());
}
