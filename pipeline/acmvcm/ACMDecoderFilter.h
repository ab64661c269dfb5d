#pragma once
// Decoding with an Audio Compression Manager codec in a DLL the system does not know, to 16-bit
// PCM, through the driver's "DriverProc" only.
#include <vector>
#include "pipeline/acmvcm/DriverModule.h"
#include "platform/dshow/BCTransform.h"

class TACMDecoderFilter : public TBCTransformFilter {
 public:
  TACMDecoderFilter();
  ~TACMDecoderFilter() override;

  bool Load(const QString& FileName);
  void Configure(HWND han);
  const QString& Name() const { return FName; }

  HRESULT CheckInputType(const AM_MEDIA_TYPE* mtIn) override;
  HRESULT CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) override;
  HRESULT GetMediaType(int Position, TBCMediaType* MediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* Allocator, ALLOCATOR_PROPERTIES* prop) override;
  HRESULT Transform(IMediaSample* msIn, IMediaSample* msout) override;

 private:
  void endConversion();
  void closeInstance();

  TDriverModule FModule;
  DWORD_PTR FIce = 0;
  bool FFirst = true;
  ACMDRVSTREAMINSTANCE FStream{};
  ACMDRVSTREAMHEADER FStrHeader{};
  std::vector<BYTE> FSource;       // the input format the stream was opened with
  WAVEFORMATEX FDestination{};     // the output format, kept while the stream is open
  std::vector<BYTE> FPending;      // source bytes the driver has not consumed yet
  QString FName;
};

