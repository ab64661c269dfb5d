// The playback information display: the on-screen information command, the heartbeat's
// information step and what the video transform's panel reads of the medium.
#include <QFileInfo>
#include "audio/transform/AudioTransform.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "player/MainForm.h"
#include "video/presenters/BaseAllocator.h"
#include "video/transform/MediaInfoOSD.h"
#include "video/transform/VideoTransform.h"

void TMainForm::PlayInfoMenuClick(TMenuItem* Sender) {
  if (FSession.GetVideoTrans() || FSession.GetVMRAllocator() || FSession.FOverlayMixer || FSession.FDirectDrawOverlay) {
    FPlayInfoOn = !FPlayInfoOn;
    FDebugMsgUpdate = 0;
  } else {
    AdvPlayInfoMenuClick(nullptr);
  }
  MenuClickLog(Sender ? Sender->Name : QString());
}

void TMainForm::InformationDisplayStep() {
  if (FDebugMsgUpdate++ % 2 != 0) return;
  if (FDebugMsgUpdate < 0) FDebugMsgUpdate = 0;
  // Scroll Lock's state is not known here: the "while Scroll Lock is on" condition stays off.
  FTimeDisplayOn = TimeDisplayCond >= 2;
  TBaseAllocator* presenter = FSession.GetVMRAllocator();
  TVideoTransform* trans = FSession.GetVideoTrans();
  auto clearPresenterLayer = [presenter] {
    if (presenter) presenter->LoadMsgDIB(1, nullptr, RECT{0, 0, 0, 0});
  };
  if (!FTimeDisplayOn && !FPlayInfoOn) {
    clearPresenterLayer();
    if (trans) trans->ClearOSDInfoImage();
    return;
  }
  const bool windowDraws = ((presenter || FSession.FOverlayMixer || FSession.FDirectDrawOverlay) && (OverlayInfoMessage || !trans));
  if (windowDraws) {
    // The main window's own picture of the information (on the presenter or the overlay panel).
    DrawPlaybackInfo();
    if (trans) trans->ClearOSDInfoImage();
  } else if (trans) {
    trans->DisplayOSDInfoImage();
    clearPresenterLayer();
  }
}

bool TMainForm::MediaInfoOSDSource(TMediaInfoOSDSource& s) {
  s.Panel = FPlayInfoOn;
  s.TimeDisplay = FTimeDisplayOn;
  if (!s.Panel && !s.TimeDisplay) return false;
  s.FileName = QFileInfo(FSession.FCurrentMediaFile).fileName();
  s.VideoCodec = FSession.FVideoCodec;
  s.VideoCodecNameEX = FSession.FVideoCodecNameEX;
  s.RendererName = FSession.FRendererName;
  s.AudioCodec = FSession.FAudioCodec;
  s.AudioCodecInPin = FSession.FAudioCodecInPin.Get();
  s.AudioCodecOutPin = FSession.FAudioCodecOutPin.Get();
  if (FSession.FMediaAudioTrans) {
    s.HasAudioTransform = true;
    s.HasAutoGain = FSession.FMediaAudioTrans->FAudioFilter.HasAutoGain();
    s.AutoGainLevel = FSession.FMediaAudioTrans->FAudioFilter.AutoGainLevel();
  }
  s.VideoWidth = FVideoWidth;
  s.VideoHeight = FVideoHeight;
  s.VideoPixWidth = FVideoPixWidth;
  s.VideoPixHeight = FVideoPixHeight;
  s.CustomWidth = FCustomWidth;
  s.CustomHeight = FCustomHeight;
  s.PersistScreen = FPersistScreen;
  s.UseRepeat = FSession.FUseRepeat;
  s.RepeatStart = FSession.FRepeatStart;
  s.RepeatEnd = FSession.FRepeatEnd;
  s.RepeatIndex = FSession.FRepeatIndex;
  s.RepeatCount = FSession.FRepeatCount;
  if (FSession.FMediaSeeking) {
    s.Total = FSession.GetMediaTotalTime();
    s.Current = FSession.GetMediaCurrentTime();
  }
  return true;
}

IPin* TMainForm::SoundRendererPin() {
  FSoundRendererPin.Reset();
  if (FSession.FMediaGraphBuilder)
    if (ComPtr<IBaseFilter> renderer = FindAudioRenderer(FSession.FMediaGraphBuilder.Get()))
      FSoundRendererPin = GetPinByDirection(PINDIR_INPUT, 0, renderer.Get());
  return FSoundRendererPin.Get();
}

// The short information: what plays, where it stands, and its picture and sound.
QString TMainForm::SimplePlayInfoText() {
  if (FSession.FCurrentMediaFile.isEmpty() || !FSession.FMediaControl) return QString();
  QString title = FSession.FCurrentMediaTitle.isEmpty() ? QFileInfo(FSession.FCurrentMediaFile).fileName() : FSession.FCurrentMediaTitle;
  const std::int64_t at = FSession.GetMediaCurrentTime() / 10000000, total = FSession.GetMediaTotalTime() / 10000000;
  QStringList parts{title, SecondsToTimeText(at) + QStringLiteral(" / ") + SecondsToTimeText(total)};
  // The decoded size; the window's video size is what it is shown at.
  const int w = FSession.FVideoCodecWidth > 0 ? FSession.FVideoCodecWidth : FVideoWidth, h = FSession.FVideoCodecHeight > 0 ? FSession.FVideoCodecHeight : FVideoHeight;
  if (w > 0 && h > 0) parts << QStringLiteral("%1x%2 %3").arg(w).arg(h).arg(FSession.FVideoCodec);
  if (!FSession.FAudioCodec.isEmpty() && FSession.FAudioCodec != QLatin1String("No codec")) parts << FSession.FAudioCodec;
  return parts.join(QStringLiteral("\r"));
}

void TMainForm::SimplePlayInfoMenuClick(TMenuItem* Sender) {
  if (const QString text = SimplePlayInfoText(); !text.isEmpty()) LocalTextEffect(text, false, false);
  MenuClickLog(Sender ? Sender->Name : QString());
}

// The same read aloud: the title and the time.
void TMainForm::SimplePlayInfoTTSMenuClick(TMenuItem* Sender) {
  if (const QString text = SimplePlayInfoText(); !text.isEmpty())
    PlayTTSSound(3, text.section(u'\r', 0, 1).replace(u'\r', QStringLiteral(", ")));
  MenuClickLog(Sender ? Sender->Name : QString());
}
