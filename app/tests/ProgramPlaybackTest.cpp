// The program plays files as a user starts it: each file of the command line to its end in
// file-name order, the pictures and the sound as ffmpeg decodes them, then it closes; a file torn
// down by a second instance's hand-over leaves its resume position, and the next run starts there.
#include <algorithm>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <cmath>
#include <csignal>
#include "app/tests/ProgramPictureChecks.h"
#include "app/tests/ProgramSoundChecks.h"
#include "app/tests/ProgramTestSupport.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win32/registry/Registry.h"
#include "tests/integration/MediaFixtures.h"
#include "tests/support/TestChildProcess.h"
#include "tests/support/DeflatedZipEntry.h"
#include "tests/support/SolidBmp.h"
#include "tools/common/StoredZip.h"

using namespace startup_test;

namespace {

class ProgramPlaybackTest : public ProgramFolderTest {};

TEST_F(ProgramPlaybackTest, PlaysEachFileToItsEndInNameOrderThenCloses) {
  // The automatic gain (on by default) would lift the level above ffmpeg's.
  Options({{QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")}, {QStringLiteral("AudioUseAutoGain_2"), QStringLiteral("int:0")}});
  const QString a = Copy("play-a.mp4", QStringLiteral("A.mp4"));
  const QString b = Copy("play-b.mov", QStringLiteral("B.mov"));
  const QString c = Copy("play-c.mp4", QStringLiteral("C.mp4"));
  TestChildProcess p;
  ASSERT_TRUE(p.Start(program_, {c, a, b}, Env(), false, true));
  QByteArray errors;
  ASSERT_EQ(p.Wait(60000, nullptr, &errors), 0) << errors.constData();
  const QStringList order{a, b, c};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const QString file = order[n - 1];
    const TFrameLog log = readFrameLog(Frames() + QStringLiteral("/%1.log").arg(n));
    ASSERT_EQ(log.source, file);
    const double fps = 25;
    const double frames = probeNumber(file, QStringLiteral("v:0"), QStringLiteral("nb_read_frames"), true);
    EXPECT_GE(double(log.times.size()), 0.9 * frames);
    ASSERT_FALSE(log.times.empty());
    const QImage first(Frames() + QStringLiteral("/%1-first.png").arg(n));
    const QImage last(Frames() + QStringLiteral("/%1-last.png").arg(n));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(last.isNull());
    EXPECT_GE(lumaPsnr(first, ffmpegFrame(file, log.times.front(), fps, first.size())), 35);
    EXPECT_GE(lumaPsnr(last, ffmpegFrame(file, log.times.back(), fps, last.size())), 35);
    const TSound ours = measureWav(folder_.path() + QStringLiteral("/%1.wav").arg(n));
    const TSound theirs = measureFfmpeg(file);
    EXPECT_NEAR(ours.seconds, probeNumber(file, QStringLiteral("a:0"), QStringLiteral("duration")), 0.15);
    EXPECT_NEAR(ours.rms, theirs.rms, 0.03 * theirs.rms);
    EXPECT_NEAR(ours.tone, theirs.tone, 0.03 * theirs.tone);
  }
}

// A movie through the QuickTime engine begins with the movie, not with the empty picture
// QuickTime had not drawn into yet (a race at the graph's first pause: two runs). The movie runs
// from its opening until that pause, so on a slow machine QuickTime may have drawn a later frame
// by then: the first picture is one of the movie's first frames.
TEST_F(ProgramPlaybackTest, AQuickTimeMovieBeginsWithTheMovieNotAnEmptyPicture) {
  Options({{QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")},
           {QStringLiteral("DirectShowBaseString_"), QStringLiteral("str:.AVI")}});
  const QString file = Copy("play-b.mov", QStringLiteral("B.mov"));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    QDir(Frames()).removeRecursively();
    TestChildProcess p;
    ASSERT_TRUE(p.Start(program_, {file}, Env(), false, true));
    QByteArray errors;
    ASSERT_EQ(p.Wait(60000, nullptr, &errors), 0) << errors.right(3000).constData();
    const TFrameLog log = readFrameLog(Frames() + QStringLiteral("/1.log"));
    EXPECT_GE(double(log.times.size()), 0.8 * probeNumber(file, QStringLiteral("v:0"), QStringLiteral("nb_read_frames"), true));
    const QImage first(Frames() + QStringLiteral("/1-first.png"));
    ASSERT_FALSE(first.isNull());
    double best = 0;
    for (int frame = 0; frame < 5; ++frame) best = std::max(best, lumaPsnr(first, ffmpegFrame(file, frame * 400000, 25, first.size())));
    EXPECT_GE(best, 30);
  }
}

// In both settings modes (the portable file and the registry).
class ProgramHandOverTest : public ProgramPlaybackTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool Portable() const { return GetParam(); }
  void SetUp() override {
    ProgramPlaybackTest::SetUp();
    if (!Portable()) QFile::remove(Ini());
  }
  void Option(const QString& name, int value) {
    if (Portable()) return Options({{name, QStringLiteral("int:%1").arg(value)}});
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(Identity() + QStringLiteral("\\OptionArea"), true));
    reg.WriteInteger(name, value);
    reg.CloseKey();
  }
  QString StoredPosition(const QString& file) {
    if (Portable()) return TMemIniFile(Ini()).ReadString(Identity() + QStringLiteral("\\LastPosition"), file, QString());
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    QString value;
    if (reg.OpenKey(Identity() + QStringLiteral("\\LastPosition"), false) && reg.ValueExists(file))
      value = QStringLiteral("int:%1").arg(reg.ReadInteger(file));
    reg.CloseKey();
    return value;
  }
};

INSTANTIATE_TEST_SUITE_P(Settings, ProgramHandOverTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Portable" : "Registry"; });

TEST_P(ProgramHandOverTest, AHandOverPlaysTheFileLeavesTheResumePositionAndTheNextRunStartsThere) {
  Option(QStringLiteral("SaveFilePosition"), 1);
  Option(QStringLiteral("SingleInstance"), 1);
  const QString first = Copy("long.mp4", QStringLiteral("first.mp4"));
  const QString second = Copy("h264-aac.mp4", QStringLiteral("second.mp4"));
  TestChildProcess p;
  ASSERT_TRUE(p.Start(program_, {first}, Env()));
  ASSERT_NE(WaitForFirstInstance(identity_), nullptr);
  QThread::msleep(3000);
  // A second start hands its file to the first instance, which tears the first file down.
  TestChildProcess handOver;
  ASSERT_TRUE(handOver.Start(program_, {second}, Env()));
  ASSERT_EQ(handOver.Wait(15000, nullptr, nullptr), 0);
  QThread::msleep(1500);
  ::kill(p.Pid(), SIGTERM);
  ASSERT_EQ(p.Wait(15000, nullptr, nullptr), 0);
  const TFrameLog played = readFrameLog(Frames() + QStringLiteral("/1.log"));
  ASSERT_EQ(played.source, first);
  ASSERT_FALSE(played.times.empty());
  // The running instance plays the file handed over.
  EXPECT_EQ(readFrameLog(Frames() + QStringLiteral("/2.log")).source, second);
  const QString stored = StoredPosition(first);
  ASSERT_TRUE(stored.startsWith(QStringLiteral("int:"))) << stored.toStdString();
  const double position = stored.mid(4).toDouble() / 100;  // 10-ms units
  EXPECT_NEAR(position, played.times.back() / 1e7, 0.3);
  // The next run starts at the key frame before it (one a second in this file).
  QDir(Frames()).removeRecursively();
  TestChildProcess again;
  ASSERT_TRUE(again.Start(program_, {first}, Env()));
  ASSERT_NE(WaitForFirstInstance(identity_), nullptr);
  QThread::msleep(2000);
  ::kill(again.Pid(), SIGTERM);
  ASSERT_EQ(again.Wait(15000, nullptr, nullptr), 0);
  const TFrameLog resumed = readFrameLog(Frames() + QStringLiteral("/1.log"));
  ASSERT_FALSE(resumed.times.empty());
  // A backward snap takes the key frame before the target, also when the target is one.
  const double before = std::floor(position) == position && position >= 1 ? position - 1 : std::floor(position);
  EXPECT_EQ(resumed.times.front(), std::int64_t(before) * 10000000) << "stored " << position;
}

}  // namespace

namespace {

// The volume setting reaches the sound: half is −9.03 dB, zero is silence.
TEST_F(ProgramPlaybackTest, VolumeLevelScalesTheSound) {
  const QString file = Copy("play-a.mp4", QStringLiteral("A.mp4"));
  double full = 0;
  for (int level : {100, 50, 0}) {
    SCOPED_TRACE(level);
    Options({{QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")},
             {QStringLiteral("VolumeLevel"), QStringLiteral("int:%1").arg(level)}});
    QFile::remove(folder_.path() + QStringLiteral("/1.wav"));
    TestChildProcess p;
    ASSERT_TRUE(p.Start(program_, {file}, Env(), false, true));
    QByteArray errs;
    const int rc = p.Wait(60000, nullptr, &errs);
    ASSERT_EQ(rc, 0) << errs.right(3000).constData();
    const TSound s = measureWav(folder_.path() + QStringLiteral("/1.wav"));
    if (level == 100) full = s.rms;
    else if (level == 50) EXPECT_NEAR(s.rms / full, 0.354, 0.03 * 0.354);
    else EXPECT_LT(s.rms, 1e-4);
  }
}

// A sound file beside the movie ("AutoExternalAudio") plays with it: the movie's picture and
// both sounds play to their ends and start with the first picture. The movie's own sound is the
// one heard; the other stream is muted until the user picks it.
TEST_F(ProgramPlaybackTest, AnExternalSoundFilePlaysInStepWithTheMovie) {
  const QString movie = Media() + QStringLiteral("/Movie.mp4");
  runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                     QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25:duration=3"),
                                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("sine=frequency=440:sample_rate=48000:duration=3"), QStringLiteral("-c:v"),
                                     QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                     QStringLiteral("-c:a"), QStringLiteral("aac"), movie});
  runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                     QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("sine=frequency=1000:sample_rate=44100:duration=3"), QStringLiteral("-ac"),
                                     QStringLiteral("2"), Media() + QStringLiteral("/Movie.wav")});
  Options({{QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")},
           {QStringLiteral("AutoExternalAudio"), QStringLiteral("int:1")}});
  TestChildProcess p;
  ASSERT_TRUE(p.Start(program_, {movie}, Env(), false, true));
  QByteArray errors;
  ASSERT_EQ(p.Wait(60000, nullptr, &errors), 0) << errors.right(3000).constData();

  QFile frameLog(Frames() + QStringLiteral("/1.log"));
  ASSERT_TRUE(frameLog.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = frameLog.readAll().split('\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_GE(lines.size() - 2, 70);  // 75 frames, a few may be dropped
  const std::int64_t firstFrameNs = lines[1].split(' ').value(1).toLongLong();
  ASSERT_GT(firstFrameNs, 0);

  // The movie's sound and the file beside it meet in the stream switcher: one output, the
  // movie's own sound until another stream is picked.
  EXPECT_FALSE(QFile::exists(folder_.path() + QStringLiteral("/2.wav")));
  int heard = 0;
  for (int n = 1; n <= 1; ++n) {
    SCOPED_TRACE(n);
    const QString wav = folder_.path() + QStringLiteral("/%1.wav").arg(n);
    const TSound s = measureWav(wav);
    EXPECT_NEAR(s.seconds, 3.0, 0.1);
    if (s.rms > 0.01) {
      ++heard;
      EXPECT_NEAR(s.tone, 440, 10);
    }
    QFile start(wav + QStringLiteral(".start"));
    ASSERT_TRUE(start.open(QIODevice::ReadOnly));
    const std::int64_t soundNs = start.readAll().trimmed().toLongLong();
    EXPECT_NEAR(double(soundNs - firstFrameNs) / 1e6, 0.0, 40.0);
  }
  EXPECT_EQ(heard, 1);
}

// A subtitle file beside the movie, or a subtitle track inside it, shows its cue in the lower
// part of the picture while the cue lasts: the first frame (before the cue) is the plain colour,
// the last one (inside it) holds the text there and nothing above; the player answers that one
// subtitle language is loaded.
TEST_F(ProgramPlaybackTest, ASubtitleBesideTheMovieIsDrawnIntoThePicture) {
  const QString movie = Media() + QStringLiteral("/Flat.mp4");
  runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                     QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("color=c=0x3060a0:size=640x480:rate=25:duration=3"), QStringLiteral("-c:v"),
                                     QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), movie});
  QFile srt(Media() + QStringLiteral("/Flat.srt"));
  ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
  srt.write(QStringLiteral("1\r\n00:00:01,000 --> 00:00:09,000\r\n안녕하세요 자막입니다\r\n").toUtf8());
  srt.close();
  const QString inside = Media() + QStringLiteral("/Inside.mkv");
  runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), movie,
                                     QStringLiteral("-i"), srt.fileName(), QStringLiteral("-map"), QStringLiteral("0"),
                                     QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("copy"),
                                     QStringLiteral("-c:s"), QStringLiteral("srt"), inside});
  for (const auto& [file, drawMode] : {std::pair{movie, 2}, std::pair{movie, 1}, std::pair{inside, 2}}) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QFileInfo(file).fileName()).arg(drawMode).toStdString());
    QDir(Frames()).removeRecursively();
    Options({{QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")},
             {QStringLiteral("CaptionDrawMode"), QStringLiteral("int:%1").arg(drawMode)}});
    TestChildProcess p;
    ASSERT_TRUE(p.Start(program_, {file}, Env(), false, true));
    ASSERT_NE(WaitForFirstInstance(identity_), nullptr);
    QByteArray languages;
    for (int i = 0; i < 100 && languages.trimmed() != "1"; ++i) {
      languages.clear();
      RunTestProgram(QStringLiteral(ZUVMSG_PROGRAM),
                     {QStringLiteral("--identity"), identity_, QStringLiteral("0x220008"), QStringLiteral("-1")}, &languages,
                     15000, nullptr);
      QThread::msleep(50);
    }
    EXPECT_EQ(languages.trimmed(), "1");
    QByteArray errors;
    ASSERT_EQ(p.Wait(60000, nullptr, &errors), 0) << errors.right(3000).constData();
    const QImage first = QImage(Frames() + QStringLiteral("/1-first.png")).convertToFormat(QImage::Format_RGB32);
    const QImage last = QImage(Frames() + QStringLiteral("/1-last.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(last.isNull());
    auto differing = [&](int top, int bottom, int* left = nullptr, int* right = nullptr) {
      int n = 0, l = last.width(), r = -1;
      for (int y = top; y < bottom; ++y)
        for (int x = 0; x < last.width(); ++x) {
          const QRgb a = first.pixel(x, y), b = last.pixel(x, y);
          if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60)
            ++n, l = std::min(l, x), r = std::max(r, x);
        }
      if (left) *left = l;
      if (right) *right = r;
      return n;
    };
    int left = 0, right = 0;
    EXPECT_GT(differing(last.height() * 3 / 4, last.height(), &left, &right), 500);
    EXPECT_EQ(differing(0, last.height() / 2), 0);
    EXPECT_NEAR((left + right) / 2.0, last.width() / 2.0, last.width() * 0.03) << "centred";
  }
}

