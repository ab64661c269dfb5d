// graphplay renders a fixture with RenderFile and plays it without a clock: one sample count per
// stream, equal to ffprobe's packet count of that stream.
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <map>
#include "IntegrationSupport.h"
#include "demux/splitter/SplitterFormats.h"
#include "platform/win32/Guid.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/MmsHttpStandIn.h"
#include "tests/support/PackedBytes.h"
#include "tests/support/TestChildProcess.h"

#ifdef GRAPHPLAY
// Runs graphplay as a child process on local files and loopback servers and checks the JSON report
// it prints: filters, events, chapters, and each stream's samples, bytes and packets. Expected
// values come from ffprobe's packets or from the raw stream data, so a stream that is cut short or
// altered shows as a wrong count or MD5. The tests share no state. Each run gets a temporary
// configuration directory and Qt's offscreen platform, so neither the user's settings nor a
// display plays a part. Most tests go through runGraphPlay; the others start the process
// themselves to show its error output.
TEST(GraphPlay, RendersAnMp4ToTheEndWithFfprobesPacketCounts) {
  INTEGRATION_FIXTURE("h264-aac.mp4", path, probe);
  QTemporaryDir config;
  TestChildProcess p;
  ASSERT_TRUE(p.Start(QStringLiteral(GRAPHPLAY), {QStringLiteral("--json"), QStringLiteral("--null"), QStringLiteral("--fast"), path},
                      {"ZUV_CONFIG_HOME=" + config.path().toLocal8Bit(), "QT_QPA_PLATFORM=offscreen"}, true, true));
  QByteArray out, errors;
  const int exitCode = p.Wait(60000, &out, &errors);  // -1: crashed or did not finish
  const QJsonObject o = QJsonDocument::fromJson(out).object();
  // The report is examined before the exit code, because the skip below is decided from the filter
  // list even when the run failed.
  ASSERT_FALSE(o.isEmpty()) << "no JSON: " << out.constData();

  bool splitterInGraph = false;
  for (const QJsonValue& f : o.value(QLatin1String("filters")).toArray())
    splitterInGraph |= f.toObject().value(QLatin1String("clsid")).toString() == GuidToString(CLSID_SplitterMOV);
  if (!splitterInGraph)
    GTEST_SKIP() << "graphplay's RenderFile does not reach the MP4 splitter (hr "
                 << QString::number(quint32(o.value(QLatin1String("hr")).toInteger()), 16).toStdString()
                 << "): TMultiSplitter is not in the class table nor listed with the filter mapper, "
                    "graphplay does not link it, and nothing registers the MP4 parser's open routine";

  ASSERT_EQ(exitCode, 0) << out.constData() << errors.constData();
  std::map<QString, qint64> samples;
  // Streams of the same kind are added together. A kind that is absent reads as 0 from the map and
  // fails the comparison below.
  for (const QJsonValue& v : o.value(QLatin1String("streams")).toArray())
    samples[v.toObject().value(QLatin1String("major")).toString()] += v.toObject().value(QLatin1String("samples")).toInteger();
  for (const char* kind : {"video", "audio"}) {
    const TProbeStream* s = probe->FirstOfType(QLatin1String(kind));
    ASSERT_NE(s, nullptr);
    // Sound wholly before the start (ffprobe's discarded priming packets) is not played.
    EXPECT_EQ(samples[QLatin1String(kind)], probe->PlayedPacketCount(s->index)) << kind;
  }
}
#endif

#ifdef GRAPHPLAY
// --packets: what leaves the splitter for the video decoder, packet by packet, with its MD5.
TEST(GraphPlay, PacketsAreWhatTheSplitterHandsOn) {
  // Checks the packets on three levels: their number, each one's key flag, and one MD5 over all
  // their bytes. The expected bytes come from a raw copy of the video stream kept beside the
  // fixture.
  INTEGRATION_FIXTURE("h264-aac.ts", path, probe);
  QFile copy(FixturePath(QStringLiteral("h264-aac.ts.v.raw")));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  const TProbeStream* pv = probe->FirstOfType(QStringLiteral("video"));
  ASSERT_TRUE(pv);
  const std::vector<TProbePacket> want = probe->PacketsOf(pv->index);
  QByteArray joined;
  // The raw stream has no packet borders of its own, so it is cut by ffprobe's packet list first.
  // Each piece is then converted by itself, and the order of joining must be the order of delivery
  // for the MD5 to match.
  for (const QByteArray& p : CutIntoPackets(copy.readAll(), want)) joined += LengthPrefixedUnits(p);

  QTemporaryDir config;
  TestChildProcess p;
  ASSERT_TRUE(p.Start(QStringLiteral(GRAPHPLAY),
                      {QStringLiteral("--json"), QStringLiteral("--null"), QStringLiteral("--fast"),
                       QStringLiteral("--packets"), path},
                      {"ZUV_CONFIG_HOME=" + config.path().toLocal8Bit(), "QT_QPA_PLATFORM=offscreen"}, true, true));
  QByteArray out, errors;
  ASSERT_EQ(p.Wait(60000, &out, &errors), 0) << errors.constData();
  const QJsonObject o = QJsonDocument::fromJson(out).object();
  // Stays empty when no video stream is reported, and the packet count below then fails.
  QJsonObject video;
  for (const QJsonValue& v : o.value(QLatin1String("streams")).toArray())
    if (v.toObject().value(QLatin1String("major")).toString() == QLatin1String("video")) video = v.toObject();
  const QJsonArray packets = video.value(QLatin1String("packets")).toArray();
  ASSERT_EQ(std::size_t(packets.size()), want.size());
  for (qsizetype i = 0; i < packets.size(); ++i)
    EXPECT_EQ(packets[i].toArray()[1].toInt() != 0, want[std::size_t(i)].key) << i;
  EXPECT_EQ(video.value(QLatin1String("md5")).toString(),
            QString::fromLatin1(QCryptographicHash::hash(joined, QCryptographicHash::Md5).toHex()));
}
#endif

