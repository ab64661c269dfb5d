/*
 * Turns pictures and frame logs into values the program tests can compare. A test takes a time
 * from a frame log, has ffmpeg decode the frame for that time at the picture's size, and scores
 * the two by the PSNR of their luma. Failures to read or decode come back as empty results, so
 * callers check for them or see a score of 0.
 */
#include "app/tests/ProgramPictureChecks.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include "tests/support/TestChildProcess.h"

namespace startup_test {

namespace {

QByteArray runFfmpeg(const QStringList& args) {
  QByteArray out;
  // A failed run is recorded but does not stop the test; whatever output arrived is still
  // returned.
  EXPECT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), args, &out, 60000, nullptr), 0) << args.join(u' ').toStdString();
  return out;
}

}  // namespace

std::vector<double> luma(const QImage& image) {
  std::vector<double> y;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int r = 0; r < rgb.height(); ++r)
    for (int c = 0; c < rgb.width(); ++c) {
      const QRgb p = rgb.pixel(c, r);
      y.push_back(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p));
    }
  return y;
}

// Gives decibels, higher meaning closer. Pictures of different sizes score 0 and identical ones
// 99, which avoids a division by zero. If each pixel is off by 10, the mean square error is 100
// and the score about 28.1.
double lumaPsnr(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 0;
  const std::vector<double> x = luma(a), y = luma(b);
  double mse = 0;
  for (size_t i = 0; i < x.size(); ++i) mse += (x[i] - y[i]) * (x[i] - y[i]);
  mse /= double(x.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// ffmpeg's picture of the frame shown at a media time (frames counted at the file's rate).
QImage ffmpegFrame(const QString& file, std::int64_t mediaTime, double fps, QSize size, const QString& filter) {
  // Media time counts 100 ns units: 400000 is 0.04 s, which at 25 frames a second is frame 1.
  // Rounding absorbs times slightly off the frame grid.
  const int index = int(std::lround(double(mediaTime) / 1e7 * fps));
  // The comma inside eq() is escaped because a bare one would end the filter; the caller's filter
  // then sees only the chosen frame.
  QString chain = QStringLiteral("select=eq(n\\,%1)").arg(index);
  if (!filter.isEmpty()) chain += u',' + filter;
  const QByteArray raw = runFfmpeg(
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                                  QStringLiteral("-vf"), chain,
                                  QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-s"),
                                  QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QStringLiteral("-f"),
                                  QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                                  QStringLiteral("-")});
  if (raw.size() != size.width() * size.height() * 3) return {};
  // The row length is given because rgb24 rows are packed, while QImage by default expects rows
  // padded to four bytes. The copy is needed since this image only borrows the bytes of raw, which
  // are freed on return.
  return QImage(reinterpret_cast<const uchar*>(raw.constData()), size.width(), size.height(), size.width() * 3,
                QImage::Format_RGB888)
      .copy();
}


TFrameLog readFrameLog(const QString& path) {
  TFrameLog log;
  QFile f(path);
  // A log that cannot be opened gives an empty result, so a test can poll before the program has
  // created it.
  if (!f.open(QIODevice::ReadOnly)) return log;
  const QList<QByteArray> lines = f.readAll().split('\n');
  for (const QByteArray& line : lines) {
    if (line.startsWith("source ")) log.source = QString::fromUtf8(line.mid(7));
    else if (!line.isEmpty()) log.times.push_back(line.split(' ').first().toLongLong());
  }
  return log;
}

}  // namespace startup_test
