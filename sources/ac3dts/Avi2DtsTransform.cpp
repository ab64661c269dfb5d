/*
 * Passes AC-3 or DTS samples on byte for byte, with DVD headers put in front when the output type
 * asks for them. The connected input's subtype settles the codec offered downstream, and the
 * output's major type settles the header form. Transform sends a sample that fits through
 * writePiece into the buffer it was handed; a larger one it cuts up, fetching and delivering one
 * output sample per piece itself.
 */
#include "sources/ac3dts/Avi2DtsTransform.h"

#include <algorithm>
#include <cstring>
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "sources/ac3dts/DvdAudioHeaders.h"

namespace {

constexpr int kPiece = 2013;  // with the 21-byte PES and 14-byte pack headers, one 2048-byte pack
const GUID kWaveAc3 = FourCCGuid(DWORD(0x2000)), kWaveDts = FourCCGuid(DWORD(0x2001));

// Another instance of this transform, and filters that would loop with it.
constexpr GUID kRefusedPeers[] = {"{ACD6660A-8AD4-4115-8885-73F19C13CA7A}"_guid,
                                  "{93230DD0-7B3C-4EFB-AFBB-DC380FEC9E6B}"_guid};
constexpr GUID kRefusedUpstream[] = {"{9BC1B780-85E3-11D2-98D0-0080C84E9C39}"_guid,
                                     "{284DC28A-4A7D-442C-BC2E-D7480556E4D8}"_guid,
                                     "{7E2E0DC1-31FD-11D2-9C21-00104B3801F6}"_guid,
                                     "{E32C3B01-C81B-4D01-8AD4-2B93F7FA544C}"_guid};

bool dvdMajor(const GUID& g) {
  return g == MEDIATYPE_Audio || g == MEDIATYPE_MPEG2_PES || g == MEDIATYPE_DVD_ENCRYPTED_PACK;
}

// 1 + the offset of the first sync word wholly inside the piece; 1 without one.
int firstAccessUnit(const BYTE* p, LONG n, bool dts) {
  const BYTE ac3[2] = {0x0B, 0x77}, dtsSync[4] = {0x7F, 0xFE, 0x80, 0x01};
  const BYTE* sync = dts ? dtsSync : ac3;
  const LONG len = dts ? 4 : 2;
  // Only the AC-3 sync word and the one of 16-bit big-endian DTS are looked for. A hit at offset 0
  // and no hit both give 1.
  for (LONG i = 0; i + len <= n; ++i)
    if (std::memcmp(p + i, sync, std::size_t(len)) == 0) return int(1 + i);
  return 1;
}

}  // namespace

bool IsWaveAc3OrDts(const AM_MEDIA_TYPE* mt, bool* dts) {
  if (!mt || mt->majortype != MEDIATYPE_Audio || (mt->subtype != kWaveAc3 && mt->subtype != kWaveDts)) return false;
  // dts is written only on a match, so a caller has to preset it, as isDts does.
  if (dts) *dts = mt->subtype == kWaveDts;
  return true;
}

TAVI2DTSTransform::TAVI2DTSTransform(const QString& ObjectName)
    : TBCTransformFilter(ObjectName.toUtf8().constData(), nullptr, CLSID_AVI2DTSTransform) {}

bool TAVI2DTSTransform::isDts() {
  bool dts = false;
  IsWaveAc3OrDts(&InputPin()->CurrentMediaType(), &dts);
  return dts;
}

HRESULT TAVI2DTSTransform::CheckConnect(PIN_DIRECTION dir, IPin* Pin) {
  const GUID peer = GetPinFilterClassID(Pin);
  for (const GUID& g : kRefusedPeers)
    if (peer == g) return E_INVALIDARG;
  if (dir == PINDIR_INPUT)
    for (const GUID& g : kRefusedUpstream)
      if (peer == g) return E_INVALIDARG;
  return TBCTransformFilter::CheckConnect(dir, Pin);
}

