// The engines a source goes to when DirectShow does not take it: Winamp input plug-ins, Flash
// movies in their own panel, and an http address whose first bytes turn out to be a playlist.
#include <QFile>
#include "demux/splitter/SplitterNetStreams.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/utils/ZuvUtils.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/policy/GraphPolicy.h"
#include "player/MainForm.h"
#include "player/playback/DirectShowOpen.h"
#include "player/playback/HttpPlaylistProbe.h"
#include "player/playback/PlayListParser.h"
#include "player/ui/MainFormUi.h"
#include "player/ui/menus/MainMenuTree.h"
#include "platform/vcl/VideoPanel.h"
#include "foundation/options/OptionVariables.h"
#include "playlist/PlayListForm.h"
#include "sources/engines/flash/ShockWaveControl.h"
#include "sources/engines/mplayer/MPlayerSplitter.h"
#include "sources/engines/quicktime/QTMediaSource.h"
#include "sources/url/UrlDownload.h"
#include "sources/engines/realmedia/RealMediaSource.h"
#include "platform/vcl/Menus.h"
#include "sources/winamp/WinampInSource.h"
#include "sources/winamp/WinampPlugins.h"
#include "foundation/utils/CaughtErrors.h"

bool RenderPinWithPolicy(IGraphBuilder* graph, IPin* pin) {
  HRESULT hr = E_FAIL;
  const PCustomGraphBuilder builder = BuildMediaGraph(false, false, false, graph, 0, 0, QString(), hr, false);
  bool ok = false;
  try {
    ok = builder->Render(pin, nullptr) == 0;
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  return ok;
}

bool TMainForm::OpenWithWinampInput(const QString& Source) {
  TWinampInSource* source = CreateWinampInSource(Source);
  if (!source) return false;
  FSession.CurrentWinampSource = source;
  // The graph's reference keeps the filter; ours lasts while it is added and rendered.
  ComPtr<IBaseFilter> filter(static_cast<IBaseFilter*>(source));
  bool ok = false;
  try {
    const QString name = FilterNamePrefix + QStringLiteral(" Winamp Audio Source(") + source->FDecodeName + u')';
    if (SUCCEEDED(FSession.FMediaGraphBuilder->AddFilter(filter.Get(), name.toStdU16String().c_str())))
      ok = RenderPinWithPolicy(FSession.FMediaGraphBuilder.Get(), GetOutputPin(filter.Get(), 0).Get());
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  if (!ok) {
    source->CloseMedia();
    FSession.CurrentWinampSource = nullptr;
    FSession.FMediaGraphBuilder->RemoveFilter(filter.Get());
  }
  return ok;
}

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

bool TMainForm::OpenWithRealMediaEngine(const QString& Source) {
  const QString name = FilterNamePrefix + QStringLiteral(" RealMedia Source Filter");
  auto* source = new TRealMediaSource(name);
  // Ours is the only reference until the graph and the window take theirs.
  ComPtr<IBaseFilter> filter(static_cast<IBaseFilter*>(source));
  FSession.CurrentRealMediaSource = source;
  // A refusal undoes whatever was done (closing an engine never opened does nothing).
  auto refuse = [&] {
    if (FSession.FMediaGraphBuilder) FSession.FMediaGraphBuilder->RemoveFilter(filter.Get());
    source->CloseEngine();
    FSession.FRealMediaFilter.Reset();
    FSession.CurrentRealMediaSource = nullptr;
    return false;
  };
  if (!source->IsRealInit()) return refuse();
  try {
    if (source->OpenRealMedia(Source) != 0 || FAILED(FSession.FMediaGraphBuilder->AddFilter(filter.Get(), name.toStdU16String().c_str())))
      return refuse();
    FSession.FRealMediaFilter = filter;
    if (!AddAudioRenderer(FSession.FMediaGraphBuilder.Get(), filter.Get(), source->FAudioPin, false, true)) return refuse();
  } catch (...) {
    return refuse();
  }
  return true;
}

bool TMainForm::OpenWithQuickTime(const QString& Source) {
  const QString name = FilterNamePrefix + QStringLiteral(" QuickTime Source Filter");
  auto* source = new TQTMediaSource(name);
  // Ours is the only reference until the graph takes one: a refused movie frees the filter.
  ComPtr<IBaseFilter> filter(static_cast<IBaseFilter*>(source));
  try {
    if (source->OpenQTMedia(Source) != S_OK) return false;
    if (FAILED(FSession.FMediaGraphBuilder->AddFilter(filter.Get(), name.toStdU16String().c_str()))) return false;
  } catch (...) {
    return false;
  }
  FSession.CurrentQuickTimeSource = source;
  return true;
}

bool TMainForm::OpenWithMPlayer(const QString& Source) {
  const QString name = FilterNamePrefix + QStringLiteral(" MPlayer Source Filter");
  auto* splitter = new TMPlayerSplitter(CLSID_MPlayerSplitter, Handle());
  // Ours is the only reference until the graph takes one: a refused file frees the filter.
  ComPtr<IBaseFilter> filter(static_cast<IBaseFilter*>(splitter));
  FSession.CurrentMPlayerSplitter = splitter;
  try {
    if (!splitter->Load(Source) || FAILED(FSession.FMediaGraphBuilder->AddFilter(filter.Get(), name.toStdU16String().c_str()))) {
      FSession.CurrentMPlayerSplitter = nullptr;
      return false;
    }
  } catch (...) {
    FSession.CurrentMPlayerSplitter = nullptr;
    return false;
  }
  // A file without sound plays; compressed sound needs the whole policy, decoded a renderer.
  bool ok = true;
  if (splitter->FAudioPin) {
    try {
      ok = splitter->FAudioRaw ? RenderPinWithPolicy(FSession.FMediaGraphBuilder.Get(), splitter->FAudioPin)
                               : AddAudioRenderer(FSession.FMediaGraphBuilder.Get(), filter.Get(), splitter->FAudioPin, false, true);
    } catch (...) {
      ok = false;
    }
  }
  if (!ok) {
    FSession.FMediaGraphBuilder->RemoveFilter(filter.Get());
    FSession.CurrentMPlayerSplitter = nullptr;
  }
  return ok;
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
    if (WebNotifyEnabled)
      BkgndWebScriptCall(QStringLiteral("OnZuvNotify(1025,3,\"%1\");").arg(EscapeScriptString(FSession.FCurrentMediaFile)));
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
  char head[256] = {};
  std::int64_t total = 0;
  const std::int64_t got =
      HttpReadRange(address.Host, address.Path, address.Port, 0, 0, kHttpProbeHeadBytes, head, total, QStringLiteral("*/*"));
  if (got < 5) co_return false;
  const QByteArray bytes(head, int(got));
  const THttpProbeKind kind = ClassifyHttpProbe(bytes);
  if (kind == THttpProbeKind::Flash) co_return OpenFlashMovie(Source);
  const QString ext = HttpProbeListExtension(kind);
  if (ext.isEmpty()) co_return false;
  // The whole list, not only the bytes that showed what it is.
  QByteArray body(kHttpProbeMaxBody, Qt::Uninitialized);
  const std::int64_t whole = HttpReadRange(address.Host, address.Path, address.Port, 0, 0, kHttpProbeMaxBody, body.data(),
                                           total, QStringLiteral("*/*"));
  if (whole >= got) body.truncate(int(whole));
  else body = bytes;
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
    TOpenTask start = StartMedia(QString(), PlayListForm->GetListFileName(count), 0, isloadsami, ForceSeamless);
    co_await start;
    PlayListForm->DeleteItemsFrom(count);
  }
  co_return parsed;
}
