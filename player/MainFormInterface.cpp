// User-interface side of the main window: its messages, the command line, titles, the play-mode
// accessors and the user-side seek.
#include <QFileInfo>
#include <QLoggingCategory>
#include "codecs/captions/CCDecoder.h"
#include "demux/common/CaptionPosts.h"
#include "foundation/options/FolderFiles.h"
#include "foundation/startup/Application.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/MainForm.h"
#include "player/session/OpenFileThread.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/playback/WindowMessages.h"
#include "video/presenters/Allocator9.h"
#include "player/ui/playback/LoadingPanels.h"
#include "playlist/PlayListForm.h"
#include "playlist/albumart/AlbumArtJob.h"
#include "playlist/albumart/SnapshotThread.h"
#include "subtitles/SmiAnalysis.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "video/transform/VideoTransform.h"

Q_DECLARE_LOGGING_CATEGORY(lcMainForm)

namespace {
constexpr UINT WmSysCommand = 0x0112;
}  // namespace

LRESULT TMainForm::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case MsgGraphNotify: FSession.GraphNotify(); return 0;
    case MsgEarlyStreamEnd: StartIdleVideo(true, wParam == 0 && RestoreNormal, false); return 0;
    case MsgMediaEnd: MediaEnd(); return 0;
    case MsgDvdAspect: DvdAspectChanged(int(wParam), int(lParam)); return 0;
    case WM_SEAMLESS_PROMPT: return SeamlessPrompt();
    case WM_DROPFILES:
    case MsgDroppedFiles: return DropMessage(msg, wParam, lParam);
    case MsgCaptionFollowUp:
      if (wParam != 1) return 0;
      switch (lParam) {
        case 1:  // the caption panel over the video
          if (MainPanel && !OverlayCaptionWindowShown) {
            QWidget* panel = CaptionPanelWidget();
            panel->setGeometry(MainPanel->rect());
            panel->show();
            panel->raise();
          }
          break;
        case 2:  // a renderer draws: no panel, no overlay window
          TSForm_Close();
          if (OverlayPanel) OverlayPanel->hide();
          break;
        case 3: UpdateSkinCaptionLabels(); break;
        case 6:  // a pass of the caption thread ended: the explorer follows the entries shown
          if (CaptionExplorerForm) CaptionExplorerForm->FollowPlayingEntries();
          break;
        case 7:
          if (!OverlayCaptionWindowShown) TSForm_Show();
          break;
        default: break;
      }
      return 0;
    case MsgCloseOrShutDown:
      // Closing runs the teardown through the close handler; shutting down asks first.
      if (wParam == 1) {
        ShutDownWithPrompt();
        return 0;
      }
      FSession.CloseRequested = true;
      close();
      return 0;
    case MsgMainWindowRequest:
      if (wParam == 2) OpenFileListMessage(wParam, lParam);
      else if (wParam == 1) OpenMovie(FOpenDialogFileName, std::int64_t(lParam) * 100000, true, false);
      else if (wParam == 3) hide();
      else if (wParam == 4) show();
      else if (wParam == 1235) RunPostedMenuItem(reinterpret_cast<TMenuItem*>(lParam));
      return 0;
    case MsgSkinCommand: {
      // A command posted by a menu item or a skin button runs after the menu closed: what it
      // changed shows at the menu's next opening.
      const LRESULT result = CommandMessage(wParam, lParam, false);
      MenuStateDirty = true;
      return result;
    }
    case MsgRunDeferredCommands: RunDeferredCommands(); return 0;
    case MsgOpenWake: FSession.OpenWake(); return 0;
    case WM_COPYDATA: return CopyDataMessage(wParam, lParam);
    case MsgDoubleClickAction: DoubleClickAction(); return 0;
    case 0x7EB: StopDesktopPlay(); return 0;
    case WM_POSTSTREAMTITLE: StreamTitleMessage(wParam); return 0;
    case WM_POSTSEAMLESSINDEX: SeamlessIndexMessage(int(wParam)); return 0;
    case MsgPlayProgramFolder: PlayProgramFolder(); return 0;
    case 0x914: WebPlayMessage(wParam, lParam); return 0;
    case 0xB08: WebSearchAddressMessage(wParam, lParam); return 0;
    case 0x7F1: DesktopKeyMessage(wParam, lParam); return 0;
    case 0x888: RefreshCaption(wParam != 0); return 0;
    case MsgPixelShadersLost: LoadPixelShader(FCurrentPixelShader, false); return 0;
    // An input plug-in's stream ended.
    case 0x402: PostMessage(FSession.FHandle, MsgMediaEnd, 0, 0); return 0;
    case WM_COMMAND:
      AppMessage(msg, wParam, lParam);
      WinampCommand(wParam);
      return 0;
    case MsgLoadingWindowReport: LoadingWindowReported(reinterpret_cast<HWND>(lParam)); return 0;
    case 0x8B5: LocalTextEffect(FWinampMessage, false, false); return 0;
    case MsgCaptionText: return ClosedCaptionMessage(wParam, lParam);
    case 0x8B7: PopupMenuFunc(MenuItem(QStringLiteral("ScreenControlMenu")), int(wParam)); return 0;
    case WmSysCommand:
      // The move and size loops of a window without a frame.
      if ((wParam >= 0xF001 && wParam <= 0xF009) || wParam == 0xF012) {
        StartSystemMoveOrSize(int(wParam));
        return 0;
      }
      switch (wParam & 0xFFF0) {
        // The window menu's move and size: the window manager's own loops.
        case 0xF010: StartSystemMoveOrSize(0xF012); break;
        case 0xF000: StartSystemMoveOrSize(0xF008); break;
        case 0xF020: showMinimized(); break;
        case 0xF030: showMaximized(); break;
        case 0xF120: showNormal(); break;
        case 0xF060: close(); break;
        default: break;
      }
      return 0;
    case MsgPausePictureTaken: PauseAndRaiseRequest(); return 0;
    case WM_POSTTEXTCAPTION:
    case WM_POSTVOBSUBCAPTION:
    case WM_POSTCAPTIONINIT:
    case WM_POSTSUBTITLEFILE:
    case WM_POSTXSUBCAPTION:
      FSession.CaptionStreamMessage(msg, lParam);
      return 0;
    case MsgAlbumArtFileDone:
    case MsgAlbumArtScanDone:
    case MsgAlbumArtProgress:
    case MsgAlbumArtMovieUpdated:
      if (FAlbumArtJob) FAlbumArtJob->HandleMessage(msg, wParam, lParam);
      return 0;
    case MsgBuildOsdMenu:
      // Only a transform of this window: a message from one torn down since names freed memory.
      for (TVideoTransform* t : {FSession.FMediaVideoTrans, FSession.FIdleVideoTrans}) {
        if (!t || LPARAM(t) != lParam) continue;
        if (wParam == 1) t->InitBtmMenu();
        else t->InitTopMenu();
        break;
      }
      return 0;
    default: return DefWindowProc(FSession.FHandle, msg, wParam, lParam);
  }
}

