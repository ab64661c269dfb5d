/*
 * Ends graph branches by accepting samples and discarding them. The classes differ mainly in
 * CheckMediaType, which decides what may connect; the render calls do no work and report success.
 * TMyVideoRenderer also remembers the size, frame time and aspect ratio of the type it accepted
 * last, and its IBasicVideo2 getters answer from those fields. Until a type has supplied usable
 * values, the getters fail.
 */
#include "sources/renderers/NullRenderers.h"

#include <algorithm>
#include <initializer_list>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

namespace {

bool among(const GUID& g, std::initializer_list<GUID> list) { return std::find(list.begin(), list.end(), g) != list.end(); }

}  // namespace

TNullRenderer::TNullRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr)
    : TBCBaseRenderer(clsid, name, outer, phr) {}

HRESULT TNullRenderer::DoRenderSample(IMediaSample*) { return S_OK; }

HRESULT TNullVideoRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  // The comparison and the || bind tighter than the ?:, so either match alone is enough. An MPEG-2
  // video subtype therefore connects even when its major type is a program stream or a private
  // one.
  return pmt->majortype == MEDIATYPE_Video || pmt->subtype == MEDIASUBTYPE_MPEG2_VIDEO ? S_OK : E_FAIL;
}

HRESULT TNullUVideoRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  // Here the major type is a hard condition, and the subtype must be in the list as well.
  // Compressed video such as MPEG-2 is turned away.
  if (pmt->majortype != MEDIATYPE_Video) return E_FAIL;
  return among(pmt->subtype,
               {MEDIASUBTYPE_YV12, MEDIASUBTYPE_I420, MEDIASUBTYPE_YUYV, MEDIASUBTYPE_IYUV, MEDIASUBTYPE_YVU9,
                MEDIASUBTYPE_Y411, MEDIASUBTYPE_Y41P, MEDIASUBTYPE_YUY2, MEDIASUBTYPE_YVYU, MEDIASUBTYPE_UYVY,
                MEDIASUBTYPE_Y211, MEDIASUBTYPE_RGB1, MEDIASUBTYPE_RGB4, MEDIASUBTYPE_RGB8, MEDIASUBTYPE_RGB565,
                MEDIASUBTYPE_RGB555, MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB32, MEDIASUBTYPE_ARGB32,
                "{297C55AF-E209-4CB3-B757-C76D6B9C88A8}"_guid, "{6E6415E6-5C24-425F-93CD-80102B3D1CCA}"_guid,
                "{2F8BB76D-B644-4550-ACF3-D30CAA65D5C5}"_guid, "{576F7893-BDF6-48C4-875F-AE7B81834567}"_guid})
             ? S_OK
             : E_FAIL;
}

HRESULT TNullAudioRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  // Audio and MIDI pass whatever their subtype. The list below matters just for other major types,
  // such as AC-3 that is still labelled as a DVD or MPEG-2 stream.
  if (pmt->majortype == MEDIATYPE_Audio || pmt->majortype == MEDIATYPE_Midi) return S_OK;
  return among(pmt->subtype, {MEDIASUBTYPE_MPEG2_AUDIO, MEDIASUBTYPE_DOLBY_AC3, MEDIASUBTYPE_DVD_LPCM_AUDIO,
                              MEDIASUBTYPE_DTS, MEDIASUBTYPE_SDDS, FourCCGuid(0x50), MEDIASUBTYPE_MPEG1Audio,
                              "{CDDCA2D5-6D75-4F98-840E-737BEDD5C63B}"_guid,
                              "{8D2FD10B-5841-4A6B-8905-588FEC1ADED9}"_guid})
             ? S_OK
             : E_FAIL;
}

HRESULT TNullUAudioRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  // Both tests must hold, unlike in TNullAudioRenderer: MEDIASUBTYPE_DOLBY_AC3 is refused here
  // even under the audio major type.
  if (pmt->majortype != MEDIATYPE_Audio) return E_FAIL;
  return among(pmt->subtype, {FourCCGuid(1), FourCCGuid(3), FourCCGuid(9), FourCCGuid(0x92), FourCCGuid(0x240),
                              FourCCGuid(0x241)})
             ? S_OK
             : E_FAIL;
}

TMyNullRenderer::TMyNullRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr)
    : TBCBaseRenderer(clsid, name, outer, phr) {}

// The type is not looked at, so even a null pointer is accepted.
HRESULT TMyNullRenderer::CheckMediaType(const AM_MEDIA_TYPE*) { return S_OK; }
HRESULT TMyNullRenderer::DoRenderSample(IMediaSample*) { return S_OK; }

// Shared by TMyNullvideoRenderer and TMyVideoRenderer, so a subtype added here is accepted by
// both. A null type gives false, which lets callers read pmt after a true result without a check
// of their own.
bool IsSinkPictureType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt || pmt->majortype != MEDIATYPE_Video) return false;
  return among(pmt->subtype, {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_YV12, MEDIASUBTYPE_IYUV, MEDIASUBTYPE_I420,
                              MEDIASUBTYPE_YVYU, MEDIASUBTYPE_UYVY, MEDIASUBTYPE_YVU9, FourCCGuid("Y800"),
                              FourCCGuid("444P"), FourCCGuid("422P"), MEDIASUBTYPE_RGB32, MEDIASUBTYPE_ARGB32,
                              MEDIASUBTYPE_RGB24, MEDIASUBTYPE_RGB565, MEDIASUBTYPE_RGB555});
}

