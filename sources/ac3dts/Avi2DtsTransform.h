#pragma once
// Between a splitter and an audio decoder: AC-3 and DTS as AVI and WAVE files carry them (the
// wave forms) handed on in a DVD form, plain, as MPEG-2 PES packets or as DVD packs. Samples too
// large for one PES packet go out in pieces of one 2048-byte pack each.
#include "platform/dshow/BCTransform.h"

class TAVI2DTSTransform : public TBCTransformFilter {
 public:
  explicit TAVI2DTSTransform(const QString& ObjectName);

  HRESULT CheckConnect(PIN_DIRECTION dir, IPin* Pin) override;
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mtIn) override;
  HRESULT CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) override;
  HRESULT GetMediaType(int Position, TBCMediaType* MediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* Allocator, ALLOCATOR_PROPERTIES* prop) override;
  HRESULT Transform(IMediaSample* msIn, IMediaSample* msout) override;

 private:
  bool isDts();
  // Writes the DVD headers and the data of one piece into out; its length, or -1 when out is
  // too small.
  LONG writePiece(IMediaSample* out, const BYTE* data, LONG n, bool cut);
};

// The input types it takes: Wave AC-3 and Wave DTS.
bool IsWaveAc3OrDts(const AM_MEDIA_TYPE* mt, bool* dts = nullptr);