HRESULT TAVI2DTSTransform::CheckInputType(const AM_MEDIA_TYPE* mtIn) {
  if (!mtIn) return E_POINTER;
  return IsWaveAc3OrDts(mtIn) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TAVI2DTSTransform::CheckTransform(const AM_MEDIA_TYPE* mtIn, const AM_MEDIA_TYPE* mtOut) {
  if (!mtIn || !mtOut) return E_POINTER;
  bool dts = false;
  // The output may have any of the three major types but must keep the input's codec: AC-3 in and
  // DTS out is refused. The format block is not looked at.
  if (!IsWaveAc3OrDts(mtIn, &dts) || !dvdMajor(mtOut->majortype)) return VFW_E_TYPE_NOT_ACCEPTED;
  return mtOut->subtype == (dts ? MEDIASUBTYPE_DTS : MEDIASUBTYPE_DOLBY_AC3) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TAVI2DTSTransform::GetMediaType(int Position, TBCMediaType* MediaType) {
  if (!MediaType) return E_POINTER;
  if (!InputPin()->IsConnected()) return E_UNEXPECTED;
  if (Position < 0) return E_INVALIDARG;
  if (Position > 4) return VFW_S_NO_MORE_ITEMS;
  const bool dts = isDts();
  // Position 0 is plain audio, 1 and 2 are PES, 3 and 4 are packs; each pair comes first without a
  // format block, then with one.
  static const GUID* majors[5] = {&MEDIATYPE_Audio, &MEDIATYPE_MPEG2_PES, &MEDIATYPE_MPEG2_PES,
                                  &MEDIATYPE_DVD_ENCRYPTED_PACK, &MEDIATYPE_DVD_ENCRYPTED_PACK};
  *MediaType = TBCMediaType();
  MediaType->SetType(majors[Position]);
  MediaType->SetSubtype(dts ? &MEDIASUBTYPE_DTS : &MEDIASUBTYPE_DOLBY_AC3);
  if (Position == 1 || Position == 3) {
    MediaType->SetFormatType(&FORMAT_None);
    return S_OK;
  }
  // AC-3: 0x2000 with five extra bytes, the first 1; DTS: a plain 18-byte block with tag 1.
  BYTE block[sizeof(WAVEFORMATEX) + 5] = {};
  WAVEFORMATEX w{};
  w.wFormatTag = dts ? 1 : 0x2000;
  w.nChannels = 6;
  w.nSamplesPerSec = 48000;
  w.cbSize = dts ? 0 : 5;
  std::memcpy(block, &w, sizeof w);
  if (!dts) block[sizeof w] = 1;
  MediaType->SetFormatType(&FORMAT_WaveFormatEx);
  MediaType->SetFormat(block, dts ? sizeof w : sizeof block);
  return S_OK;
}

HRESULT TAVI2DTSTransform::DecideBufferSize(IMemAllocator* Allocator, ALLOCATOR_PROPERTIES* prop) {
  if (!Allocator || !prop) return E_POINTER;
  if (!InputPin()->IsConnected()) return E_UNEXPECTED;
  ALLOCATOR_PROPERTIES want{};
  if (IMemAllocator* in = InputPin()->Allocator()) in->GetProperties(&want);
  // In Transform's cutting loop the caller still holds msout while each piece asks for a buffer of
  // its own; with a single buffer that request would wait for ever.
  want.cBuffers = 2;
  want.cbBuffer = std::max<LONG>(want.cbBuffer, 1 << 20);
  want.cbAlign = 1;
  want.cbPrefix = 0;
  ALLOCATOR_PROPERTIES got{};
  const HRESULT hr = Allocator->SetProperties(&want, &got);
  if (FAILED(hr)) return hr;
  return got.cBuffers < want.cBuffers || got.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

LONG TAVI2DTSTransform::writePiece(IMediaSample* out, const BYTE* data, LONG n, bool cut) {
  BYTE* p = nullptr;
  if (FAILED(out->GetPointer(&p)) || !p) return -1;
  const GUID major = OutputPin()->CurrentMediaType().majortype;
  const bool pack = major == MEDIATYPE_DVD_ENCRYPTED_PACK, pes = pack || major == MEDIATYPE_MPEG2_PES;
  const LONG need = n + (pack ? kDvdPackHeaderSize : 0) + (pes ? kDvdPesHeaderSize + 2 : 0);
  if (out->GetSize() < need) return -1;
  LONG at = 0;
  if (pes) {
    const bool dts = isDts();
    at = WriteDvdAudioHeaders(p, pack, n, dts ? 0x88 : 0x80);
    if (cut) {
      // Here at is the length of all headers, so the two bytes before it close the PES header.
      // They hold the big-endian position of the first frame start, counted from 1: a sync word at
      // offset 300 gives 301, stored as 01 2D. Uncut samples keep the preset 1.
      const int unit = firstAccessUnit(data, n, dts);
      p[at - 2] = BYTE(unit >> 8), p[at - 1] = BYTE(unit);
    }
  }
  std::memcpy(p + at, data, std::size_t(n));
  out->SetActualDataLength(at + n);
  return at + n;
}

HRESULT TAVI2DTSTransform::Transform(IMediaSample* msIn, IMediaSample* msout) {
  BYTE* in = nullptr;
  HRESULT hr = msIn->GetPointer(&in);
  if (FAILED(hr)) return hr;
  const LONG n = msIn->GetActualDataLength();
  if (n <= 0 || !in) return E_FAIL;
  const GUID major = OutputPin()->CurrentMediaType().majortype;
  // The PES length field has 16 bits and counts 15 header bytes besides the data, so 65520 bytes
  // is the most that goes out whole. Plain audio has no such field and is never cut.
  if (major == MEDIATYPE_Audio || n + 15 < 65536) return writePiece(msout, in, n, false) < 0 ? E_FAIL : S_OK;
  // Too large for one PES packet: one pack per piece, the first with the times.
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = msIn->GetTime(&start, &stop) == S_OK;
  const bool discontinuity = msout->IsDiscontinuity() == S_OK;
  for (LONG offset = 0, first = 1; offset < n; offset += kPiece, first = 0) {
    // 70000 bytes make 34 full pieces and a last one of 1558, which gets no padding.
    const LONG piece = std::min<LONG>(kPiece, n - offset);
    IMediaSample* out = nullptr;
    hr = InitializeOutputSample(msIn, &out);
    if (FAILED(hr)) return hr;
    // Only the first piece of a timed sample that marks a discontinuity is stamped, with its share
    // of the duration by bytes: 2013 of 100650 bytes in a sample of 500000 units is 10000 units.
    if (first && discontinuity && timed) {
      REFERENCE_TIME pieceStop = start + (stop - start) * piece / n;
      out->SetTime(&start, &pieceStop);
    } else {
      out->SetTime(nullptr, nullptr);
      out->SetDiscontinuity(FALSE);
    }
    hr = writePiece(out, in + offset, piece, true) < 0 ? E_FAIL : OutputPin()->Deliver(out);
    // The reference is dropped before hr is tested, so a failed delivery also gives the buffer
    // back to the allocator.
    out->Release();
    if (FAILED(hr)) return hr;
  }
  // S_FALSE tells the base class not to deliver msout, which was left unfilled; the pieces have
  // already gone out.
  return S_FALSE;
}