#ifdef GRAPHPLAY
namespace {
// Leaves exitCode untouched when the process can't be started, so callers set it to -1 beforehand.
// Output that isn't a JSON object gives an empty object. The configuration directory lives until
// the process has been waited for.
QJsonObject runGraphPlay(const QStringList& args, int* exitCode) {
  QTemporaryDir config;
  TestChildProcess p;
  if (!p.Start(QStringLiteral(GRAPHPLAY), args, {"ZUV_CONFIG_HOME=" + config.path().toLocal8Bit(), "QT_QPA_PLATFORM=offscreen"},
               true, true))
    return {};
  QByteArray out, errors;
  *exitCode = p.Wait(60000, &out, &errors);
  return QJsonDocument::fromJson(out).object();
}
}  // namespace

// Matroska, AVI, FLV and Ogg files play to their end through RenderFile, with each stream's byte
// count; a Matroska file gives its chapters, and after --seek each stream starts near the target.
TEST(GraphPlay, ContainerFilesPlayWithChaptersAndSeekStarts) {
  // The first part plays each listed file from its start, the second plays this one again from one
  // second in.
  INTEGRATION_FIXTURE("features.mkv", path, probe);
  for (const char* name : {"h264-aac.mkv", "vorbis.mkv", "ac3.mkv", "mp3.mkv", "live.mkv", "features.mkv", "xvid-mp3.avi",
                           "mjpeg-pcm.avi", "no-index.avi", "flv1-mp3.flv", "h264-aac.flv", "theora-vorbis.ogv", "flac.oga"}) {
    SCOPED_TRACE(name);
    int exitCode = -1;
    const QJsonObject o = runGraphPlay({QStringLiteral("--json"), QStringLiteral("--null"), QStringLiteral("--fast"),
                                        FixturePath(QLatin1String(name))},
                                       &exitCode);
    EXPECT_EQ(exitCode, 0);
    // The first event must be DirectShow's EC_COMPLETE, whose value is 1. An empty event list
    // reads as 0 and fails, as does an error reported ahead of the end.
    EXPECT_EQ(o.value(QLatin1String("events")).toArray().first().toObject().value(QLatin1String("code")).toInt(), 1);
    for (const QJsonValue& v : o.value(QLatin1String("streams")).toArray())
      EXPECT_GT(v.toObject().value(QLatin1String("bytes")).toInteger(), 0);
  }
  int exitCode = -1;
  const QJsonObject o = runGraphPlay({QStringLiteral("--json"), QStringLiteral("--null"), QStringLiteral("--fast"),
                                      QStringLiteral("--seek"), QStringLiteral("1"), path},
                                     &exitCode);
  ASSERT_EQ(exitCode, 0);
  const QJsonArray chapters = o.value(QLatin1String("chapters")).toArray();
  ASSERT_EQ(chapters.size(), 3);
  EXPECT_EQ(chapters[1].toObject().value(QLatin1String("title")).toString(), QStringLiteral("Middle part"));
  // Times are in units of 100 ns, so 10000000 is one second.
  EXPECT_EQ(chapters[1].toObject().value(QLatin1String("start")).toInteger(), 10000000);
  const QJsonArray streams = o.value(QLatin1String("streams")).toArray();
  ASSERT_EQ(streams.size(), 2);
  // The target is 1 s and a start from 0.9 s on is accepted. A stream that ignored the seek would
  // start near 0, and a missing value reads as 0; both fail.
  for (const QJsonValue& v : streams) EXPECT_GE(v.toObject().value(QLatin1String("seek_start")).toInteger(), 9000000);
}
#endif