// The moving picture on a real display: a screenshot in the middle of playback shows the frame
// the renderer showed then.
TEST_F(ProgramPlaybackTest, ShowsThePictureOnADisplay) {
  TPrivateDisplay screenServer;
  if (!screenServer.Start(QStringLiteral("640x480x24"), false)) GTEST_SKIP() << "no Xvfb display";
  const QByteArray display = screenServer.Name();
  const QString file = Copy("play-a.mp4", QStringLiteral("A.mp4"));
  // Control bars on the video only (none are drawn here), so the screen holds the picture alone.
  Options({{QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")}, {QStringLiteral("ControlMenuType"), QStringLiteral("int:2")}});
  QList<QByteArray> env;
  for (const QByteArray& e : Env())
    if (!e.startsWith("QT_QPA_PLATFORM=") && !e.startsWith("ZUV_AUDIO_SINK=")) env << e;
  env << "QT_QPA_PLATFORM=xcb" << "DISPLAY=" + display << "ZUV_AUDIO_SINK=null";
  TestChildProcess p;
  ASSERT_TRUE(p.Start(program_, {file}, env, false, true));
  // Once pictures come, half a second later, the screen is taken.
  const QString log = Frames() + QStringLiteral("/1.log");
  WaitUntil([&] { return readFrameLog(log).times.size() >= 5; });
  QThread::msleep(500);
  timespec before{};
  clock_gettime(CLOCK_MONOTONIC, &before);
  const QString shot = folder_.path() + QStringLiteral("/shot.png");
  runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                     QStringLiteral("x11grab"), QStringLiteral("-video_size"), QStringLiteral("640x480"),
                                     QStringLiteral("-i"), QString::fromLatin1(display), QStringLiteral("-frames:v"),
                                     QStringLiteral("1"), shot});
  timespec after{};
  clock_gettime(CLOCK_MONOTONIC, &after);
  ASSERT_EQ(p.Wait(60000, nullptr, nullptr), 0);
  const QImage screen(shot);
  ASSERT_FALSE(screen.isNull());
  // The picture is where the screen is not black.
  QRect box;
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x)
      if (qGray(screen.pixel(x, y)) > 24) box |= QRect(x, y, 1, 1);
  ASSERT_GT(box.width(), 100);
  // Both pictures at the video's size, so the window's scaler does not count.
  auto small = [](const QImage& i) { return i.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); };
  const QImage seen = small(screen.copy(box));
  // The frames shown while the screenshot was taken (the tool starts and grabs in between).
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const qint64 from = qint64(before.tv_sec) * 1000000000 + before.tv_nsec - 100000000;
  const qint64 to = qint64(after.tv_sec) * 1000000000 + after.tv_nsec;
  std::vector<std::int64_t> candidates;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() == 2 && !line.startsWith("source") && parts[1].toLongLong() >= from && parts[1].toLongLong() <= to)
      candidates.push_back(parts[0].toLongLong());
  }
  ASSERT_FALSE(candidates.empty());
  double best = 0;
  for (size_t i = 0; i < candidates.size(); ++i)
    best = std::max(best, lumaPsnr(seen, small(ffmpegFrame(file, candidates[i], 25, QSize(320, 240)))));
  EXPECT_GE(best, 30);
}

}  // namespace

