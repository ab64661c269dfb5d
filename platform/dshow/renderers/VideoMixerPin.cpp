/*
 * Leaves type checks to the renderer, shares its interface lock, and answers end of stream itself
 * without passing it on.
 */
#include "platform/dshow/renderers/VideoMixerPin.h"

TVideoMixerInputPin::TVideoMixerInputPin(TBCBaseRenderer* renderer, HRESULT* phr, const QString& name)
    : TBCBaseInputPin("Mixer input pin", renderer, renderer->InterfaceLock(), phr, name), FRenderer(renderer) {}

HRESULT TVideoMixerInputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) { return FRenderer->CheckMediaType(pmt); }

// S_OK with a count of zero says nothing flows onward from here.
HRESULT TVideoMixerInputPin::QueryInternalConnections(IPin**, ULONG* nPin) {
  if (!nPin) return E_POINTER;
  *nPin = 0;
  return S_OK;
}

// The graph's completion follows the first stream.
HRESULT TVideoMixerInputPin::EndOfStream() { return CheckStreaming(); }
