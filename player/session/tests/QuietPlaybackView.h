#pragma once
// A view with no window behind it: it answers every question as a window that shows nothing
// would. Tests derive from it and record what they look at.
#include "player/session/PlaybackView.h"

class TQuietPlaybackView : public TPlaybackView {
 public:
  LRESULT SendMessage(UINT, WPARAM, LPARAM) override { return 0; }
  void DrawPanelCaption(int, const QString&, TSmiAnalysis*, const TCaptionStyleList&, std::int64_t) override {}
  void SpeakCaption(int, const QString&) override {}
  std::atomic<std::int32_t>& CaptionDrawType() override { return DrawType; }
  void PlaybackStateChanged() override {}
  void StreamsCompleted() override {}
  void CompletionBegins() override {}
  bool SoundOnlyLayout() override { return false; }
  void ApplyAfterOptionSet() override {}
  bool MediumSkin() override { return false; }
  void FollowPicture() override {}
  void FinishMediumLayout(bool, bool) override {}
  void RestoreBalance() override {}
  void MediumWindowStages(IGraphBuilder*) override {}
  void CompletionEnds(IGraphBuilder*) override {}
  void StillFramePictureShown() override {}
  void StillFramePictureGone() override {}
  void IdlePictureLayout() override {}
  void PictureRebuilt(class TVideoTransform*) override {}
  bool Confirm(const QString&) override { return false; }
  void PlaybackPaused() override {}
  void PlaybackResumed() override {}
  void VolumeChanged() override {}
  void WindowSize(int& width, int& height) const override { width = height = 0; }
  void PictureTurnChanged(int, int, bool) override {}
  void PanelResize() override {}
  void ShowNotice(const QString&) override {}
  void SubtitlesLoaded() override {}
  void MenuStateChanged() override {}
  bool OpenPartSubtitle(const QString&, int) override { return false; }
  void ReportDeadEnds(class TCustomGraphBuilder*, HRESULT, const QString&) override {}
  HWND VideoPanelHandle() const override { return 0; }
  class QWidget* VideoPanel() const override { return nullptr; }
  void RepaintVideoPanel() override {}
  QString PrefixTitle() const override { return {}; }
  int PlayingIndex() const override { return -1; }
  int GetFileIndex(const QString&) const override { return -1; }
  QString GetListFileName(int) const override { return {}; }
  int PlayListCount() const override { return 0; }
  int AddFileToList(const QString&, const QString&, qint64, int) override { return -1; }
  void SetMediaTitle(const QString&, const QString&) override {}
  bool AskAbortOpen() override { return true; }  // nobody to ask: a teardown goes ahead
  void MediumLeaving() override {}
  TTeardownFacts TeardownFacts() const override { return {}; }
  void SaveLayout() override {}
  void MediumReleased() override {}
  void SubtitleModelsCleared() override {}
  TStartFacts StartFacts() const override { return {}; }
  void StartChosen(const QString&) override {}
  void LoadSkinList(const QString&) override {}
  void OpenDvdDrive() override {}
  void StartTornDown(const QString&, bool) override {}
  bool OpenFlashMovie(const QString&) override { return false; }
  void SetTitleLabel(const QString&) override {}
  void ShowLoading(bool) override {}
  void ErrorMessage(const QString&, int) override {}
  TOpenTask OpenHttpPlaylist(QString, bool, bool, PCustomGraphBuilder&) override { co_return false; }
  void StartFailedMoveOn() override {}
  void ReportStartFailure(class TCustomGraphBuilder*, HRESULT, const QString&, int) override {}
  void EndAfterFailedOpen() override {}
  void IdleAfterFailedStart() override {}
  void TakeVideoResolution(TFFVideoCodec*) override {}
  void StartOnlineSubtitleSearch(const QString&, bool) override {}
  void SpokenCaptionsCleared() override {}
  void MediumStarted(const QString&) override {}
  void MediumShown() override {}
  void StartShown() override {}
  void StartClosing() override {}
  void StartEnds() override {}
  void ApplyBeforeOptionSet(const QString&) override {}
  QStringList ChannelList(int) const override { return {}; }
  void CaptureRunning() override {}
  void CaptureMenus(bool) override {}
  void CaptureShown() override {}
  void MediumEnded() override {}
  int PlayNextMode() const override { return 0; }
  int CompletionOperation() const override { return 5; }
  bool PlayNextEntry() override { return false; }
  void ListEnded() override {}
  bool InsertNextMedium() override { return false; }
  void NextAlbum() override {}
  void CloseAfterEnd(bool) override {}
  void IdleBegins() override {}
  void IdleTitles(const QString&) override {}
  bool IdleWindow(bool) override { return true; }
  void IdleGraphStarting() override {}
  void IdleGraphRunning(bool) override {}
  void IdleFinished(bool) override {}
  void ShowErrorBox(const QString&) override {}
  void FastReloaded() override {}
  void ShowIdlePicture() override {}
  void ReloadEnds() override {}
  void OpenBegins() override {}
  void OpenFileMissing(const QString&, bool) override {}
  void OpenEnds() override {}
  void ShowNetworkLoading(bool) override {}
  bool OpenDeviceName(const QString&) override { return false; }
  TOpenTask ProbeAhead(QString, QString, QString) override { co_return false; }
  bool ParseProbedAhead(int&, QString&, QString&, const QString&) override { return false; }
  void ProbedAhead(QString&, const QString&) override {}
  void OtherRangeOfMedium(const QString&) override {}
  void MediumOpened() override {}
  QString CountryCodes() const override { return QStringLiteral("ENG EN USA US"); }
  void MediumRunning(bool) override {}
  void FirstPictureShown() override {}
  void OpenClosing() override {}
  void DvdNotFound() override {}
  void DvdStarted(bool) override {}
  void ListMainMovie(const QString&) override {}
  void PlayFileList(TMyWideStrings&, const QString&) override {}
  void ClearDefaultAlbum() override {}
  QString MediaTitle(const QString&) const override { return {}; }

  std::atomic<std::int32_t> DrawType{0};
};
