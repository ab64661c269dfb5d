#pragma once
// The main window as graph building sees it: the state it reads before an open, the interfaces
// and values it leaves there, and the few calls it makes (the seamless prompt, the audio
// information, the playlist). The player installs its main window; without one, a headless
// window serves (no handle, no user: the seamless prompt is declined), which keeps a playlist of
// its own.
#include <QString>
#include <map>
#include <vector>
#include "foundation/strings/MyWideStrings.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"

class TSystemFilterList;
class TStream;
struct IWMReaderAdvanced2;
struct IWMHeaderInfo;

// The graph-event notification message registered for the main window.
constexpr UINT WM_GRAPHNOTIFY_MAIN = 0x84C;
// Asks the user whether to play several files as one; 0 accepts, 1 declines.
constexpr UINT WM_SEAMLESS_PROMPT = 0xAA4;

class TGraphWindow {
 public:
  virtual ~TGraphWindow() = default;

  // Read by graph building.
  HWND FHandle = nullptr;
  TSystemFilterList* FAudioRenList = nullptr;  // audio renderer devices; may be nil
  ComPtr<IUnknown> FNetworkProvider;           // while a TV graph is open
  ComPtr<IUnknown> FWDMGraphBuilder;           // while a capture graph is open
  ComPtr<IUnknown> FDBVTuner;                  // while a digital-TV tuner is open
  bool FIsMediaAVI = false, FIsMediaAsf = false, FIsWindowMediaFile = false;
  bool FISHTTPMedia = false, FIsMediaShoucast = false, FIsMediaIcecast = false, FIsOGGHaveVideo = false;
  ComPtr<IGraphBuilder> FMediaGraphBuilder;  // the current graph
  TMyWideStrings FExternalAudioList;         // audio files attached to the next open
  bool SlideShowSuppressed = false;
  int ExternalDecoderMode = 0;

  // Written by graph building.
  ComPtr<IAMOpenProgress> FOpenProgress;
  ComPtr<IAMNetworkStatus> FAMNetworkStatus;
  ComPtr<IUnknown> FWMReaderAdvanced2;
  ComPtr<IUnknown> FWMHeaderInfo;
  ComPtr<IZuvGetTitle> FZuvGetTitle;
  ComPtr<IMediaEventEx> FMediaEventEx;
  int FAudioBitrate = 0;
  int FAudioNumCh = 0;
  ComPtr<IBaseFilter> FAVIMediaSource;
  ComPtr<ISeamlessControl> FSeamlessControl;
  bool FSeamlessSubtitleMode = false;

  // A message sent to the main window (runs on its thread); the headless window answers 1.
  virtual LRESULT SendMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Reads the tags and bit rate of an audio file or stream; the bit rate goes to *bitrate.
  virtual QString GetAudioInfo(const QString& fileName, TStream* stream, int* bitrate);

  // The playlist window.
  virtual int GetFileIndex(const QString& fileName) const;
  virtual QString GetListFileName(int index) const;
  virtual int PlayListCount() const;
  virtual int AddFileToList(const QString& fileName, const QString& title, qint64 size, int runningTime);
  virtual void SetMediaTitle(const QString& path, const QString& title);
  virtual QString MediaTitle(const QString& path) const;

 private:
  std::vector<QString> FPlayList;
  std::map<QString, QString> FTitles;
};

// The installed main window, or the headless one.
TGraphWindow& GraphWindow();
// nil restores the headless window. The caller keeps ownership.
void SetGraphWindow(TGraphWindow* window);
