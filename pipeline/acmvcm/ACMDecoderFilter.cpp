#include "pipeline/acmvcm/ACMDecoderFilter.h"
#include "pipeline/dshowutil/PcmMediaType.h"

#include <QFileInfo>
#include <cstring>
#include "pipeline/dshowutil/DSMediaType.h"
#include "platform/dshow/MediaGuids.h"

namespace {

constexpr size_t kMaxPending = 1 << 20;

const WAVEFORMATEX* waveFormat(const AM_MEDIA_TYPE* mt) {
  return mt && mt->formattype == FORMAT_WaveFormatEx && mt->pbFormat && mt->cbFormat >= sizeof(WAVEFORMATEX)
             ? reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat)
             : nullptr;
}

WAVEFORMATEXTENSIBLE pcmTarget(const WAVEFORMATEX& in) {
  WAVEFORMATEXTENSIBLE t{};
  t.Format.wFormatTag = WAVE_FORMAT_PCM;
  t.Format.nChannels = in.nChannels;
  t.Format.nSamplesPerSec = in.nSamplesPerSec;
  t.Format.wBitsPerSample = 16;
  t.Format.nBlockAlign = WORD(in.nChannels * 2);
  t.Format.nAvgBytesPerSec = in.nSamplesPerSec * t.Format.nBlockAlign;
  t.Format.cbSize = 0;
  t.Samples.wValidBitsPerSample = 16;
  t.dwChannelMask = PcmChannelMask(in.nChannels);
  t.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
  return t;
}

}  // namespace

TACMDecoderFilter::TACMDecoderFilter() : TBCTransformFilter("ACM Filter", nullptr, NewInstanceClassId()) {}

TACMDecoderFilter::~TACMDecoderFilter() {
  endConversion();
  closeInstance();
  FModule.Free();
}

void TACMDecoderFilter::endConversion() {
  if (!FFirst && FIce && FModule.HasProc()) {
    FModule.Send(FIce, ACMDM_STREAM_UNPREPARE, LPARAM(&FStream), LPARAM(&FStrHeader));
    FModule.Send(FIce, ACMDM_STREAM_CLOSE, LPARAM(&FStream), 0);
  }
  FPending.clear();
  FFirst = true;
}

void TACMDecoderFilter::closeInstance() {
  if (FIce) FModule.Send(FIce, DRV_CLOSE, 0, 0);
  FIce = 0;
}

bool TACMDecoderFilter::Load(const QString& FileName) {
  FIce = 0;
  const bool loaded = FModule.Load(FileName);
  FName = QFileInfo(FileName).fileName();
  if (loaded) FIce = OpenAudioDriver(FModule);
  return loaded;
}

void TACMDecoderFilter::Configure(HWND han) {
  if (FModule.HasProc()) FModule.Send(FIce, ACMDM_DRIVER_ABOUT, LPARAM(han), 0);
}

HRESULT TACMDecoderFilter::CheckInputType(const AM_MEDIA_TYPE* mtIn) {
  ResetFloatingPointState();
  const WAVEFORMATEX* in = mtIn && mtIn->majortype == MEDIATYPE_Audio ? waveFormat(mtIn) : nullptr;
  if (!in || !FModule.HasProc()) return VFW_E_TYPE_NOT_ACCEPTED;
  if (FIce) {
    endConversion();
    closeInstance();
  }
  FIce = OpenAudioDriver(FModule);
  if (!FIce) return VFW_E_TYPE_NOT_ACCEPTED;
  ACMDRIVERDETAILSW details{};
  details.cbStruct = sizeof(details);
  details.fccType = ACMDRIVERDETAILS_FCCTYPE_AUDIOCODEC;
  if (FModule.Send(FIce, ACMDM_DRIVER_DETAILS, LPARAM(&details), 0) != 0) return VFW_E_TYPE_NOT_ACCEPTED;
  for (DWORD i = 0; i < details.cFormatTags; ++i) {
    ACMFORMATTAGDETAILSW tag{};
    tag.cbStruct = sizeof(tag);
    tag.dwFormatTagIndex = i;
    if (FModule.Send(FIce, ACMDM_FORMATTAG_DETAILS, LPARAM(&tag), ACM_FORMATTAGDETAILSF_INDEX) != 0) continue;
    if (tag.dwFormatTag <= 1 || tag.dwFormatTag != in->wFormatTag) continue;
    if (!(tag.fdwSupport & ACMDRIVERDETAILS_SUPPORTF_CODEC)) continue;
    WAVEFORMATEXTENSIBLE target = pcmTarget(*in);
    ACMDRVSTREAMINSTANCE query{};
    query.cbStruct = sizeof(query);
    query.pwfxSrc = const_cast<WAVEFORMATEX*>(in);
    query.pwfxDst = &target.Format;
    query.fdwOpen = ACM_STREAMOPENF_QUERY;
    if (FModule.Send(FIce, ACMDM_STREAM_OPEN, LPARAM(&query), 0) == 0) return S_OK;
  }
  return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TACMDecoderFilter::CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) {
  const HRESULT hr = CheckInputType(mtIn);
  if (FAILED(hr)) return hr;
  TBCMediaType offered;
  if (GetMediaType(0, &offered) != S_OK || !DSMediaTypesEqual(&offered, mtOut)) return E_FAIL;
  endConversion();
  return S_OK;
}

