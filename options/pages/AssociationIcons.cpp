/*
 * Supplies the picture shown for an associated file type, and the number of icons a file offers.
 * For the program itself, icons are painted on demand from the icon table, in a colour that
 * depends on the kind of file, and kept in a cache by index. Other files are read as pictures,
 * with a neutral painted icon when that fails.
 */
#include "options/pages/AssociationIcons.h"
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include "options/pages/AssociationTables.h"
#include "platform/win32/Program.h"

namespace {

// An empty name means the program. Canonical paths are compared so that a link or a relative path
// to the program also counts.
bool IsProgram(const QString& file) {
  return file.isEmpty() || QFileInfo(file).canonicalFilePath() == QFileInfo(GetProgramFileName()).canonicalFilePath();
}

// One colour per kind of file, so that the list reads at a glance.
QColor KindColour(int index) {
  if (index < 0) return QColor(0x50, 0x50, 0x50);
  const QString ext = AssociationIconExtension(index);
  static const char* const audio[] = {"MP3", "WAV", "WMA", "MID", "MIDI", "OGG", "FLAC", "AAC", "APE", "MPC", "AC3", "A52",
                                      "DTS", "M4A", "MKA", "RA", "OGA", "WV", "TTA", "SPX", "ALAC", "AIF", "AIFF", "AIFC"};
  for (const char* a : audio)
    if (ext == QLatin1String(a)) return QColor(0x2e, 0x8b, 0x57);
  // Positions 31 (RT) to 38 (S2K) of the icon table; reordering the table would colour the wrong
  // rows.
  if (index >= 31 && index <= 38) return QColor(0x8b, 0x6d, 0x2e);  // subtitles
  return QColor(0x2e, 0x5c, 0x8b);
}

QIcon Painted(int index) {
  static QHash<int, QIcon> cache;  // made once per run, not per showing
  if (const auto it = cache.constFind(index); it != cache.cend()) return *it;
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath page;
  page.moveTo(5, 1);
  page.lineTo(21, 1);
  page.lineTo(28, 8);
  page.lineTo(28, 31);
  page.lineTo(5, 31);
  page.closeSubpath();
  p.fillPath(page, QColor(0xf4, 0xf4, 0xf4));
  p.setPen(QColor(0x70, 0x70, 0x70));
  p.drawPath(page);
  p.fillRect(QRect(2, 15, 28, 11), KindColour(index));
  QFont font;
  font.setPixelSize(8);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  // The band has room for five characters: "AVI_NEO" is shown as "AVI_N".
  const QString label = index < 0 ? QStringLiteral("Z") : AssociationIconExtension(index).left(5);
  p.drawText(QRect(2, 15, 28, 11), Qt::AlignCenter, label);
  // Painting has to end before the pixmap is copied into the icon.
  p.end();
  return cache.insert(index, QIcon(pixmap)).value();
}

}  // namespace

QIcon AssociationIcon(const QString& iconFile, int index) {
  // Every index outside the table becomes -1, so the cache holds one neutral icon for all of them.
  if (IsProgram(iconFile)) return Painted(index >= 0 && index < AssociationIconCount() ? index : -1);
  QImageReader reader(iconFile);
  if (reader.canRead()) {
    const QIcon icon(iconFile);
    // A readable header does not guarantee an icon, so a null one also falls through to the
    // neutral face.
    if (!icon.isNull()) return icon;
  }
  return Painted(-1);
}

int AssociationIconFileCount(const QString& iconFile) {
  if (IsProgram(iconFile)) return AssociationIconCount();
  return QImageReader(iconFile).canRead() ? 1 : 0;
}
