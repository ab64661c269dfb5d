#pragma once
// The navigator's output pins: one per kind of stream on the disc (MPEG-2 video, the audio
// stream chosen, the sub-pictures), each carrying whole 2048-byte packs, with its own output
// queue so that one slow renderer does not hold the others.
#include <memory>
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/BCOutputQueue.h"

enum class TDvdPinKind { Video, Audio, SubPicture };

// The attributes the pin types are made from.
struct TDvdStreamFormat {
  int width = 720, height = 576;
  int aspectX = 4, aspectY = 3;
  REFERENCE_TIME frameTime = 400000;
  GUID audioSubtype{};  // MEDIASUBTYPE_DOLBY_AC3 by default
  WORD audioTag = 0x2000;
  int channels = 2, sampleRate = 48000, bits = 16;
};

class TDvdNavPin : public TBCBaseOutputPin {
 public:
  TDvdNavPin(TBCBaseFilter* filter, TBCCritSec* lock, HRESULT* phr, TDvdPinKind kind, const QString& name);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  void SetFormat(const TDvdStreamFormat& format) { FFormat = format; }
  TDvdPinKind Kind() const { return FKind; }
  // One pack, timed (start < 0: untimed); S_FALSE when the pin is not connected or not active.
  HRESULT DeliverPack(const BYTE* pack, int length, REFERENCE_TIME start, bool discontinuity);
  void QueueEndOfStream();
  void QueueBeginFlush();
  void QueueEndFlush();
  void QueueNewSegment(REFERENCE_TIME start);

 private:
  TDvdPinKind FKind;
  TDvdStreamFormat FFormat;
  std::unique_ptr<TBCOutputQueue> FQueue;
};
