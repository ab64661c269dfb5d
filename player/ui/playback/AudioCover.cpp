// The cover of an audio file in the audio skin.
#include <QFileInfo>
#include <algorithm>
#include "controls/SkinStatic.h"
#include "foundation/graphics/FastDIB.h"
#include "player/MainForm.h"
#include "foundation/utils/CaughtErrors.h"

// The cover in the audio skin's album-art static: from the tags, else a picture beside the file.
void TMainForm::ShowAudioPicture() {
  if (!FAlbumArtStatic) return;
  try {
    TFastDIB cover;
    if (FSession.FAudioThumbnailDIB && !FSession.FAudioThumbnailDIB->Empty()) FSession.FAudioThumbnailDIB->Clone(cover);
    const QFileInfo file(FSession.FCurrentMediaFile);
    for (const QString& candidate : {FSession.FCurrentMediaFile + QStringLiteral(".jpg"),
                                     file.path() + u'/' + file.completeBaseName() + QStringLiteral(".thm"),
                                     file.path() + u'/' + file.completeBaseName() + QStringLiteral(".jpg")}) {
      if (!cover.Empty()) break;
      if (QFileInfo(candidate).isFile()) {
        try {
          cover.LoadFromFile(candidate);
        } catch (...) {
          LogCaughtException(Q_FUNC_INFO);
        }
      }
    }
    if (cover.Empty()) {
      // The audio skin's own picture comes back.
      LoadStaticSkin(this, false, true, FPublicSkinName, QStringLiteral("AudioSkin.ini"), false);
      return;
    }
    const int w = std::max(1, FAlbumArtStatic->Width()), h = std::max(1, FAlbumArtStatic->Height());
    for (TFastDIB* target : {&FAlbumArtStatic->ActiveBitmap(), &FAlbumArtStatic->InactiveBitmap()}) {
      target->SetSize(w, h);
      cover.Resize(*target);
    }
    FAlbumArtStatic->SetSkinMargin1(0);
    FAlbumArtStatic->SetSkinMargin2(0);
    FAlbumArtStatic->SetTransparent(0);
    FAlbumArtStatic->Invalidate();
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}
