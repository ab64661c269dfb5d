// Discs as files: a dvdauthor title set opened by its IFO, an audio CD image's track by its
// drive letter, a vcdimager video CD image and a .DAT cut from it, each played through the
// program's source chain and checked against ffmpeg's decode; and the stream copy of each.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include "AudioPcmSupport.h"
#include "IntegrationSupport.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TestChildProcess.h"

#ifdef GRAPHPLAY
namespace {

// Builds a DVD title set, a video CD image and an audio CD image with ffmpeg, dvdauthor and
// vcdimager, plays them through graphplay and measures what it wrote. SetUpTestSuite fills the
// shared TDiscs once, SetUp skips each test when that failed, and the tests only read from it.
// Pictures are judged by luma PSNR and title-set sound by loudness, while CD tracks and stream
// copies must match byte for byte. Sizes rest on the raw CD sector below: 75 sectors of 2352 bytes
// are 176400 bytes, one second of 44100 Hz 16-bit stereo.
constexpr int kSector = 2352;

// True only when the program starts and exits with 0 within 120 seconds; its output is collected
// and dropped.
bool tool(const QString& program, const QStringList& args, const QList<QByteArray>& env = {}) {
  TestChildProcess p;
  QByteArray out, err;
  return p.Start(program, args, env, true, true) && p.Wait(120000, &out, &err) == 0;
}

// The discs, made once for the suite.
struct TDiscs {
  // Owns the generated files, so the paths below are valid only while this object lives.
  QTemporaryDir dir;
  QString vob, ifo, vcdSource, vcdCue, dat, cdCue;
  // The three tracks' samples back to back, 3 * 176400 = 529200 bytes, kept as the expected result
  // of the audio CD tests.
  QByteArray cdBin;
  bool made = false;
};
// Not null only between SetUpTestSuite and TearDownTestSuite.
TDiscs* discs = nullptr;

// Stops at the first step that fails and leaves the later fields empty, so the result must be
// checked before any path is used. The durations fix the picture counts the tests expect: 4 s at
// 25 a second are 100 pictures, 3 s are 75.
bool makeDiscs(TDiscs& d) {
  const QString mpg = d.dir.filePath(QStringLiteral("dvd.mpg"));
  if (!tool(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=4", "-f", "lavfi",
                                       "-i", "sine=frequency=440:duration=4", "-target", "pal-dvd", "-ac", "2", mpg}))
    return false;
  const QString out = d.dir.filePath(QStringLiteral("dvd"));
  // The first run writes the title set, the second the disc's table of contents over it, so their
  // order matters. The video format is handed over in the environment.
  if (!tool(QStringLiteral("dvdauthor"), {"-o", out, "-t", mpg}, {"VIDEO_FORMAT=PAL"}) ||
      !tool(QStringLiteral("dvdauthor"), {"-o", out, "-T"}, {"VIDEO_FORMAT=PAL"}))
    return false;
  d.ifo = out + QStringLiteral("/VIDEO_TS/VTS_01_0.IFO");
  d.vob = out + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB");
  d.vcdSource = d.dir.filePath(QStringLiteral("vcd.mpg"));
  if (!tool(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=352x288:rate=25:duration=3", "-f", "lavfi",
                                       "-i", "sine=frequency=440:duration=3", "-target", "pal-vcd", d.vcdSource}))
    return false;
  d.vcdCue = d.dir.filePath(QStringLiteral("vcd.cue"));
  const QString vcdBin = d.dir.filePath(QStringLiteral("vcd.bin"));
  if (!tool(QStringLiteral("vcdimager"), {"-t", "vcd2", "-c", d.vcdCue, "-b", vcdBin, d.vcdSource})) return false;
  // The MPEG track (track 2 from 00:04:00, its pregap included) as a RIFF/CDXA .DAT file.
  const QByteArray image = FileBytes(vcdBin);
  // Four seconds of 75 sectors are 300 sectors, so the first 705600 bytes of the image are left
  // out.
  const QByteArray track = image.mid(4 * 75 * kSector);
  QByteArray header(44, '\0');
  auto put = [&](int at, quint32 v) { std::memcpy(header.data() + at, &v, 4); };
  std::memcpy(header.data(), "RIFF", 4);
  std::memcpy(header.data() + 8, "CDXAfmt ", 8);
  std::memcpy(header.data() + 36, "data", 4);
  put(40, quint32(track.size()));
  // A RIFF size counts what follows its own first 8 bytes: the other 36 bytes of the 44-byte
  // header plus the track.
  put(4, quint32(track.size()) + 36);
  d.dat = WriteFile(d.dir, QStringLiteral("AVSEQ01.DAT"), header + track);
  // Three tones of one second each on an audio CD image.
  for (const char* f : {"440", "660", "880"}) {
    QByteArray raw;
    // One second of 44100 stereo 16-bit samples must fill exactly 75 sectors; a tone of any other
    // length would shift the tracks after it away from the cue sheet's indexes.
    if (RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", QStringLiteral("sine=frequency=%1:duration=1:sample_rate=44100").arg(f),
                                                  "-ac", "2", "-f", "s16le", "-"}, &raw, 60000) != 0 || raw.size() != 75 * kSector)
      return false;
    d.cdBin += raw;
  }
  WriteFile(d.dir, QStringLiteral("cd.bin"), d.cdBin);
  // Index times are minutes, seconds and sectors: 00:01:00 is sector 75, byte 176400 of cd.bin,
  // where the second tone begins.
  d.cdCue = WriteFile(d.dir, QStringLiteral("cd.cue"),
                      "FILE \"cd.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:01:00\n"
                      " TRACK 03 AUDIO\n  INDEX 01 00:02:00\n");
  return !d.dat.isEmpty() && !d.cdCue.isEmpty();
}

