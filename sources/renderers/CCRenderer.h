#pragma once
// The closed-caption renderer: takes line-21 GOP packets of a DVD or MPEG-2 stream and hands
// them to the caption decoder, which posts each finished caption text to the main window.
#include <memory>
#include "codecs/captions/CCDecoder.h"
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/BCBasePin.h"

class TCCRendererFilter;

class TCCRendererInputPin : public TBCBaseInputPin {
 public:
  TCCRendererInputPin(TCCRendererFilter* filter, TBCCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT Receive(IMediaSample* pSample) override;

 private:
  TCCRendererFilter* FFilter;
};

class TCCRendererFilter : public TBCBaseFilter {
 public:
  TCCRendererFilter(const QString& name, HWND han);
  ~TCCRendererFilter() override;
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override;
  TCCDecoder* Decoder() { return FCCDecoder.get(); }

 private:
  TBCCritSec FLock;
  std::unique_ptr<TCCDecoder> FCCDecoder;
  std::unique_ptr<TCCRendererInputPin> FInput;
  HWND FHan;
};