HRESULT TACMDecoderFilter::GetMediaType(int Position, TBCMediaType* MediaType) {
  if (!MediaType || !InputPin()->IsConnected()) return E_UNEXPECTED;
  if (Position < 0) return E_INVALIDARG;
  if (Position > 0) return VFW_S_NO_MORE_ITEMS;
  const WAVEFORMATEX* in = waveFormat(&InputPin()->CurrentMediaType());
  if (!in) return E_UNEXPECTED;
  WAVEFORMATEXTENSIBLE out = pcmTarget(*in);
  TBCMediaType mt(MEDIATYPE_Audio);
  mt.SetSubtype(&MEDIASUBTYPE_PCM);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  if (in->nChannels > 2) {
    out.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    out.Format.cbSize = 22;
    mt.SetFormat(reinterpret_cast<BYTE*>(&out), sizeof(out));
  } else {
    mt.SetFormat(reinterpret_cast<BYTE*>(&out.Format), sizeof(WAVEFORMATEX));
  }
  mt.SetSampleSize(0);
  mt.bFixedSizeSamples = FALSE;
  *MediaType = mt;
  return S_OK;
}

HRESULT TACMDecoderFilter::DecideBufferSize(IMemAllocator* Allocator, ALLOCATOR_PROPERTIES* prop) {
  if (!Allocator || !prop) return E_POINTER;
  const WAVEFORMATEX* in = waveFormat(&InputPin()->CurrentMediaType());
  if (!in) return E_FAIL;
  if (IMemAllocator* a = InputPin()->Allocator()) a->GetProperties(prop);
  prop->cBuffers = 1;
  prop->cbPrefix = 0;
  // Two seconds of the 16-bit output.
  prop->cbBuffer = LONG(in->nSamplesPerSec * in->nChannels * 2 * 2);
  if (prop->cbAlign <= 0) prop->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = Allocator->SetProperties(prop, &actual);
  if (SUCCEEDED(hr) && actual.cbBuffer < prop->cbBuffer) return E_FAIL;
  return hr;
}

HRESULT TACMDecoderFilter::Transform(IMediaSample* msIn, IMediaSample* msout) {
  if (!FIce || !FModule.HasProc()) return E_FAIL;
  if (FFirst) {
    FFirst = false;
    const TBCMediaType& inType = InputPin()->CurrentMediaType();
    const WAVEFORMATEX* in = waveFormat(&inType);
    const WAVEFORMATEX* out = waveFormat(&OutputPin()->CurrentMediaType());
    if (inType.majortype != MEDIATYPE_Audio || !in || !out) return E_FAIL;
    FSource.assign(inType.pbFormat, inType.pbFormat + inType.cbFormat);
    std::memcpy(&FDestination, out, sizeof(WAVEFORMATEX));
    FDestination.wFormatTag = WAVE_FORMAT_PCM;
    FDestination.cbSize = 0;
    FStream = ACMDRVSTREAMINSTANCE{};
    FStream.cbStruct = sizeof(FStream);
    FStream.pwfxSrc = reinterpret_cast<WAVEFORMATEX*>(FSource.data());
    FStream.pwfxDst = &FDestination;
    ResetFloatingPointState();
    if (FModule.Send(FIce, ACMDM_STREAM_OPEN, LPARAM(&FStream), 0) != 0) return E_FAIL;
    FStrHeader = ACMDRVSTREAMHEADER{};
    FStrHeader.cbStruct = sizeof(FStrHeader);
    FModule.Send(FIce, ACMDM_STREAM_PREPARE, LPARAM(&FStream), LPARAM(&FStrHeader));
  }
  BYTE *inData = nullptr, *outData = nullptr;
  msIn->GetPointer(&inData);
  msout->GetPointer(&outData);
  // Bytes the driver left over last time come first: a frame cut by a sample boundary is
  // decoded whole.
  // A driver that never consumes does not make the carry grow without end.
  if (FPending.size() > kMaxPending) FPending.clear();
  FPending.insert(FPending.end(), inData, inData + std::max<LONG>(msIn->GetActualDataLength(), 0));
  FStrHeader.pbSrc = FPending.data();
  FStrHeader.cbSrcLength = DWORD(FPending.size());
  FStrHeader.cbSrcLengthUsed = 0;
  FStrHeader.pbDst = outData;
  FStrHeader.cbDstLength = DWORD(msout->GetSize());
  FStrHeader.cbDstLengthUsed = 0;
  FStrHeader.fdwConvert = 0;
  const LRESULT r = FModule.Send(FIce, ACMDM_STREAM_CONVERT, LPARAM(&FStream), LPARAM(&FStrHeader));
  const size_t used = std::min<size_t>(FStrHeader.cbSrcLengthUsed, FPending.size());
  FPending.erase(FPending.begin(), FPending.begin() + std::ptrdiff_t(r == 0 ? used : FPending.size()));
  msout->SetActualDataLength(LONG(FStrHeader.cbDstLengthUsed));
  REFERENCE_TIME start = 0, stop = 0;
  if (SUCCEEDED(msIn->GetTime(&start, &stop))) msout->SetTime(&start, &stop);
  msout->SetMediaTime(nullptr, nullptr);
  msout->SetDiscontinuity(msIn->IsDiscontinuity() == S_OK);
  msout->SetSyncPoint(TRUE);
  msout->SetPreroll(msIn->IsPreroll() == S_OK);
  return r != 0 ? S_FALSE : S_OK;
}
