/*
 * Finds a themed icon for a file extension or a path and returns it as an ARGB32 image, null when
 * nothing fits. Both lookups first make sure, once per process, that Qt has a usable icon theme.
 */
#include "platform/vcl/FileTypeIcon.h"
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <mutex>

namespace {
void chooseTheme() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Without a desktop's platform theme Qt looks only in its resources: add the data folders'.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory))
      if (!paths.contains(dir)) paths << dir;
    QIcon::setThemeSearchPaths(paths);
    // No desktop theme ("hicolor" holds almost no file types): Adwaita comes before hicolor.
    const QString theme = QIcon::themeName();
    // A theme the desktop has set is kept; only an empty name or bare hicolor leads to the search
    // for Adwaita.
    if (!theme.isEmpty() && theme != QStringLiteral("hicolor")) return;
    for (const QString& path : QIcon::themeSearchPaths())
      if (QDir(path).exists(QStringLiteral("Adwaita/index.theme"))) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        return;
      }
  });
}
}  // namespace

QImage FileTypeIcon(const QString& extension, bool large) {
  if (extension.isEmpty()) return {};
  chooseTheme();
  // No such file needs to exist, because MatchExtension goes by the name alone, here "test.mp3"
  // for ".mp3".
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("test") + extension, QMimeDatabase::MatchExtension);
  const int size = large ? 32 : 16;
  for (const QString& name : {mime.iconName(), mime.genericIconName(), QStringLiteral("text-x-generic")}) {
    if (name.isEmpty() || !QIcon::hasThemeIcon(name)) continue;
    const QPixmap pixmap = QIcon::fromTheme(name).pixmap(QSize(size, size));
    if (!pixmap.isNull()) return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  }
  return {};
}

QImage FileIcon(const QString& path, bool large) {
  const QFileInfo info(path);
  // A name without a suffix passes "." because an empty extension would return a null image at
  // once. "a.tar.gz" passes ".gz", as suffix() takes only the last part.
  if (!info.isDir()) return FileTypeIcon(info.suffix().isEmpty() ? QStringLiteral(".") : u'.' + info.suffix(), large);
  chooseTheme();
  const int size = large ? 32 : 16;
  const QPixmap pixmap = QIcon::fromTheme(QStringLiteral("folder")).pixmap(QSize(size, size));
  return pixmap.isNull() ? QImage() : pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}
