/*
 * Passes line-21 caption packets from an input pin to a caption decoder and renders nothing
 * itself. The filter owns both the pin and the decoder, and the pin reaches the decoder through
 * the filter on each sample. Samples are consumed inside Receive, and each one is answered with
 * S_OK, so unusable data never stops the stream.
 */
#include "sources/renderers/CCRenderer.h"

#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/dshow/MediaGuids.h"

// A caption without a time of its own: the main window stamps it with the playback time.
constexpr std::int64_t kUntimedCaption = -10000000;

TCCRendererInputPin::TCCRendererInputPin(TCCRendererFilter* filter, TBCCritSec* lock, HRESULT* phr)
    : TBCBaseInputPin("CC Input", filter, lock, phr, QStringLiteral("In")), FFilter(filter) {}

HRESULT TCCRendererInputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  if (pmt->majortype == MEDIATYPE_AUXLine21Data &&
      (pmt->subtype == MEDIASUBTYPE_Line21_GOPPacket || pmt->subtype == MEDIASUBTYPE_Line21_BytePair ||
       pmt->subtype == MEDIASUBTYPE_Line21_VBIRawData))
    return S_OK;
  return E_FAIL;
}

HRESULT TCCRendererInputPin::Receive(IMediaSample* pSample) {
  // Byte pairs and raw VBI data connect but are never decoded.
  if (!pSample || CurrentMediaType().subtype != MEDIASUBTYPE_Line21_GOPPacket) return S_OK;
  BYTE* data = nullptr;
  const LONG len = pSample->GetActualDataLength();
  // The decoder gets the packet without its first four bytes. The shortest sample passed on has 9
  // bytes, of which it sees 5.
  if (SUCCEEDED(pSample->GetPointer(&data)) && data && len > 8)
    FFilter->Decoder()->DecodeCC(data + 4, len - 4, kUntimedCaption);
  return S_OK;
}

TCCRendererFilter::TCCRendererFilter(const QString& name, HWND han)
    : TBCBaseFilter(name.toUtf8().constData(), nullptr, &FLock, CLSID_CCRendererFilter), FHan(han) {
  HRESULT hr = S_OK;
  FInput = std::make_unique<TCCRendererInputPin>(this, &FLock, &hr);
  // Without a pin, GetPin(0) returns null although GetPinCount still says 1.
  if (FAILED(hr)) FInput.reset();
  FCCDecoder = std::make_unique<TCCDecoder>(han, MsgCaptionText);
}

TCCRendererFilter::~TCCRendererFilter() {
  TBCAutoLock lock(&FLock);
  // The pin goes first because its Receive uses the decoder.
  FInput.reset();
  FCCDecoder.reset();
}

TBCBasePin* TCCRendererFilter::GetPin(int n) { return n == 0 ? FInput.get() : nullptr; }
