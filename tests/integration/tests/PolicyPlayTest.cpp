// graphplay builds as the main window does (the graph facade and the graph-building policy with
// default settings) and plays without a clock: every packet reaches the renderers, several files
// play as one, external audio joins, and bad input ends cleanly.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <map>
#include "AudioPcmSupport.h"
#include "IntegrationSupport.h"
#include "tests/support/BrokenSettingsFolder.h"
#include "tests/support/ModuleBuilder.h"
#include "tests/support/TestChildProcess.h"

#ifdef GRAPHPLAY
namespace {

struct TRun {
  int exitCode = -1;
  QJsonObject json;
  QByteArray out, errors;
  qint64 ms = 0;
};

// configHome: the settings folder (ZUV_CONFIG_HOME); empty gives the run a fresh one.
TRun policyRun(const QString& file, QStringList extra = {}, int timeoutMs = 60000, QString configHome = {}) {
  QTemporaryDir config;
  if (configHome.isEmpty()) configHome = config.path();
  TestChildProcess p;
  QStringList args{QStringLiteral("--policy"), QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--json")};
  args += extra;
  args << file;
  TRun r;
  QElapsedTimer t;
  t.start();
  if (!p.Start(QStringLiteral(GRAPHPLAY), args,
               {"ZUV_CONFIG_HOME=" + configHome.toLocal8Bit(), "QT_QPA_PLATFORM=offscreen"}, true, true))
    return r;
  r.exitCode = p.Wait(timeoutMs, &r.out, &r.errors);
  r.ms = t.elapsed();
  r.json = QJsonDocument::fromJson(r.out).object();
  return r;
}

std::map<QString, qint64> samplesByKind(const QJsonObject& o) {
  std::map<QString, qint64> samples;
  for (const QJsonValue& v : o.value(QLatin1String("streams")).toArray())
    samples[v.toObject().value(QLatin1String("major")).toString()] += v.toObject().value(QLatin1String("samples")).toInteger();
  return samples;
}

QStringList filterNames(const QJsonObject& o) {
  QStringList names;
  for (const QJsonValue& f : o.value(QLatin1String("filters")).toArray())
    names << f.toObject().value(QLatin1String("name")).toString();
  return names;
}

}  // namespace

TEST(PolicyPlay, Mp4AndMovFilesDeliverEveryPacket) {
  // The MP3 decoder hands on a packet in two blocks: that file's sound is counted by its video.
  for (const auto& [name, kinds] : {std::pair{"h264-aac.mp4", QStringList{"video", "audio"}},
                                    std::pair{"mpeg4-mp3.mov", QStringList{"video"}}}) {
    SCOPED_TRACE(name);
    INTEGRATION_FIXTURE(name, path, probe);
    const TRun r = policyRun(path);
    ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.errors.constData();
    EXPECT_TRUE(filterNames(r.json).contains(QStringLiteral("Zuv MOV/MP4 Source")));
    auto samples = samplesByKind(r.json);
    EXPECT_GT(samples[QStringLiteral("audio")], 0);
    for (const QString& kind : kinds) {
      const TProbeStream* s = probe->FirstOfType(kind);
      ASSERT_NE(s, nullptr);
      // Sound wholly before the start (ffprobe's discarded priming packets) is not played.
      EXPECT_EQ(samples[kind], probe->PlayedPacketCount(s->index)) << kind.toStdString();
    }
  }
}

// Codecs of later files: every picture and every sound packet reaches the renderers.
TEST(PolicyPlay, LaterCodecsPlayWithPictureAndSound) {
  for (const char* name : {"vp9-opus.webm", "opus.mka", "dnxhr.mov", "av1.mp4", "hevc.ts"}) {
    SCOPED_TRACE(name);
    INTEGRATION_FIXTURE(name, path, probe);
    const TRun r = policyRun(path);
    ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.errors.constData();
    auto samples = samplesByKind(r.json);
    for (const QString kind : {QStringLiteral("video"), QStringLiteral("audio")}) {
      const TProbeStream* s = probe->FirstOfType(kind);
      if (!s) continue;
      EXPECT_EQ(samples[kind], probe->PlayedPacketCount(s->index)) << kind.toStdString();
    }
  }
}

// Settings that cannot be written keep the filter registrations in memory: the file still plays,
// and nothing is written where the settings belong.
TEST(PolicyPlay, PlaysWhenTheSettingsCannotBeWritten) {
  INTEGRATION_FIXTURE("h264-aac.mp4", path, probe);
  for (const TBrokenSettingsCase& c : kBrokenSettingsCases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    const QString home = MakeBrokenSettings(c.kind, root.path());
    const QStringList tree = SettingsTree(root.path());
    const TRun r = policyRun(path, {}, 60000, home);
    ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.errors.constData();
    EXPECT_EQ(r.json.value(QLatin1String("hr")).toInteger(-1), 0) << "every stream rendered";
    // Decoded, to the renderers the player's settings name (found through their registrations).
    const QStringList filters = filterNames(r.json);
    for (const char* name : {"Zuv Video Codec", "Video Mixing Renderer 9", "DirectSound Renderer"})
      EXPECT_TRUE(filters.contains(QLatin1String(name))) << name << ": " << filters.join(u',').toStdString();
    auto samples = samplesByKind(r.json);
    for (const QString kind : {QStringLiteral("video"), QStringLiteral("audio")})
      EXPECT_EQ(samples[kind], probe->PlayedPacketCount(probe->FirstOfType(kind)->index)) << kind.toStdString();
    EXPECT_EQ(SettingsTree(root.path()), tree);
  }
}

// Audio-only Ogg goes to the audio library's source, which hands out all of the decoded sound.
TEST(PolicyPlay, AudioOnlyOggPlaysThroughTheLibrarySource) {
  for (const char* name : {"opus.ogg", "comments.ogg"}) {
    SCOPED_TRACE(name);
    INTEGRATION_FIXTURE(name, path, probe);
    const TRun r = policyRun(path);
    ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.errors.constData();
    EXPECT_TRUE(filterNames(r.json).contains(QStringLiteral("Zuv OGG Source(BASS)"))) << filterNames(r.json).join(u',').toStdString();
    qint64 bytes = 0;
    for (const QJsonValue& v : r.json.value(QLatin1String("streams")).toArray()) bytes += v.toObject().value(QLatin1String("bytes")).toInteger();
    EXPECT_EQ(bytes, qint64(FfmpegPcm(path).size()) * 2);
  }
}

// Tracker modules, alone or as the first member of a ZIP, go to the module source.
TEST(PolicyPlay, TrackerModulesPlayThroughTheModuleSource) {
  QTemporaryDir dir;
  const QByteArray xm = XmModule(3, 120, {{{0, 49}}, {{0, 53}}}, {0, 1});  // two patterns of 4 s
  QFile out(dir.filePath(QStringLiteral("song.xm")));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(xm);
  out.close();
  QProcess zip;
  zip.setWorkingDirectory(dir.path());
  zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("song.zip"), QStringLiteral("song.xm")});
  ASSERT_TRUE(zip.waitForFinished(30000));
  for (const char* name : {"song.xm", "song.zip"}) {
    SCOPED_TRACE(name);
    const TRun r = policyRun(dir.filePath(QLatin1String(name)));
    ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.errors.constData();
    EXPECT_TRUE(filterNames(r.json).contains(QStringLiteral("Zuv Module Audio Source Filter"))) << filterNames(r.json).join(u',').toStdString();
    qint64 bytes = 0;
    for (const QJsonValue& v : r.json.value(QLatin1String("streams")).toArray()) bytes += v.toObject().value(QLatin1String("bytes")).toInteger();
    EXPECT_NEAR(double(bytes) / (44100 * 4), 8.0, 0.1);
  }
}