namespace {

// Another program runs commands and queries of the running player through zuvmsg.
TEST_F(ProgramPlaybackTest, AnotherProgramDrivesThePlayerThroughTheCommandMessage) {
  const QString file = Copy("long.mp4", QStringLiteral("long.mp4"));
  TestChildProcess p;
  ASSERT_TRUE(p.Start(program_, {file}, Env()));
  ASSERT_NE(WaitForFirstInstance(identity_), nullptr);
  const QString log = Frames() + QStringLiteral("/1.log");
  WaitUntil([&] { return readFrameLog(log).times.size() >= 3; });
  auto send = [&](std::uint32_t w, std::int32_t l) {
    QByteArray out;
    const int rc = RunTestProgram(QStringLiteral(ZUVMSG_PROGRAM),
                                  {QStringLiteral("--identity"), identity_, QStringLiteral("0x%1").arg(w, 0, 16), QString::number(l)},
                                  &out, 15000, nullptr);
    return rc == 0 ? out.trimmed().toLongLong() : -999;
  };
  EXPECT_EQ(send(0x220002, 0), 3) << "running";
  EXPECT_EQ(send(98, 0), 0);
  EXPECT_EQ(send(0x220002, 0), 2) << "paused";
  const size_t shown = readFrameLog(log).times.size();
  QThread::msleep(800);
  EXPECT_LE(readFrameLog(log).times.size(), shown + 1) << "no pictures while paused";
  EXPECT_EQ(send(98, 0), 0);
  EXPECT_EQ(send(0x220002, 0), 3);
  QThread::msleep(400);
  const std::int64_t before = readFrameLog(log).times.back();
  EXPECT_EQ(send(104, 0), 0);  // five seconds on
  QThread::msleep(800);
  EXPECT_GE(readFrameLog(log).times.back(), before + 45000000);
  EXPECT_EQ(send(0x220003, 50), 50);
  EXPECT_EQ(send(0x220003, 101), 50);
  // Numbers from another program are never taken for addresses: the player answers 0 and goes on.
  EXPECT_EQ(send(0x22000D, 4096), 0);
  EXPECT_EQ(send(0x220005, 2), 0);
  EXPECT_EQ(send(0x220002, 0), 3);
  ::kill(p.Pid(), SIGTERM);
  EXPECT_EQ(p.Wait(15000, nullptr, nullptr), 0);
}

TEST(ZuvMsgTool, WithoutAPlayerItSaysSoAndExitsWithOne) {
  QByteArray out, err;
  EXPECT_EQ(RunTestProgram(QStringLiteral(ZUVMSG_PROGRAM), {QStringLiteral("--identity"), QStringLiteral("NoSuchPlayer9"),
                                                           QStringLiteral("0x220002"), QStringLiteral("0")},
                           &out, 15000, &err),
            1);
  EXPECT_EQ(RunTestProgram(QStringLiteral(ZUVMSG_PROGRAM), {QStringLiteral("x")}, &out, 15000, &err), 2);
}

}  // namespace

