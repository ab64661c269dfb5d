/*
 * Records what a video renderer shows: a text log with a line per frame, and PNG pictures of the
 * first and the last one. Frame and Picture both go through LogFrame, which opens the log at the
 * first frame, and then remember what was shown for End to write. NoteSource has to come before
 * that first frame, since the source's name is written only as the log opens. FLock guards the
 * number, the log and the last picture across threads, while encoding is left to the picture
 * writer.
 */
#include "platform/dshow/renderers/FrameTap.h"

#include <QDir>
#include <QImage>
#include <atomic>
#include <ctime>
#include "platform/dshow/FilterInterfaces.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/dshow/renderers/FramePictureWriter.h"

namespace {

std::atomic<int> gShown{0};

QString sourceOf(IFilterGraph* graph) {
  if (!graph) return QString();
  ComPtr<IEnumFilters> e;
  if (FAILED(graph->EnumFilters(e.ReleaseAndGetAddressOf())) || !e) return QString();
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    ComPtr<IBaseFilter> filter;
    filter.Attach(f);
    if (auto source = QueryAs<IFileSourceFilter>(filter.Get())) {
      LPOLESTR name = nullptr;
      if (SUCCEEDED(source->GetCurFile(&name, nullptr)) && name) {
        const QString path = QString::fromUtf16(reinterpret_cast<const char16_t*>(name));
        // fromUtf16 has copied the text, so the filter's buffer is freed even when the name is
        // empty and the search goes on.
        CoTaskMemFree(name);
        // A splitter behind a reader answers with no name of its own: the reader has it.
        if (!path.isEmpty()) return path;
      }
    }
  }
  return QString();
}

qint64 monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

TFrameTap::TFrameTap() : FDir(qEnvironmentVariable("ZUV_VIDEO_FRAME_DIR")) {}

void TFrameTap::NoteSource(IFilterGraph* graph) {
  if (FDir.isEmpty()) return;
  // Looked up before FLock is taken, so that a walk through the graph does not hold up a thread
  // logging a frame.
  const QString source = sourceOf(graph);
  std::lock_guard<std::mutex> l(FLock);
  if (FSource.isEmpty()) FSource = source;
}

// The caller holds FLock. FNumber is 0 until a frame is shown, so a renderer that shows none takes
// no number and leaves no files.
bool TFrameTap::LogFrame(REFERENCE_TIME mediaTime) {
  const bool first = FNumber == 0;
  if (first) {
    FNumber = ++gShown;
    QDir().mkpath(FDir);
    FLog.setFileName(QDir(FDir).filePath(QStringLiteral("%1.log").arg(FNumber)));
    if (FLog.open(QIODevice::WriteOnly | QIODevice::Truncate))
      FLog.write((QStringLiteral("source ") + FSource + u'\n').toUtf8());
  }
  if (FLog.isOpen()) {
    FLog.write(QByteArray::number(qint64(mediaTime)) + ' ' + QByteArray::number(monotonicNs()) + '\n');
    FLog.flush();
  }
  return first;
}

void TFrameTap::Picture(const QImage& picture, REFERENCE_TIME mediaTime) {
  if (FDir.isEmpty() || picture.isNull()) return;
  std::lock_guard<std::mutex> l(FLock);
  if (LogFrame(mediaTime)) {
    const QString path = QDir(FDir).filePath(QStringLiteral("%1-first.png").arg(FNumber));
    WriteFramePicture([picture] { return picture; }, path);
  }
  FLastPicture = picture;
  FLast.reset();
  FLastWritten = false;
}

void TFrameTap::Frame(std::shared_ptr<const TRawVideoFrame> frame, REFERENCE_TIME mediaTime) {
  if (FDir.isEmpty() || !frame) return;
  std::lock_guard<std::mutex> l(FLock);
  if (LogFrame(mediaTime)) {
    const QString path = QDir(FDir).filePath(QStringLiteral("%1-first.png").arg(FNumber));
    WriteFramePicture([frame] { return ConvertVideoFrame(frame->format, frame->bytes.data(), frame->bytes.size()); },
                      path);
  }
  // Only the frame is kept; its picture is made once, at the end.
  FLast = std::move(frame);
  // Only one of FLast and FLastPicture is kept, and End tells by FLast which one to write.
  FLastPicture = QImage();
  FLastWritten = false;
}

void TFrameTap::End() {
  if (FDir.isEmpty()) return;
  std::lock_guard<std::mutex> l(FLock);
  // A stop after the stream's end writes nothing more; a frame shown in between clears
  // FLastWritten, and the last picture is then replaced.
  if (FNumber == 0 || FLastWritten) return;
  FLastWritten = true;
  const QString path = QDir(FDir).filePath(QStringLiteral("%1-last.png").arg(FNumber));
  WriteFramePicture(
      [frame = FLast, picture = FLastPicture] {
        return frame ? ConvertVideoFrame(frame->format, frame->bytes.data(), frame->bytes.size()) : picture;
      },
      path);
}
