/*
 * Wraps TLibAudioDecoder as a media object that turns WMA input into 16-bit PCM. The input type
 * must be set first, as it creates the decoder and fixes the channels and rate that the output
 * type has to match. ProcessInput in the base class keeps a copy of one input; ProcessOutput
 * decodes it straight into the caller's buffer and repeats until a call leaves room there, which
 * frees the object for the next input.
 */
#include "outside/wmdmo/WmaDecoderDmo.h"

#include <memory>
#include <mutex>
#include <vector>
#include "outside/libcodec/AudioDecoder.h"
#include "platform/com/ClassTable.h"
#include "outside/wmdmo/DecoderDmo.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

namespace {

// The first ProcessOutput after an input decodes it; the output comes out in as many calls as the
// caller's buffers need.
class TWmaDecoderDmo final : public TDecoderDmo {
 public:
  TWmaDecoderDmo() : TDecoderDmo(QStringLiteral("WMA decoder DMO")) {}

  HRESULT SetInputType(DWORD stream, const AM_MEDIA_TYPE* mt, DWORD) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    // The format block may lack its last field, the two bytes of cbSize, since only fields before
    // it are read here.
    if (!mt || mt->majortype != MEDIATYPE_Audio || mt->formattype != FORMAT_WaveFormatEx || !mt->pbFormat ||
        mt->cbFormat < sizeof(WAVEFORMATEX) - 2)
      return DMO_E_TYPE_NOT_ACCEPTED;
    const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat);
    const std::uint32_t id = wf->wFormatTag == 0x160 ? 0x15007 : wf->wFormatTag == 0x161 ? 0x15008 : 0;
    if (!id) return DMO_E_TYPE_NOT_ACCEPTED;
    // Opened into a local first, so a refused type leaves an earlier decoder in place.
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
    // Nothing is resampled or remixed, so the output must have the input's channels and rate.
    if (wf->wBitsPerSample != 16 || wf->nChannels != FChannels || wf->nSamplesPerSec != FRate)
      return DMO_E_TYPE_NOT_ACCEPTED;
    FOutputSet = true;
    return S_OK;
  }
  HRESULT ProcessOutput(DWORD, DWORD count, DMO_OUTPUT_DATA_BUFFER* buffers, DWORD* status) override {
    if (status) *status = 0;
    if (count != 1 || !buffers || !buffers[0].pBuffer) return E_INVALIDARG;
    buffers[0].dwStatus = 0;
    if (!Holding()) return S_FALSE;
    BYTE* out = nullptr;
    DWORD have = 0, max = 0;
    IMediaBuffer* b = buffers[0].pBuffer;
    // Output is appended to what the buffer already holds, so at least one byte must be free.
    if (FAILED(b->GetBufferAndLength(&out, &have)) || FAILED(b->GetMaxLength(&max)) || !out || have >= max)
      return E_INVALIDARG;
    // Only the first call after an input carries its data; later ones pass none and fetch what the
    // decoder still holds.
    TCodecDecodeParam p = HeldInput();
    p.pDecode = out + have;
    p.cDecode = std::int32_t(max - have);
    FDecoder->Process(&p);  // what does not fit waits in the decoder
    // A negative count is taken as no output.
    const DWORD made = DWORD(p.used_bytes > 0 ? p.used_bytes : 0);
    b->SetLength(have + made);
    // A full buffer may leave more behind; otherwise everything of this input is out.
    const bool full = have + made >= max;
    if (full) buffers[0].dwStatus = DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE;
    OutputDone(full);
    return made ? S_OK : S_FALSE;
  }
  HRESULT GetOutputType(DWORD stream, DWORD, AM_MEDIA_TYPE*) override {
    return stream == 0 ? DMO_E_NO_MORE_ITEMS : DMO_E_INVALIDSTREAMINDEX;
  }
  HRESULT GetOutputCurrentType(DWORD stream, AM_MEDIA_TYPE*) override {
    return stream == 0 ? DMO_E_TYPE_NOT_SET : DMO_E_INVALIDSTREAMINDEX;
  }

 private:
  // The base class refuses input and drains until this is true, so FDecoder exists whenever
  // ProcessOutput finds something held.
  bool TypesSet() const override { return FDecoder && FOutputSet; }

  std::unique_ptr<TLibAudioDecoder> FDecoder;
  int FChannels = 0;
  DWORD FRate = 0;
  bool FOutputSet = false;
};

// The object cannot be part of an aggregate, so an outer unknown is refused.
HRESULT createDmo(IUnknown* outer, REFIID iid, void** object) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return CreateComObject<TWmaDecoderDmo>(iid, object);
}

}  // namespace

void RegisterWmaDecoderDmo() {
  // Repeated calls, also from several threads, register the class factory once.
  static std::once_flag once;
  std::call_once(once, [] { RegisterClassFactory(CLSID_CWMADecMediaObject, &createDmo); });
}
