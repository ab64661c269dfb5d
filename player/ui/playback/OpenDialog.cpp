// The open-file dialog and what it opens, the subtitle-name tests of the opener and the video
// panel's double click.
#include "foundation/language/MessageTexts.h"
#include "platform/win32/messages/WindowMessages.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include "foundation/general/TextHelpers.h"
#include "foundation/options/FolderFiles.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "controls/dialogs/WideOpenDialog.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/Path.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "audio/transform/AudioTransform.h"
#include "audio/visual/VisualizerManager.h"
#include "player/MainForm.h"
#include "sources/winamp/WinampVideoSource.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/PlayListForm.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

// "*.A;*.B" of an extension list stored as "A;B;" (blanks and commas separate too).
QString MasksOf(const QString& extensions) {
  static const QRegularExpression separators(QStringLiteral("[ ,;]+"));
  QStringList masks;
  for (const QString& e : extensions.split(separators, Qt::SkipEmptyParts)) masks << QStringLiteral("*.") + e;
  return masks.join(u';');
}

}  // namespace

QString OpenFileFilter() {
  const struct {
    const QString& text;
    bool use;
    const QString& extensions;
  } groups[] = {{VideoExtFilterMsgText, VideoExtFilterUse, VideoExtFilterMsg},
                {AudioExtFilterMsgText, AudioExtFilterUse, AudioExtFilterMsg},
                {ImageExtFilterMsgText, ImageExtFilterUse, ImageExtFilterMsg},
                {PlayListExtFilterMsgText, PlayListExtFilterUse, PlayListExtFilterMsg},
                {SubtitleExtFilterMsgText, SubtitleExtFilterUse, SubtitleExtFilterMsg},
                {CDImageFilesName, ImgExtFilterUse, ImgExtFilterMsg},
                {OtherExtFilterMsgText, OtherExtFilterUse, OtherExtFilterMsg}};
  QStringList all, each;
  for (const auto& g : groups) {
    if (!g.use) continue;
    const QString masks = MasksOf(g.extensions);
    if (masks.isEmpty()) continue;
    all << masks;
    each << g.text + u'|' + masks;
  }
  QString filter = AllPlayableFilesName + u'|' + all.join(u';');
  if (!each.isEmpty()) filter += u'|' + each.join(u'|');
  return filter + u'|' + AllFilesName + QStringLiteral("|*.*");
}

bool TMainForm::SelectMovieFile(bool ClearName, int Tag) {
  TWideOpenDialog dialog;
  dialog.Tag = Tag;
  dialog.AllowMultiSelect = true;
  dialog.Filter = OpenFileFilter();
  QString name = FOpenDialogFileName;
  if (name.isEmpty()) {
    {
      TOptionAreaKey key;
      if (key.Open()) name = key.String(QStringLiteral("InitFolder"), QString());
    }
    if (!name.isEmpty() && !name.endsWith(u'/') && !name.endsWith(u'\\')) name += u'/';
    if (name.isEmpty()) {
      TStoreKeyBlock identity(IdentityKeyPath(), false);
      if (identity.Open()) name = VerifyLastFile(SettingsStore->ReadString(QStringLiteral("LastFileName")));
    }
  }
  const QFileInfo info(name);
  dialog.InitialDir = !info.isDir() && info.isFile() ? info.absolutePath() : name;
  if (ClearName) name.clear();
  dialog.FileName = name;
  // The dialog says what it does; the playing file's name would read as a window of that file.
  dialog.Title = BtmMenuString[11];
  activateWindow();
  bool chosen = false;
  {
    TRestore<bool> showing(FileDialogOpen, true);
    chosen = dialog.Execute(this);
  }
  if (chosen) {
    FOpenDialogFileName = dialog.FileName;
    FOpenFileList = dialog.Files;
  }
  return chosen;
}