class DiscPlay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    discs = new TDiscs;
    // The tools are looked for first, so makeDiscs does not run without ffmpeg. A failure here is
    // only remembered, and SetUp turns it into a skip.
    discs->made = FfmpegToolsAvailable() && makeDiscs(*discs);
  }
  static void TearDownTestSuite() {
    delete discs;
    discs = nullptr;
  }
  void SetUp() override {
    if (!discs->made) GTEST_SKIP() << "ffmpeg, dvdauthor or vcdimager is missing";
  }
};

// Passthrough keeps ffmpeg from repeating or dropping pictures to even out the rate, so the count
// is that of the decoded pictures. A failed run is not reported here but shows in the comparison.
QByteArray ffmpegPictures(const QString& path) {
  QByteArray raw;
  RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"},
                 &raw, 120000);
  return raw;
}

// Our pictures against ffmpeg's (both planar 4:2:0): the count, and the worst luma PSNR.
double worstLumaPsnr(const QByteArray& ours, const QByteArray& theirs, int w, int h, qsizetype* pictures) {
  // A 4:2:0 picture is its luma plane and half as much again for chroma: 720 x 576 gives 414720
  // luma bytes in a frame of 622080.
  const qsizetype luma = qsizetype(w) * h, frame = luma * 3 / 2;
  *pictures = ours.size() / frame;
  // A different count returns 0, below every limit the tests set, while pictures still receives
  // our own count for the message.
  if (*pictures != theirs.size() / frame) return 0;
  double worst = 99;
  for (qsizetype i = 0; i < *pictures; ++i) {
    double sum = 0;
    for (qsizetype p = 0; p < luma; ++p) {
      const double d = double(std::uint8_t(ours[i * frame + p])) - std::uint8_t(theirs[i * frame + p]);
      sum += d * d;
    }
    // Identical pictures have no error to divide by and count as 99. A mean squared error of 1
    // gives about 48 dB, one of about 20 gives 35 dB.
    worst = std::min(worst, sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(luma) / sum));
  }
  return worst;
}

