// Single items of the file, help and visualisation menus: play the last file again, reopen,
// help and about, and what the audio screen shows.
#include <QFileInfo>
#include <QRandomGenerator>
#include "audio/idlevideo/IdleVideoSource.h"
#include "audio/transform/AudioTransform.h"
#include "audio/visual/VisualizerManager.h"
#include "controls/SkinAudioVisual.h"
#include "foundation/general/ProcessHelpers.h"
#include "foundation/language/LocaleLanguage.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/FolderFiles.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/ColorDialog.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/window/AboutForm.h"
#include "playlist/PlayListForm.h"
#include "foundation/utils/CaughtErrors.h"
#include "platform/win32/LocalFiles.h"

void TMainForm::OpenAsNewPlaylist(const QString& name, std::int64_t start) {
  TPlayListForm* pl = PlayListForm;
  // Without the playlist window there is no list to rebuild, and the file is opened directly.
  if (!pl) {
    OpenMovie(name, start, true, false);
    return;
  }
  // Each way out from here needs the matching EndUpdate, which is why the exception path below
  // calls it before throwing on.
  pl->FPlayList->BeginUpdate();
  try {
    // Must come before Clear: the list emptied is then the default album's and not that of the
    // album the user had open.
    pl->SwitchDefaultAlbum();
    pl->FPlayList->Clear();
    pl->AddFileToList(name, QString(), -1, 0);
    // Mode 0 keeps the list to the one file; 1 and 2 add files of its folder, with 2 passing true
    // as the last argument.
    if (OpenWithFileMode >= 1) AddFolderFiles(*pl->FPlayList, OpenWithFileMode == 2);
    // A failed open leaves its entry selected.
    OpenMovie(name, start, true, false, [this, name](bool opened) {
      if (!opened && PlayListForm && PlayListForm->OldPlayList)
        PlayListForm->OldPlayList->SetItemIndex(PlayListForm->AddFileToList(name, QString(), -1, 0));
    });
  } catch (...) {
    pl->FPlayList->EndUpdate();
    throw;
  }
  pl->FPlayList->EndUpdate();
}

// Anything with "://" passes as an address without a check for existence. Another name has to
// exist on disk, or the result is empty, which the caller treats as nothing to replay.
QString TMainForm::VerifyLastFile(const QString& fileName) {
  if (fileName.contains(QStringLiteral("://")) || PathExists(fileName)) return fileName;
  return QString();
}

void TMainForm::RelayPlayClick(TMenuItem* Sender) {
  const QString senderName = Sender ? Sender->Name : QString();
  QString name;
  std::int64_t start = 0;
  bool opened = false;
  {
    TStoreKeyBlock identity(IdentityKeyPath());
    if (identity.Open()) {
      opened = true;
      name = VerifyLastFile(SettingsStore->ReadString(QStringLiteral("LastFileName")));
      // An empty name leads to the plain play command below instead of a replay.
      if (EmptyPlayList) name.clear();
      // Widened to 64 bits before the multiplication: a stored 36000 gives 3,600,000,000, which no
      // longer fits a signed 32-bit integer.
      start = std::int64_t(SettingsStore->ReadInteger(QStringLiteral("LastPosition"))) * 100000;
    }
  }
  if (opened && !name.isEmpty()) {
    // A file already in the list is opened there and the list stays as it is; otherwise the list
    // is replaced.
    if (PlayListForm && PlayListForm->GetFileIndex(name) >= 0) OpenMovie(name, start, true, false);
    else OpenAsNewPlaylist(name, start);
  } else if (opened) {
    // Nothing to replay, so this acts like the play button, which picks from the list or asks for
    // a file. If the key did not open at all, neither branch runs.
    BtmMenuProcess(1, nullptr);
  }
  MenuClickLog(senderName);
}

void TMainForm::ReOpenMenuClick(TMenuItem* Sender) {
  const QString name = Sender ? Sender->Name : QString();
  ReLoadMovie(false);
  MenuClickLog(name);
}

void TMainForm::HelpMenuClick(TMenuItem* Sender) {
  const QString name = Sender ? Sender->Name : QString();
  OpenUrlInBrowser(FSession.FHandle, ZuvHelpUrl);
  MenuClickLog(name);
}

