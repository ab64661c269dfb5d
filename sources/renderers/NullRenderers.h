#pragma once
// Renderers that draw and play nothing: the null outputs the user can choose as video or audio
// device, the sinks of capture and TV graphs, and the end of the video branch behind the
// system's own video transform. The base renderer schedules, pauses and reports end of stream;
// these only choose what they accept.
#include <vector>
#include "platform/dshow/BCRenderer.h"
#include "platform/dshow/BCPosPassThru.h"
#include "platform/dshow/ControlInterfaces.h"

// Renders every sample by doing nothing.
class TNullRenderer : public TBCBaseRenderer {
 public:
  TNullRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr);
  HRESULT DoRenderSample(IMediaSample* pMediaSample) override;
};

// Video, or MPEG-2 video under any major type.
class TNullVideoRenderer : public TNullRenderer {
 public:
  using TNullRenderer::TNullRenderer;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
};
// Uncompressed video only.
class TNullUVideoRenderer : public TNullRenderer {
 public:
  using TNullRenderer::TNullRenderer;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
};
// Audio and MIDI, and compressed audio subtypes under any major type.
class TNullAudioRenderer : public TNullRenderer {
 public:
  using TNullRenderer::TNullRenderer;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
};
// PCM, float and the digital-output audio subtypes only.
class TNullUAudioRenderer : public TNullRenderer {
 public:
  using TNullRenderer::TNullRenderer;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
};

// The sound sink of a capture device: everything.
class TMyNullRenderer : public TBCBaseRenderer {
 public:
  TMyNullRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DoRenderSample(IMediaSample* pMediaSample) override;
};

// The uncompressed picture formats the video sinks take.
bool IsSinkPictureType(const AM_MEDIA_TYPE* pmt);

// The sink of the outputs of a digital-TV capture filter that nothing else uses.
class TMyNullvideoRenderer : public TBCBaseVideoRenderer {
 public:
  TMyNullvideoRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DoRenderSample(IMediaSample* pMediaSample) override;
};

// The end of the video branch behind the system's own video transform: accepts the decoded
// picture, draws nothing, and answers the size queries of IBasicVideo2.
class TMyVideoRenderer : public TBCBaseVideoRenderer, public IBasicVideo2 {
 public:
  TMyVideoRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DoRenderSample(IMediaSample* pMediaSample) override;
  void OnReceiveFirstSample(IMediaSample* pMediaSample) override;

  // IDispatch
  HRESULT GetTypeInfoCount(UINT* p) override { return FDispatch.GetTypeInfoCount(p); }
  HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** pp) override { return FDispatch.GetTypeInfo(i, l, pp); }
  HRESULT GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
    return FDispatch.GetIDsOfNames(r, n, c, l, d);
  }
  HRESULT Invoke(DISPID, REFIID riid, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
  // IBasicVideo2
  HRESULT get_AvgTimePerFrame(REFTIME* pAvgTimePerFrame) override;
  HRESULT get_BitRate(LONG*) override { return E_FAIL; }
  HRESULT get_BitErrorRate(LONG*) override { return E_FAIL; }
  HRESULT get_VideoWidth(LONG* pVideoWidth) override;
  HRESULT get_VideoHeight(LONG* pVideoHeight) override;
  HRESULT put_SourceLeft(LONG) override { return E_FAIL; }
  HRESULT get_SourceLeft(LONG*) override { return E_FAIL; }
  HRESULT put_SourceWidth(LONG) override { return E_FAIL; }
  HRESULT get_SourceWidth(LONG*) override { return E_FAIL; }
  HRESULT put_SourceTop(LONG) override { return E_FAIL; }
  HRESULT get_SourceTop(LONG*) override { return E_FAIL; }
  HRESULT put_SourceHeight(LONG) override { return E_FAIL; }
  HRESULT get_SourceHeight(LONG*) override { return E_FAIL; }
  HRESULT put_DestinationLeft(LONG) override { return E_FAIL; }
  HRESULT get_DestinationLeft(LONG*) override { return E_FAIL; }
  HRESULT put_DestinationWidth(LONG) override { return E_FAIL; }
  HRESULT get_DestinationWidth(LONG*) override { return E_FAIL; }
  HRESULT put_DestinationTop(LONG) override { return E_FAIL; }
  HRESULT get_DestinationTop(LONG*) override { return E_FAIL; }
  HRESULT put_DestinationHeight(LONG) override { return E_FAIL; }
  HRESULT get_DestinationHeight(LONG*) override { return E_FAIL; }
  HRESULT SetSourcePosition(LONG, LONG, LONG, LONG) override { return E_FAIL; }
  HRESULT GetSourcePosition(LONG*, LONG*, LONG*, LONG*) override { return E_FAIL; }
  HRESULT SetDefaultSourcePosition() override { return E_FAIL; }
  HRESULT SetDestinationPosition(LONG, LONG, LONG, LONG) override { return E_FAIL; }
  HRESULT GetDestinationPosition(LONG*, LONG*, LONG*, LONG*) override { return E_FAIL; }
  HRESULT SetDefaultDestinationPosition() override { return E_FAIL; }
  HRESULT GetVideoSize(LONG* pWidth, LONG* pHeight) override;
  HRESULT GetVideoPaletteEntries(LONG, LONG, LONG*, LONG*) override { return E_FAIL; }
  HRESULT GetCurrentImage(LONG*, LONG*) override { return E_FAIL; }
  HRESULT IsUsingDefaultSource() override { return E_FAIL; }
  HRESULT IsUsingDefaultDestination() override { return E_FAIL; }
  HRESULT GetPreferredAspectRatio(LONG* plAspectX, LONG* plAspectY) override;

 private:
  TBCBaseDispatch FDispatch;
  LONG FVideoWidth = 0;
  LONG FVideoHeight = 0;
  double FAVGTime = 0;
  LONG FAX = 0;
  LONG FAY = 0;
};
