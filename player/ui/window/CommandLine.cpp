// The first show and the first activation of the main window: the one-time set-up, and the
// command line's switches and files.
#include <QDir>
#include <QFileInfo>
#include "controls/OutlineText.h"
#include "player/ui/playback/WindowMessages.h"
#include "platform/vcl/Encoding.h"
#include "foundation/files/DataFolder.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/FolderFiles.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/startup/Application.h"
#include "foundation/startup/Bootstrap.h"
#include "platform/win32/Program.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/vcl/VideoPanel.h"
#include "foundation/options/OptionKeys.h"
#include "controls/dialogs/URLDragDrop.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/PlayListForm.h"
#include "foundation/utils/CaughtErrors.h"
#include "platform/win32/LocalFiles.h"

bool StartedByInstaller = false;
QString DropTargetFileList;

namespace {

constexpr UINT MsgDesktopPlay = 0x8B7;

// Files named by an argument: a file, every media file of a folder, or the files a mask matches;
// the argument itself when nothing matches (the open then reports it).
QStringList FilesByMask(const QString& argument, const QString& mediaExtensions) {
  QStringList found;
  const TFileFacts facts = FileFacts(argument);
  if (facts.IsDir) {
    // The masks are "*.AVI;*.MP4;...": an extension matches in any case, the last one too.
    const QString masks = mediaExtensions + u';';
    const QString folder = AbsoluteFileName(argument);
    for (const TFolderEntry& entry : FolderEntries(folder))
      if (entry.IsFile && !entry.Hidden() && masks.contains(u'.' + QFileInfo(entry.Name).suffix() + u';', Qt::CaseInsensitive))
        found << JoinFolderName(folder, entry.Name);
  } else if (argument.contains(u'*') || argument.contains(u'?')) {
    TMyWideStrings matched;
    AddFilesByMask(argument, matched);
    for (int i = 0; i < matched.GetCount(); ++i) found << matched.Get(i);
  } else if (facts.Exists) {
    // Absolute as the other branches give them: a name that begins with U+FEFF would lose it to
    // the byte-order check of the wide-string reads on the way to the source.
    found << AbsoluteFileName(argument);
  }
  if (found.isEmpty()) found << argument;
  return found;
}

}  // namespace

