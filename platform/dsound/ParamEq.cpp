/*
 * Filters audio with one peaking equaliser band, either in place through Process or in two steps,
 * where ProcessInput filters a copy and ProcessOutput hands it over. Setting a type or new
 * parameters leads to Design, which computes the coefficients that Run applies to the samples and
 * clears the filter history. A type must be set before audio arrives, as Run takes its frame size
 * from it.
 */
#include "platform/dsound/ParamEq.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <vector>
#include "platform/com/ClassTable.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaBuffer.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

namespace {

// One peaking band over 16-bit PCM or float, one to eight channels.
class TParamEq final : public TComObject<TBCUnknown, IMediaObject, IMediaObjectInPlace, IDirectSoundFXParamEq> {
 public:
  TParamEq() : TComObject(QStringLiteral("ParamEq")) {}

  HRESULT SetInputType(DWORD stream, const AM_MEDIA_TYPE* mt, DWORD) override { return SetType(stream, mt, true); }
  HRESULT SetOutputType(DWORD stream, const AM_MEDIA_TYPE* mt, DWORD) override { return SetType(stream, mt, false); }
  HRESULT ProcessInput(DWORD stream, IMediaBuffer* buffer, DWORD, REFERENCE_TIME, REFERENCE_TIME) override {
    if (stream != 0) return E_INVALIDARG;
    if (!buffer) return E_POINTER;
    // One block is held at a time: the next input is refused until ProcessOutput has fetched this
    // one.
    if (FPending) return DMO_E_NOTACCEPTING;
    BYTE* data = nullptr;
    DWORD length = 0;
    buffer->GetBufferAndLength(&data, &length);
    FHeld.assign(data, data + length);
    Run(FHeld.data(), DWORD(FHeld.size()));
    FPending = true;
    return S_OK;
  }
  HRESULT GetOutputType(DWORD stream, DWORD, AM_MEDIA_TYPE*) override {
    return stream == 0 ? DMO_E_NO_MORE_ITEMS : DMO_E_INVALIDSTREAMINDEX;
  }
  HRESULT GetOutputCurrentType(DWORD stream, AM_MEDIA_TYPE*) override {
    return stream == 0 ? DMO_E_TYPE_NOT_SET : DMO_E_INVALIDSTREAMINDEX;
  }
  HRESULT Discontinuity(DWORD stream) override { return stream == 0 ? S_OK : DMO_E_INVALIDSTREAMINDEX; }
  HRESULT GetInputStatus(DWORD stream, DWORD* flags) override {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    if (!flags) return E_POINTER;
    *flags = DMO_INPUT_STATUSF_ACCEPT_DATA;
    return S_OK;
  }
  HRESULT ProcessOutput(DWORD, DWORD count, DMO_OUTPUT_DATA_BUFFER* buffers, DWORD* status) override {
    if (status) *status = 0;
    if (count != 1 || !buffers) return E_INVALIDARG;
    if (!FPending) return S_FALSE;
    IMediaBuffer* out = buffers[0].pBuffer;
    if (!out) return E_POINTER;
    BYTE* data = nullptr;
    DWORD max = 0;
    out->GetBufferAndLength(&data, nullptr);
    out->GetMaxLength(&max);
    const DWORD n = std::min<DWORD>(max, DWORD(FHeld.size()));
    std::memcpy(data, FHeld.data(), n);
    out->SetLength(n);
    FPending = false;
    return S_OK;
  }
  HRESULT Process(ULONG size, BYTE* data, REFERENCE_TIME, DWORD) override {
    if (!data) return E_POINTER;
    if (!FTyped) return DMO_E_TYPE_NOT_ACCEPTED;
    Run(data, size);
    return S_OK;
  }
  HRESULT SetAllParameters(const DSFXParamEq* p) override {
    if (!p) return E_POINTER;
    // Written as negated range checks so that NaN, for which the comparisons are false, is refused
    // too.
    if (!(p->fCenter >= 80 && p->fCenter <= 16000) || !(p->fBandwidth >= 1 && p->fBandwidth <= 36) ||
        !(p->fGain >= -15 && p->fGain <= 15))
      return E_INVALIDARG;
    FParams = *p;
    Design();
    return S_OK;
  }
  HRESULT GetAllParameters(DSFXParamEq* p) override {
    if (!p) return E_POINTER;
    *p = FParams;
    return S_OK;
  }

