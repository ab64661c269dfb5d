// Picture and library subtitles in the real window: the panel at a cue's time holds the cue as
// the subdump tool draws it (DVD sub-pictures, XSUB, Blu-ray) or as ffmpeg's libass filter does
// (ASS), over a grey video.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <optional>
#include "outside/subutils/tests/SupWriter.h"
#include "platform/vcl/VideoPanel.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "tests/support/TestChildProcess.h"

namespace {

bool RunTool(const QString& program, const QStringList& args) {
  QByteArray output, errors;
  const bool ok = RunTestProgram(program, args, &output, 120000, &errors) == 0;
  if (!ok) ADD_FAILURE() << program.toStdString() << ": " << errors.toStdString();
  return ok;
}

bool Ffmpeg(const QStringList& args) {
  return RunTool(QStringLiteral("ffmpeg"), QStringList{"-loglevel", "error", "-nostdin", "-y"} + args);
}

const QRgb kGrey = qRgb(0x30, 0x30, 0x30);

bool Differs(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48 || std::abs(qBlue(a) - qBlue(b)) > 48;
}

bool NearEdge(const QImage& img, int x, int y) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = std::clamp(x + dx, 0, img.width() - 1), py = std::clamp(y + dy, 0, img.height() - 1);
      if (Differs(img.pixel(px, py), img.pixel(x, y)) || qAlpha(img.pixel(px, py)) != qAlpha(img.pixel(x, y))) return true;
    }
  return false;
}

