// The frame log's pictures: queued from any thread, written whole and in order by the process's
// writer, so that a renderer that goes never waits for them.
#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <thread>
#include <vector>
#include "platform/dshow/renderers/FramePictureWriter.h"

namespace {

// A QImage made by size holds undefined pixels until it is filled, so fill() sets the one colour
// the tests look for.
QImage picture(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

}  // namespace

// Joining the four threads before the flush means that each picture is queued by then, so one
// FlushFramePictures() covers them all. Files are opened only after it returns. The shared path
// gets red first and blue second, so blue at (10, 10) proves that the queue kept its order.
TEST(FramePictureWriter, PicturesQueuedFromSeveralThreadsAreWrittenWholeAndTheLastOfAPathWins) {
  QTemporaryDir dir;
  const QString shared = dir.filePath(QStringLiteral("1-last.png"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // The job captures the picture by value, since it may run after this thread and its locals
      // are gone.
      const QImage own = picture(1280, 720, qRgb(10 * t, 20, 30));
      WriteFramePicture([own] { return own; }, dir.filePath(QStringLiteral("%1-first.png").arg(t + 2)));
    });
  for (std::thread& t : threads) t.join();
  WriteFramePicture([] { return picture(64, 48, qRgb(255, 0, 0)); }, shared);
  WriteFramePicture([] { return picture(64, 48, qRgb(0, 0, 255)); }, shared);
  FlushFramePictures();
  for (int t = 0; t < 4; ++t) {
    const QImage written(dir.filePath(QStringLiteral("%1-first.png").arg(t + 2)));
    ASSERT_EQ(written.size(), QSize(1280, 720)) << t;
    EXPECT_EQ(written.pixel(640, 360), qRgb(10 * t, 20, 30)) << t;
  }
  EXPECT_EQ(QImage(shared).pixel(10, 10), qRgb(0, 0, 255));
  // A leftover "*.part" name here would mean a picture was not finished.
  EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.part")}).isEmpty());
}

// Covers two failures, a null image for a good path and a good image for a directory that does not
// exist.
TEST(FramePictureWriter, APictureThatCannotBeWrittenLeavesNoFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("missing/1-first.png"));
  WriteFramePicture([] { return QImage(); }, dir.filePath(QStringLiteral("1-first.png")));
  WriteFramePicture([] { return picture(8, 8, qRgb(1, 2, 3)); }, path);
  FlushFramePictures();
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}