// PCM, compressed formats the decoders take (MP3 with no byte rate in its header), and data
// chunks whose size streaming recorders leave at 0 or 0xFFFFFFFF.
TEST(PolicyPlay, WaveFilesPlayToTheirEnd) {
  for (const char* name : {"tone.wav", "alaw.wav", "mulaw.wav", "ima-adpcm.wav", "ms-adpcm.wav", "mp3.wav",
                           "data-size-0.wav", "data-size-ffffffff.wav"}) {
    SCOPED_TRACE(name);
    INTEGRATION_FIXTURE(name, path, probe);
    const TRun r = policyRun(path);
    ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.errors.constData();
    const QJsonArray streams = r.json.value(QLatin1String("streams")).toArray();
    ASSERT_EQ(streams.size(), 1);
    // Two seconds of sound: the last block starts within the last half second.
    EXPECT_GT(streams[0].toObject().value(QLatin1String("last_start")).toInteger(), 15000000);
  }
}

TEST(PolicyPlay, ExternalAudioBesideTheVideoIsASecondSource) {
  INTEGRATION_FIXTURE("h264-aac.mp4", movie, probe);
  QString wav = FixturePath(QStringLiteral("tone.wav"));
  ASSERT_FALSE(wav.isEmpty());
  QTemporaryDir dir;
  const QString m = dir.filePath(QStringLiteral("Movie.mp4"));
  ASSERT_TRUE(QFile::copy(movie, m));
  ASSERT_TRUE(QFile::copy(wav, dir.filePath(QStringLiteral("Movie.wav"))));
  const TRun r = policyRun(m, {QStringLiteral("--option"), QStringLiteral("AutoExternalAudio=1")});
  ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.errors.constData();
  EXPECT_TRUE(filterNames(r.json).contains(QStringLiteral("Zuv MOV/MP4 Source")));
  EXPECT_TRUE(filterNames(r.json).contains(QStringLiteral("Movie.wav")));
  int audio = 0;
  for (const QJsonValue& v : r.json.value(QLatin1String("streams")).toArray())
    audio += v.toObject().value(QLatin1String("major")).toString() == QLatin1String("audio");
  // Both sounds feed the stream switcher, which lets one through.
  EXPECT_EQ(audio, 1);
  EXPECT_TRUE(filterNames(r.json).contains(QStringLiteral("Zuv Stream Switcher(Copy Transform)")));
}