class PictureSubtitleScreen : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    if (IsSkipped()) return;
    // The file's title shows on the picture for its first frames, which a slow run may still be
    // showing at a cue's time.
    noStartMessage.emplace();
    ASSERT_TRUE(dir.isValid());
    sup = dir.filePath(QStringLiteral("box.sup"));
    QFile f(sup);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sup_writer::BoxSup());
    f.close();
    // A flat grey 720x480 video, 10 s long; the box shows from 3 s to 5.5 s.
    video = dir.filePath(QStringLiteral("grey.mkv"));
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=c=0x303030:s=720x480:r=25:d=10", "-c:v", "libx264", "-pix_fmt", "yuv420p", video}));
    vobsub = dir.filePath(QStringLiteral("vobsub.mkv"));
    ASSERT_TRUE(Ffmpeg({"-copyts", "-fix_sub_duration", "-i", sup, "-c:s", "dvdsub", vobsub}));
    idx = dir.filePath(QStringLiteral("vobsub.idx"));
    ASSERT_TRUE(RunTool(QStringLiteral("mkvextract"), {vobsub, "tracks", QStringLiteral("0:") + idx}));
  }
  // The window at 4 s, scaled to the video's own size (the panel shows the video whole).
  QImage ScreenAt4s(const QString& file) { return PictureAt(file, 4000, true, QSize(720, 480)); }
  // The video's part of the panel at ms, scaled to the video's size: with the window at the
  // video's size, or at the size it has, black bars beside the picture.
  QImage PictureAt(const QString& file, int ms, bool windowAtVideoSize, QSize size) {
    // 2: the window at the video's size, the panel is the video; 4: the window keeps its size.
    MainForm->FPlayScreenSize = windowAtVideoSize ? 2 : 4;
    if (!windowAtVideoSize) MainForm->resize(750, 630);
    Play({file});
    EXPECT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.GetMediaCurrentTime() >= std::int64_t(ms) * 10000; }, 15000));
    MainForm->PauseMedia();
    PumpFor(400);
    return Shown(windowAtVideoSize, size, file);
  }
  // The video's part of the panel as it is now, scaled to size.
  QImage Shown(bool windowAtVideoSize, QSize size, const QString& file) {
    const QImage panel = MainForm->MainPanel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect video = MainForm->FSession.FDestVideoRect.isValid() && MainForm->FSession.FDestVideoRect.width() > 0 ? MainForm->FSession.FDestVideoRect
                                                                                                 : panel.rect();
    if (!windowAtVideoSize) EXPECT_NE(video.size(), panel.size()) << "black bars beside the picture";
    const QImage out = panel.copy(video).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (const char* d = getenv("ZUV_TEST_SHOTS")) out.save(QString::fromLocal8Bit(d) + QFileInfo(file).fileName() + ".png");
    return out;
  }
  // ffmpeg's picture of the cue: the subtitle's frame scaled to the picture and laid over it (the
  // subtitle is the medium's own stream, or the file named). What differs from the grey is the cue.
  QImage OverlayOracle(const QString& media, const QString& subtitle, QSize size, int ms) {
    const QString png = dir.filePath(QStringLiteral("overlay.png"));
    QStringList args{"-copyts", "-i", media};
    if (!subtitle.isEmpty()) args << "-i" << subtitle;
    const QString graph = QStringLiteral("[%1:s]scale=%2:%3[s];[0:v][s]overlay=format=rgb[v]")
                              .arg(subtitle.isEmpty() ? 0 : 1)
                              .arg(size.width())
                              .arg(size.height());
    args << "-filter_complex" << graph << "-map" << "[v]" << "-ss" << QString::number(ms / 1000.0) << "-frames:v" << "1" << png;
    EXPECT_TRUE(Ffmpeg(args));
    QImage cue = QImage(png).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < cue.height(); ++y)
      for (int x = 0; x < cue.width(); ++x)
        if (!Differs(cue.pixel(x, y), kGrey)) cue.setPixel(x, y, qRgba(0, 0, 0, 0));
    return cue;
  }
  // The cue as subdump draws it, over the grey of the video.
  QImage Oracle(const QString& subtitle) {
    const QString png = dir.filePath(QStringLiteral("oracle.png"));
    EXPECT_TRUE(RunTool(QStringLiteral(ZUV_BINARY_DIR "/bin/subdump"), {subtitle, "--picture", "4000", "--png", png}));
    return QImage(png).convertToFormat(QImage::Format_ARGB32);
  }
  // The cue stands where the oracle puts it, give or take the caption margin, at its size; every
  // opaque pixel of it, away from its edges, shows in its own colour there.
  void ExpectCueOnScreen(const QImage& screen, const QImage& cue) {
    ASSERT_FALSE(cue.isNull());
    ASSERT_EQ(screen.size(), cue.size());
    QRect drawn, shown;
    for (int y = 0; y < cue.height(); ++y)
      for (int x = 0; x < cue.width(); ++x) {
        if (qAlpha(cue.pixel(x, y)) >= 128) drawn = drawn.united(QRect(x, y, 1, 1));
        if (Differs(screen.pixel(x, y), kGrey)) shown = shown.united(QRect(x, y, 1, 1));
      }
    ASSERT_FALSE(drawn.isEmpty());
    ASSERT_FALSE(shown.isEmpty()) << "nothing of the cue on the screen";
    EXPECT_LE(std::abs(shown.width() - drawn.width()), 4);
    EXPECT_LE(std::abs(shown.height() - drawn.height()), 4);
    EXPECT_LE(std::abs(shown.left() - drawn.left()), 4);
    EXPECT_LE(std::abs(shown.top() - drawn.top()), 4);
    int checked = 0, wrong = 0;
    for (int y = drawn.top(); y <= drawn.bottom(); ++y)
      for (int x = drawn.left(); x <= drawn.right(); ++x) {
        const QRgb c = cue.pixel(x, y);
        if (qAlpha(c) < 250 || NearEdge(cue, x, y)) continue;
        const int sx = shown.left() + (x - drawn.left()) * shown.width() / drawn.width();
        const int sy = shown.top() + (y - drawn.top()) * shown.height() / drawn.height();
        ++checked;
        wrong += Differs(screen.pixel(sx, sy), c);
      }
    EXPECT_GT(checked, 1000);
    EXPECT_LT(wrong, checked / 20 + 1) << "of " << checked << " pixels of the cue";
  }
  QTemporaryDir dir;
  QString sup, video, vobsub, idx;
  struct TNoStartMessage {
    bool was = ShowStartMsg;
    TNoStartMessage() { ShowStartMsg = false; }
    ~TNoStartMessage() { ShowStartMsg = was; }
  };
  std::optional<TNoStartMessage> noStartMessage;
};