void TMainForm::FormShow() {
  if (FIsFirst & 1) return;
  FIsFirst |= 1;
  auto step = [](auto&& run) {
    try {
      run();
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
  };
  step([&] {
    if (!PlayListForm || !SettingsStore) return;
    TStoreKeyBlock identity(IdentityKeyPath(), false);
    if (identity.Open()) PlayListForm->FNowPlayingFile = VerifyLastFile(SettingsStore->ReadString(QStringLiteral("LastFileName")));
  });
  step([&] { WriteSingleInstanceSlot(2, WindowValue(FSession.FHandle)); });
  step([&] {
    if (!OutlineTextMsg && MainPanel) {
      OutlineTextMsg = new TOutlineText(MainPanel);
      OutlineTextMsg->hide();
    }
    if (OutlineTextMsg) OutlineTextMsg->Tag = std::uint32_t(-1);
  });
  step([&] { LoadListedSkin(SkinFolder); });
  step([&] { MainPanelResize(); });
  step([&] {
    FVideoWidth = FVideoPixWidth = FVideoOrgWidth = 800;
    FVideoHeight = FVideoPixHeight = FVideoOrgHeight = 600;
    StartHeartbeat();
  });
  // The installer's message for the end of the playlist asks for the program folder's media.
  step([&] {
    TZuvMemIniFile autorun(GetAutorunInfFile(), TEncoding::Unicode());
    if (!autorun.ReadString(QString::fromUtf16(ProgramNameText), QStringLiteral("InsertNextMsg"), QString()).isEmpty())
      PostMessage(FSession.FHandle, MsgPlayProgramFolder, 0, 0);
  });
  step([&] {
    FOldColCtl = NeutralColorControls();
    TopMostProcess();
  });
  step([&] {
    bool full = StartWindowState == 1;
    for (const QString& arg : ProgramParams())
      if (arg.trimmed().toUpper() == QStringLiteral("/FULLSCREEN")) full = true;
    if (full) MaxWindow(true);
  });
}

void TMainForm::FormActivate() {
  if (FIsFirst & 2) return;
  FIsFirst |= 2;
  if (FStartWithMax) showMaximized();
  else if (FStartWithFull) MaxWindow(true);
  MainMenuPopup(&FMenus->MainMenu);
  RunArguments(ProgramParams(), IsEnqueueToList);
  // Links, text and archive members come through the drop target; plain drops take files only.
  if (FAdvancedDragDrop && !FURLDragDrop) FURLDragDrop = new TURLDragDrop(this, FSession.FHandle);
  setAcceptDrops(true);
  if (StartWindowState == 2) showMinimized();
}

void TMainForm::RunArguments(const QStringList& args, bool queue) {
  TMyWideStrings list;
  int deviceMode = 0;
  QString subtitle;
  std::int64_t startMs = 0;
  bool chLeft = false, chRight = false, chAll = false, desktop = false, enqueue = queue;
  const QString media = GetAllExt();
  for (int i = 0; i < args.size(); ++i) {
    const QString raw = args[i].trimmed();
    const QString a = raw.toUpper();
    if (a.isEmpty()) continue;
    const bool hasNext = i + 1 < args.size();
    if (a == QStringLiteral("__DEL_UPDATE")) {
      // The update folder goes without following links out of it.
      QDir update(GetProgramFolder() + QStringLiteral("_update"));
      if (update.exists() && !QFileInfo(update.path()).isSymLink()) update.removeRecursively();
    } else if (a == QStringLiteral("/SUB") && hasNext) {
      subtitle = args[++i];
    } else if (a == QStringLiteral("/START") && hasNext) {
      bool ok = false;
      startMs = args[++i].trimmed().toLongLong(&ok);
      if (!ok) startMs = 0;
    } else if (a == QStringLiteral("/SKININI") && hasNext) {
      ++i;
    } else if (a == QStringLiteral("/CH:LEFT")) {
      chLeft = true;
    } else if (a == QStringLiteral("/CH:RIGHT")) {
      chRight = true;
    } else if (a == QStringLiteral("/CH:ALL")) {
      chAll = true;
    } else if (a == QStringLiteral("/DVD")) {
      deviceMode = 1;
    } else if (a == QStringLiteral("/WDM")) {
      deviceMode = 2;
    } else if (a == QStringLiteral("/CD")) {
      deviceMode = 3;
    } else if (a == QStringLiteral("/DEFWDM")) {
      deviceMode = 4;
    } else if (a == QStringLiteral("/ANALWDM")) {
      deviceMode = 5;
    } else if (a == QStringLiteral("/HDTVWDM")) {
      deviceMode = 6;
    } else if (a == QStringLiteral("/CLOSE")) {
      SetCompOperation(3);
    } else if (a == QStringLiteral("/SHUTDOWN")) {
      SetCompOperation(4);
    } else if (a == QStringLiteral("/DESKTOP")) {
      desktop = true;
    } else if (a == QStringLiteral("/ADD")) {
      enqueue = true;
    } else if (a == QStringLiteral("/INSTALLERCALL")) {
      StartedByInstaller = true;
    } else if (a == QStringLiteral("-EMBEDDING")) {
      if (DropTargetFileList != QStringLiteral("__PROCESSED_@@"))
        for (const QString& name : DropTargetFileList.split(u'\r', Qt::SkipEmptyParts)) list.Add(name);
      DropTargetFileList = QStringLiteral("__PROCESSED_@@");
    } else if (IsCommandLineSwitch(raw)) {
      // A switch of no meaning here; a missing file is reported by the open.
    } else if (a.endsWith(QStringLiteral(".VOD"))) {
      CopyLoadSkinList(raw);
    } else {
      for (const QString& name : FilesByMask(raw, media)) list.Add(name);
    }
  }
  if (deviceMode == 0 && list.GetCount() > 0) {
    list.SortFileList(0);
    FOpenDialogFileName.clear();
    if (OpenWithFileMode > 0) {
      FOpenDialogFileName = list.Get(0);
      AddFolderFiles(list, OpenWithFileMode == 2);
    }
    FOpenFileList.clear();
    for (int i = 0; i < list.GetCount(); ++i) FOpenFileList << list.Get(i);
    ::SendMessage(FSession.FHandle, MsgMainWindowRequest, 2, enqueue ? 1 : 0);
  }
  auto click = [this](const char16_t* name) {
    if (TMenuItem* item = MenuItem(QString::fromUtf16(name))) item->Click();
  };
  switch (deviceMode) {
    case 1: FSession.OpenDVDDevice(list.GetCount() ? list.Get(0) : QString()); break;
    case 2: click(u"WDMOpenMenu"); break;
    case 3:
      if (list.GetCount()) FSession.OpenDiscDrive(list.Get(0));
      else click(u"VCDOpenMenu");
      break;
    case 4: click(u"WDMBaseOpenMenu"); break;
    case 5: click(u"WDMAnalogOpenMenu"); break;
    case 6: click(u"WDMHDTVOpenMenu"); break;
    default: break;
  }
  // The rest acts on the medium the list opened.
  WhenOpenIsOver([this, subtitle, desktop, startMs, chLeft, chRight, chAll] {
    if (!subtitle.isEmpty() && PathExists(subtitle)) {
      std::lock_guard<TBCCritSec> lock(FSession.FSubLock);
      ReOpenSubtitle(subtitle, nullptr, 0, -1, true, true);
    }
    if (desktop) PostMessage(FSession.FHandle, MsgDesktopPlay, 9, 9);
    // The key frame at or before the start: a backward seek steps off a key frame it stands
    // on, so it aims a unit past the start.
    if (startMs > 0) SeekPos(startMs * 10000 + 1, true, -1);
    if (chLeft || chRight || chAll) {
      TOptionAreaKey key;
      if (key.Open(true)) {
        // Each switch keeps the channel it names (the other one is removed).
        AudioRmLeft = !(chAll || chLeft);
        AudioRmRight = !(chAll || chRight);
        AudioMergeRL = false;
        key.WriteBool(QStringLiteral("AudioRmLeft"), AudioRmLeft);
        key.WriteBool(QStringLiteral("AudioRmRight"), AudioRmRight);
        key.WriteBool(QStringLiteral("AudioMergeRL"), false);
      }
    }
  });
}

// The notification window's settings; an advertisement may show only with the update toast on and
// a size and a showing time.
bool TMainForm::ToastRegGet() {
  try {
    TStoreKeyBlock identity(IdentityKeyPath(), false);
    if (!identity.Open()) return false;
    auto flag = [](const QString& text) {
      const QString t = text.trimmed();
      return t == QStringLiteral("1") || t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    };
    QString text;
    std::int32_t value = 0;
    if (SettingsStore->TryReadString(QStringLiteral("Toast_Country_Code"), text)) FToastCountryCode = text;
    if (SettingsStore->TryReadString(QStringLiteral("Toast_Autoupdate_Show"), text)) FToastAutoupdateShow = flag(text);
    if (SettingsStore->TryReadString(QStringLiteral("Toast_Ad_Show"), text)) FToastAdShow = flag(text);
    if (SettingsStore->TryReadInteger(QStringLiteral("Toast_Ad_Width"), value)) FToastAdWidth = value;
    if (SettingsStore->TryReadInteger(QStringLiteral("Toast_Ad_Height"), value)) FToastAdHeight = value;
    if (SettingsStore->TryReadInteger(QStringLiteral("Toast_Ad_ShowTime"), value)) FToastAdShowTime = value;
    return FToastAutoupdateShow && FToastAdShow && FToastAdWidth > 0 && FToastAdHeight > 0 && FToastAdShowTime > 0;
  } catch (...) {
    return false;
  }
}
