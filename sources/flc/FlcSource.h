#pragma once
// The FLI/FLC animation source: one seekable pin that decodes the frames with their palette
// changes and delivers top-down 32-bit RGB pictures.
#include <QString>
#include <atomic>
#include <memory>
#include <vector>
#include "pipeline/dshowutil/FileSourceFilter.h"
#include "pipeline/dshowutil/SeekingStream.h"
#include "platform/dshow/FilterInterfaces.h"
#include "sources/flc/FlcFormat.h"

class TFLCSource;

class TFLCStreamPin : public TBCSeekingStream, public IAMFilterMiscFlags {
 public:
  explicit TFLCStreamPin(TFLCSource* pms);
  ~TFLCStreamPin() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  bool Load(const QString& FileName);

  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pmt) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;
  HRESULT FillBuffer(IMediaSample* pSamp) override;
  HRESULT Notify(IBaseFilter* pSelf, Quality q) override;
  HRESULT OnThreadCreate() override;
  HRESULT OnThreadStartPlay() override;
  HRESULT ChangeStart() override;
  HRESULT ChangeStop() override;
  HRESULT ChangeRate() override;
  ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_SOURCE; }

  std::unique_ptr<TStream> Fflic;
  TFLIC Fhdr{};
  std::vector<TFLCFrameEntry> Fframes;
  std::int64_t FAvgTimePerFrame = 0;
  std::int64_t FrtSampleTime = 0;
  std::int64_t FrtPosition = 0;
  bool FbDiscontinuity = false;
  std::atomic<bool> FbFlushing = false;  // cuts a long forward decode short
  int FnLastFrameNum = 0;
  TFlcPicture FPicture;  // the 8-bit frame and the current palette

 private:
  void SeekToFrame(int t);
  void Restart(bool fromStart);
};

class TFLCSource : public TBCFileSource {
 public:
  explicit TFLCSource(const QString& pName);

 protected:
  bool LoadFile(const QString& FileName) override;

 private:
  TFLCStreamPin* FPin = nullptr;  // owned through the source's pin list
};

// Installs the source in the source chain.
void RegisterFlcSource();
