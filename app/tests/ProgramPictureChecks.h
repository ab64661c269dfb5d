#pragma once
// What the program tests compare pictures with: the luma of a frame-log picture, ffmpeg's
// picture of the same frame, and the renderers' frame logs.
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace startup_test {

// Luma of an RGB picture, BT.601 weights.
std::vector<double> luma(const QImage& image);
double lumaPsnr(const QImage& a, const QImage& b);
// ffmpeg's picture of the frame shown at a media time (frames counted at the file's rate),
// through a filter first when one is given.
QImage ffmpegFrame(const QString& file, std::int64_t mediaTime, double fps, QSize size, const QString& filter = {});

struct TFrameLog {
  QString source;
  std::vector<std::int64_t> times;
};
TFrameLog readFrameLog(const QString& path);

}  // namespace startup_test