TEST(PolicyPlay, SevenEpisodesPlayAsFiveOrNotAtAll) {
  INTEGRATION_FIXTURE("short.mp4", one, probe);
  QTemporaryDir dir;
  for (int i = 1; i <= 7; ++i)
    ASSERT_TRUE(QFile::copy(one, dir.filePath(QStringLiteral("episode_%1.mp4").arg(i, 2, 10, QLatin1Char('0')))));
  const QString first = dir.filePath(QStringLiteral("episode_01.mp4"));
  const qint64 single = qint64(probe->PacketsOf(probe->FirstOfType(QStringLiteral("video"))->index).size());

  TRun r = policyRun(first, {QStringLiteral("--option"), QStringLiteral("SeamlessCondition=1")});
  ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.errors.constData();
  EXPECT_EQ(r.json.value(QLatin1String("title")).toString(), QStringLiteral("(+5) episode_01.mp4"));
  EXPECT_TRUE(filterNames(r.json).contains(QStringLiteral("Zuv Seamless Reader for MOV/MP4")));
  EXPECT_EQ(samplesByKind(r.json)[QStringLiteral("video")], 5 * single);

  // At most five files, and there are seven: not cut to five but cancelled.
  r = policyRun(first, {QStringLiteral("--option"), QStringLiteral("SeamlessCondition=2")});
  ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.errors.constData();
  EXPECT_FALSE(r.json.contains(QLatin1String("title")));
  EXPECT_EQ(samplesByKind(r.json)[QStringLiteral("video")], single);
}

TEST(PolicyPlay, AClosedRtspPortFailsWithinSeconds) {
  const TRun r = policyRun(QStringLiteral("rtsp://127.0.0.1:9/stream"), {}, 30000);
  EXPECT_GT(r.exitCode, 0) << r.out.constData();
  EXPECT_LT(r.ms, 10000);
}

TEST(PolicyPlay, TruncatedAndRandomFilesEndCleanly) {
  INTEGRATION_FIXTURE("h264-aac.mp4", path, probe);
  QFile whole(path);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  QTemporaryDir dir;
  const QString cut = dir.filePath(QStringLiteral("cut.mp4")), noise = dir.filePath(QStringLiteral("noise.mp4"));
  QFile c(cut), n(noise);
  ASSERT_TRUE(c.open(QIODevice::WriteOnly) && n.open(QIODevice::WriteOnly));
  c.write(bytes.left(bytes.size() / 2));
  c.close();
  QByteArray random(50000, 0);
  std::uint32_t x = 12345;
  for (char& b : random) b = char((x = x * 1103515245u + 12345u) >> 24);
  n.write(random);
  n.close();
  const TRun truncated = policyRun(cut);
  EXPECT_GE(truncated.exitCode, 0) << truncated.errors.constData();  // -1: a crash or a hang
  const TRun bad = policyRun(noise);
  EXPECT_GT(bad.exitCode, 0) << bad.out.constData();
}
#endif
