// Picture and library subtitles against ffmpeg: a Blu-ray ".sup" written here, a VobSub pair
// made from it by ffmpeg and mkvextract, and an ASS script with its own magenta, top-aligned
// style; ours drawn by the subdump tool, ffmpeg's by its overlay and subtitles filters.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "tests/support/SupWriter.h"

namespace {

// Waits up to two minutes. A timeout, a crash or a non-zero exit code is recorded as a test
// failure here, with the program's error output, so the image helpers below can ignore the result.
bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " " << args.join(u' ').toStdString() << "\n"
                  << p.readAllStandardError().toStdString();
    return false;
  }
  if (out) *out = p.readAllStandardOutput();
  return true;
}

QString subdump() { return QStringLiteral(ZUV_BINARY_DIR "/bin/subdump"); }

// One frame of black 720 x 480 video with the subtitle burnt in: text through the subtitles
// filter, pictures as a second input laid over the first. The background is opaque, so the
// subtitle has to be told from it by colour, not by alpha.
QImage ffmpegFrame(const QTemporaryDir& dir, const QString& sub, bool filter, int seconds) {
  const QString out = dir.filePath(QStringLiteral("ref-%1.png").arg(seconds));
  const QString black = QStringLiteral("color=c=black:s=720x480:r=10:d=7");
  QStringList args{"-loglevel", "error", "-nostdin", "-y", "-copyts", "-f", "lavfi", "-i", black};
  if (filter) args << "-vf" << QStringLiteral("subtitles=%1").arg(sub);
  else args << "-i" << sub << "-filter_complex" << "[0:v][1:s]overlay=format=rgb[v]" << "-map" << "[v]";
  // Placed after the inputs, -ss makes ffmpeg decode from the start and drop the earlier frames,
  // so a picture that appeared at 3 s is already on the frame taken at 4 s.
  args << "-ss" << QString::number(seconds) << "-frames:v" << "1" << out;
  run(QStringLiteral("ffmpeg"), args);
  return QImage(out).convertToFormat(QImage::Format_ARGB32);
}

// The tag names the output image, which keeps several drawings of one test apart in the same
// directory.
QImage ours(const QTemporaryDir& dir, const QString& sub, const QStringList& how, const QString& tag) {
  const QString out = dir.filePath(tag + QStringLiteral(".png"));
  run(subdump(), QStringList{sub} + how + QStringList{"--png", out});
  return QImage(out).convertToFormat(QImage::Format_ARGB32);
}

// The smallest rectangle around the matching pixels, empty when none match. QRect's right and
// bottom are inclusive: a 200-pixel box at 260 has its right at 459.
QRect boxOf(const QImage& img, const std::function<bool(QRgb)>& inside) {
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (inside(img.pixel(x, y))) r = r.united(QRect(x, y, 1, 1));
  return r;
}

// For our drawings, which carry alpha; lit is the counterpart for ffmpeg's opaque frames.
bool visible(QRgb p) { return qAlpha(p) >= 128; }

bool differs(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) > 40 || std::abs(qGreen(a) - qGreen(b)) > 40 || std::abs(qBlue(a) - qBlue(b)) > 40;
}

// Reads the eight neighbours without a bounds check, so the caller must stay at least one pixel
// inside the image.
bool nearEdge(const QImage& img, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (differs(img.pixel(x + dx, y + dy), img.pixel(x, y))) return true;
  return false;
}
bool lit(QRgb p) { return qRed(p) + qGreen(p) + qBlue(p) > 60; }

class PictureOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    sup = dir.filePath(QStringLiteral("box.sup"));
    QFile f(sup);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sup_writer::BoxSup());
  }
  // Ours against ffmpeg's at 4 s: the same box within 2 pixels, the same colours inside it.
  void comparePicture(const QString& file) {
    const QImage mine = ours(dir, file, {"--picture", "4000"}, QStringLiteral("ours"));
    const QImage ref = ffmpegFrame(dir, file, false, 4);
    ASSERT_FALSE(mine.isNull());
    ASSERT_EQ(mine.size(), ref.size());
    const QRect a = boxOf(mine, visible), b = boxOf(ref, lit);
    ASSERT_FALSE(b.isEmpty());
    EXPECT_LE(std::abs(a.left() - b.left()), 2);
    EXPECT_LE(std::abs(a.top() - b.top()), 2);
    EXPECT_LE(std::abs(a.right() - b.right()), 2);
    EXPECT_LE(std::abs(a.bottom() - b.bottom()), 2);
    int checked = 0, wrong = 0;
    // Three pixels in from each side skips the two-pixel white border and keeps nearEdge inside
    // the image.
    for (int y = b.top() + 3; y <= b.bottom() - 3; ++y)
      for (int x = b.left() + 3; x <= b.right() - 3; ++x) {
        const QRgb m = mine.pixel(x, y), r = ref.pixel(x, y);
        // Colour edges blend over a pixel in both: only the inside of each area is compared.
        if (nearEdge(ref, x, y)) continue;
        ++checked;
        // Where ffmpeg shows black, as in the two holes, ours must be transparent; elsewhere it
        // must be visible and close in colour.
        if (!lit(r)) wrong += visible(m);
        else wrong += !visible(m) || differs(m, r);
      }
    // The inset box has 194 x 54 = 10,476 pixels before edges are skipped. The floor keeps the
    // comparison from passing because it looked at almost nothing.
    EXPECT_GT(checked, 5000);
    // About one percent may differ: with 9,000 pixels checked, 90 wrong ones pass and 91 fail.
    EXPECT_LT(wrong, checked / 100 + 1) << file.toStdString();
    // Nothing before the picture's time.
    EXPECT_TRUE(boxOf(ours(dir, file, {"--picture", "1000"}, QStringLiteral("early")), visible).isEmpty());
  }
  QTemporaryDir dir;
  QString sup;
};

TEST_F(PictureOracle, BluRayPicturesThroughTheLibrary) { comparePicture(sup); }

TEST_F(PictureOracle, VobSubPairsMadeFromThem) {
  const QString mkv = dir.filePath(QStringLiteral("vob.mkv")), idx = dir.filePath(QStringLiteral("vob.idx"));
  // A PGS picture ends when a later set clears it. With -fix_sub_duration ffmpeg takes the end
  // from that next packet, here at 5.5 s, before it encodes the DVD picture.
  ASSERT_TRUE(run(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-nostdin", "-y", "-copyts", "-fix_sub_duration", "-i",
                                             sup, "-c:s", "dvdsub", mkv}));
  // Extracts track 0; the pictures go to a ".sub" file beside the named ".idx".
  ASSERT_TRUE(run(QStringLiteral("mkvextract"), {mkv, "tracks", QStringLiteral("0:") + idx}));
  comparePicture(idx);
}

TEST_F(PictureOracle, AssScriptsStandWhereFfmpegPutsThem) {
  const QString ass = dir.filePath(QStringLiteral("top.ass"));
  QFile f(ass);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The colour is written alpha, blue, green, red, so 00FF00FF is opaque magenta. Alignment 8 is
  // top centre, and PlayRes equals the output size, so coordinates need no scaling.
  f.write("[Script Info]\nScriptType: v4.00+\nPlayResX: 720\nPlayResY: 480\n\n[V4+ Styles]\n"
          "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
          "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
          "MarginR, MarginV, Encoding\n"
          "Style: Top,DejaVu Sans,48,&H00FF00FF,&H00FF00FF,&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,2,0,8,10,10,20,1\n\n"
          "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
          "Dialogue: 0,0:00:03.00,0:00:05.50,Top,,0,0,0,,MAGENTA TOP\n");
  // Closed now so that the script is completely written before the two programs read it.
  f.close();
  // Leaves out the black outline and the background, so both boxes cover just the letters' fill.
  auto magenta = [](QRgb p) { return qAlpha(p) >= 128 && qRed(p) > 150 && qBlue(p) > 150 && qGreen(p) < 100; };
  const QRect a = boxOf(ours(dir, ass, {"--caption", "4000", "--size", "720x480"}, QStringLiteral("ass")), magenta);
  const QRect b = boxOf(ffmpegFrame(dir, ass, true, 4), magenta);
  ASSERT_FALSE(a.isEmpty());
  ASSERT_FALSE(b.isEmpty());
  const QRect both = a.intersected(b);
  // The overlap is measured against the smaller box, which leaves room for small differences in
  // size: if that box is 300 x 40, the two must share at least 6,000 pixels.
  const double smaller = std::min(double(a.width()) * a.height(), double(b.width()) * b.height());
  EXPECT_GE(double(both.width()) * both.height(), 0.5 * smaller);
  EXPECT_LT(a.bottom(), 240) << "in the upper half";
}

}  // namespace
