#pragma once
// What the audio chain asks of the main window: who consumes sound (visualisation controls,
// DSP plug-ins, Winamp visualisers, capture), which transform belongs to the current media and
// what kind of stream plays. The main window installs its host; without one nothing consumes
// and every transform counts as the current media's.
#include <cstdint>
#include <functional>

class QObject;
class TAudioTransform;
struct TDSStream;

class TAudioChainHost {
 public:
  virtual ~TAudioChainHost() = default;
  // The number of visualisation controls (read under the main window's audio lock).
  virtual int VisualCount() { return 0; }
  // The transform of the current media (only it processes); null: any transform.
  virtual TAudioTransform* MediaAudioTrans() { return nullptr; }
  // 1 MPEG layer 1/3, 2 layer 2, 3 AC-3, 4 DTS, 6 Vorbis, 7 LPCM, 8 AAC, 0 other.
  virtual int AudioCodecNumType() { return 0; }
  // "UseAudioCodecKind" as read when the media started.
  virtual int UseAudioCodecKind() { return 0; }
  virtual bool IsAudioDSPUsing() { return false; }
  // The DSP plug-ins over frames of 16-bit samples; the new frame count.
  virtual int ModifyAudio(void*, int frames, int, int, int) { return frames; }
  virtual void VisualAudio(const void*, int, int, int, int, bool) {}
  // The Winamp visualisation plug-ins.
  virtual void VisualPluginsInit(const TDSStream&) {}
  virtual void VisualPluginsProcess(const void*, int) {}
  // The audio-capture window: whether it is open and captures after the effects, and its feed.
  virtual bool CaptureOpen(bool* afterEffects) {
    *afterEffects = false;
    return false;
  }
  virtual void CompressAudio(const void*, int, int, int, int, bool) {}
  // Applies the language file to a window of the audio side (the renderer's settings).
  virtual void LoadLanguage(QObject*) {}
};

// The host in force (a do-nothing host until one is installed); the caller keeps it alive.
TAudioChainHost& AudioChainHost();
void SetAudioChainHost(TAudioChainHost* host);

// The idle-video source's sound feed.
class IAudioSoundConsumer {
 public:
  virtual ~IAudioSoundConsumer() = default;
  virtual void UpdateSoundData(const void* p, int len, int bps, int nch, int srate, bool isFloat) = 0;
};

// A capture tap: start and stop time, the block, its format.
using TAudioCaptureEvent =
    std::function<void(std::int64_t st, std::int64_t et, const void* buf, int len, int srate, int nch, int bps, bool isFloat)>;
