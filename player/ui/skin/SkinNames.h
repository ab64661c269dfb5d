#pragma once
// Names of skins and of the files inside them.
#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include "foundation/graphics/GraphicErrors.h"

// Skin packages are ZIP archives named "*.VOD" or "*.qsf" (any case).
inline bool IsSkinPackageName(const QString& name) {
  const QString suffix = QFileInfo(name).suffix();
  return suffix.compare(QStringLiteral("vod"), Qt::CaseInsensitive) == 0 ||
         suffix.compare(QStringLiteral("qsf"), Qt::CaseInsensitive) == 0;
}
// The touch skin is a package named "touch".
inline bool IsTouchSkinName(const QString& name) {
  return IsSkinPackageName(name) && QFileInfo(name).completeBaseName().compare(QStringLiteral("touch"), Qt::CaseInsensitive) == 0;
}
// A file name a skin may use: relative, without ".." steps or a drive.
bool IsSafeSkinFileName(const QString& name);
// Whether an INI name may serve the skin mode (1 DVD, 2 capture, 3 audio, 4 video, 5 none).
bool SkinIniSuitsMode(const QString& name, int mode);
// The bytes of a skin file read by GetSkinStream; empty for none, none at all or over limit.
// The skin's window shape and size limits, from its INFO section.
extern int SkinRoundRect, SkinSizeFixed, SkinMainWidth, SkinMainHeight;
class TMemoryStream;
constexpr qint64 MaxSkinIniSize = 8 << 20;
// No file of a skin is larger than its largest picture can be: a bigger one (a packed "bomb")
// is refused before it is unpacked or read.
constexpr qint64 MaxSkinFileSize = MaxPictureFileBytes;
constexpr qint64 MaxSkinCursorSize = 1 << 20;
QByteArray SkinFileBytes(TMemoryStream* stream, qint64 limit);