TEST_F(PictureSubtitleScreen, DvdSubPicturesInMatroskaAndInAVobSubPair) {
  const QString mkv = dir.filePath(QStringLiteral("dvd.mkv"));
  ASSERT_TRUE(Ffmpeg({"-i", video, "-i", vobsub, "-map", "0", "-map", "1", "-c", "copy", mkv}));
  ExpectCueOnScreen(ScreenAt4s(mkv), Oracle(idx));
  QFile::copy(video, dir.filePath(QStringLiteral("pair.mkv")));
  QFile::copy(idx, dir.filePath(QStringLiteral("pair.idx")));
  QFile::copy(dir.filePath(QStringLiteral("vobsub.sub")), dir.filePath(QStringLiteral("pair.sub")));
  ExpectCueOnScreen(ScreenAt4s(dir.filePath(QStringLiteral("pair.mkv"))), Oracle(idx));
}

// After a seek the picture in force at the new place shows, as ffmpeg's overlay shows it then:
// seeking from before the picture's start and within it, paused and playing; Blu-ray pictures as
// mkvmerge writes them, and DVD sub-pictures as ffmpeg's dvdsub writes them (without an end).
TEST_F(PictureSubtitleScreen, AfterASeekThePictureInForceShows) {
  const QString keyed = dir.filePath(QStringLiteral("keyed.mkv")), longSup = dir.filePath(QStringLiteral("long.sup"));
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=c=0x303030:s=720x480:r=25:d=10", "-c:v", "libx264", "-g", "25",
                      "-pix_fmt", "yuv420p", keyed}));
  QFile f(longSup);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(sup_writer::ShowSet(3 * 90000, 0) + sup_writer::ClearSet(8 * 90000 + 45000, 1));
  f.close();
  const QString pgs = dir.filePath(QStringLiteral("seek-pgs.mkv")), dvd = dir.filePath(QStringLiteral("seek-dvd.mkv"));
  ASSERT_TRUE(RunTool(QStringLiteral("mkvmerge"), {"-q", "-o", pgs, keyed, longSup}));
  ASSERT_TRUE(Ffmpeg({"-copyts", "-i", keyed, "-i", longSup, "-map", "0", "-map", "1", "-c:v", "copy", "-c:s", "dvdsub", dvd}));
  MainForm->FPlayScreenSize = 2;
  // Seeking lands on a key frame at or before the target (every second here).
  auto seekTo = [&](int ms, bool paused) {
    if (!paused && MainForm->IsPausedMedia()) MainForm->ResumeMedia();
    MainForm->SeekPos(std::int64_t(ms) * 10000, true, -1);
    auto landed = [&] {
      const std::int64_t now = MainForm->FSession.GetMediaCurrentTime() / 10000;
      return now > ms - 1600 && now < ms + 500;
    };
    EXPECT_TRUE(WaitFor(landed, 15000)) << "at " << MainForm->FSession.GetMediaCurrentTime() / 10000;
    if (!paused) {
      const std::int64_t from = MainForm->FSession.GetMediaCurrentTime();
      EXPECT_TRUE(WaitFor([&] { return MainForm->FSession.GetMediaCurrentTime() >= from + 3000000; }, 15000));
      MainForm->PauseMedia();
    }
    // The caption slot takes the picture on the caption thread's next passes.
    EXPECT_TRUE(WaitFor([&] {
      TBCAutoLock l(&MainForm->FSession.FSubLock);
      return !MainForm->FSession.FCurrentCaptionText[0].isEmpty();
    }, 5000));
    PumpFor(300);
  };
  for (const QString& media : {pgs, dvd})
    for (const bool paused : {true, false}) {
      SCOPED_TRACE((media + (paused ? QStringLiteral(" paused") : QStringLiteral(" playing"))).toStdString());
      Play({media});
      ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.GetMediaCurrentTime() >= 10000000; }, 15000));
      if (paused) MainForm->PauseMedia();
      for (const int ms : {4500, 7000}) {
        SCOPED_TRACE(ms);
        seekTo(ms, paused);
        const int at = int(MainForm->FSession.GetMediaCurrentTime() / 10000);
        ExpectCueOnScreen(Shown(true, QSize(720, 480), media), OverlayOracle(media, QString(), QSize(720, 480), at));
      }
      MainForm->ResumeMedia();
    }
}