TMyNullvideoRenderer::TMyNullvideoRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr)
    : TBCBaseVideoRenderer(clsid, name, outer, phr) {}

HRESULT TMyNullvideoRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  return IsSinkPictureType(pmt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TMyNullvideoRenderer::DoRenderSample(IMediaSample*) { return S_OK; }

TMyVideoRenderer::TMyVideoRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr)
    : TBCBaseVideoRenderer(clsid, name, outer, phr) {}

HRESULT TMyVideoRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // One pointer can serve all three interfaces because IBasicVideo2 derives from IBasicVideo, and
  // that from IDispatch. Everything else is left to the base class.
  if (riid == IBasicVideo::iid || riid == IBasicVideo2::iid || riid == IDispatch::iid)
    return GetInterface(static_cast<IBasicVideo2*>(this), ppv);
  return TBCBaseVideoRenderer::NonDelegatingQueryInterface(riid, ppv);
}

// More than a query: each accepted type with a known format block overwrites the stored picture
// data. A type accepted with another format, or with a block that is too short, leaves the earlier
// values in place.
HRESULT TMyVideoRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!IsSinkPictureType(pmt)) return VFW_E_TYPE_NOT_ACCEPTED;
  // The last accepted type describes the picture.
  if (pmt->formattype == FORMAT_VideoInfo && pmt->pbFormat && pmt->cbFormat >= sizeof(VIDEOINFOHEADER)) {
    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(pmt->pbFormat);
    FVideoWidth = vih->bmiHeader.biWidth;
    FVideoHeight = vih->bmiHeader.biHeight;
    FAVGTime = double(vih->AvgTimePerFrame);
    // VIDEOINFOHEADER has no aspect ratio. Clearing the fields keeps a ratio from an earlier
    // VIDEOINFOHEADER2 from being reported for this picture.
    FAX = FAY = 0;
  } else if (pmt->formattype == FORMAT_VideoInfo2 && pmt->pbFormat && pmt->cbFormat >= sizeof(VIDEOINFOHEADER2)) {
    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER2*>(pmt->pbFormat);
    FVideoWidth = vih->bmiHeader.biWidth;
    FVideoHeight = vih->bmiHeader.biHeight;
    FAVGTime = double(vih->AvgTimePerFrame);
    // The ratio is that of the displayed picture, for example 16 and 9, and may differ from width
    // to height in pixels.
    FAX = LONG(vih->dwPictAspectRatioX);
    FAY = LONG(vih->dwPictAspectRatioY);
  }
  return S_OK;
}

// The sample is only tested for null; its data is never read.
HRESULT TMyVideoRenderer::DoRenderSample(IMediaSample* pMediaSample) { return pMediaSample ? S_OK : E_POINTER; }

// The result is dropped, and since DoRenderSample keeps no state, the call changes nothing in this
// class.
void TMyVideoRenderer::OnReceiveFirstSample(IMediaSample* pMediaSample) { DoRenderSample(pMediaSample); }

HRESULT TMyVideoRenderer::Invoke(DISPID, REFIID riid, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  // IDispatch reserves riid, which must be GUID_NULL, so this error comes before the general
  // refusal.
  if (riid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
  return E_NOTIMPL;  // no type library to invoke through
}

HRESULT TMyVideoRenderer::get_AvgTimePerFrame(REFTIME* pAvgTimePerFrame) {
  if (!pAvgTimePerFrame) return E_POINTER;
  if (FAVGTime <= 0) return E_FAIL;
  *pAvgTimePerFrame = FAVGTime;
  return S_OK;
}

HRESULT TMyVideoRenderer::get_VideoWidth(LONG* pVideoWidth) {
  if (!pVideoWidth) return E_POINTER;
  // The field starts at 0, so this fails until an accepted type has supplied a width.
  if (FVideoWidth <= 0) return E_FAIL;
  *pVideoWidth = FVideoWidth;
  return S_OK;
}

HRESULT TMyVideoRenderer::get_VideoHeight(LONG* pVideoHeight) {
  if (!pVideoHeight) return E_POINTER;
  if (FVideoHeight <= 0) return E_FAIL;
  *pVideoHeight = FVideoHeight;
  return S_OK;
}

HRESULT TMyVideoRenderer::GetVideoSize(LONG* pWidth, LONG* pHeight) {
  if (!pWidth || !pHeight) return E_POINTER;
  // Both values must be usable before either is written, so a caller never gets half a size.
  if (FVideoWidth <= 0 || FVideoHeight <= 0) return E_FAIL;
  *pWidth = FVideoWidth;
  *pHeight = FVideoHeight;
  return S_OK;
}

HRESULT TMyVideoRenderer::GetPreferredAspectRatio(LONG* plAspectX, LONG* plAspectY) {
  if (!plAspectX || !plAspectY) return E_POINTER;
  // Also the answer for pictures described by a VIDEOINFOHEADER, whose acceptance sets both fields
  // to 0. The caller then has to derive the shape from the picture size.
  if (FAX <= 0 || FAY <= 0) return E_FAIL;
  *plAspectX = FAX;
  *plAspectY = FAY;
  return S_OK;
}