// The loudness of the samples, 0 when there are none; summed as double because the squares would
// soon overflow an integer of the sample's size.
double rms(const std::vector<std::int16_t>& s) {
  double sum = 0;
  for (std::int16_t v : s) sum += double(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

// Plays path as the main window would build it; every picture in raw, the sound in a WAVE file.
void playPictures(const QString& path, const QString& raw, const QString& wav) {
  QByteArray json, errors;
  // A fatal failure here leaves only this helper; the calling test goes on and checks files that
  // may be missing.
  ASSERT_EQ(RunGraphplay({"--policy", "--null", "--fast", "--json", "--rawvideo", raw, "--wav", wav, path}, &json, &errors), 0)
      << errors.constData();
}

}  // namespace

TEST_F(DiscPlay, TitleSetOpenedByItsIfoPlaysPictureAndSound) {
  QTemporaryDir out;
  const QString raw = out.filePath(QStringLiteral("v.yuv")), wav = out.filePath(QStringLiteral("a.wav"));
  playPictures(discs->ifo, raw, wav);
  qsizetype pictures = 0;
  EXPECT_GE(worstLumaPsnr(FileBytes(raw), ffmpegPictures(discs->vob), 720, 576, &pictures), 35.0);
  // The count needs its own check: two empty outputs have equal counts, and worstLumaPsnr would
  // then return 99.
  EXPECT_EQ(pictures, 100);
  const TPcm ours = ReadWavePcm(wav);
  const std::vector<std::int16_t> theirs = FfmpegPcm(discs->vob);
  ASSERT_FALSE(ours.samples.empty());
  // Only loudness is compared, within 3 percent, so the two decodes need not agree in sample
  // alignment or rounding.
  EXPECT_NEAR(rms(ours.samples), rms(theirs), rms(theirs) * 0.03);
}

TEST_F(DiscPlay, VideoCDImageAndItsDatFilePlay) {
  // The reference is the MPEG file from before it was put on the disc, decoded once for both
  // paths.
  const QByteArray theirs = ffmpegPictures(discs->vcdSource);
  for (const QString& path : {discs->vcdCue, discs->dat}) {
    QTemporaryDir out;
    const QString raw = out.filePath(QStringLiteral("v.yuv")), wav = out.filePath(QStringLiteral("a.wav"));
    playPictures(path, raw, wav);
    qsizetype pictures = 0;
    EXPECT_GE(worstLumaPsnr(FileBytes(raw), theirs, 352, 288, &pictures), 30.0) << path.toStdString();
    EXPECT_EQ(pictures, 75) << path.toStdString();
    EXPECT_FALSE(ReadWavePcm(wav).samples.empty()) << path.toStdString();
  }
}

TEST_F(DiscPlay, AudioCDTrackPlaysBitExact) {
  // Makes drive D: stand for the cue sheet; it has to be set before graphplay runs.
  EnvGuard drive("ZUV_DRIVE_D", discs->cdCue.toLocal8Bit());
  for (int track = 1; track <= 3; ++track) {
    QTemporaryDir out;
    const QString wav = out.filePath(QStringLiteral("a.wav"));
    QByteArray json, errors;
    // The number is padded to two digits, so track 1 is asked for as Track01.cda.
    ASSERT_EQ(RunGraphplay({"--policy", "--null", "--fast", "--json", "--wav", wav, QStringLiteral("D:\\Track%1.cda").arg(track, 2, 10, QChar(u'0'))},
                           &json, &errors),
              0)
        << errors.constData();
    EXPECT_TRUE(json.contains("Zuv Audio CD Reader")) << json.constData();
    const TPcm pcm = ReadWavePcm(wav);
    const QByteArray got(reinterpret_cast<const char*>(pcm.samples.data()), qsizetype(pcm.samples.size() * 2));
    // Track 2, for example, is the 176400 bytes from offset 176400. A track that starts a sector
    // early or runs on into the next one fails.
    EXPECT_TRUE(got == discs->cdBin.mid((track - 1) * 75 * kSector, 75 * kSector)) << "track " << track;
  }
}

// The copy of a reader's bytes: a plain file, a title set's VOBs joined, a CD track with its
// WAVE header.
TEST_F(DiscPlay, StreamCopyWritesWhatTheReaderServes) {
  QTemporaryDir out;
  QByteArray plain(200000, '\0');
  // The product alone would repeat every 256 bytes. The slow second term breaks that: byte 0 is 0
  // but byte 1024 is 1, so a block copied twice or out of place shows.
  for (int i = 0; i < plain.size(); ++i) plain[i] = char((i * 37 + i / 1001) & 0xFF);
  const QString source = WriteFile(out, QStringLiteral("plain.bin"), plain);
  EnvGuard drive("ZUV_DRIVE_D", discs->cdCue.toLocal8Bit());
  struct TCopy {
    QString from;
    QByteArray expected;
  };
  const std::vector<TCopy> copies = {
      {source, plain}, {discs->ifo, FileBytes(discs->vob)}, {QStringLiteral("D:\\Track02.cda"), discs->cdBin.mid(75 * kSector, 75 * kSector)}};
  for (const TCopy& c : copies) {
    // Each copy goes to the same name, so a run must also replace what the one before it left
    // there.
    const QString to = out.filePath(QStringLiteral("copy.bin"));
    QByteArray json, errors;
    ASSERT_EQ(RunGraphplay({c.from, "--copy-stream", to}, &json, &errors), 0) << c.from.toStdString() << errors.constData();
    const QByteArray copied = FileBytes(to);
    if (c.from.endsWith(QLatin1String(".cda"))) {
      ASSERT_EQ(copied.size(), 44 + c.expected.size());
      EXPECT_EQ(copied.left(4), QByteArray("RIFF"));
      EXPECT_TRUE(copied.mid(44) == c.expected);
    } else {
      EXPECT_TRUE(copied == c.expected) << c.from.toStdString();
    }
    // The reported count covers the whole file written, header included: 176444 for the CD track.
    EXPECT_EQ(QJsonDocument::fromJson(json).object().value(QLatin1String("bytes")).toInteger(), copied.size());
  }
}
#endif
