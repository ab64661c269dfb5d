#pragma once
// Test filters around the switchers: a source of several 16-bit PCM streams, each a constant
// level of its own (stream k holds 1000 × k), named like a splitter's pins and seeking all its
// pins together as a splitter does; and a
// renderer that keeps the level and time of every sample it renders. Streams last 1.2 s in
// samples of 100 ms.
#include <mutex>
#include <vector>
#include "pipeline/dshowutil/SeekingStream.h"
#include "platform/dshow/BCRenderer.h"

class TLevelSource;

class TLevelStream : public TBCSeekingStream {
 public:
  TLevelStream(TLevelSource* source, int number, int rate, int channels);
  HRESULT GetMediaType(TBCMediaType* pmt) override;
  HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES* p) override;
  HRESULT FillBuffer(IMediaSample* s) override;
  HRESULT OnThreadStartPlay() override;
  HRESULT ChangeStart() override;
  HRESULT ChangeStop() override { return S_OK; }
  HRESULT ChangeRate() override { return S_OK; }
  // Flushes and starts again at start.
  void Restart(REFERENCE_TIME start);

 private:
  int FNumber, FRate, FChannels;
  REFERENCE_TIME FPosition = 0;
};

class TLevelSource : public TBCSource, public IFileSourceFilter {
 public:
  // Streams first .. first + streams - 1.
  TLevelSource(int streams, int first = 1, int rate = 44100, int channels = 2);
  void Restart(REFERENCE_TIME start);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT Load(LPCOLESTR, const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;
};

struct TRendered {
  int level;
  REFERENCE_TIME start;
};

class TLevelRenderer : public TBCBaseRenderer {
 public:
  TLevelRenderer();
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DoRenderSample(IMediaSample* s) override;
  std::vector<TRendered> Rendered();

 private:
  std::mutex FLock;
  std::vector<TRendered> FRendered;
};
