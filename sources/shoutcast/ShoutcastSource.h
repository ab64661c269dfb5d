#pragma once
// The internet-radio source: one MP3 output pin fed by the radio receiver, with the stream's
// title, bit rate and channels for the player. A broadcast: no seeking.
#include <QString>
#include <memory>
#include <mutex>
#include "pipeline/dshowutil/BroadcastStatus.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "platform/dshow/BCSource.h"
#include "sources/shoutcast/ShoutcastThread.h"

class TBCShoutcastSource;

class TBCShoutcastStream : public TBCSourceStream {
 public:
  static constexpr std::int64_t ReserveSpan = 4000000;    // delivered at once above 0.4 s
  static constexpr std::int64_t RefillSpan = 120000000;   // rebuffered to above 12 s
  static constexpr int RefillWaits = 497;                 // of 50 ms, then the stream ends

  TBCShoutcastStream(const char* ObjectName, HRESULT* phr, TBCShoutcastSource* Filter, const QString& Name);
  ~TBCShoutcastStream() override;

  HRESULT Notify(IBaseFilter*, Quality) override { return E_NOTIMPL; }
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;
  HRESULT FillBuffer(IMediaSample* pSample) override;
  using TBCSourceStream::GetMediaType;
  HRESULT GetMediaType(TBCMediaType* pmt) override;

  int QueuedFrameCount() { return FSHThread ? FSHThread->QueuedFrameCount() : 0; }
  std::int64_t BufferedDuration() { return FSHThread ? FSHThread->BufferedDuration() : 0; }
  int BufferingProgress();
  QString Title() const;

  std::unique_ptr<TShoutcastThread> FSHThread;

 private:
  mutable std::mutex FTitleLock;  // read by the player's window
  QString FTitle;
  std::atomic<bool> fBuffering{true};
  bool FFirstTrans = true;
};

class TBCShoutcastSource : public TBCSource, public IZuvGetTitle, public IZuvGetAudioInfo, public TBroadcastStatus, public IFileSourceFilter {
 public:
  explicit TBCShoutcastSource(HRESULT* hr);
  ~TBCShoutcastSource() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;
  QString GetTitle() override;
  void GetInfo(std::int32_t& Bitrate, std::int32_t& NumCh) override;
  HRESULT get_BufferingProgress(LONG* p) override;

  TBCShoutcastStream* FOutPin = nullptr;

 private:
  QString FFileName;
};

// Makes the source chain's radio source.
void RegisterShoutcastSource();