void TMainForm::AboutMenuClick(TMenuItem* Sender) {
  const QString name = Sender ? Sender->Name : QString();
  {
    TOptionAreaKey key;
    // "*0" stands in both when the key does not open and when it holds no language name.
    const QString language = key.Open() ? key.String(QStringLiteral("LanguageIniName"), QStringLiteral("*0"))
                                        : QStringLiteral("*0");
    TAboutForm form(this, language, UserLocaleLanguage() == LangKorean);
    LoadLanguage(&form);
    // Points at a local object, so it has to be cleared on each way out before form is destroyed.
    // The catch block does this for a throw and the line after it for the normal end.
    AboutForm = &form;
    try {
      form.ShowModalCentred();
    } catch (...) {
      AboutForm = nullptr;
      throw;
    }
    AboutForm = nullptr;
  }
  MenuClickLog(name);
}

void TMainForm::VisualizationMenuClick(TMenuItem* Sender) {
  if (!Sender) return;
  const int tag = Sender->Tag;
  const QString name = Sender->Name;
  // A failure in a branch is logged and goes no further, so the click log at the end still runs.
  try {
    if (tag >= 0 && tag <= 4) {
      // Set in memory first: the choice holds for this run even if the option key does not open.
      AudioVisScreen = tag;
      LocalTextEffect(AudioVisScreenMsg[std::size_t(tag)], false, false);
      TOptionAreaKey key;
      if (key.Open(true)) key.WriteInteger(QStringLiteral("AudioVisScreen"), tag);
    } else if (tag == 7 || tag == 8) {
      // The same two items step through pictures while screen 3 is shown and through effects
      // otherwise.
      if (AudioVisScreen == 3) {
        if (FSession.FVideoSource) FSession.FVideoSource->SelectPrevNextPic(tag == 8);
      } else if (FSession.FVisMag) {
        // The flag runs opposite to SelectPrevNextPic above: tag 7 passes true here, tag 8 there.
        FSession.FVisMag->PrevNextEffect(tag == 7);
        LocalTextEffect(PrevNextEffectMsg[tag == 7 ? 1 : 0], false, false);
      }
    } else if (tag == 10) {
      // Starts the effects if a medium is open and either the manager or the idle graph is absent.
      // In all other cases, including no open medium, the else branch shuts them down.
      if ((!FSession.FVisMag || !FSession.FIdleGraphBuilder) && FSession.FMediaGraphBuilder) {
        StartAudioVisualization();
        if (FSession.FIsMinSize && !FIsFullScreen && !isMaximized())
          if (TMenuItem* mini = MenuItem(QStringLiteral("ScreenMinSizeMenu"))) mini->Click();
      } else {
        // The audio transform is detached from the source first, before the source's graph is
        // stopped.
        if (FSession.FMediaAudioTrans) FSession.FMediaAudioTrans->SetVideoSource(nullptr);
        {
          // The braces release the audio lock before StopIdleVideo runs.
          TBCAutoLock l(&FAudioLock);
          for (TSkinAudioVisual* v : FVisualList) v->SetActive(false);
        }
        // The idle source draws with the effects until its graph has stopped.
        FSession.FNextVisOn = false;
        StopIdleVideo();
        FSession.FVisMag.reset();
        // The background comes back in order of preference: the Flash file, then the HTML file,
        // then a plain repaint in the stored colour.
        if (!UseIdleOSC) {
          if (MainPanel) MainPanel->SetBackground(ColorOfValue(FBkgndColor));
          if (!FBkgndSWFName.isEmpty()) LoadBkgndSWFFile(FBkgndSWFName);
          else if (!FBkgndHTMName.isEmpty()) LoadBkgndHTMFile(FBkgndHTMName);
          else if (MainPanel) MainPanel->update();
        }
        if (MinMainHeight && !FIsFullScreen && !isMaximized())
          if (TMenuItem* mini = MenuItem(QStringLiteral("ScreenMinSizeMenu"))) mini->Click();
      }
    } else if (tag == 11) {
      if (FSession.FVideoSource) FSession.FVideoSource->FPauseVisual = !FSession.FVideoSource->FPauseVisual;
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  MenuClickLog(name);
}

int TMainForm::ScrollTextEffect(const QString& Text, int YY) {
  static const std::uint32_t colours[] = {0xFFFFFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF00FF, 0x0000FF};
  int result = 0;
  // Both transforms get the text, each with its own random colour. The result is that of the last
  // one present, or 0 if there is none.
  for (TVideoTransform* t : {FSession.FIdleVideoTrans, FSession.FMediaVideoTrans}) {
    if (!t) continue;
    // bounded(6) gives 0 to 5, so the 6 must follow the length of the colour table.
    const std::uint32_t colour = colours[QRandomGenerator::global()->bounded(6)];
    // YY counts from the output height: with a height of 480 and YY of 10, the text starts at 490.
    result = t->EffectTextOutSub(0, YY + t->FOutHeight, 2, colour, Text, false);
  }
  return result;
}