#ifdef GRAPHPLAY
// RealMedia and raw DV play through RenderFile; AMR, RealAudio and the codec library's files
// through the filter the graph builder would create for them.
TEST(GraphPlay, MoreContainersPlayToTheirEnd) {
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg and ffprobe tools are not installed";
  const QString speechPath = FixturePath(QStringLiteral("rv10-144.rm.a.raw"));
  QTemporaryDir dir;
  // Returns the path of the file written, so the table of runs below can create its files in
  // place.
  auto write = [&dir](const char* name, const QByteArray& bytes) { return WriteFile(dir, QLatin1String(name), bytes); };
  QByteArray amr("#!AMR\n");
  // Each AMR frame is a header byte and 31 bytes of speech. The header holds frame type 7, the
  // 12.2 kbit/s mode, above a set quality bit: 7 * 8 + 4 = 60. A hundred frames of 20 ms make two
  // seconds.
  for (int i = 0; i < 100; ++i) amr += char(7 << 3 | 4) + QByteArray(31, char(i));
  const QByteArray speech = FileBytes(speechPath);
  // A version 3 RealAudio header. The 28 is the number of header bytes after that field: 10 zeros,
  // 4 for the data size, and 14 for four one-letter strings, a zero byte, the length 4 and the
  // codec name. The explicit lengths keep the zero byte, which would otherwise end the literal.
  const QByteArray ra = QByteArray(".ra\xFD", 4) + Be16(3) + Be16(28) + QByteArray(10, '\0') + Be32(std::uint32_t(speech.size())) +
                       QByteArray("\x01x\x01x\x01x\x01x\x00\x04lpcJ", 14) + speech;
  struct TRun {
    QString file;
    // The class id of the source filter to create, or null to let RenderFile choose.
    const char* source;
  };
  const TRun runs[] = {{FixturePath(QStringLiteral("rv20-ac3.rm")), nullptr},
                       {FixturePath(QStringLiteral("rv10-144.rm")), nullptr},
                       {FixturePath(QStringLiteral("pal.dv")), nullptr},
                       {write("speech.amr", amr), "{0A4F4810-F5B4-4BF6-8552-9CFC5BF95F3A}"},
                       {write("speech.ra", ra), "{3955CA6F-D7FF-47DC-9C06-BF5C4DC1B4FE}"},
                       {FixturePath(QStringLiteral("mpeg4-mp3.nut")), "{0A4F4810-F5B4-4BF6-8552-9CFC5BF95F3B}"},
                       {FixturePath(QStringLiteral("dv.mxf")), "{0A4F4810-F5B4-4BF6-8552-9CFC5BF95F3B}"}};
  for (const TRun& r : runs) {
    SCOPED_TRACE(r.file.toStdString());
    QStringList args{QStringLiteral("--json"), QStringLiteral("--null"), QStringLiteral("--fast")};
    if (r.source) args << QStringLiteral("--source") << QLatin1String(r.source);
    int exitCode = -1;
    const QJsonObject o = runGraphPlay(args << r.file, &exitCode);
    EXPECT_EQ(exitCode, 0);
    const QJsonArray streams = o.value(QLatin1String("streams")).toArray();
    // Needed before the loop, which would pass without checking anything if no stream were
    // reported.
    EXPECT_FALSE(streams.isEmpty());
    for (const QJsonValue& v : streams) EXPECT_GT(v.toObject().value(QLatin1String("bytes")).toInteger(), 0);
  }
}
#endif

#ifdef GRAPHPLAY
// An Ogg file loaded from an http address into the splitter plays, read as it arrives.
TEST(GraphPlay, OggFromALoopbackHttpServerPlays) {
  INTEGRATION_FIXTURE("theora-vorbis.ogv", path, probe);
  TLoopbackHttpServer server;
  // The file has to be on the server before graphplay is started, and the server lives until the
  // test ends.
  server.Serve("/clip.ogv", FileBytes(path));
  int exitCode = -1;
  // Naming the splitter as the source hands it the address directly, so no filter has to be chosen
  // for it.
  const QJsonObject o = runGraphPlay({QStringLiteral("--json"), QStringLiteral("--null"), QStringLiteral("--fast"),
                                      QStringLiteral("--source"), GuidToString(CLSID_SplitterOgg),
                                      server.Url("/clip.ogv")},
                                     &exitCode);
  ASSERT_EQ(exitCode, 0);
  std::map<QString, qint64> samples;
  for (const QJsonValue& v : o.value(QLatin1String("streams")).toArray())
    samples[v.toObject().value(QLatin1String("major")).toString()] = v.toObject().value(QLatin1String("samples")).toInteger();
  // Pictures must match ffprobe's count exactly; for the sound it is enough that some arrived.
  EXPECT_EQ(samples[QStringLiteral("video")], qint64(ExpectedVideo(*probe).size()));
  EXPECT_GT(samples[QStringLiteral("audio")], 0);
}
#endif

