#pragma once
// Decoding with a Video for Windows decompressor in a DLL the system does not know: the filter
// loads the driver itself and talks to it through its "DriverProc" only.
#include <vector>
#include "pipeline/acmvcm/DriverModule.h"
#include "platform/dshow/BCTransform.h"

class TVCMDecoderFilter : public TBCTransformFilter {
 public:
  TVCMDecoderFilter();
  ~TVCMDecoderFilter() override;

  bool Load(const QString& FileName);
  void Configure(HWND han);
  const ICINFO& Info() const { return FInfo; }

  HRESULT CheckInputType(const AM_MEDIA_TYPE* mtIn) override;
  HRESULT CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) override;
  HRESULT GetMediaType(int Position, TBCMediaType* MediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* Allocator, ALLOCATOR_PROPERTIES* prop) override;
  HRESULT Transform(IMediaSample* msIn, IMediaSample* msout) override;

 private:
  void endDecompression();
  void closeInstance();

  TDriverModule FModule;
  DWORD_PTR FIce = 0;
  std::vector<int> FColorSpaceList{12, 13, 1, 15, 14, 7, 6, 9, 8, 11, 10, 3, 2};
  bool FFirst = true;
  BITMAPINFOHEADER* Fiinfo = nullptr;
  BITMAPINFOHEADER* Foinfo = nullptr;
  ICINFO FInfo{};
};

// The bitmap header inside a VideoInfo (at 48) or VideoInfo2 (at 72) block; nil for other formats.
BITMAPINFOHEADER* VideoBitmapHeader(const AM_MEDIA_TYPE* mt);
