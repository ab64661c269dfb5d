#pragma once
// An input pin a mixing video renderer adds for each stream beyond the first. It connects with
// the types the renderer draws and takes its samples, but the pictures are not drawn.
#include "platform/dshow/BCRenderer.h"

class TVideoMixerInputPin : public TBCBaseInputPin {
 public:
  TVideoMixerInputPin(TBCBaseRenderer* renderer, HRESULT* phr, const QString& name);

  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT QueryInternalConnections(IPin** apPin, ULONG* nPin) override;
  HRESULT EndOfStream() override;

 private:
  TBCBaseRenderer* FRenderer;
};
