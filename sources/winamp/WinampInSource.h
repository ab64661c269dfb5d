#pragma once
// One playing input plug-in as a source filter: the plug-in decodes on its own thread into the
// host output module, whose blocks the seekable pin hands to the graph as time-stamped PCM.
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>
#include "demux/sniffer/MoreMediaTypeInterfaces.h"
#include "pipeline/dshowutil/SeekingStream.h"
#include "platform/com/Unknown.h"
#include "platform/dshow/BCSource.h"
#include "sources/winamp/WinampPlugins.h"

class TWinampInSource;

class TWinampSeekStream : public TBCSeekingStream {
 public:
  // The sample buffer; a larger block written by a plug-in travels in parts.
  static constexpr int BufferSize = 131072;

  TWinampSeekStream(const char* ObjectName, HRESULT* phr, TWinampInSource* Filter, const QString& Name);

  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;
  HRESULT FillBuffer(IMediaSample* pSample) override;
  HRESULT OnThreadStartPlay() override;
  using TBCSourceStream::GetMediaType;
  HRESULT GetMediaType(TBCMediaType* pmt) override;
  HRESULT ChangeStart() override;
  HRESULT ChangeStop() override;
  HRESULT ChangeRate() override;
  HRESULT SetRate(double dRate) override;

 private:
  void Restart();
  TWinampInSource* FOwner;
};

class TWinampInSource : public TBCSource, public IZuvViewDebugMsg {
 public:
  explicit TWinampInSource(const QString& pName);
  ~TWinampInSource() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME tStart) override;
  HRESULT ViewDebgMsg() override;

  // Stops the plug-in; later writes are dropped.
  void CloseMedia();

  // The host output module's side.
  void OutputOpened(int rate, int channels, int bits);
  void AddData(const char* buffer, int length);
  void ClearData();
  int DataCount();
  std::int64_t QueuedBytes();
  // Room for the plug-in: 0 when the queue is full or the medium closed.
  int CanWrite();
  bool HasQueuedOrRuns();
  int OutputTimeMs();

  void MakeMediaType(TBCMediaType* mt);
  HRESULT FillSample(IMediaSample* pSample);

  TWinampSeekStream* FSeekStream = nullptr;
  TWinampPlugInBuf* FPlugIn = nullptr;
  QString FPlayFile, FDecodeName;
  int FSampleRate = 44100, FSampleBPS = 16, FSampleNch = 2, FSampleDiv = 176400;
  std::int64_t FSampleTime = 0, FMediaTime = 0;
  std::int64_t FTimeBase = 0, FBytesSinceBase = 0;  // times are counted from the bytes since
  int FBaseDiv = 0;                                 // the last seek or change of byte rate
  bool FDiscontinuity = false, FQueryFormat = false, FWritten = false, FStarted = false;
  std::atomic<bool> FExitStop{false};

 private:
  void OfferFormat(const TBCMediaType& mt);

  std::mutex FDataLock;
  std::condition_variable FBCEvent;  // a block queued, a block taken, a stop
  std::deque<std::vector<char>> FDataQue;
};

// A source playing the name through the first plug-in that takes it; nullptr when none does.
TWinampInSource* CreateWinampInSource(const QString& fileName);
