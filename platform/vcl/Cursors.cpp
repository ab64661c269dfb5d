/*
 * Keeps one process-wide table from numbers to cursors, shared by the calls that set, remove and
 * look up, and turns cursor-file bytes into a cursor the caller may register there.
 */
#include "platform/vcl/Cursors.h"
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

namespace {
QHash<int, QCursor>& Table() {
  static QHash<int, QCursor> table;
  return table;
}
}  // namespace

void SetScreenCursor(int index, const QCursor& cursor) { Table().insert(index, cursor); }
// Removing a number that is not in the table does nothing.
void RemoveScreenCursor(int index) { Table().remove(index); }

std::optional<QCursor> ScreenCursor(int index) {
  auto it = Table().find(index);
  if (it == Table().end()) return std::nullopt;
  return it.value();
}

std::optional<QCursor> CursorFromCurFile(const QByteArray& bytes) {
  // Header: reserved 0, type 2 (cursor), count; then 16-byte entries whose bytes 4..7 hold the
  // hot spot.
  if (bytes.size() < 22 || qFromLittleEndian<quint16>(bytes.constData()) != 0 ||
      qFromLittleEndian<quint16>(bytes.constData() + 2) != 2 || qFromLittleEndian<quint16>(bytes.constData() + 4) == 0)
    return std::nullopt;
  const QImage image = QImage::fromData(bytes, "CUR");
  if (image.isNull() || image.width() > 256 || image.height() > 256) return std::nullopt;
  const int x = qFromLittleEndian<quint16>(bytes.constData() + 10), y = qFromLittleEndian<quint16>(bytes.constData() + 12);
  // The hot spot is held inside the picture: x = 40 in a 32-pixel-wide image becomes 31.
  return QCursor(QPixmap::fromImage(image), std::min(x, image.width() - 1), std::min(y, image.height() - 1));
}

void RegisterProgramCursors() {
  SetScreenCursor(crDragCopy, QCursor(Qt::DragCopyCursor));
  SetScreenCursor(crSliderHand, QCursor(Qt::PointingHandCursor));
}

void UnregisterProgramCursors() {
  RemoveScreenCursor(crDragCopy);
  RemoveScreenCursor(crSliderHand);
}