TEST_F(PictureSubtitleScreen, XsubInAvi) {
  const QString avi = dir.filePath(QStringLiteral("xsub.avi"));
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=c=0x303030:s=720x480:r=25:d=10", "-i", vobsub, "-map", "0", "-map", "1",
                      "-c:v", "mpeg4", "-q:v", "2", "-c:s", "xsub", avi}));
  ExpectCueOnScreen(ScreenAt4s(avi), Oracle(idx));
}

TEST_F(PictureSubtitleScreen, BluRayPicturesInMatroskaAndASupBesideTheVideo) {
  const QString mkv = dir.filePath(QStringLiteral("pgs.mkv"));
  ASSERT_TRUE(RunTool(QStringLiteral("mkvmerge"), {"-q", "-o", mkv, video, sup}));
  ExpectCueOnScreen(ScreenAt4s(mkv), Oracle(sup));
  const QString beside = dir.filePath(QStringLiteral("beside.mkv"));
  QFile::copy(video, beside);
  QFile::copy(sup, dir.filePath(QStringLiteral("beside.sup")));
  ExpectCueOnScreen(ScreenAt4s(beside), Oracle(sup));
}

// In a window of its own size (750 x 630, as it first opens) the picture has black bars beside it: a picture
// subtitle's frame goes onto the picture, as ffmpeg lays it after scaling it to the picture.
TEST_F(PictureSubtitleScreen, PicturesStandOnThePictureNotOnItsBars) {
  const QString wide = dir.filePath(QStringLiteral("wide.mkv"));
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=c=0x303030:s=854x480:r=25:d=10", "-c:v", "libx264", "-pix_fmt", "yuv420p", wide}));
  const QString beside = dir.filePath(QStringLiteral("beside.mkv")), pair = dir.filePath(QStringLiteral("widepair.mkv"));
  QFile::copy(video, beside);
  QFile::copy(sup, dir.filePath(QStringLiteral("beside.sup")));
  QFile::copy(wide, pair);
  QFile::copy(idx, dir.filePath(QStringLiteral("widepair.idx")));
  QFile::copy(dir.filePath(QStringLiteral("vobsub.sub")), dir.filePath(QStringLiteral("widepair.sub")));
  const QString dvd = dir.filePath(QStringLiteral("widedvd.mkv")), avi = dir.filePath(QStringLiteral("xsub.avi"));
  ASSERT_TRUE(Ffmpeg({"-i", wide, "-i", vobsub, "-map", "0", "-map", "1", "-c", "copy", dvd}));
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=c=0x303030:s=720x480:r=25:d=10", "-i", vobsub, "-map", "0", "-map", "1",
                      "-c:v", "mpeg4", "-q:v", "2", "-c:s", "xsub", avi}));
  // ffmpeg puts the .sup's first set at the start of its file (0 s to 2.5 s).
  const QString pgs = dir.filePath(QStringLiteral("pgs.mkv"));
  ASSERT_TRUE(Ffmpeg({"-i", video, "-i", sup, "-map", "0", "-map", "1", "-c", "copy", pgs}));
  // ffmpeg's dvdsub writes sub-pictures without an end: the one from 3 s, in the upper left,
  // replaces the one from 1 s.
  const QString twoSup = dir.filePath(QStringLiteral("two.sup")), two = dir.filePath(QStringLiteral("two-dvd.mkv"));
  QFile sets(twoSup);
  ASSERT_TRUE(sets.open(QIODevice::WriteOnly));
  sets.write(sup_writer::ShowSet(1 * 90000, 0) + sup_writer::ShowSet(3 * 90000, 1, 100, 60));
  sets.close();
  ASSERT_TRUE(Ffmpeg({"-copyts", "-i", video, "-i", twoSup, "-map", "0", "-map", "1", "-c:v", "copy", "-c:s", "dvdsub", two}));
  const struct {
    const char* name;
    QString media, subtitle;  // the subtitle ffmpeg is given, when not the medium's own
    QSize size;
    int ms;
  } cases[] = {
      {"a Blu-ray .sup beside a 720 x 480 video", beside, sup, {720, 480}, 4000},
      {"Blu-ray pictures in a Matroska ffmpeg wrote", pgs, {}, {720, 480}, 1000},
      {"DVD sub-pictures of a 720 x 480 frame in an 854 x 480 Matroska", dvd, {}, {854, 480}, 4000},
      {"a VobSub pair of a 720 x 480 frame beside an 854 x 480 video", pair, idx, {854, 480}, 4000},
      {"XSUB in a 720 x 480 AVI", avi, {}, {720, 480}, 4000},
      {"DVD sub-pictures without an end, the later in place of the first", two, {}, {720, 480}, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage screen = PictureAt(c.media, c.ms, false, c.size);
    ExpectCueOnScreen(screen, OverlayOracle(c.media, c.subtitle, c.size, c.ms));
  }
}