namespace {

// A skin package named on the command line is installed and drawn: on a real display each
// element lies where the skin's INI places it.
TEST_F(ProgramPlaybackTest, ASkinPackageFromTheCommandLineIsDrawnWhereItsIniSays) {
  TPrivateDisplay screenServer;
  if (!screenServer.Start(QStringLiteral("640x480x24"), false)) GTEST_SKIP() << "no Xvfb display";
  const QByteArray display = screenServer.Name();
  const QByteArray ini =
      "[Info]\r\nType=INFO\r\nSkinWidth=400\r\nSkinHeight=300\r\n"
      "[Up]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=30\r\nImage=red.bmp\r\n"
      "[Down]\r\nType=PANEL\r\nAlign=BOTTOM\r\nHeight=40\r\nImage=blue.bmp\r\n"
      "[A]\r\nType=BUTTON\r\nParent=Down\r\nCommand=PlayPlayCmd\r\nLeft=10\r\nTop=5\r\nWidth=20\r\nHeight=20\r\nImage=green.bmp\r\n"
      "[B]\r\nType=BUTTON\r\nParent=Down\r\nCommand=PlayStopCmd\r\nLeft=-50\r\nTop=5\r\nWidth=40\r\nHeight=20\r\nImage=yellow.bmp\r\n"
      "[Seek]\r\nType=SLIDER\r\nParent=Up\r\nCommand=SliderTrack\r\nLeft=0\r\nTop=10\r\nWidth=-10\r\nHeight=10\r\nSlider1=white.bmp\r\n";
  const QString package = folder_.path() + QStringLiteral("/test.VOD");
  {
    QFile f(package);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Zip({{"Skin.ini", ini},
                 {"red.bmp", SolidBmp(16, 30, QColor(255, 0, 0))},
                 {"blue.bmp", SolidBmp(16, 40, QColor(0, 0, 255))},
                 {"green.bmp", SolidBmp(80, 20, QColor(0, 255, 0))},
                 {"yellow.bmp", SolidBmp(160, 20, QColor(255, 255, 0))},
                 {"white.bmp", SolidBmp(12, 10, QColor(255, 255, 255))}}));
  }
  QList<QByteArray> env;
  for (const QByteArray& e : Env())
    if (!e.startsWith("QT_QPA_PLATFORM=") && !e.startsWith("ZUV_AUDIO_SINK=")) env << e;
  env << "QT_QPA_PLATFORM=xcb" << "DISPLAY=" + display << "ZUV_AUDIO_SINK=null";
  TestChildProcess p;
  ASSERT_TRUE(p.Start(program_, {package}, env));
  ASSERT_NE(WaitForFirstInstance(identity_), nullptr);
  QThread::msleep(1500);
  const QString shot = folder_.path() + QStringLiteral("/skin.png");
  runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                     QStringLiteral("x11grab"), QStringLiteral("-video_size"), QStringLiteral("640x480"),
                                     QStringLiteral("-i"), QString::fromLatin1(display), QStringLiteral("-frames:v"),
                                     QStringLiteral("1"), shot});
  ::kill(p.Pid(), SIGTERM);
  p.Wait(15000, nullptr, nullptr);
  EXPECT_TRUE(QFile::exists(folder_.path() + QStringLiteral("/Skins/test.VOD"))) << "installed";
  const QImage screen(shot);
  ASSERT_FALSE(screen.isNull());
  // The window is where the top panel's red is.
  QRect red;
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x)
      if (screen.pixel(x, y) == qRgb(255, 0, 0)) red |= QRect(x, y, 1, 1);
  ASSERT_GT(red.width(), 100);
  const QRect window(red.left(), red.top(), red.width(), 300);
  EXPECT_EQ(red.height(), 30) << "top panel";
  auto at = [&](int x, int y) { return QColor(screen.pixel(window.left() + x, window.top() + y)); };
  EXPECT_EQ(at(5, 299), QColor(0, 0, 255)) << "bottom panel";
  EXPECT_EQ(at(20, 260 + 15), QColor(0, 255, 0)) << "button at Left 10";
  EXPECT_EQ(at(window.width() - 50 + 20, 260 + 15), QColor(255, 255, 0)) << "button 50 from the right";
  EXPECT_EQ(at(window.width() - 15, 15), QColor(255, 255, 255)) << "seek track ends 10 from the right";
  EXPECT_EQ(at(window.width() - 5, 15), QColor(255, 0, 0));
}


