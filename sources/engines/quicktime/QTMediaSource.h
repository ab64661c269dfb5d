#pragma once
// "Zuv QuickTime Source Filter": a file or address played by the QuickTime Media Layer, which
// times the movie and plays its sound itself; each picture it draws into the filter's offscreen
// world leaves the one output pin as an RGB32 sample without time stamps. A timer thread gives
// QuickTime its processing time every 10 ms while the movie plays.
#include <QString>
#include <atomic>
#include <thread>
#include "outside/quicktime/QtmlRecords.h"
#include "pipeline/dshowutil/SeekingStream.h"
#include "platform/dshow/BCSource.h"
#include "platform/dshow/BCSync.h"
#include "sources/engines/EngineClassIds.h"

class TQTMediaSource;

// The QuickTime library's movie calls; bound once per process, false without QuickTime.
bool BindQuickTimeFunctions();

class TQTMediaPin : public TBCSeekingStream {
 public:
  TQTMediaPin(HRESULT* phr, TQTMediaSource* source);
  ~TQTMediaPin() override;

  HRESULT FillBuffer(IMediaSample* pSample) override;
  using TBCSourceStream::GetMediaType;
  HRESULT GetMediaType(TBCMediaType* pMediaType) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
  HRESULT BreakConnect() override;
  HRESULT OnThreadStartPlay() override;
  HRESULT ChangeStart() override;
  HRESULT ChangeStop() override;
  HRESULT ChangeRate() override;
  HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
  // Rate changes do not reach QuickTime: the rate stays 1.
  HRESULT SetRate(double) override { return S_OK; }

  // Keeps an acceptable downstream proposal (RGB32 rows, maybe wider than the picture).
  HRESULT RequestMediaType(const AM_MEDIA_TYPE* pmt);
  void MarkSeekChanged() { FSeekChanged = true; }

  TBCAMEvent FEvent;
  std::atomic<bool> FDiscontinuity{false}, FSeekChanged{false}, FExitStop{false};
  int FOutWidth = 0;

 private:
  void dropRequest();
  TQTMediaSource* FSource;
  AM_MEDIA_TYPE* FReqMediaType = nullptr;
};

class TQTMediaSource : public TBCSource {
 public:
  explicit TQTMediaSource(const QString& name);
  ~TQTMediaSource() override;

  HRESULT OpenQTMedia(const QString& fileName);
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME tStart) override;
  HRESULT Stop() override;
  void CloseMedia();
  // Hundredths of a decibel, -10000 silent, 0 full.
  void SetVolume(int vol);
  // QuickTime's volume for it (0..256).
  static int MovieVolumeOf(int vol);

  // The timer thread's work: QuickTime draws what is due.
  void TimerTick();

  TBCCritSec FDataLock;
  QTGWorld FOffscreenGWorld = nullptr;
  QTMovie FTheMovie = nullptr;
  QTRect FMovieRect{0, 0, 0, 0};
  std::vector<std::uint8_t> FImgBuffer;
  int FWidth = 0, FHeight = 0;
  TQTMediaPin* FVideoPin = nullptr;
  // QuickTime has drawn into the world since the open.
  std::atomic<bool> FDrawn{false};

 private:
  void stopPlayback();
  std::thread FThread;
  std::atomic<bool> FActive{false}, FTerminated{false};
  TBCAMEvent FThreadWake;
};
