// The title's prefix of the playing entry's place in the playlist ("[2/5] ").
#include <algorithm>
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"
#include "playlist/PlayListForm.h"

QString TMainForm::GetPrefixTitle() const {
  if (!PlayListForm || PlayListForm->FPlayList->GetCount() <= 1 || !TitleShowPlaylistIndex) return QString();
  return QStringLiteral("[%1/%2] ").arg(std::max(0, PlayListForm->GetPlayingIndex() + 1)).arg(PlayListForm->FPlayList->GetCount());
}
