#pragma once
// The DVD sub-picture input pin: keeps the sub-picture units with their times, answers the
// sub-picture property set (palette, highlight, composition) and draws what is due onto the
// owning filter's pictures.
#include <deque>
#include "codecs/dvd/Mpeg2DecInputPin.h"
#include "codecs/dvd/Subpicture.h"

class TBCSubpicInputPin : public TBCMpeg2DecInputPin {
 public:
  TBCSubpicInputPin(TBCTransformFilter* filter, HRESULT* phr);

  // Only the pin's own connection: the filter's main input and its decoder are not touched.
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT BreakConnect() override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* mtIn) override;
  HRESULT SetMediaType(const AM_MEDIA_TYPE* mt) override;
  HRESULT Receive(IMediaSample* pSample) override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT EndOfStream() override;
  HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

  HRESULT Transform(IMediaSample* pSample);
  bool HasAnythingToRender(std::int64_t rt);
  void RenderSubpics(std::int64_t rt, std::uint8_t* yy, std::uint8_t* uu, std::uint8_t* vv, int w, int h);

  // IKsPropertySet: the sub-picture set here, the rest to the rate-change pin.
  HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD cbInstance, void* data, DWORD cbData) override;
  HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* pTypeSupport) override;

 private:
  bool due(const TSubpicture& sp, std::int64_t rt) const { return (sp.rtStart <= rt || rt == 0) && rt < sp.rtStop; }
  void repeatLastPicture();

  TBCCritSec FcsReceive;
  std::int32_t Fspon = -1;
  TSubpicPalette Fsppal{};
  std::vector<std::uint8_t> Fsphli;
  std::deque<TSubpicture> Fsps;
};