void TMainForm::OpenFileListMessage(WPARAM, LPARAM lParam) {
  TMyWideStrings list;
  for (const QString& name : FOpenFileList) list.Add(name);
  if (list.GetCount() == 0) return;
  if (lParam == 1) {
    if (PlayListForm) PlayListForm->ListToList(list, false);
    return;
  }
  // The file the user chose plays first; the files of its folder that joined it follow in order.
  const bool chosen = !FOpenDialogFileName.isEmpty() && FOpenFileList.contains(FOpenDialogFileName);
  PlayFileList(list, chosen ? FOpenDialogFileName : list.Get(0));
}

void TMainForm::ReTryTimerTimer() {
  ReTryTimer.stop();
  if (!PlayListForm || ReTryTimerTag == 1) return;
  if (PlayListForm->PlayModeFile(true)) return;
  // Nothing left to play: start the list over once.
  if (ReTryTimerTag == 0) {
    PlayListForm->ClearSelMask();
    ++ReTryTimerTag;
    PlayListForm->PlayModeFile(true);
  }
}

int TMainForm::GetPlayNextMode() const { return FOldSkinMode == 3 ? FAudioPlayNextMode : FVideoPlayNextMode; }
void TMainForm::SetPlayNextMode(int mode) { (FOldSkinMode == 3 ? FAudioPlayNextMode : FVideoPlayNextMode) = mode; }
int TMainForm::GetCompOperation() const { return FOldSkinMode == 3 ? FAudioCompOperation : FVideoCompOperation; }
void TMainForm::SetCompOperation(int mode) { (FOldSkinMode == 3 ? FAudioCompOperation : FVideoCompOperation) = mode; }

void TMainForm::ErrorMessage(const QString& text, int) {
  StartIdleVideo(true, RestoreNormal, false);
  MessageBoxW(FSession.FHandle, text, QStringLiteral("Rerudoza"), MB_OK | MB_ICONERROR);
}

void TMainForm::SingleInstance() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  record(QStringLiteral("SingleInstance"));
}

// The embedded browser's emulation key has no counterpart here.

void TMainForm::ShowMediaTitle(const QString& title) {
  setWindowTitle(title);
}

void TMainForm::RepaintVideoPanel() {
  if (MainPanel) MainPanel->update();
}

HWND TMainForm::VideoPanelHandle() const { return MainPanel ? MainPanel->Handle() : 0; }
QWidget* TMainForm::VideoPanel() const { return MainPanel; }