void TMainForm::FileOpenMenuClick(TMenuItem* Sender) {
  const QString senderName = Sender ? Sender->Name : QString();
  if (SelectMovieFile(true)) {
    FSession.FHiddenURL = false;
    QString PlayFile;
    const int mode = OpenWithFileMode;
    if (mode != 0 && FOpenFileList.size() == 1) PlayFile = FOpenFileList.front();
    TMyWideStrings list;
    for (const QString& f : FOpenFileList) list.Add(f);
    if (mode > 0) AddFolderFiles(list, mode == 2);
    list.SortFileList(0);
    if (PlayFile.isEmpty() && list.GetCount() > 0) PlayFile = list.Get(0);
    PlayFileList(list, PlayFile);
    if (!FSession.FIdleGraphBuilder && !FSession.FMediaGraphBuilder) StartIdleVideo(true, RestoreNormal, false);
  }
  MenuClickLog(senderName);
}

bool TMainForm::IsCaptionFile(const QString& path) {
  QString s = path;
  if (const int q = s.indexOf(u'?'); q >= 0) s.truncate(q);
  const int slash = std::max(s.lastIndexOf(u'/'), s.lastIndexOf(u'\\'));
  const int dot = s.lastIndexOf(u'.');
  if (dot <= slash) return false;
  const QString ext = s.mid(dot).toLower();
  if (SubtitleExtList.empty()) BuildSubtitleExtList();
  for (const QString& e : SubtitleExtList)
    if (e == ext) return true;
  return false;
}

bool TMainForm::IsCaptionLocalFile(const QString& ss) {
  const int slash = std::max(ss.lastIndexOf(u'/'), ss.lastIndexOf(u'\\'));
  const int dot = ss.lastIndexOf(u'.');
  QString base = dot > slash ? ss.left(dot) : ss;
  QString namePart = base.mid(std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\')) + 1);
  if (ss.contains(QStringLiteral("://")))
    if (const int q = namePart.indexOf(u'?'); q >= 0) namePart.truncate(q);
  // The temporary media file has its subtitles beside it under the sister name.
  if (namePart == QStringLiteral("~VYXDATA")) base[base.size() - 1] = u'S';
  BuildSubtitleExtList();
  for (const QString& e : SubtitleExtList)
    if (QFileInfo(base + e).isFile()) return true;
  return false;
}

void TMainForm::FormDblClick(QPoint panelPoint) {
  int hit = -1;
  if (TVideoTransform* trans = FSession.GetVideoTrans(); trans && MainPanel) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!GetVideoArea(x, y, w, h)) x = y = 0, w = h = 0;
    if (w <= 0) w = MainPanel->width();
    if (h <= 0) h = MainPanel->height();
    hit = trans->TopMenuMouseMove(panelPoint.x() - x, panelPoint.y() - y, w, h, FIsFullScreen);
  }
  if ((ControlMenuType <= 1 && !FSkinPanelList.empty()) || hit % 5 != 0) {
    PostMessage(FSession.FHandle, MsgDoubleClickAction, 0, 0);
  } else if (TMenuItem* maximise = MenuItem(QStringLiteral("N426"))) {
    maximise->Click();
  }
  FMoveCode = 0;
}

void TMainForm::MainPanelClick() { setFocus(); }

// The visualisation picture for a medium without video.
void TMainForm::StartAudioVisualization() {
  if (!FSession.FMediaGraphBuilder || FSession.FIdleGraphBuilder) return;
  try {
    if (!FSession.FVisMag) FSession.FVisMag = std::make_unique<TVisualizerManager>();
    if (ActiveWinampVideoSource) return;
    bool enlarged = false;
    if (MainPanel && MainPanel->height() <= 100) {
      ResizeInPlace(width(), 500);
      FormResize();
      enlarged = true;
    }
    StartIdleVideo(false, RestoreNormal, true);
    if (FSession.FVideoSource) FSession.FVideoSource->FStopVideo = isMinimized();
    if (FSession.FMediaAudioTrans) FSession.FMediaAudioTrans->SetVideoSource(FSession.FVideoSource);
    if (enlarged && MainPanel) {
      MainPanel->resize(MainPanel->width() - 1, MainPanel->height() - 1);
      FormResize();
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}
