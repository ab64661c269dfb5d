// The engines a source goes to that are the window's: Flash movies in their own panel, the
// Winamp input plug-in's own windows, and an http address whose first bytes turn out to be a
// playlist.
#include <QFile>
#include "demux/splitter/SplitterNetStreams.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/utils/ZuvUtils.h"
#include "player/MainForm.h"
#include "player/session/DirectShowOpen.h"
#include "player/ui/playback/HttpPlaylistProbe.h"
#include "player/ui/playback/PlayListParser.h"
#include "player/ui/MainFormUi.h"
#include "player/ui/menus/MainMenuTree.h"
#include "platform/vcl/VideoPanel.h"
#include "foundation/options/OptionVariables.h"
#include "playlist/PlayListForm.h"
#include "sources/engines/flash/ShockWaveControl.h"
#include "sources/url/UrlDownload.h"
#include "platform/vcl/Menus.h"
#include "sources/winamp/WinampInSource.h"
#include "sources/winamp/WinampPlugins.h"
#include "foundation/utils/CaughtErrors.h"

// The playing input plug-in's own windows: its set-up (0), its information (1) and the file's (2).
void TMainForm::WinampMenuClick(TMenuItem* Sender) {
  TWinampInSource* source = FSession.CurrentWinampSource;
  const int tag = Sender ? Sender->Tag : -1;
  if (source && source->FPlugIn && source->FPlugIn->FIn_Module) {
    WinampInModule* in = source->FPlugIn->FIn_Module;
    try {
      if (tag == 0 && in->Config) in->Config(FSession.FHandle);
      else if (tag == 1 && in->About) in->About(FSession.FHandle);
      else if (tag == 2) WinampShowInfoBox(*source->FPlugIn, source->FPlayFile, FSession.FHandle);
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
  }
  MenuClickLog(Sender ? Sender->Name : QString());
}

bool TMainForm::OpenFlashMovie(const QString& Source) {
  auto* control = new TShockWaveControl(MainPanel);
  control->setGeometry(MainPanel->rect());
  control->OnMouseDown = [this](TShockWaveControl*, TMouseButton b, TShiftState, int x, int y) {
    MainPanelMouseDown(b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton, QPoint(x, y));
  };
  control->OnMouseUp = [this](TShockWaveControl*, TMouseButton b, TShiftState, int x, int y) {
    MainPanelMouseUp(b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton, QPoint(x, y));
  };
  control->OnMouseMove = [this](TShockWaveControl*, TShiftState, int x, int y) {
    MainPanelMouseMove(true, QPoint(x, y), Qt::NoModifier);
  };
  if (!control->LoadMovie(Source)) {
    delete control;
    return false;
  }
  FSession.FlashMovieControl = control;
  FSession.FMediaSeeking = static_cast<IMediaSeeking*>(control);
  FSession.FMediaControl = static_cast<IMediaControl*>(control);
  FSession.FlashBasicAudio = static_cast<IBasicAudio*>(control);
  // The volume commands drive the movie's level as they drive a graph's renderer.
  FSession.MainBasicAudio = FSession.FlashBasicAudio;
  // The movie's right button opens the main menu (the window's own menu stays away).
  control->FPopupMenu = &FMenus->MainMenu;
  control->show();
  FSession.SetVolume(VolumeLevel / 100.0);
  SetBalance(FAudioBalance / 100.0);
  FVideoPixWidth = FVideoOrgWidth = FVideoWidth;
  FVideoPixHeight = FVideoOrgHeight = FVideoHeight;
  const bool reloaded = LoadStaticSkin(this, false, false, FPublicSkinName, FCustomSkinName, false);
  ReskinOtherWindows(false);
  if (FSession.FMediaControl) {
    FSession.SetMediaControl(mcRun);
    NotifyPagePlaying();
  }
  if (reloaded) EnableSkinAlign();
  return true;
}

void TMainForm::FreeFlashMovie() {
  if (!FSession.FlashMovieControl) return;
  if (FSession.MainBasicAudio.Get() == FSession.FlashBasicAudio.Get()) FSession.MainBasicAudio.Reset();
  FSession.FlashBasicAudio.Reset();
  delete std::exchange(FSession.FlashMovieControl, nullptr);
}

TOpenTask TMainForm::OpenHTTPPlaylist(QString Source, bool isloadsami, bool ForceSeamless, PCustomGraphBuilder& Builder) {
  if (HttpAddressFailedRecently(Source)) co_return false;
  const THttpProbeAddress address = ParseHttpProbeAddress(Source);
  // One request: its first bytes tell what the answer is, and a list is read on to its end.
  const QByteArray body = HttpReadHead(address.Host, address.Path, address.Port, kHttpProbeHeadBytes, kHttpProbeMaxBody,
                                       QStringLiteral("*/*"), [](const QByteArray& head) {
                                         return !HttpProbeListExtension(ClassifyHttpProbe(head)).isEmpty();
                                       });
  if (body.size() < 5) co_return false;
  const THttpProbeKind kind = ClassifyHttpProbe(body.left(kHttpProbeHeadBytes));
  if (kind == THttpProbeKind::Flash) co_return OpenFlashMovie(Source);
  const QString ext = HttpProbeListExtension(kind);
  if (ext.isEmpty()) co_return false;
  const QString saved = WriteTempFileInProgramFolder(body, ext);
  if (saved.isEmpty() || !PlayListForm) co_return false;
  const int count = PlayListForm->FPlayList->GetCount();
  int index = -1;
  QString entry = saved, own = saved;
  // The copy is the remote list: its entries resolve against the address and never name local files.
  FPlayListParser->ListOrigin = Source.trimmed();
  const bool parsed = ParserPlayList(index, entry, own, ext.toUpper());
  FPlayListParser->ListOrigin.clear();
  QFile::remove(saved);
  if (parsed && PlayListForm->FPlayList->GetCount() > count) {
    Builder.reset();
    // What the address's probe learnt was of the list, not of its entry (a radio station, say).
    FSession.ForgetMediumKind();
    TOpenTask start = FSession.StartMedia(QString(), PlayListForm->GetListFileName(count), 0, isloadsami, ForceSeamless);
    co_await start;
    PlayListForm->DeleteItemsFrom(count);
  }
  co_return parsed;
}
