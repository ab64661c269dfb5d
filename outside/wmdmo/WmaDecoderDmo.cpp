#include "outside/wmdmo/WmaDecoderDmo.h"

#include <memory>
#include <mutex>
#include <vector>
#include "codecs/video/CodecDecodeParam.h"
#include "outside/libcodec/AudioDecoder.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/DmoInterfaces.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

namespace {

// One input buffer at a time: ProcessInput keeps the bytes, the first ProcessOutput decodes them,
// and output comes out in as many calls as the caller's buffers need.
class TWmaDecoderDmo final : public TComObject<TBCUnknown, IMediaObject> {
 public:
  TWmaDecoderDmo() : TComObject(QStringLiteral("WMA decoder DMO")) {}

  HRESULT SetInputType(DWORD stream, const AM_MEDIA_TYPE* mt, DWORD) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    if (!mt || mt->majortype != MEDIATYPE_Audio || mt->formattype != FORMAT_WaveFormatEx || !mt->pbFormat ||
        mt->cbFormat < sizeof(WAVEFORMATEX) - 2)
      return DMO_E_TYPE_NOT_ACCEPTED;
    const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat);
    const std::uint32_t id = wf->wFormatTag == 0x160 ? 0x15007 : wf->wFormatTag == 0x161 ? 0x15008 : 0;
    if (!id) return DMO_E_TYPE_NOT_ACCEPTED;
    std::unique_ptr<TLibAudioDecoder> d(TLibAudioDecoder::Open(id, mt));
    if (!d) return DMO_E_TYPE_NOT_ACCEPTED;
    FDecoder = std::move(d);
    FChannels = wf->nChannels;
    FRate = wf->nSamplesPerSec;
    return S_OK;
  }
  HRESULT SetOutputType(DWORD stream, const AM_MEDIA_TYPE* mt, DWORD) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    if (!FDecoder) return DMO_E_TYPE_NOT_SET;
    if (!mt || mt->subtype != MEDIASUBTYPE_PCM || mt->formattype != FORMAT_WaveFormatEx || !mt->pbFormat ||
        mt->cbFormat < sizeof(WAVEFORMATEX) - 2)
      return DMO_E_TYPE_NOT_ACCEPTED;
    const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat);
    if (wf->wBitsPerSample != 16 || wf->nChannels != FChannels || wf->nSamplesPerSec != FRate)
      return DMO_E_TYPE_NOT_ACCEPTED;
    FOutputSet = true;
    return S_OK;
  }
  HRESULT ProcessInput(DWORD stream, IMediaBuffer* buffer, DWORD, REFERENCE_TIME, REFERENCE_TIME) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    if (!buffer) return E_POINTER;
    if (!FDecoder || !FOutputSet) return DMO_E_TYPE_NOT_SET;
    if (FHolding) return DMO_E_NOTACCEPTING;
    BYTE* data = nullptr;
    DWORD length = 0;
    if (FAILED(buffer->GetBufferAndLength(&data, &length)) || !data || length == 0) return S_FALSE;
    FInput.assign(data, data + length);
    FHolding = true;
    return S_OK;
  }
  HRESULT ProcessOutput(DWORD, DWORD count, DMO_OUTPUT_DATA_BUFFER* buffers, DWORD* status) override {
    if (status) *status = 0;
    if (count != 1 || !buffers || !buffers[0].pBuffer) return E_INVALIDARG;
    buffers[0].dwStatus = 0;
    if (!FHolding) return S_FALSE;
    BYTE* out = nullptr;
    DWORD have = 0, max = 0;
    IMediaBuffer* b = buffers[0].pBuffer;
    if (FAILED(b->GetBufferAndLength(&out, &have)) || FAILED(b->GetMaxLength(&max)) || !out || have >= max)
      return E_INVALIDARG;
    TCodecDecodeParam p{};
    p.nSize = sizeof p;
    if (FDraining) p.vReserved[0] = kCodecDecodeDrain;
    p.pSource = FInput.empty() ? nullptr : FInput.data();
    p.cSource = std::uint32_t(FInput.size());
    p.pDecode = out + have;
    p.cDecode = std::int32_t(max - have);
    FDecoder->Process(&p);
    FInput.clear();  // decoded; what did not fit waits in the decoder
    const DWORD made = DWORD(p.used_bytes > 0 ? p.used_bytes : 0);
    b->SetLength(have + made);
    // A full buffer may leave more behind; otherwise everything of this input is out.
    if (have + made >= max) {
      buffers[0].dwStatus = DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE;
    } else {
      FHolding = false;
      FDraining = false;
    }
    return made ? S_OK : S_FALSE;
  }
  HRESULT GetOutputType(DWORD stream, DWORD, AM_MEDIA_TYPE*) override {
    return stream == 0 ? DMO_E_NO_MORE_ITEMS : DMO_E_INVALIDSTREAMINDEX;
  }
  HRESULT GetOutputCurrentType(DWORD stream, AM_MEDIA_TYPE*) override {
    return stream == 0 ? DMO_E_TYPE_NOT_SET : DMO_E_INVALIDSTREAMINDEX;
  }
  HRESULT Discontinuity(DWORD stream) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    if (!FDecoder) return DMO_E_TYPE_NOT_SET;
    FDraining = FHolding = true;
    return S_OK;
  }
  HRESULT GetInputStatus(DWORD stream, DWORD* flags) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    if (!flags) return E_POINTER;
    *flags = FHolding ? 0 : DMO_INPUT_STATUSF_ACCEPT_DATA;
    return S_OK;
  }

 private:
  std::unique_ptr<TLibAudioDecoder> FDecoder;
  int FChannels = 0;
  DWORD FRate = 0;
  bool FOutputSet = false;
  bool FHolding = false;
  bool FDraining = false;  // the end of the input: the decoder hands out what it holds
  std::vector<BYTE> FInput;
};

HRESULT createDmo(IUnknown* outer, REFIID iid, void** object) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return CreateComObject<TWmaDecoderDmo>(iid, object);
}

}  // namespace

void RegisterWmaDecoderDmo() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterClassFactory(CLSID_CWMADecMediaObject, &createDmo); });
}
