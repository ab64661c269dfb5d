#pragma once
// "Audio Detect Filter": behind the demultiplexer's audio output it tells MPEG audio from AC-3
// by the first bytes of each sample and, when that changes, gives the sample the matching type
// so the decoder switches format. The data passes unchanged.
#include <mutex>
#include "platform/dshow/BCTransInPlace.h"
#include "platform/dshow/BCUnknown.h"

inline constexpr GUID CLSID_AudioDetectFilter = "{A9199896-3625-4C4C-A0E8-205378684388}"_guid;

enum TAudioMediaType : int { mtMP2 = 0, mtAC3 = 1, mtDTS = 2, mtAAC = 3 };

struct IAudioDetectFilter : IUnknown {
  static constexpr GUID iid = "{BB2EE7B6-6383-417C-84BD-3808E679D063}"_guid;
  virtual HRESULT put_MediaType(TAudioMediaType type) = 0;
};

class TAudioDetectFilter : public TBCTransInPlaceFilter, public IAudioDetectFilter {
 public:
  explicit TAudioDetectFilter(REFCLSID clsid = CLSID_AudioDetectFilter);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckInputType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT Transform(IMediaSample* pSample) override;
  HRESULT put_MediaType(TAudioMediaType type) override;

 private:
  std::mutex FAudioLock;
  TAudioMediaType FMediaType = mtMP2;    // seen last
  TAudioMediaType FCurrentType = mtAC3;  // announced downstream
};
