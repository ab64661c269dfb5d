#pragma once
// An output pin of the AVI source, one per playable stream: it takes the chunks its reader
// queued, stamps them from the stream header, marks sync points and preroll from the index, and
// turns a seek into the chunk where its reader goes on.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>
#include "pipeline/dshowutil/SeekingStream.h"
#include "platform/dshow/BCSync.h"
#include "platform/vcl/Stream.h"
#include "sources/avi/AviFormat.h"

class TAVIMediaSource;
class TAVIThread;
struct TAVIPlayableStream;

// One chunk's data on its way to the pin.
struct TAVISampleBuffer {
  std::vector<std::uint8_t> Data;
};

class TAVIMediaPin : public TBCSeekingStream {
 public:
  TAVIMediaPin(TAVIMediaSource* pms, const QString& name, int slot);
  ~TAVIMediaPin() override;

  HRESULT DecideBufferSize(IMemAllocator* Alloc, ALLOCATOR_PROPERTIES* propInputRequest) override;
  HRESULT FillBuffer(IMediaSample* pSamp) override;
  using TBCSourceStream::GetMediaType;
  HRESULT GetMediaType(TBCMediaType* pMediaType) override;
  // The type of the stream, whatever bit rate the growing index gave the offer.
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT OnThreadStartPlay() override;
  HRESULT Notify(IBaseFilter* pSelf, Quality q) override;
  HRESULT GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
                            DWORD dwFlags) override;
  HRESULT ChangeStart() override;
  HRESULT ChangeStop() override;
  HRESULT ChangeRate() override;
  HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
  HRESULT SetRate(double dRate) override;

  // The reader threads' side of the queue.
  void AddSample(TAVISampleBuffer* buffer);
  void ClearQueue();
  int QueueCount();
  // Waits while the queue holds more than limit buffers (afterThree: only once more than 2 have
  // been delivered since the last clear), until a seek is pending or the reader must end.
  void WaitForRoom(std::size_t limit, bool afterThree, TAVIThread* reader);
  void StopReader();
  // Ends the waits of FillBuffer and of a reader waiting for room.
  void Signal();

  TAVIMediaSource* const FSource;
  const int FSlot;  // the pin's stream in the filter's list
  TAVIPlayableStream& Info() const;
  TStreamHeader& Header() const;
  // The reader has taken a seek over: the frame count and preroll start again from it.
  void RestartAtSeek();
  HRESULT Inactive() override;
  bool IsVideo() const { return FCCString == QLatin1String("vids"); }
  bool IsAudio() const { return FCCString == QLatin1String("auds"); }

  std::unique_ptr<TStream> FDataStream;
  std::unique_ptr<TAVIThread> FReaderThread;
  std::atomic<std::int64_t> FSeekPos{0};
  std::atomic<bool> FSeekChanged{false};
  std::atomic<bool> FIsEnded{false};
  std::atomic<bool> FDiscontinuity{false};
  std::atomic<bool> FExitStop{false};
  std::atomic<bool> FSkipFrame{false};
  std::int64_t FSampleTime = 0;
  std::int64_t FSumSize = 0;
  int FFrameNumber = 0;
  int FPrerollNum = -1;
  int FWaveBlock = 0;
  int FFrameBak = 0;
  int FPrerollBak = 0;
  std::int64_t FDifferTime = 0;
  std::uint32_t FDWStart = 0;
  std::uint32_t FDWInital = 0;
  std::atomic<int> FOutQueueCount{0};
  int FBufferSize = 0;
  int FStreamIndex = 0;
  QString FCCString;

 private:
  void Restart();
  // Waits for a queued buffer, the end of the data or a request; false when starved.
  bool WaitForBuffer();
  // Times, sync and preroll marks of the sample just filled; false for a dropped frame.
  bool Stamp(IMediaSample* pSamp, LONG length);
  // Which entry a seek to t lands on, and that entry's time; false when the index has none.
  bool SeekTarget(LONGLONG t, int& target, LONGLONG& entryTime);
  void Seek(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags, int target, HRESULT& hr);

  TBCCritSec FDataLock;
  std::mutex FQueueLock;
  std::condition_variable FQueueCond;
  std::deque<TAVISampleBuffer*> FQueue;
  std::size_t FQueueBytes = 0;
  std::size_t FGrowTo = 0;  // a queued chunk is larger than the samples: the allocator grows first
  bool FGrowFailed = false;
  std::atomic<bool> FDeactivating{false};
};
