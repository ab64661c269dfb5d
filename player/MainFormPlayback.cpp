// Playback side of the main window.
#include "player/MainForm.h"
#include <QFileInfo>
#include "foundation/options/OptionVariables.h"

void TMainForm::PlayFileList(TMyWideStrings& list, const QString& fileToPlay) {
  QStringList items;
  for (int i = 0; i < list.GetCount(); ++i) items << list.Get(i);
  record(QStringLiteral("PlayFileList [%1] %2").arg(items.join(QStringLiteral(", ")), fileToPlay));
}

bool TMainForm::IsCaptionFile(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix.isEmpty()) return false;
  if (SubtitleExtList.empty()) return (u';' + SubtitleExtFilterMsg.toLower()).contains(u';' + suffix + u';');
  for (const QString& ext : SubtitleExtList)
    if (ext == u'.' + suffix) return true;
  return false;
}