// A skin package holding a picture that unpacks to hundreds of megabytes is refused at its
// install, before the picture is unpacked: the player says so, wears the built-in skin, and its
// memory stays that of a player without the package.
TEST_F(ProgramPlaybackTest, ASkinPackageHoldingABombIsRefusedAtItsInstall) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory is no measure";
#endif
  QByteArray header = SolidBmp(1, 1, QColor(255, 0, 0)).left(54);
  for (int i = 0; i < 4; ++i) header[18 + i] = char((8192 >> (8 * i)) & 0xFF), header[22 + i] = char((9600 >> (8 * i)) & 0xFF);
  header[28] = 32;
  const QString package = folder_.path() + QStringLiteral("/bomb.VOD");
  {
    QFile f(package);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(DeflatedZipEntry("top.bmp", header, 54 + qint64(8192) * 9600 * 4) +
            Zip({{"Skin.ini", "[Info]\r\nType=INFO\r\nSkinWidth=400\r\nSkinHeight=300\r\n"
                              "[Up]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=30\r\nImage=top.bmp\r\n"}}));
  }
  QList<QByteArray> env = Env();
  env << "QT_LOGGING_RULES=rerudoza.skin=true";
  TestChildProcess p;
  ASSERT_TRUE(p.Start(program_, {package}, env, false, true));
  QByteArray said;
  for (int i = 0; i < 60 && !said.contains("refused"); ++i) said = p.ReadLine(1000, true);
  EXPECT_TRUE(said.contains("Skin bomb.VOD refused")) << said.toStdString();
  ::kill(p.Pid(), SIGTERM);
  EXPECT_EQ(p.Wait(15000, nullptr, nullptr), 0);
  EXPECT_LT(p.PeakKb(), 256 * 1024) << "the picture alone is 300 MiB";
  const QString chosen = TMemIniFile(Ini()).ReadString(Identity() + QStringLiteral("\\OptionArea"), QStringLiteral("SkinFolder"), QString());
  EXPECT_TRUE(chosen.startsWith(QStringLiteral("str:")) && !chosen.contains(QStringLiteral("bomb")))
      << "the next start wears the built-in skin: " << chosen.toStdString();
}

}  // namespace
