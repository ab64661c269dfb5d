/*
 * Gives the host's default answers: plain audio titles, no skin, and a file dialog for choosing
 * media. The headless host records the opens and seeks asked of it instead of playing, and the
 * extension options are turned into one mask string.
 */
#include "playlist/PlayListHost.h"
#include "playlist/tags/TitleTemplate.h"
#include <QFileInfo>
#include "foundation/graphics/FastDIB.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/OpenDialog.h"

// The album notice of PlayListChanged needs both flags: this one there, and WebNotifyEnabled
// inside notify, which gates its other callers too.
std::atomic<bool> PlayListNotifyEnabled{true};
std::atomic<bool> WebNotifyEnabled{false};

// The source is recorded whatever the outcome, but becomes the current file only on success. The
// callback runs before this returns, so callers must be ready for it during the call.
bool THeadlessPlayListHost::OpenMovie(const QString& source, std::int64_t, bool, bool, std::function<void(bool)> then) {
  Opened << source;
  if (FOpenResult) FCurrentMediaFile = source;
  if (then) then(FOpenResult);
  return FOpenResult;
}

void THeadlessPlayListHost::SeekPos(std::int64_t xPos, bool IsAbs, int Direction) {
  Calls << QStringLiteral("SeekPos %1 %2 %3").arg(xPos).arg(IsAbs).arg(Direction);
}

QString TPlayListHost::MakeAudioTitle(const QString&, const QString& FileName, const QString& Title, const QString& Artist,
                                      const QString& Album, const QString&, const QString&, const QString&,
                                      const QString&, const QString&, int, int) {
  // A host without the title template gives the plain form.
  return FormatAudioTitle(QString(), FileName, Title, Artist, Album, QString(), QString(), QString(), QString(), QString(), 0, 0);
}

QString THeadlessPlayListHost::GetAllExt() const { return MediaExtensionMasks(); }

QString MediaExtensionMasks() {
  const std::pair<bool, const QString*> groups[] = {
      {VideoExtFilterUse, &VideoExtFilterMsg},       {AudioExtFilterUse, &AudioExtFilterMsg},
      {ImageExtFilterUse, &ImageExtFilterMsg},       {PlayListExtFilterUse, &PlayListExtFilterMsg},
      {SubtitleExtFilterUse, &SubtitleExtFilterMsg}, {ImgExtFilterUse, &ImgExtFilterMsg},
      {OtherExtFilterUse, &OtherExtFilterMsg},
  };
  QString result;
  for (const auto& [use, list] : groups) {
    if (!use || list->isEmpty()) continue;
    QStringList masks;
    QString piece;
    // The added semicolon flushes the last extension. "mp3, ogg" becomes *.mp3;*.ogg, as the empty
    // piece between comma and blank is skipped.
    for (QChar c : *list + u';') {
      if (c == u' ' || c == u',' || c == u';') {
        if (!piece.isEmpty()) masks << QStringLiteral("*.") + piece;
        piece.clear();
      } else {
        piece += c;
      }
    }
    // A group holding nothing but separators adds nothing, so no stray semicolon appears in the
    // result.
    if (masks.isEmpty()) continue;
    if (!result.isEmpty()) result += u';';
    result += masks.join(u';');
  }
  return result;
}

bool TPlayListHost::LoadWindowSkinBitmap(const QString&, const QString&, TFastDIB& dib) {
  // The bitmap is emptied as well, so a caller's earlier picture does not outlive the false
  // answer.
  dib.SetSize(0, 0);
  return false;
}

QByteArray TPlayListHost::SkinFile(const QString&, const QString&) { return {}; }

QStringList TPlayListHost::SelectMovieFiles(const QString& initialFile) {
  TOpenDialog dialog;
  dialog.AllowMultiSelect = true;
  dialog.FileName = initialFile;
  if (!initialFile.isEmpty()) dialog.InitialDir = QFileInfo(initialFile).absolutePath();
  // A cancelled dialog gives an empty list.
  return dialog.Execute(nullptr) ? dialog.Files : QStringList();
}

QStringList TPlayListHost::SubtitleExtensions() const {
  QStringList list;
  for (const QString& e : SubtitleExtList) list << e;
  return list;
}