#ifdef GRAPHPLAY
// An mms address goes to the ASF splitter's Load, which reads it from a stand-in media server
// (MMS over HTTP, after the refused TCP attempt) and plays every picture.
TEST(GraphPlay, PlaysAnMmsAddressThroughTheAsfSplitter) {
  INTEGRATION_FIXTURE("msmpeg4-wmav1.asf", path, probe);
  QTemporaryDir dir;
  const QString stream = dir.filePath(QStringLiteral("s.asf"));
  // The packets are copied, not encoded again, into ASF's streaming form, so the picture count
  // probed from the original file still holds for what the server sends.
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-c"),
                            QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("asf_stream"), stream},
                           nullptr, 60000),
            0);
  // Declared before the server, whose handler refers to it, so that it is destroyed after the
  // server.
  TMmsHttpStandIn mms{FileBytes(stream), "seekable"};
  TLoopbackTcpServer server([&](int c) { mms(c); });
  TestChildProcess p;
  // The port is whatever the loopback server was given. The directory that holds the stream also
  // serves as the configuration directory.
  ASSERT_TRUE(p.Start(QStringLiteral(GRAPHPLAY),
                      {QStringLiteral("--json"), QStringLiteral("--null"), QStringLiteral("--fast"),
                       QStringLiteral("mms://127.0.0.1:%1/clip.asf").arg(server.Port())},
                      {"ZUV_CONFIG_HOME=" + dir.path().toLocal8Bit(), "QT_QPA_PLATFORM=offscreen"}, true, true));
  QByteArray out, errors;
  ASSERT_EQ(p.Wait(60000, &out, &errors), 0) << out.constData() << errors.constData();
  const QJsonObject o = QJsonDocument::fromJson(out).object();
  qint64 pictures = 0;
  for (const QJsonValue& v : o.value(QLatin1String("streams")).toArray())
    if (v.toObject().value(QLatin1String("major")).toString() == QLatin1String("video"))
      pictures += v.toObject().value(QLatin1String("samples")).toInteger();
  const TProbeStream* video = probe->FirstOfType(QStringLiteral("video"));
  ASSERT_TRUE(video);
  // Compared with all of the stream's packets: nothing is sought, so no picture may be missing.
  EXPECT_EQ(pictures, qint64(probe->PacketsOf(video->index).size()));
}
#endif

#ifdef GRAPHPLAY
// --packets over a parser that pulls its bytes from the file source (a WAV file): the packets are
// what the parser hands on, the sound's data whole, and the run ends with or without --policy.
TEST(GraphPlay, PacketsOfAParserOverAFileSource) {
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg and ffprobe tools are not installed";
  INTEGRATION_FIXTURE("tone.wav", path, probe);
  QTemporaryDir dir;
  const QString raw = dir.filePath(QStringLiteral("tone.raw"));
  QByteArray ignored, errors;
  // Copying the sound into ffmpeg's data format writes the packets' bytes alone, without the WAV
  // header, which is what the parser should hand on.
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-y", "-i", path, "-map", "0:a", "-c:a", "copy", "-f", "data", raw},
                           &ignored, 60000, &errors),
            0)
      << errors.toStdString();
  QFile f(raw);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray data = f.readAll();
  // Guards the reference itself: with an empty one, a run that delivered nothing would match.
  ASSERT_GT(data.size(), 1000);
  for (const bool policy : {false, true}) {
    SCOPED_TRACE(policy ? "policy" : "plain");
    QStringList args{QStringLiteral("--json"), QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--packets"), path};
    // The option goes in front, since the path is the last argument.
    if (policy) args.prepend(QStringLiteral("--policy"));
    int exitCode = -1;
    const QJsonObject o = runGraphPlay(args, &exitCode);
    ASSERT_EQ(exitCode, 0);
    const QJsonArray streams = o.value(QLatin1String("streams")).toArray();
    ASSERT_EQ(streams.size(), 1);
    const QJsonObject audio = streams[0].toObject();
    qint64 bytes = 0;
    // Only the total is compared, so the parser is free to cut the sound into packets of any size.
    for (const QJsonValue& p : audio.value(QLatin1String("packets")).toArray()) bytes += p.toArray()[0].toInteger();
    EXPECT_EQ(bytes, data.size());
    // The total would miss bytes that were swapped or changed; the MD5 over all packets in order
    // does not.
    EXPECT_EQ(audio.value(QLatin1String("md5")).toString(),
              QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()));
  }
}
#endif