TEST_F(PictureSubtitleScreen, TheDefaultAssTrackOfMatroskaAsLibassDrawsIt) {
  const QString ass = dir.filePath(QStringLiteral("top.ass"));
  QFile f(ass);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Script Info]\nScriptType: v4.00+\nPlayResX: 720\nPlayResY: 480\n\n[V4+ Styles]\n"
          "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
          "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
          "MarginR, MarginV, Encoding\n"
          "Style: Top,DejaVu Sans,64,&H00FF00FF,&H00FF00FF,&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,2,0,8,10,10,20,1\n\n"
          "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
          "Dialogue: 0,0:00:01.00,0:00:09.00,Top,,0,0,0,,MAGENTA TOP\n");
  f.close();
  // Beside an SRT track the ASS one is the default track: it is the one shown.
  const QString srt = dir.filePath(QStringLiteral("plain.srt"));
  QFile t(srt);
  ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  t.write("1\n00:00:01,000 --> 00:00:09,000\nPLAIN TEXT\n");
  t.close();
  const QString mkv = dir.filePath(QStringLiteral("ass.mkv"));
  ASSERT_TRUE(Ffmpeg({"-i", video, "-i", srt, "-i", ass, "-map", "0", "-map", "1", "-map", "2", "-c", "copy", "-disposition:s:0",
                      "0", "-disposition:s:1", "default", mkv}));
  // libass's own picture of the cue: ffmpeg's subtitles filter over the same grey.
  const QString ref = dir.filePath(QStringLiteral("ass.png"));
  ASSERT_TRUE(Ffmpeg({"-i", video, "-vf", QStringLiteral("subtitles=%1").arg(ass), "-ss", "4", "-frames:v", "1", ref}));
  QImage cue = QImage(ref).convertToFormat(QImage::Format_ARGB32);
  // Only the letters' fill counts: libass and the window may differ in the grey behind them.
  for (int y = 0; y < cue.height(); ++y)
    for (int x = 0; x < cue.width(); ++x) {
      const QRgb p = cue.pixel(x, y);
      const bool magenta = qRed(p) > 200 && qBlue(p) > 200 && qGreen(p) < 60;
      cue.setPixel(x, y, magenta ? p : qRgba(0, 0, 0, 0));
    }
  const QImage screen = ScreenAt4s(mkv);
  ExpectCueOnScreen(screen, cue);
}

}  // namespace

namespace {

// A picture of non-square pixels (PAL 720x576 at a pixel aspect of 16:11, in a transport
// stream) shows at its display aspect by default, not at the shape of its pixel grid.
TEST_F(PlaybackTest, AnAnamorphicPictureShowsAtItsDisplayAspect) {
  QTemporaryDir dir;
  const QString ts = dir.filePath(QStringLiteral("wide.ts"));
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:d=3", "-vf", "setsar=16/11", "-c:v", "libx264",
                      "-pix_fmt", "yuv420p", ts}));
  ASSERT_TRUE(OpenAndWait(ts, 0, false, false));
  PumpFor(300);
  const QRect shown = MainForm->FSession.FDestVideoRect;
  ASSERT_GT(shown.height(), 0);
  EXPECT_NEAR(double(shown.width()) / shown.height(), 720.0 * 16 / 11 / 576, 0.02);
}

}  // namespace