 private:
  HRESULT SetType(DWORD stream, const AM_MEDIA_TYPE* mt, bool input) {
    if (stream != 0) return E_INVALIDARG;
    if (!mt || mt->majortype != MEDIATYPE_Audio || mt->formattype != FORMAT_WaveFormatEx || !mt->pbFormat ||
        mt->cbFormat < sizeof(WAVEFORMATEX))
      return DMO_E_TYPE_NOT_ACCEPTED;
    WAVEFORMATEX wf;
    std::memcpy(&wf, mt->pbFormat, sizeof wf);
    const bool pcm16 = wf.wBitsPerSample == 16 && (wf.wFormatTag == 1 || wf.wFormatTag == 0xFFFE);
    const bool flt = wf.wBitsPerSample == 32 && wf.wFormatTag == 3;
    if (!(pcm16 || flt) || wf.nChannels < 1 || wf.nChannels > 8 || wf.nSamplesPerSec < 8000) return DMO_E_TYPE_NOT_ACCEPTED;
    // The effect neither resamples nor remixes, so once a type is set an output must match its
    // rate and channels; an input type may change them.
    if (!input && FTyped && (wf.nChannels != FChannels || int(wf.nSamplesPerSec) != FRate)) return DMO_E_TYPE_NOT_ACCEPTED;
    FChannels = wf.nChannels;
    FRate = int(wf.nSamplesPerSec);
    FFloat = flt;
    FTyped = true;
    Design();
    return S_OK;
  }
  // The cookbook peaking filter; bandwidth from semitones to octaves.
  void Design() {
    // Parameters may arrive before a type. They are kept, and SetType comes back here once the
    // rate is known.
    if (!FRate) return;
    // Divided by 40 rather than 20 because the gain at the centre is A squared: 12 dB gives an A
    // of about 2 and a peak of about 4.
    const double A = std::pow(10.0, FParams.fGain / 40.0);
    // The centre is capped just below half the rate: at 8000 Hz a centre of 16000 becomes 3920.
    // That keeps w0 between 0 and pi, so sin(w0) is not 0 in the division below.
    const double w0 = 2 * std::numbers::pi * std::min<double>(FParams.fCenter, FRate * 0.49) / FRate;
    const double alpha = std::sin(w0) * std::sinh(std::numbers::ln2 / 2 * FParams.fBandwidth / 12.0 * w0 / std::sin(w0));
    const double a0 = 1 + alpha / A;
    FC = {(1 + alpha * A) / a0, -2 * std::cos(w0) / a0, (1 - alpha * A) / a0, -2 * std::cos(w0) / a0,
          (1 - alpha / A) / a0};
    // Four values per channel: the last two inputs, then the last two outputs. They restart from
    // silence with the new coefficients, so a parameter change in mid-stream also drops the
    // history.
    FState.assign(size_t(FChannels) * 4, 0.0);
  }
  void Run(BYTE* data, DWORD size) {
    if (FParams.fGain == 0) return;  // flat: the identity, untouched
    const int width = FFloat ? 4 : 2;
    // A trailing partial frame is left unfiltered: 10 bytes of 16-bit stereo are two frames and 2
    // spare bytes.
    const size_t frames = size / DWORD(width * FChannels);
    for (size_t n = 0; n < frames; ++n)
      for (int c = 0; c < FChannels; ++c) {
        BYTE* p = data + (n * size_t(FChannels) + size_t(c)) * size_t(width);
        double x;
        if (FFloat) {
          float v;
          std::memcpy(&v, p, 4);
          x = v;
        } else {
          std::int16_t v;
          std::memcpy(&v, p, 2);
          x = v;
        }
        double* s = FState.data() + size_t(c) * 4;
        const double y = FC[0] * x + FC[1] * s[0] + FC[2] * s[1] - FC[3] * s[2] - FC[4] * s[3];
        // The older value of each pair is moved before the newer one is overwritten; in the other
        // order both would hold the same sample.
        s[1] = s[0], s[0] = x, s[3] = s[2], s[2] = y;
        if (FFloat) {
          const float v = float(y);
          std::memcpy(p, &v, 4);
        } else {
          // A boost can pass the 16-bit range, so the result is limited before the cast. Float
          // samples go out unlimited.
          const auto v = std::int16_t(std::lrint(std::clamp(y, -32768.0, 32767.0)));
          std::memcpy(p, &v, 2);
        }
      }
  }

  // With gain 0 Run returns at once, so a new effect passes audio through until parameters are
  // set.
  DSFXParamEq FParams{8000, 12, 0};
  int FChannels = 0, FRate = 0;
  bool FFloat = false, FTyped = false, FPending = false;
  std::array<double, 5> FC{};
  std::vector<double> FState;
  std::vector<BYTE> FHeld;
};

HRESULT createParamEq(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return CreateComObject<TParamEq>(riid, ppv);
}

}  // namespace

void RegisterParamEqEffect() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterClassFactory(GUID_DSFX_STANDARD_PARAMEQ, &createParamEq); });
}

HRESULT CreateMediaBuffer(DWORD capacity, IMediaBuffer** buffer) {
  return CreateComObject<TMediaBuffer>(IMediaBuffer::iid, reinterpret_cast<void**>(buffer), capacity);
}
