// Preview pictures of another position, taken while the file plays: the key frame at or before
// the position, as ffmpeg decodes it; a second request decodes
// nothing; MPEG program streams and H.264 in transport streams give none.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include "IntegrationSupport.h"

#ifdef GRAPHPLAY
namespace {

// ffmpeg's PSNR of two pictures of one size (its average over the planes).
double ffmpegPsnr(const QString& a, const QString& b) {
  QProcess p;
  p.start(QStringLiteral("ffmpeg"), {"-v", "info", "-i", a, "-i", b, "-lavfi", "psnr", "-f", "null", "-"});
  p.waitForFinished(60000);
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("average:([0-9.]+|inf)")).match(QString::fromUtf8(p.readAllStandardError()));
  if (!m.hasMatch()) return 0;
  return m.captured(1) == QStringLiteral("inf") ? 100 : m.captured(1).toDouble();
}

// Every key frame as ffmpeg decodes it, with its presentation time.
std::vector<std::pair<double, QString>> ffmpegKeyFrames(const QString& file, const QTemporaryDir& dir) {
  QProcess probe;
  probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts_time,key_frame", "-of",
                                          "csv=p=0", file});
  probe.waitForFinished(60000);
  std::vector<double> times;
  for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> f = line.split(',');
    if (f.size() >= 2 && f[0] == "1") times.push_back(f[1].toDouble());
  }
  QProcess p;
  p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-skip_frame", "nokey", "-i", file, "-fps_mode", "passthrough",
                                      dir.filePath(QStringLiteral("key%03d.png"))});
  p.waitForFinished(60000);
  std::vector<std::pair<double, QString>> keys;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const QString png = dir.filePath(QString::asprintf("key%03d.png", int(i + 1)));
    if (QFile::exists(png)) keys.emplace_back(times[i], png);
  }
  return keys;
}

}  // namespace

// Whatever rule a container seeks by (the nearest entry of its index, or the key frame after the
// time), the thumbnail is the last key frame at or before the time, as ffmpeg decodes it.
TEST(Thumbnails, AKeyFrameOfAnotherPositionWhilePlaying) {
  for (const auto& [fixture, seconds] : {std::pair{"gop25.mp4", 2.3}, {"gop25.mp4", 2.6}, {"gop25.mkv", 4.2}, {"gop25.mkv", 2.6},
                                         {"gop25.avi", 1.2}, {"gop25.avi", 2.6}, {"h264-aac.flv", 1.2}}) {
    SCOPED_TRACE(fixture);
    INTEGRATION_FIXTURE(fixture, path, probe);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.png"));
    QByteArray out, errors;
    ASSERT_EQ(RunGraphplay({"--policy", "--null", "--fast", "--thumbnail", QString::number(seconds) + u':' + ours, path}, &out, &errors), 0)
        << errors.constData();
    double best = 0, at = -1;
    for (const auto& [time, png] : ffmpegKeyFrames(path, dir))
      if (const double psnr = ffmpegPsnr(ours, png); psnr > best) best = psnr, at = time;
    EXPECT_GE(best, 35);
    EXPECT_LE(at, seconds + 0.001) << "the key frame at " << at;
    EXPECT_GT(at, seconds - 1.05) << "the key frame at " << at;
  }
}

TEST(Thumbnails, ProgramStreamsAndH264InTransportStreamsGiveNone) {
  QTemporaryDir dir;
  for (const char* fixture : {"mpeg2-mp2.mpg", "h264-bf3.ts"}) {
    SCOPED_TRACE(fixture);
    INTEGRATION_FIXTURE(fixture, path, probe);
    const QString ours = dir.filePath(QStringLiteral("none.png"));
    QByteArray out, errors;
    EXPECT_NE(RunGraphplay({"--policy", "--null", "--fast", "--thumbnail", "1:" + ours, path}, &out, &errors), 0);
    EXPECT_TRUE(errors.contains("no thumbnail")) << errors.constData();
    EXPECT_FALSE(QFile::exists(ours));
  }
}
#endif
