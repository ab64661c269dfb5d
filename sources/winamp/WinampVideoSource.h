#pragma once
// Pictures that plug-ins hand over one frame at a time, as a video source: one pin that
// delivers each queued picture as an untimed sample.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>
#include "platform/dshow/BCSource.h"
#include "sources/winamp/WinampPluginApi.h"

class TWinampVideoSource;

class TWinampVideoPin : public TBCSourceStream {
 public:
  explicit TWinampVideoPin(TWinampVideoSource* pms);
  ~TWinampVideoPin() override;

  HRESULT BreakConnect() override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;
  HRESULT FillBuffer(IMediaSample* pSample) override;
  // The renderer's proposals: uncompressed video with a VideoInfo format.
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override { return RequestMediaType(pmt); }
  HRESULT RequestMediaType(const AM_MEDIA_TYPE* pmt);
  using TBCSourceStream::GetMediaType;
  HRESULT GetMediaType(TBCMediaType* pmt) override;

  void AddFrame(const void* Frame);
  void ClearFrames();
  int FrameCount();
  // Ends the pin's wait for pictures (the medium is closed).
  void EndLoop();
  void Wake();

  int FWidth = 0, FHeight = 0, FStride = 0, FImageSize = 0, FVFlip = 0;
  std::uint32_t FImageFmt = 0;
  bool FIsPlain = false, FIsYV12 = false;
  std::int64_t FStreamTime = 0;

 private:
  std::unique_ptr<TBCMediaType> FReqMediaType;
  std::mutex FDataLock;
  std::condition_variable FEvent;  // a picture queued or taken, a stop, the end
  std::deque<std::vector<std::uint8_t>> FQueue;
  bool FLoop = true;
  TWinampVideoSource* FOwner;
};

class TWinampVideoSource : public TBCSource {
 public:
  TWinampVideoSource(const QString& pName, int Width, int Height, int Img, int VFlip);
  ~TWinampVideoSource() override;
  HRESULT Stop() override;
  bool Stopped() const { return FState == State_Stopped; }
  // A frame: WinampYV12Planes for three-plane formats, else the packed picture itself.
  void AddFrame(const void* Frame);
  TWinampVideoPin* FVideoPin = nullptr;
};

extern TWinampVideoSource* ActiveWinampVideoSource;
