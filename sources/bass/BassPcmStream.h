#pragma once
// The output pin of the audio library's sources: hands out the decoder's PCM blocks with stream
// and media times, seeks in 100 ns media time by restarting its thread at the new start.
#include <cstdint>
#include "pipeline/dshowutil/SeekingStream.h"

struct TBassPcmFormat {
  int BitsPerSample = 16, BytesPerSample = 2, Frequency = 0, Channels = 0;
};
// The format a decoder of the library reports.
template <class Decoder>
TBassPcmFormat PcmFormatOf(const Decoder& d) {
  return {d.BitsPerSample(), d.BytesPerSample(), d.Frequency(), d.Channels()};
}

class TBassPcmStream : public TBCSeekingStream {
 public:
  // Buffers of BufferSize bytes; a stop of 0 ends the stream at once when EndAtZeroStop.
  TBassPcmStream(const char* ObjectName, HRESULT& hr, TBCSource* Filter, const QString& Name, int Buffers, int BufferSize,
                 bool EndAtZeroStop);

  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;
  HRESULT FillBuffer(IMediaSample* pSample) override;
  HRESULT OnThreadStartPlay() override;
  HRESULT GetMediaType(TBCMediaType* pmt) override;
  HRESULT ChangeStart() override;
  HRESULT ChangeRate() override;

  std::int64_t BytesToTime(std::int64_t n) const;

 protected:
  virtual bool hasDecoder() const = 0;
  virtual TBassPcmFormat format() const = 0;
  virtual int decode(void* buffer, int size) = 0;
  // Moves the decoder to a media time.
  virtual void reposition(std::int64_t start) = 0;
  // A new stream that starts at 0 and lasts Duration.
  void startStream(std::int64_t Duration);
  void Restart();

  TBCCritSec FLock;  // decoding and the time bookkeeping
  bool FDiscontinuity = false;
  std::int64_t FSampleTime = 0, FMediaTime = 0;

 private:
  int FBuffers, FBufferSize;
  bool FEndAtZeroStop;
};
